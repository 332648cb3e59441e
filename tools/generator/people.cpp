/*
 * Draws the particulars of invented people from fixed word lists and one seeded random engine.
 * next() builds a Person field by field, going through pick() for words, digits() for digit runs
 * and cpf() for the document number, all of which advance the same engine, so one more draw
 * anywhere shifts every value after it. Nothing drawn is remembered: two people may share a name
 * or even a number.
 */
#include "people.h"

#include "core/routines.h"

#include <stdexcept>

namespace qv::tools {
namespace {

const char* const kWomen[] = { "MARIA", "ANA", "JÚLIA", "LÚCIA", "CÉLIA", "CONCEIÇÃO", "ÂNGELA", "MÔNICA", "PATRÍCIA", "BEATRIZ",
    "LETÍCIA", "FERNANDA", "GABRIELA", "LARISSA", "VITÓRIA", "CAMILA", "ROSÂNGELA", "SÔNIA", "INÊS", "ALINE", "JOSEFA", "MÁRCIA",
    "CLÁUDIA", "DÉBORA", "ISABEL", "HELENA", "LÍVIA", "SIMONE", "TATIANE", "RAQUEL", "FLÁVIA", "GLÓRIA", "NATÁLIA", "LUÍSA",
    "ELIANE" };
const char* const kMen[]
    = { "JOSÉ", "JOÃO", "ANTÔNIO", "FRANCISCO", "CARLOS", "PAULO", "PEDRO", "LUCAS", "LUIZ", "MARCOS", "ANDRÉ", "MÁRCIO", "FÁBIO",
          "SÉRGIO", "RAFAEL", "GUSTAVO", "VINÍCIUS", "CAIO", "THIAGO", "RODRIGO", "EDUARDO", "MATHEUS", "CÉSAR", "DOUGLAS",
          "NICOLAS", "ÍTALO", "OTÁVIO", "RÔMULO", "FLÁVIO", "JOAQUIM", "BENEDITO", "RAIMUNDO", "HÉLIO", "ÉRICO", "SEBASTIÃO" };
const char* const kSurnames[] = { "SILVA", "SANTOS", "OLIVEIRA", "SOUZA", "RODRIGUES", "FERREIRA", "ALVES", "PEREIRA", "LIMA",
    "GOMES", "COSTA", "RIBEIRO", "MARTINS", "CARVALHO", "ARAÚJO", "MELO", "BARBOSA", "CONCEIÇÃO", "GONÇALVES", "MAGALHÃES",
    "SIMÕES", "BRANDÃO", "ROMÃO", "FALCÃO", "GUSMÃO", "DAMIÃO", "ASSUNÇÃO", "ESTEVÃO", "LOURENÇO", "MONTEIRO", "CAVALCANTI",
    "PIMENTEL", "NASCIMENTO", "MENDONÇA", "BRAGANÇA", "AZEVÊDO", "PORTUGAL", "MACHADO", "ROCHA", "DIAS" };
// Each link word carries its own trailing space, because next() joins it straight to the surname.
const char* const kLinks[] = { "", "", "", "DA ", "DE ", "DOS ", "DO " };
const char* const kStreets[] = { "RUA DAS LARANJEIRAS", "AVENIDA ATLÂNTICA", "RUA VOLUNTÁRIOS DA PÁTRIA", "RUA SÃO CLEMENTE",
    "AVENIDA NOSSA SENHORA DE COPACABANA", "RUA CONDE DE BONFIM", "RUA JARDIM BOTÂNICO", "RUA DO CATETE", "AVENIDA DAS AMÉRICAS",
    "RUA BARÃO DA TORRE", "RUA MARQUÊS DE ABRANTES", "ESTRADA DO GALEÃO", "RUA GENERAL OSÓRIO", "AVENIDA MARACANÃ",
    "RUA VISCONDE DE PIRAJÁ" };
const char* const kBairros[] = { "COPACABANA", "BOTAFOGO", "TIJUCA", "IPANEMA", "LEBLON", "FLAMENGO", "MÉIER", "GÁVEA",
    "LARANJEIRAS", "CATETE", "MARACANÃ", "BARRA DA TIJUCA", "ILHA DO GOVERNADOR", "GRAJAÚ" };

template <std::size_t N> QString pick(People& p, const char* const (&list)[N])
{
    // uniform() includes both ends, hence N - 1 as the last index.
    return QString::fromUtf8(list[p.uniform(0, int(N) - 1)]);
}

// Built as text so that leading zeros survive.
QString digits(People& p, int count)
{
    QString s;
    for (int i = 0; i < count; ++i)
        s += QChar(u'0' + p.uniform(0, 9));
    return s;
}

} // namespace

QString People::cpf()
{
    int d[11];
    for (int i = 0; i < 9; ++i)
        d[i] = uniform(0, 9);
    // The second check digit also weighs the first, so 9 must come before 10. Weights fall from
    // count + 1 to 2: 111444777 sums to 162, remainder 8, digit 3; then 204, remainder 6, digit 5.
    for (int count : { 9, 10 }) {
        int sum = 0;
        for (int i = 0; i < count; ++i)
            sum += d[i] * (count + 1 - i);
        // r runs from 1 to 11; 10 and 11 don't fit in one digit and become 0.
        const int r = 11 - sum % 11;
        d[count] = r >= 10 ? 0 : r;
    }
    // Nine 1s sum to 54 and then 65, both remainder 10, giving 1 and 1: the arithmetic alone would
    // let 11111111111 through.
    QString plain;
    for (int x : d)
        plain += QChar(u'0' + x);
    // A number made of one repeated digit is never valid; draw again.
    if (!VALIDA_CPF(plain))
        return cpf();
    return FORMATA_CPF(plain);
}

People::Person People::next(const QDate& today)
{
    Person p;
    const bool woman = chance(0.55);
    p.sexo = woman ? QStringLiteral("F") : QStringLiteral("M");
    QString name = woman ? pick(*this, kWomen) : pick(*this, kMen);
    if (chance(0.3))
        name += u' ' + (woman ? pick(*this, kWomen) : pick(*this, kMen));
    name += u' ' + pick(*this, kLinks) + pick(*this, kSurnames);
    if (chance(0.6))
        name += u' ' + pick(*this, kSurnames);
    p.nome = name.left(35);
    p.cpf = cpf();
    // The longest street with a four-digit number takes 41 characters, so the cut only matters if
    // longer streets are added.
    p.endereco = (pick(*this, kStreets) + QStringLiteral(", ") + QString::number(uniform(1, 2999))).left(45);
    p.bairro = pick(*this, kBairros).left(20);
    p.cidade = QStringLiteral("RIO DE JANEIRO");
    p.estado = QStringLiteral("RJ");
    p.cep = QStringLiteral("2%1-%2").arg(digits(*this, 4), digits(*this, 3));
    // Digits only, as the member window stores them: the area code "021", then 8 (landline) or 9 (mobile) digits.
    p.telefone = QStringLiteral("0212") + digits(*this, 7);
    p.celular = QStringLiteral("0219") + digits(*this, 8);
    p.email = RETIRA_ACENTOS(p.nome.section(u' ', 0, 0)).toLower() + QStringLiteral(".") + digits(*this, 5)
        + QStringLiteral("@exemplo.com.br");
    // At most 364 days are taken off, so the age in full years stays the one drawn, 12 to 75.
    p.nascimento = today.addYears(-uniform(12, 75)).addDays(-uniform(0, 364));
    return p;
}

} // namespace qv::tools
