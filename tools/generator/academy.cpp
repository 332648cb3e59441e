/*
 * Fills an empty database with made-up years of a gym's records: catalogue, members, receipts, day
 * closings and the desk's other rows. Run::go() calls the steps in the order they depend on:
 * planMembers() decides who trains when, schedule() turns that into dated payments, and
 * writeReceipts() walks them day by day, leaving in paid_ and lastReceipt_ what later steps write
 * out. The random choices are drawn from one People made from the seed, so a draw added, removed
 * or moved changes those after it. Secondary indexes are dropped before the rows and built again
 * at the end.
 */
#include "academy.h"

#include "deskrows.h"
#include "people.h"
#include "toolsupport.h"

#include "app/bootstrap.h"
#include "cashregister/receiptnumbers.h"
#include "core/clock.h"
#include "core/money.h"
#include "members/membernumbers.h"
#include "members/paidmonths.h"
#include "platform/db/dialect.h"
#include "platform/db/schema.h"
#include "platform/db/transaction.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <numeric>
#include <stdexcept>
#include <vector>

namespace qv::tools {
namespace {

struct Activity {
    const char* code;
    const char* name;
    int reais;
};
// Members and classes point at an activity by its position here, 0 to 11, and only the rows
// written carry the code. Moving an entry therefore changes who trains what.
const Activity kActivities[] = { { "01", "MUSCULAÇÃO", 90 }, { "02", "NATAÇÃO", 110 }, { "03", "HIDROGINÁSTICA", 100 },
    { "04", "PILATES", 150 }, { "05", "SPINNING", 80 }, { "06", "JUDÔ", 95 }, { "07", "GINÁSTICA", 70 }, { "08", "ZUMBA", 70 },
    { "09", "YOGA", 120 }, { "10", "CROSSFIT", 160 }, { "11", "BOXE", 100 }, { "12", "DANÇA DE SALÃO", 85 } };

// A fee type or a plan: what the member pays for and how many activities it gives.
struct Offer {
    const char* code;
    const char* name;
    int activities;
    int months; // 1 for a monthly fee
    int reais;
};
// A member's offer is a position in this table or in kPlans. The price of the first entry is also
// the value writeItems() puts on each reversed receipt.
const Offer kFees[] = { { "001", "MENSAL 1 ATIVIDADE", 1, 1, 120 }, { "002", "MENSAL 2 ATIVIDADES", 2, 1, 180 },
    { "003", "MENSAL LIVRE - 3 ATIVIDADES", 3, 1, 220 }, { "004", "MENSAL ESTUDANTE", 1, 1, 95 },
    { "005", "MENSAL TERCEIRA IDADE", 1, 1, 85 } };
// The price covers the whole plan: writeReceipts() splits the 330 reais of the first plan into
// three months of 110.
const Offer kPlans[] = { { "101", "PLANO TRIMESTRAL", 1, 3, 330 }, { "102", "PLANO SEMESTRAL", 1, 6, 600 },
    { "103", "PLANO ANUAL", 1, 12, 1080 }, { "104", "PLANO TRIMESTRAL 2 ATIVIDADES", 2, 3, 480 } };
constexpr int kFeeCount = int(std::size(kFees));
constexpr int kPlanCount = int(std::size(kPlans));
constexpr int kClassCount = 24;
// Has to match the names listed in catalogue(), which are indexed up to it; it also bounds the
// operator codes given out elsewhere, 01 to 10.
constexpr int kOperators = 10;

struct Other {
    const char* code;
    const char* name;
    int reais;
};
const Other kOthers[]
    = { { "001", "CAMISETA DA ACADEMIA", 45 }, { "002", "SEGUNDA VIA DA CARTEIRA", 15 }, { "003", "GARRAFA TÉRMICA", 35 } };

QString classCode(int i)
{
    // Class positions start at 0 and codes at 1: 0 gives T001 and 23 gives T024.
    return QStringLiteral("T%1").arg(i + 1, 3, 10, QLatin1Char('0'));
}

// One member as the receipts need him; the rest is written once and forgotten.
struct Member {
    int startMonth = 0; // month index (0 = first month of the receipts), may be before it
    int months = 0; // months he trains
    bool active = false;
    bool plan = false;
    // Position in kPlans when plan is set, otherwise in kFees; offerOf() makes the choice.
    quint8 offer = 0;
    quint8 dueDay = 10;
    // Positions in kActivities, with -1 for a place not used. Three places are enough because no
    // offer gives more than three activities.
    std::array<qint8, 3> activities { { -1, -1, -1 } };
    qint8 turma = -1;
    bool leavesDebt = false;
    qint16 locker = 0; // 0: rents none
    QString nome;
    qint32 firstDay = 0, lastDay = 0; // day indexes from joining to leaving
};

constexpr int kLockers = 400;

QString lockerCode(const Member& m)
{
    // Locker 7 becomes 007, and 0 becomes an empty text.
    return m.locker ? QStringLiteral("%1").arg(m.locker, 3, 10, QLatin1Char('0')) : QString();
}

// What the items a receipt may sell beside the fee cost, in reais.
constexpr int kEnrolment = 50, kMedical = 35, kFunctional = 45, kReassessment = 40, kNutritionist = 80, kLockerMonth = 25;

// One month paid, kept until the member-year rows of RECEBE are written.
struct PaidCell {
    qint32 receipt = 0;
    qint32 cents = 0;
    qint32 day = -1; // day index; -1 = not paid
    qint8 pdr = 0;
    qint8 op = 0;
};
using YearCells = std::array<PaidCell, 12>;

// One receipt to be written: a fee's single month or all the months of a plan, beginning at month.
// How many it covers comes from the member's offer.
struct Payment {
    qint32 day;
    qint32 member;
    qint16 month; // first month index paid
};

// What one register took in one day. The same money appears twice, once by what was paid for and
// once by how it was paid, so the two groups must not be added together. Reversals in estorno
// stand apart from both.
struct CashTotals {
    Money mensal, plano, outros, dinheiro, cheque, cartao, recorrente, pendencia;
    Money matricula, medica, funcional, reavaliacao, nutricionista, armario, estorno;
    int firstReceipt = 0, lastReceipt = 0;
};

// Serves for one call of go(): members_, paid_ and lastReceipt_ keep what the run has gathered so
// far, and counts_ adds up without being reset.
class Run {
public:
    Run(db::Connection& c, const AcademySize& size)
        : c_(c)
        , size_(size)
        , people_(size.seed)
    {
        const QDate end = size.end;
        // The months end with the one that holds the end date: an end in the middle of June with 2
        // years starts on 1 July two years before and gives 24 months.
        first_ = QDate(end.year() - size.years, end.month(), 1).addMonths(1);
        totalMonths_ = size.years * 12;
    }

    QMap<QString, qint64> go();

private:
    // Negative indexes are valid and give months before the first one, which members who joined
    // earlier need.
    QDate monthStart(int index) const { return first_.addMonths(index); }
    int dayIndex(const QDate& d) const { return int(first_.daysTo(d)); }
    QDate dayOf(int index) const { return first_.addDays(index); }
    // The academy opens Monday to Saturday: a due day on a Sunday is paid on Monday.
    static QDate businessDay(QDate d) { return d.dayOfWeek() == Qt::Sunday ? d.addDays(1) : d; }
    const Offer& offerOf(const Member& m) const { return m.plan ? kPlans[m.offer] : kFees[m.offer]; }
    QString number(int member) const { return members::formatMemberNumber(member + 1); }

    void prepare();
    void bulkLoad();
    void buildIndexes();
    void catalogue();
    void planMembers();
    void writeMembers();
    void writeDependants();
    std::vector<Payment> schedule() const;
    void writeReceipts(const std::vector<Payment>& payments);
    struct ItemTables;
    struct Receipt;
    Money writeItems(ItemTables& t, const Receipt& r, CashTotals& totals);
    void writePaidMonths();
    void writeWorkstations();
    void writeDebts();
    void count(const QString& table, qint64 n) { counts_[table] += n; }

    db::Connection& c_;
    AcademySize size_;
    People people_;
    QDate first_;
    int totalMonths_ = 0;
    std::vector<Member> members_;
    // Member 12 in the third calendar year has key 12 * 100 + 2 = 1202, which leaves room for year
    // offsets up to 99.
    QHash<qint64, YearCells> paid_; // member * 100 + year offset
    // The last number taken by each register, indexed from 1; entry 0 is not used. A number is
    // taken by raising the entry first, so each register counts its own series from 1.
    std::vector<int> lastReceipt_;
    QMap<QString, qint64> counts_;
};

void Run::prepare()
{
    // The registry is global to the process, so the schemas are registered only when nothing has
    // filled it yet.
    if (db::SchemaRegistry::global().tables().isEmpty())
        app::registerAllSchemas();
    db::SchemaLock lock(c_);
    db::ensureSchema(c_);
    for (int w = 1; w <= size_.workstations; ++w)
        cashregister::ensureSequencialTable(c_, w);
    // Members and receipts are numbered from 1, so rows of an earlier load would share their
    // numbers; the run stops here, before it writes members or receipts of its own.
    for (const char* table : { "AlunosAtivos", "AlunosInativos", "ALUNOS", "RECEB" })
        if (c_.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(utf8(table))).toLongLong() > 0)
            throw std::runtime_error(std::string("the database already has rows in ") + table + "; give an empty one");
}

// What a bulk load wants that a desk does not: the secondary indexes go and
// are built again after the rows (a sort each, not a search in every index for
// every row, which on a file far larger than the cache is a read from disk
// each), and SQLite keeps a large part of the file in memory meanwhile.
void Run::bulkLoad()
{
    // A negative cache_size is counted in KiB, so this is 512 MB. On PostgreSQL commits no longer
    // wait for the log to reach the disk. Both settings last as long as the connection.
    if (c_.engine() == db::Engine::SQLite)
        c_.exec(QStringLiteral("PRAGMA cache_size = -524288"));
    else
        c_.exec(QStringLiteral("SET synchronous_commit = off"));
    db::Transaction tx(c_);
    // Unique indexes stay, so a duplicate key still fails during the load.
    for (const db::TableDef& t : db::SchemaRegistry::global().tables())
        for (const db::IndexDef& ix : t.indexes())
            if (!ix.unique)
                c_.exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(ix.name));
    tx.commit();
}

void Run::buildIndexes()
{
    Progress progress(QStringLiteral("indexes"), 1);
    progress.step(0);
    if (c_.engine() == db::Engine::PostgreSQL)
        c_.exec(QStringLiteral("SET maintenance_work_mem = '512MB'"));
    QStringList leftOut;
    // Makes again the indexes bulkLoad() dropped. One reported as left out ends the run with an
    // exception, so the database is not handed over as finished without it.
    db::ensureSchema(c_, db::SchemaRegistry::global(), &leftOut);
    if (!leftOut.isEmpty())
        throw std::runtime_error("indexes not built: " + leftOut.join(QStringLiteral("; ")).toStdString());
    progress.finish();
}

void Run::catalogue()
{
    // These writers are made with one row per statement and send each row at once, so the commit
    // needs no flush before it.
    db::Transaction tx(c_);
    RowWriter atividades(c_, QStringLiteral("Atividades"), { "CODIGO", "DESCRICAO", "VALOR", "FILIAL" });
    for (const Activity& a : kActivities)
        atividades.add({ utf8(a.code), utf8(a.name), Money::fromReais(a.reais).toVariant(), kFilial });
    // The fee register writes the free-access flag of every fee it saves.
    RowWriter fees(
        c_, QStringLiteral("Mensalidades"), { "CODIGO", "DESCRICAO", "NUMERO", "VALOR", "DESCONTO", "FILIAL", "ACESSOLIVRE" });
    for (const Offer& o : kFees)
        fees.add({ utf8(o.code), utf8(o.name), o.activities, Money::fromReais(o.reais).toVariant(), 0.0, kFilial, 0 });
    RowWriter plans(c_, QStringLiteral("Planos"), { "CODIGO", "DESCRICAO", "MESES", "VALOR", "NUMERO", "FILIAL" });
    for (const Offer& o : kPlans)
        plans.add({ utf8(o.code), utf8(o.name), o.months, Money::fromReais(o.reais).toVariant(), o.activities, kFilial });
    // The teachers: every class has one, as attendance asks.
    const char* const teachers[] = { "MARINA SOARES", "RODRIGO ALVES", "PATRÍCIA LIMA", "GUSTAVO REIS" };
    RowWriter staff(c_, QStringLiteral("Funcionarios"), { "MATRICULA", "NOME", "CARGO", "DATA_ADMISSAO", "FILIAL" });
    for (int i = 0; i < int(std::size(teachers)); ++i)
        staff.add({ QStringLiteral("P%1").arg(i + 1), utf8(teachers[i]), QStringLiteral("PROFESSOR"),
            QDateTime(QDate(2015, 2, 1), QTime(0, 0)), kFilial });
    RowWriter turmas(c_, QStringLiteral("Turma"),
        { "CODIGO", "DESCRICAO", "MAXIMO", "ATIVOS", "HORA_INICIAL", "HORA_FINAL", "SEG", "TER", "QUA", "QUI", "SEX", "SAB",
            "DOM", "FILIAL", "CODIGO_PROF" });
    for (int i = 0; i < kClassCount; ++i) {
        // The 24 classes go through the twelve activities twice, so class 12 teaches the same as
        // class 0.
        const Activity& a = kActivities[i % std::size(kActivities)];
        // Starts fall between 6 and 21 hours, so the end one hour later is still a valid time of
        // day: class 5 begins at 6 + 15 = 21 and ends at 22.
        const int hour = 6 + (i * 3) % 16;
        const bool odd = i % 2;
        // Even classes meet on Monday, Wednesday and Friday, odd ones on Tuesday, Thursday and
        // Saturday. The hours are times without a day, stored on 30 December 1899, the zero day of
        // OLE dates. Teachers are taken in turn, P1 to P4, the codes just written to the staff
        // table.
        turmas.add({ classCode(i), (utf8(a.name).left(14) + QStringLiteral(" %1H").arg(hour)), 30, 0,
            QDateTime(QDate(1899, 12, 30), QTime(hour, 0)), QDateTime(QDate(1899, 12, 30), QTime(hour + 1, 0)), !odd, odd, !odd,
            odd, !odd, odd, false, kFilial, QStringLiteral("P%1").arg(i % int(std::size(teachers)) + 1) });
    }
    const char* const operators[]
        = { "ROSÂNGELA", "JOÃO PAULO", "MÁRCIA", "FÁBIO", "LETÍCIA", "SEBASTIÃO", "INÊS", "CAIO", "DÉBORA", "OTÁVIO" };
    RowWriter ops(c_, QStringLiteral("Operadores"), { "CODIGO", "NOME", "FILIAL" });
    for (int i = 0; i < kOperators; ++i)
        ops.add({ twoDigits(i + 1), utf8(operators[i]), kFilial });
    RowWriter others(c_, QStringLiteral("Outros"), { "CODIGO", "DESCRICAO", "VALOR", "FILIAL", "Parc_Meses" });
    for (const Other& o : kOthers)
        others.add({ utf8(o.code), utf8(o.name), Money::fromReais(o.reais).toVariant(), kFilial, 1 });
    // prepare() does not check this table, nor the account and card tables below, for rows, so a
    // row is inserted only when its code is not there yet.
    if (!c_.scalar(QStringLiteral("SELECT CODIGO FROM Convenio WHERE CODIGO = '01'")).isValid())
        c_.exec(QStringLiteral("INSERT INTO Convenio (CODIGO, DESCRICAO, DESCONTO, FILIAL) VALUES ('01', :D, 10, '01')"),
            { { QStringLiteral(":D"), QStringLiteral("EMPRESA CONVENIADA") } });
    // The academy's bank account, which the card operators credit and the
    // back office pays from.
    if (!c_.scalar(
               QStringLiteral("SELECT CONTACORRENTE FROM Conta WHERE CONTACORRENTE = :C"), { { QStringLiteral(":C"), kAccount } })
             .isValid())
        c_.exec(QStringLiteral("INSERT INTO Conta (CONTACORRENTE, NUMEROBANCO, NOMEBANCO, AGENCIA, FILIAL, TIPO_CONTA) "
                               "VALUES (:C, '341', 'ITAU', '1234', :F, 1)"),
            { { QStringLiteral(":C"), kAccount }, { QStringLiteral(":F"), kFilial } });
    // The card operators the receipts pay with: debit "01" and credit "02".
    const char* const cards[][3] = { { "01", "CARTÃO DÉBITO", "D" }, { "02", "CARTÃO CRÉDITO", "C" } };
    for (const auto& card : cards)
        if (!c_.scalar(QStringLiteral("SELECT CODIGO FROM Cartao WHERE CODIGO = :C"), { { QStringLiteral(":C"), utf8(card[0]) } })
                 .isValid())
            c_.exec(QStringLiteral(
                        "INSERT INTO Cartao (CODIGO, DESCRICAO, FILIAL, DIAS_PRAZO, TAXA_ADM, CREDITO_DEBITO, CONTA_CORRENTE) "
                        "VALUES (:C, :D, '01', 30, 2.5, :T, :A)"),
                { { QStringLiteral(":C"), utf8(card[0]) }, { QStringLiteral(":D"), utf8(card[1]) },
                    { QStringLiteral(":T"), utf8(card[2]) }, { QStringLiteral(":A"), kAccount } });
    tx.commit();
    count(QStringLiteral("catalogue"),
        atividades.count() + fees.count() + plans.count() + turmas.count() + ops.count() + others.count());
}

void Run::planMembers()
{
    const int n = size_.members;
    const int active = std::min(size_.active, n);
    // Who trains when: members still active started at any time, the others
    // came for a few months and left before the end. Numbers follow the
    // order in which they joined.
    members_.resize(n);
    // The shuffled positions decide who is active: the first ones of the order are, the rest are
    // former members.
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), people_.rng());
    for (int k = 0; k < n; ++k) {
        Member& m = members_[order[k]];
        m.active = k < active;
        if (m.active) {
            m.startMonth = people_.uniform(-24, totalMonths_ - 1);
            // Counts to the end of the receipts, also for one who joined before them: a start of
            // -5 with 24 months gives 29.
            m.months = totalMonths_ - m.startMonth;
            m.leavesDebt = people_.chance(0.03); // his last receipt is still owed
        } else {
            m.startMonth = people_.uniform(-12, totalMonths_ - 2);
            // Ends a former member's months before the last month of the receipts: a start at 22
            // of 24 months leaves room for one, whatever was drawn.
            m.months = std::min(people_.uniform(1, 4), totalMonths_ - 1 - m.startMonth);
            m.leavesDebt = people_.chance(0.03);
        }
    }
    // Positions follow the start month from here on, and number() is made from the position, so
    // members_ must not be reordered after this.
    std::stable_sort(
        members_.begin(), members_.end(), [](const Member& a, const Member& b) { return a.startMonth < b.startMonth; });
    std::vector<qint16> freeLockers(kLockers);
    // Numbers run from 1, as 0 stands for no locker.
    std::iota(freeLockers.begin(), freeLockers.end(), qint16(1));
    for (Member& m : members_) {
        m.plan = people_.chance(0.25);
        m.offer = quint8(m.plan ? people_.uniform(0, kPlanCount - 1) : people_.uniform(0, kFeeCount - 1));
        static const int dueDays[] = { 5, 10, 15, 20, 25 };
        m.dueDay = quint8(dueDays[people_.uniform(0, 4)]);
        const int wanted = offerOf(m).activities;
        for (int a = 0; a < wanted; ++a) {
            // Drawn again until the activity is not one he already has. This comes to an end
            // because at most three of the twelve are wanted.
            qint8 code;
            do
                code = qint8(people_.uniform(0, int(std::size(kActivities)) - 1));
            while (std::find(m.activities.begin(), m.activities.end(), code) != m.activities.end());
            m.activities[a] = code;
        }
        if (people_.chance(0.4))
            m.turma = qint8(people_.uniform(0, kClassCount - 1));
        // An active member rents a locker nobody else holds; a former one held any.
        if (people_.chance(0.05)) {
            if (!m.active)
                m.locker = qint16(people_.uniform(1, kLockers));
            else if (!freeLockers.empty()) {
                const size_t k = size_t(people_.uniform(0, int(freeLockers.size()) - 1));
                m.locker = freeLockers[k];
                // The last free locker takes the place of the one given out, which removes it
                // without moving the others; their order does not matter.
                freeLockers[k] = freeLockers.back();
                freeLockers.pop_back();
            }
        }
    }
}

void Run::writeMembers()
{
    // One column list serves three tables; the row built below gives its values in this same
    // order. Each member goes into ALUNOS and into one of the other two.
    const QStringList columns = { "MATRICULA", "NOME", "SEXO", "ENDERECO", "CIDADE", "ESTADO", "CEP", "DATA_NASCIMENTO", "CPF",
        "TELEFONE", "DIA_VENCIMENTO", "DATA_CADASTRADO", "DESCONTO", "SAIDA", "DATA_MEDICA", "DATA_FUNCIONAL", "TURMA_A",
        "IDENTIDADE", "PAGMATRICULA", "BOLSISTA", "DATA_INCLUSAO", "TELEFONE_CELULAR", "CONVENIO", "FILIAL", "PENDENCIA",
        "DATA_PENDENCIA", "USUARIO", "RECEPCIONISTA", "EMAIL", "BAIRRO", "MODALIDADE", "PLANOS", "BLOQUEIA_ROLETA", "Gympass",
        "ARMARIO", "NOME_BUSCA" };
    RowWriter ativos(c_, QStringLiteral("AlunosAtivos"), columns, kRowsPerInsert);
    RowWriter inativos(c_, QStringLiteral("AlunosInativos"), columns, kRowsPerInsert);
    RowWriter alunos(c_, QStringLiteral("ALUNOS"), columns, kRowsPerInsert);
    RowWriter atividades(c_, QStringLiteral("AlunosAtividades"), { "MATRICULA", "ATIVIDADE", "FILIAL" }, kRowsPerInsert);
    // One membership period per member, open while he is active.
    RowWriter periods(c_, QStringLiteral("EntradaSaida"),
        { "MATRICULA", "INICIAL", "FINAL", "BOLSISTA", "ANOMESI", "ANOMESF", "FILIAL" }, kRowsPerInsert);
    std::vector<std::pair<QString, QDate>> lockers(kLockers + 1); // holder and the day he took it
    Progress progress(QStringLiteral("members"), size_.members);
    const int batch = 5000;
    // One transaction per 5000 members; the writers live across the batches, so they are flushed
    // before each commit.
    for (int from = 0; from < size_.members; from += batch) {
        db::Transaction tx(c_);
        for (int i = from; i < std::min(from + batch, size_.members); ++i) {
            const Member& m = members_[i];
            const People::Person p = people_.next(size_.end);
            // At most 27 days after the first keeps the date inside the month, February included.
            const QDate joined = monthStart(m.startMonth).addDays(people_.uniform(0, 27));
            // He leaves on his due day of the month after his last one: start 3 with 2 months
            // covers months 3 and 4, and he is gone in month 5. An invalid date stands for a
            // member still active.
            const QDate left = m.active ? QDate() : monthStart(m.startMonth + m.months).addDays(m.dueDay - 1);
            members_[i].nome = p.nome;
            // Day indexes kept for the desk rows: one who joined before the first day counts from
            // 0, and one who left after the last day counts to it.
            members_[i].firstDay = std::max(0, dayIndex(joined));
            members_[i].lastDay = m.active ? dayIndex(size_.end) : std::min(dayIndex(left), dayIndex(size_.end));
            const Offer& offer = offerOf(m);
            // A missing date goes in as a null that still has its type.
            const QVariantList row
                = { number(i), p.nome, p.sexo, p.endereco, p.cidade, p.estado, p.cep, p.nascimento, p.cpf, p.telefone,
                      int(m.dueDay), joined, 0.0, left.isValid() ? QVariant(left) : QVariant(QMetaType(QMetaType::QDateTime)),
                      joined.addDays(people_.uniform(0, 20)), QVariant(QMetaType(QMetaType::QDateTime)),
                      m.turma >= 0 ? classCode(m.turma) : QString(), QString::number(people_.uniform(10000000, 99999999)), false,
                      false, joined, p.celular, people_.chance(0.1) ? QStringLiteral("01") : QStringLiteral("99"), kFilial, 0.0,
                      QVariant(QMetaType(QMetaType::QDateTime)), kUser, twoDigits(people_.uniform(1, kOperators)), p.email,
                      p.bairro, m.plan ? QString() : utf8(offer.code), m.plan ? utf8(offer.code) : QString(), false, false,
                      m.active ? lockerCode(m) : QString(), db::plainKey(p.nome) };
            // Active members hold different lockers, so no entry here is overwritten. A former
            // member's locker is not put on the board.
            if (m.active && m.locker)
                lockers[size_t(m.locker)] = { number(i), joined };
            const auto yearMonth = [](const QDate& d) { return d.toString(QStringLiteral("yyyyMM")); };
            periods.add({ number(i), joined, left.isValid() ? QVariant(left) : QVariant(QMetaType(QMetaType::QDateTime)),
                QStringLiteral("N"), yearMonth(joined),
                left.isValid() ? QVariant(yearMonth(left)) : QVariant(QMetaType(QMetaType::QString)), kFilial });
            (m.active ? ativos : inativos).add(row);
            alunos.add(row);
            for (qint8 a : m.activities)
                if (a >= 0)
                    atividades.add({ number(i), utf8(kActivities[a].code), kFilial });
        }
        for (RowWriter* w : { &ativos, &inativos, &alunos, &atividades, &periods })
            w->flush();
        tx.commit();
        progress.step(std::min(from + batch, size_.members));
    }
    progress.finish();
    // The lockers board: every locker, free or held.
    RowWriter armario(c_, QStringLiteral("Armario"), { "ARMARIO", "MATRICULA", "DATA" }, kRowsPerInsert);
    {
        db::Transaction tx(c_);
        // Entry 0 of the holders is not used; a free locker is written with an empty holder and a
        // null date.
        for (int k = 1; k <= kLockers; ++k) {
            const auto& [holder, since] = lockers[size_t(k)];
            armario.add({ QStringLiteral("%1").arg(k, 3, 10, QLatin1Char('0')), holder,
                since.isValid() ? QVariant(since) : QVariant(QMetaType(QMetaType::QDateTime)) });
        }
        armario.flush();
        tx.commit();
    }
    // The last member number given out, which belongs to the last position in members_.
    c_.exec(QStringLiteral("INSERT INTO MatriculaSequencial (MATRICULA) VALUES (:M)"),
        { { QStringLiteral(":M"), number(size_.members - 1) } });
    count(QStringLiteral("AlunosAtivos"), ativos.count());
    count(QStringLiteral("AlunosInativos"), inativos.count());
    count(QStringLiteral("ALUNOS"), alunos.count());
    count(QStringLiteral("AlunosAtividades"), atividades.count());
    count(QStringLiteral("Armario"), armario.count());
    count(QStringLiteral("EntradaSaida"), periods.count());
}

void Run::writeDependants()
{
    // A few active holders pay for a spouse or a child who trains too.
    std::vector<int> active;
    for (int i = 0; i < int(members_.size()); ++i)
        if (members_[i].active)
            active.push_back(i);
    std::shuffle(active.begin(), active.end(), people_.rng());
    // 7000 active members give 280 pairs, taken from the first 560 of the shuffled list. Entries
    // 2k and 2k + 1 belong to one pair only, so nobody is both holder and dependant.
    const int pairs = int(active.size()) / 25;
    db::Transaction tx(c_);
    RowWriter links(
        c_, QStringLiteral("AlunosDependentes"), { "MATRICULA", "DEPENDENTE", "DESCONTO", "USUARIO", "FILIAL", "RECEPCIONISTA" });
    for (int k = 0; k < pairs; ++k)
        links.add({ number(active[2 * k]), number(active[2 * k + 1]), 10.0, kUser, kFilial, QStringLiteral("01") });
    tx.commit();
    count(QStringLiteral("AlunosDependentes"), links.count());
}

std::vector<Payment> Run::schedule() const
{
    // Lateness is worked out from position and month instead of being drawn, so this step leaves
    // the sequence of random draws as it was.
    std::vector<Payment> payments;
    const int lastDay = dayIndex(size_.end);
    for (int i = 0; i < int(members_.size()); ++i) {
        const Member& m = members_[i];
        const int step = offerOf(m).months;
        // A plan runs from the month he joined; only the part inside the receipts' years is paid here.
        int month = m.startMonth;
        // Steps by whole offers, so that a plan keeps its rhythm: a quarterly one started at -5
        // goes to -2 and then to 1, its first payment inside the receipts.
        while (month < 0)
            month += step;
        for (; month < m.startMonth + m.months && month < totalMonths_; month += step) {
            const QDate start = monthStart(month);
            // Most pay on their due day, the others up to six days late: every business day has receipts.
            const int late = (i * 7 + month) % 13 < 7 ? 0 : (i + month) % 6 + 1;
            // The late days are added before the Sunday test, so a payment never falls on a day
            // writeReceipts() leaves out.
            const QDate due
                = businessDay(QDate(start.year(), start.month(), std::min<int>(m.dueDay, start.daysInMonth())).addDays(late));
            const int day = dayIndex(due);
            // The member's later payments would fall after the end too, so his list stops here and
            // those months stay unpaid.
            if (day > lastDay)
                break;
            payments.push_back({ day, i, qint16(month) });
        }
    }
    // writeReceipts() walks the list with a single cursor and depends on the days rising. Ordering
    // by member within a day leaves no ties, so equal input gives an equal order.
    std::sort(payments.begin(), payments.end(),
        [](const Payment& a, const Payment& b) { return a.day != b.day ? a.day < b.day : a.member < b.member; });
    return payments;
}

// The item rows a receipt writes beside its months, as the desk's posting writes them.
struct Run::ItemTables {
    // The writers are made once and serve all the receipts. Values are matched to columns by
    // position alone, so a change in a list here needs the same change in the add() call of
    // writeItems() or writeReceipts().
    explicit ItemTables(db::Connection& c)
        : matricula(c, QStringLiteral("Matricula"),
            { "MATRICULA", "DATA_PAGTO", "VALOR_MATRICULA", "OPERADOR", "USUARIO", "DESCONTO", "FILIAL", "PDR",
                "NumeroSequencial", "RECEPCIONISTA" },
            kRowsPerInsert)
        , medica(c, QStringLiteral("Medica"), evaluation("DATA_MEDICA", "VALOR_MEDICA"), kRowsPerInsert)
        , funcional(c, QStringLiteral("Funcional"), evaluation("DATA_FUNCIONAL", "VALOR_FUNCIONAL"), kRowsPerInsert)
        , reavaliacao(
              c, QStringLiteral("ReavaliacaoFuncional"), evaluation("DATA_REAVALIACAO", "VALOR_REAVALIACAO"), kRowsPerInsert)
        , nutricionista(c, QStringLiteral("Nutricionista"),
              { "MATRICULA", "DATA_PAGTO", "VALOR_NUTRICIONISTA", "OPERADOR", "USUARIO", "DESCONTO", "FILIAL", "PDR",
                  "DATA_NUTRI", "NumeroSequencial", "RECEPCIONISTA" },
              kRowsPerInsert)
        , trancamento(c, QStringLiteral("Trancamento"),
              { "NumeroSequencial", "MATRICULA", "DATA_PAGTO", "VALOR_TRANCAMENTO", "OPERADOR", "USUARIO", "FILIAL", "PDR",
                  "RECEPCIONISTA" },
              kRowsPerInsert)
        , armario(c, QStringLiteral("RecebArmario"),
              { "ARMARIO", "MATRICULA", "MES", "ANO", "VALOR", "DESCONTO", "ACRESCIMO", "VALOR_PAGO", "DATA", "NUMEROSEQUENCIAL",
                  "OPERADOR", "USUARIO", "FILIAL", "PDR", "RECEPCIONISTA" },
              kRowsPerInsert)
        , agendadoMedica(c, QStringLiteral("AgendadoMedica"), booking(), kRowsPerInsert)
        , agendadoFuncional(c, QStringLiteral("AgendadoFuncional"), booking(), kRowsPerInsert)
        , agendadoNutricionista(c, QStringLiteral("AgendadoNutricionista"), booking(), kRowsPerInsert)
        , estorno(c, QStringLiteral("Estorno"),
              { "MATRICULA", "DATA", "OPERADOR", "NumeroSequencial", "VALOR", "USUARIO", "FILIAL", "PDR", "RECEPCIONISTA",
                  "SequencialEstornado" },
              kRowsPerInsert)
    {
    }
    // Three tables share this layout apart from two column names, which lets one lambda in
    // writeItems() fill them all.
    static QStringList evaluation(const char* date, const char* value)
    {
        return { "MATRICULA", "DATA_PAGTO", "HORA", date, value, "DESCONTO", "USUARIO", "OPERADOR", "FUNCIONARIO", "FILIAL",
            "PDR", "NumeroSequencial", "RECEPCIONISTA" };
    }
    static QStringList booking()
    {
        return { "MATRICULA", "DATA", "HORA", "AVALIADOR", "OPERADOR", "USUARIO", "VALOR", "RECEPCIONISTA", "NumeroSequencial" };
    }
    void flush()
    {
        // A writer added to this struct has to be listed here and in countInto(): otherwise its
        // last rows would stay gathered past the commit and its count would be absent from the
        // result.
        for (RowWriter* w : { &matricula, &medica, &funcional, &reavaliacao, &nutricionista, &trancamento, &armario,
                 &agendadoMedica, &agendadoFuncional, &agendadoNutricionista, &estorno })
            w->flush();
    }
    void countInto(QMap<QString, qint64>& counts) const
    {
        const std::pair<const char*, const RowWriter*> tables[] = { { "Matricula", &matricula }, { "Medica", &medica },
            { "Funcional", &funcional }, { "ReavaliacaoFuncional", &reavaliacao }, { "Nutricionista", &nutricionista },
            { "Trancamento", &trancamento }, { "RecebArmario", &armario }, { "AgendadoMedica", &agendadoMedica },
            { "AgendadoFuncional", &agendadoFuncional }, { "AgendadoNutricionista", &agendadoNutricionista },
            { "Estorno", &estorno } };
        for (const auto& [table, w] : tables)
            counts[QString::fromLatin1(table)] += w->count();
    }
    RowWriter matricula, medica, funcional, reavaliacao, nutricionista, trancamento, armario;
    RowWriter agendadoMedica, agendadoFuncional, agendadoNutricionista, estorno;
};

struct Run::Receipt {
    // A reference, like the ledger: a Receipt is made for one writeItems() call and must not
    // outlive it.
    const Member& m;
    QString matricula, op;
    QDate date;
    QDateTime stamp;
    int w = 0, number = 0, firstMonth = 0, months = 0;
    RowWriter& ledger;
};

// A new member pays the enrolment and most book their first evaluations; the
// others now and then book a re-evaluation or a medical check; a few rent a
// locker month by month; now and then a receipt of the day is reversed.
Money Run::writeItems(ItemTables& t, const Receipt& r, CashTotals& totals)
{
    // A member who started before the receipts never counts as joining, even on his first receipt
    // here.
    const bool joins = r.m.startMonth >= 0 && r.firstMonth == r.m.startMonth;
    const QVariant none;
    Money sum;
    // Writes the ledger row and adds to the sum in one step, so the amount returned equals the
    // ledger rows written here.
    auto ledger = [&](const QString& operation, const Money& v) {
        r.ledger.add({ r.matricula, r.date, r.stamp, r.op, kUser, operation, r.number, v.toVariant(), kFilial, r.w });
        sum += v;
    };
    // One evaluation leaves a row of its own, a booking, a ledger row and an amount in the day's
    // totals. The booking lies 1 to 10 days ahead, moved from Sunday to Monday, and the
    // evaluators' codes run from 0001 to 0006.
    auto evaluation = [&](RowWriter& rows, RowWriter& bookings, int reais, const char* operation, Money& column) {
        const Money v = Money::fromReais(reais);
        const QDate booked = businessDay(r.date.addDays(people_.uniform(1, 10)));
        const QString avaliador = QStringLiteral("%1").arg(people_.uniform(1, 6), 4, 10, QLatin1Char('0'));
        rows.add(
            { r.matricula, r.date, r.stamp, booked, v.toVariant(), 0.0, kUser, r.op, avaliador, kFilial, r.w, r.number, r.op });
        bookings.add({ r.matricula, booked, QStringLiteral("%1:00").arg(people_.uniform(7, 20), 2, 10, QLatin1Char('0')),
            avaliador, r.op, kUser, v.toVariant(), r.op, r.number });
        ledger(utf8(operation), v);
        column += v;
    };
    if (joins && people_.chance(0.8)) {
        const Money v = Money::fromReais(kEnrolment);
        t.matricula.add({ r.matricula, r.date, v.toVariant(), r.op, kUser, 0.0, kFilial, r.w, r.number, r.op });
        ledger(QStringLiteral("MATRICULA"), v);
        totals.matricula += v;
    }
    if (people_.chance(joins ? 0.6 : 0.03))
        evaluation(t.medica, t.agendadoMedica, kMedical, "AVALIACAO MEDICA", totals.medica);
    // Either a first evaluation or a re-evaluation, never both; the two book into the same table.
    if (joins && people_.chance(0.5))
        evaluation(t.funcional, t.agendadoFuncional, kFunctional, "AVALIACAO FUNCIONAL", totals.funcional);
    else if (!joins && people_.chance(0.04))
        evaluation(t.reavaliacao, t.agendadoFuncional, kReassessment, "REAVALIACAO FUNCIONAL", totals.reavaliacao);
    if (people_.chance(joins ? 0.1 : 0.01)) {
        const Money v = Money::fromReais(kNutritionist);
        const QDate booked = businessDay(r.date.addDays(people_.uniform(1, 14)));
        t.nutricionista.add({ r.matricula, r.date, v.toVariant(), r.op, kUser, 0.0, kFilial, r.w, booked, r.number, r.op });
        t.agendadoNutricionista.add(
            { r.matricula, booked, QStringLiteral("%1:30").arg(people_.uniform(8, 18), 2, 10, QLatin1Char('0')),
                QStringLiteral("0009"), r.op, kUser, v.toVariant(), r.op, r.number });
        ledger(QStringLiteral("AVALIACAO NUTRICIONAL"), v);
        totals.nutricionista += v;
    }
    if (r.m.locker) {
        const Money v = Money::fromReais(kLockerMonth);
        // A locker is charged for each month the receipt covers: a three-month plan adds three
        // rows of 25 reais, 75 in all.
        for (int k = 0; k < r.months; ++k) {
            const QDate month = monthStart(r.firstMonth + k);
            const QString mes = members::monthText(month.month()), ano = members::yearText(month.year());
            t.armario.add({ lockerCode(r.m), r.matricula, mes, ano, v.toVariant(), 0.0, 0.0, v.toVariant(), r.date, r.number,
                r.op, kUser, kFilial, r.w, r.op });
            ledger(QStringLiteral("ARMARIO - %1/%2").arg(mes, ano), v);
            totals.armario += v;
        }
    }
    if (people_.chance(0.003)) {
        // A receipt taken after this one was reversed: its rows are gone, the reversal stays.
        const int reversed = ++lastReceipt_[r.w];
        const Money v = Money::fromReais(kFees[0].reais);
        t.estorno.add({ r.matricula, r.date, r.op, ++lastReceipt_[r.w], v.toVariant(), kUser, kFilial, r.w, r.op, reversed });
        totals.estorno += v;
    }
    return sum;
}

// Goes through the working days one at a time: opens each register, writes that day's payments,
// then closes the registers with the totals they gathered. It fills paid_ and lastReceipt_, so
// writePaidMonths() and writeWorkstations() have to come after it.
void Run::writeReceipts(const std::vector<Payment>& payments)
{
    RowWriter receb(c_, QStringLiteral("RECEB"),
        { "MATRICULA", "MES", "ANO", "DATA", "VALOR", "OPERADOR", "USUARIO", "ACRESCIMO", "DESCONTO", "MODALIDADE", "PLANO",
            "DESCRICAO", "VALOR_CADASTRO", "TURMA_A", "FILIAL", "PDR", "NumeroSequencial", "RECEPCIONISTA", "IdGalax" },
        kRowsPerInsert);
    RowWriter items(c_, QStringLiteral("RecebAtividade"),
        { "MATRICULA", "DATA", "OPERADOR", "ANO", "MES", "ATIVIDADE", "VALOR", "USUARIO", "TURMA_A", "FILIAL", "PDR",
            "VALOR_ATIVIDADE", "NumeroSequencial", "DESCRICAO", "RECEPCIONISTA", "DESCONTO", "ACRESCIMO", "IdGalax" },
        kRowsPerInsert);
    RowWriter others(c_, QStringLiteral("OutrosReceb"),
        { "MATRICULA", "DATA", "OUTRO", "VALOR", "DESCONTO", "VALOR_PAGO", "OPERADOR", "USUARIO", "PDR", "FILIAL",
            "NumeroSequencial", "RECEPCIONISTA", "DESCRICAO", "DataVencimento" },
        kRowsPerInsert);
    RowWriter ledger(c_, QStringLiteral("LancamentoDiario"),
        { "MATRICULA", "DATA_PAGTO", "HORA", "OPERADOR", "USUARIO", "OPERACAO", "NumeroSequencial", "VALOR", "FILIAL", "PDR" },
        kRowsPerInsert);
    RowWriter forms(c_, QStringLiteral("Formarecebe"),
        { "NumeroSequencial", "DATA_PAGTO", "MATRICULA", "TIPO_RECEBIMENTO", "OPERADOR", "NCHEQUE", "HORA", "DATA_VENCIMENTO",
            "OPERACAO", "AGENCIA", "BANCO", "VALOR", "USUARIO", "CARTAO", "DATA_TROCA", "FILIAL", "PDR", "VALOR_CARTAO",
            "TAXA_ADM", "CONTA_CORRENTE", "DATA_RPS", "VALOR_RPS", "RECEPCIONISTA", "BaixaCartao", "IdGalax", "NumParcelasGalax",
            "DataCapturaGalax", "Total_Parc", "TransacaoGalax" },
        kRowsPerInsert);
    RowWriter dayTotals(c_, QStringLiteral("RecebimentoDiario"),
        { "MATRICULA", "DATA_PAGTO", "HORA", "OPERADOR", "USUARIO", "NumeroSequencial", "TipoRecebimento", "Valor", "FILIAL",
            "PDR" },
        kRowsPerInsert);
    RowWriter debts(c_, QStringLiteral("Pendencia"),
        { "MATRICULA", "DATA", "OPERADOR", "VALOR", "USUARIO", "FILIAL", "PDR", "NumeroSequencial", "RECEPCIONISTA",
            "DESCRICAO" },
        kRowsPerInsert);
    const QStringList cashColumns = { "OPERADOR", "DATAABERTURA", "HORAINICIAL", "ATIVO", "TERMINO", "SUPRIMENTO", "SANGRIA",
        "SANGRIAFECHAMENTO", "MENSAL", "PLANO", "OUTROS", "DINHEIRO", "CHEQUE", "CARTAO", "PENDENCIA", "DINHEIRO_OP", "CHEQUE_OP",
        "CARTAO_OP", "PENDENCIA_OP", "SALDO_INICIAL", "SALDO_FINAL", "DATAFECHAMENTO", "HORAFINAL", "USUARIO", "FILIAL", "PDR",
        "NumeroSequencialAbertura", "NumeroSequencialFechamento", "NumeroSequencialFechamentoCaixa", "MATRICULA", "MEDICA",
        "FUNCIONAL", "REAVALIACAOFUNCIONAL", "NUTRICIONISTA", "ARMARIO", "ESTORNO", "Recorrente", "Recorrente_OP" };
    RowWriter cash(c_, QStringLiteral("Caixa"), cashColumns, kRowsPerInsert);
    // The day's control row, as the registers' openings and closings leave it.
    RowWriter control(c_, QStringLiteral("CaixaControle"), { "DATA", "CONTADORPDR", "ABERTO" }, kRowsPerInsert);
    ItemTables itemTables(c_);
    qint64 recurringReceipts = 0;
    // Each member's open-ended bill charges a month at a time: its
    // instalments numbered in the order of his receipts.
    std::vector<qint32> instalments(members_.size(), 0);
    const auto flush = [&] {
        // All the writers are flushed before each commit, or rows of one month would be written in
        // the next month's transaction and the last ones not at all.
        for (RowWriter* w : { &receb, &items, &others, &ledger, &forms, &dayTotals, &debts, &cash, &control })
            w->flush();
        itemTables.flush();
    };

    const int workstations = size_.workstations;
    lastReceipt_.assign(workstations + 1, 0);
    const int lastDay = dayIndex(size_.end);
    Progress progress(QStringLiteral("receipts"), qint64(payments.size()));
    // The cursor moves on only while the payment's day equals the day at hand. It relies on
    // schedule() giving no payment on a Sunday: one would stop it there, and the payments after it
    // would not be written.
    std::size_t next = 0;
    std::unique_ptr<db::Transaction> tx;
    int txMonth = -1;
    for (int day = 0; day <= lastDay; ++day) {
        const QDate date = dayOf(day);
        if (date.dayOfWeek() == Qt::Sunday)
            continue;
        // One transaction per month. Comparing the month number is enough, since the days follow
        // each other, and the start value -1 opens the first.
        if (date.month() != txMonth) {
            if (tx) {
                flush();
                tx->commit();
            }
            tx = std::make_unique<db::Transaction>(c_);
            txMonth = date.month();
        }
        std::vector<CashTotals> totals(workstations + 1);
        std::vector<QString> operators(workstations + 1);
        for (int w = 1; w <= workstations; ++w) {
            // Each register opens with a number of its own, as the opening takes one.
            totals[w].firstReceipt = ++lastReceipt_[w];
            // Operators rotate over the days: with 3 registers, day 4 and register 1 give 1 + 13 %
            // 10 = 4, code 04. The registers of one day get different operators as long as there
            // are no more than ten of them.
            operators[w] = twoDigits(1 + (day * workstations + w) % kOperators);
        }
        for (; next < payments.size() && payments[next].day == day; ++next) {
            const Payment& pay = payments[next];
            const Member& m = members_[pay.member];
            const Offer& offer = offerOf(m);
            const int w = people_.uniform(1, workstations);
            const int receipt = ++lastReceipt_[w];
            const QString op = operators[w];
            const QString matricula = number(pay.member);
            // Hours 6 to 21 fall between the register's opening at 6:00 and its closing at 22:00.
            const QTime time(people_.uniform(6, 21), people_.uniform(0, 59), people_.uniform(0, 59));
            const QDateTime stamp(date, time);
            const Money value = Money::fromReais(offer.reais);
            CashTotals& t = totals[w];
            (m.plan ? t.plano : t.mensal) += value;
            // The member who pays by recurring card pays each receipt so, but
            // the last one he leaves owing; its rows carry the gateway's bill id.
            const bool lastPayment = pay.month + offer.months >= m.startMonth + m.months;
            const bool recurring = paysByRecurringCard(matricula) && !(m.leavesDebt && lastPayment);
            const QVariant billId = recurring ? QVariant(billIdOf(matricula)) : QVariant(QMetaType(QMetaType::QString));
            recurringReceipts += recurring;
            // The months the receipt pays: one, or all the months of the plan.
            const Money monthValue = Money::fromCents(offer.reais * 100 / offer.months);
            for (int k = 0; k < offer.months; ++k) {
                const QDate month = monthStart(pay.month + k);
                const QString mes = members::monthText(month.month());
                const QString ano = members::yearText(month.year());
                receb.add({ matricula, mes, ano, date, monthValue.toVariant(), op, kUser, 0.0, 0.0,
                    m.plan ? QString() : utf8(offer.code), m.plan ? utf8(offer.code) : QString(), utf8(offer.name),
                    monthValue.toVariant(), m.turma >= 0 ? classCode(m.turma) : QString(), kFilial, w, receipt, op, billId });
                // Worked out in cents: the 220 reais of the three-activity fee give 22000 / 3 =
                // 7333 for each activity.
                const Money activityValue = Money::fromCents(monthValue.raw() / 100 / offer.activities);
                for (qint8 a : m.activities)
                    if (a >= 0)
                        items.add({ matricula, date, op, ano, mes, utf8(kActivities[a].code), activityValue.toVariant(), kUser,
                            m.turma >= 0 ? classCode(m.turma) : QString(), kFilial, w, activityValue.toVariant(), receipt,
                            utf8(kActivities[a].name).left(20), op, 0.0, 0.0, billId });
                // Filed under the calendar year of the month paid, not of the payment: a quarterly
                // plan paid from November fills cells in two years. The first access creates a
                // year whose twelve cells count as not paid.
                PaidCell& cell = paid_[qint64(pay.member) * 100 + (month.year() - first_.year())][month.month() - 1];
                cell = { receipt, qint32(monthValue.raw() / 100), day, qint8(w), qint8(op.toInt()) };
            }
            // Now and then a member locks his fee's months: the receipt pays the lock.
            const bool locks = !m.plan && pay.month != m.startMonth && people_.chance(0.004);
            // The months are still written as paid above; the lock adds its own row and changes
            // the operation named in the ledger.
            if (locks)
                itemTables.trancamento.add({ receipt, matricula, date, value.toVariant(), op, kUser, kFilial, w, op });
            ledger.add({ matricula, date, stamp, op, kUser,
                m.plan      ? QStringLiteral("PLANO")
                    : locks ? QStringLiteral("TRANCAMENTO")
                            : QStringLiteral("MENSALIDADE"),
                receipt, value.toVariant(), kFilial, w });
            // The items go on the same receipt, so a single payment covers the offer, the items
            // and what is added below. writeItems() also updates the register's totals through t.
            Money total = value
                + writeItems(itemTables, { m, matricula, op, date, stamp, w, receipt, pay.month, offer.months, ledger }, t);
            if (people_.chance(0.04)) {
                const Other& o = kOthers[people_.uniform(0, int(std::size(kOthers)) - 1)];
                const Money v = Money::fromReais(o.reais);
                others.add({ matricula, date, utf8(o.code), v.toVariant(), 0.0, v.toVariant(), op, kUser, w, kFilial, receipt, op,
                    utf8(o.name), date });
                ledger.add({ matricula, date, stamp, op, kUser, utf8(o.name), receipt, v.toVariant(), kFilial, w });
                t.outros += v;
                total += v;
            }
            // How it was paid: cash, debit or credit card, cheque, the
            // recurring card, or left as a pending debt (the members who left
            // owing their last months).
            const int roll = people_.uniform(1, 100);
            // The roll decides only for those who neither leave this receipt owing nor pay by
            // recurring card: 35 in a hundred pay cash, 25 debit, 32 credit and 8 by cheque.
            const char kind = m.leavesDebt && lastPayment ? 'P'
                : recurring                               ? 'R'
                : roll <= 35                              ? 'D'
                : roll <= 60                              ? 'E'
                : roll <= 92                              ? 'A'
                                                          : 'C';
            const QString hora = time.toString(QStringLiteral("HH:mm:ss"));
            const QVariant none;
            if (kind == 'A' || kind == 'E' || kind == 'R') {
                // The card operator keeps 2.5 percent: a receipt of 120 reais brings in 117. The
                // row holds both, the net in VALOR and the full amount in VALOR_CARTAO, while the
                // day's totals count the full amount.
                const Money net = total - total.percent(2.5, 2, Rounding::HalfEven);
                const QString card = kind == 'E' ? QStringLiteral("01") : QStringLiteral("02");
                const QDate due = date.addDays(30);
                // A recurring charge: the bill's next instalment, captured on the day.
                const QVariantList charge = kind == 'R'
                    ? QVariantList { billId, ++instalments[pay.member], date, 1, QStringLiteral("Indeterminada") }
                    : QVariantList { none, none, none, none, none };
                // The common values are followed by the five of the recurring charge, which are
                // nulls for the other cards so that the row's width still matches the columns.
                forms.add(QVariantList { receipt, date, matricula, QStringLiteral("A"), op,
                              QString::number(people_.uniform(1000, 9999)), hora, due,
                              m.plan ? QStringLiteral("PLANO") : QStringLiteral("MENSAL"), none, none, net.toVariant(), kUser,
                              card, due, kFilial, w, total.toVariant(), 2.5, QString(), due, total.toVariant(), op, true }
                    + charge);
                dayTotals.add({ matricula, date, stamp, op, kUser, receipt,
                    kind == 'E'       ? QStringLiteral("CARTAO D")
                        : kind == 'R' ? QStringLiteral("CARTAO R")
                                      : QStringLiteral("CARTAO C"),
                    total.toVariant(), kFilial, w });
                (kind == 'R' ? t.recorrente : t.cartao) += total;
            } else {
                const bool cheque = kind == 'C';
                const QDate due = cheque ? date.addDays(people_.uniform(0, 30)) : date;
                forms.add({ receipt, date, matricula, QString(QChar::fromLatin1(kind)), op,
                    cheque ? QString::number(people_.uniform(100000, 999999)) : QString(), hora, due,
                    m.plan ? QStringLiteral("PLANO") : QStringLiteral("MENSAL"),
                    cheque ? QStringLiteral("%1").arg(people_.uniform(1000, 9999)) : QString(),
                    cheque ? QStringLiteral("341") : QString(), total.toVariant(), kUser, QString(), due, kFilial, w, none, none,
                    QString(), due, total.toVariant(), op, none, none, none, none, none, none });
                const QString means = kind == 'D' ? QStringLiteral("DINHEIRO")
                    : cheque                      ? QStringLiteral("CHEQUE")
                                                  : QStringLiteral("PENDENCIA");
                dayTotals.add({ matricula, date, stamp, op, kUser, receipt, means, total.toVariant(), kFilial, w });
                if (kind == 'D')
                    t.dinheiro += total;
                else if (cheque)
                    t.cheque += total;
                else {
                    // The debt row is what writeDebts() later sums up for the member.
                    t.pendencia += total;
                    debts.add({ matricula, date, op, total.toVariant(), kUser, kFilial, w, receipt, op,
                        QStringLiteral("MENSALIDADE EM ABERTO") });
                }
            }
            progress.step(qint64(next) + 1);
        }
        // The registers close at night; the last day's stay open, as at a desk in the middle of the day.
        const bool today = day == lastDay;
        for (int w = 1; w <= workstations; ++w) {
            CashTotals& t = totals[w];
            const Money opening = Money::fromReais(100);
            const QVariant none;
            // Closing takes two numbers, and none is taken on the last day: an opening at 57 with
            // receipts 58 to 60 gives 61 and 62, and the next day opens at 63.
            const int closing = today ? 0 : ++lastReceipt_[w];
            const int closingCash = today ? 0 : ++lastReceipt_[w];
            // The day's cash is taken out at closing, so the final balance is the opening 100
            // reais again. The operator's own columns repeat the register's, since one operator
            // has the register all day.
            cash.add({ operators[w], date, QDateTime(date, QTime(6, 0)), today, !today, Money().toVariant(), Money().toVariant(),
                today ? none : t.dinheiro.toVariant(), t.mensal.toVariant(), t.plano.toVariant(), t.outros.toVariant(),
                t.dinheiro.toVariant(), t.cheque.toVariant(), t.cartao.toVariant(), t.pendencia.toVariant(),
                t.dinheiro.toVariant(), t.cheque.toVariant(), t.cartao.toVariant(), t.pendencia.toVariant(), opening.toVariant(),
                today ? none : opening.toVariant(), today ? none : QVariant(date),
                today ? none : QVariant(QDateTime(date, QTime(22, 0))), kUser, kFilial, w, t.firstReceipt,
                today ? none : QVariant(closing), today ? none : QVariant(closingCash), t.matricula.toVariant(),
                t.medica.toVariant(), t.funcional.toVariant(), t.reavaliacao.toVariant(), t.nutricionista.toVariant(),
                t.armario.toVariant(), t.estorno.toVariant(), t.recorrente.toVariant(), t.recorrente.toVariant() });
        }
        // The control row counts the registers still open: all of them on the last day, 0 on the
        // days before.
        control.add({ date, today ? workstations : 0, today });
    }
    // The loop commits a month when the next one begins, so the last month is committed here.
    if (tx) {
        flush();
        tx->commit();
    }
    progress.finish();
    count(QStringLiteral("RECEB"), receb.count());
    count(QStringLiteral("RecebAtividade"), items.count());
    count(QStringLiteral("OutrosReceb"), others.count());
    count(QStringLiteral("LancamentoDiario"), ledger.count());
    count(QStringLiteral("Formarecebe"), forms.count());
    count(QStringLiteral("RecebimentoDiario"), dayTotals.count());
    count(QStringLiteral("Pendencia"), debts.count());
    count(QStringLiteral("Caixa"), cash.count());
    count(QStringLiteral("CaixaControle"), control.count());
    count(QStringLiteral("recurring-card receipts"), recurringReceipts);
    itemTables.countInto(counts_);
}

void Run::writePaidMonths()
{
    // A row holds one member's calendar year, six columns a month. allMonthColumns() has to give
    // the months in calendar order, as the cells are indexed by month, and the six values written
    // below follow the order of the six names here.
    QStringList columns = { "MATRICULA", "ANO", "FILIAL", "PDR" };
    for (const members::MonthColumns& m : members::allMonthColumns())
        columns << m.label << m.value << m.receipt << m.receptionist << m.operatorCode << m.user;
    RowWriter recebe(c_, QStringLiteral("RECEBE"), columns, kRowsPerInsert);
    // A hash has no fixed order; sorted keys give the rows by member and then by year: 1201, 1202,
    // 1300.
    QList<qint64> keys = paid_.keys();
    std::sort(keys.begin(), keys.end());
    Progress progress(QStringLiteral("paid-month rows"), keys.size());
    const QVariant none;
    std::unique_ptr<db::Transaction> tx;
    for (qsizetype k = 0; k < keys.size(); ++k) {
        if (k % 20000 == 0) {
            if (tx) {
                recebe.flush();
                tx->commit();
            }
            tx = std::make_unique<db::Transaction>(c_);
        }
        const qint64 key = keys.at(k);
        const YearCells& cells = paid_.value(key);
        // Takes the key apart again: 1202 is member position 12 and the first year plus 2.
        QVariantList row = { number(int(key / 100)), members::yearText(first_.year() + int(key % 100)), kFilial, 1 };
        for (const PaidCell& cell : cells) {
            if (cell.day < 0) {
                // Six nulls keep the later months in their own columns.
                row << none << none << none << none << none << none;
                continue;
            }
            const QString op = twoDigits(cell.op);
            row << dayOf(cell.day).toString(QStringLiteral("dd/MM/yyyy")) << Money::fromCents(cell.cents).toVariant()
                << cell.receipt << op << op << kUser;
        }
        recebe.add(row);
        progress.step(k + 1);
    }
    if (tx) {
        recebe.flush();
        tx->commit();
    }
    progress.finish();
    count(QStringLiteral("RECEBE"), recebe.count());
}

// What each member owes, and since when, from the debt rows his receipts left.
void Run::writeDebts()
{
    // Needs the Pendencia rows of writeReceipts(). The last condition leaves members without debts
    // alone; without it the sum over no rows would replace their 0 with null.
    db::Transaction tx(c_);
    for (const char* table : { "AlunosAtivos", "AlunosInativos", "ALUNOS" })
        c_.exec(
            QStringLiteral("UPDATE %1 SET PENDENCIA = (SELECT SUM(P.VALOR) FROM Pendencia P WHERE P.MATRICULA = %1.MATRICULA), "
                           "DATA_PENDENCIA = (SELECT MIN(P.DATA) FROM Pendencia P WHERE P.MATRICULA = %1.MATRICULA) "
                           "WHERE MATRICULA IN (SELECT MATRICULA FROM Pendencia)")
                .arg(utf8(table)));
    tx.commit();
}

void Run::writeWorkstations()
{
    db::Transaction tx(c_);
    for (int w = 1; w <= size_.workstations; ++w) {
        if (!c_.scalar(QStringLiteral("SELECT PDR FROM ControlePDR WHERE PDR = :P"), { { QStringLiteral(":P"), w } }).isValid())
            c_.exec(QStringLiteral("INSERT INTO ControlePDR (PDR) VALUES (:P)"), { { QStringLiteral(":P"), w } });
        const QString table = cashregister::sequencialTable(w);
        // Emptied first, so the table ends with one row: the last number the register took,
        // closings included. lastReceipt_ is filled by writeReceipts(), which therefore has to run
        // before this.
        c_.exec(QStringLiteral("DELETE FROM %1").arg(table));
        c_.exec(QStringLiteral("INSERT INTO %1 (NumeroSequencial) VALUES (:N)").arg(table),
            { { QStringLiteral(":N"), lastReceipt_[w] } });
    }
    tx.commit();
}

QMap<QString, qint64> Run::go()
{
    prepare();
    bulkLoad();
    catalogue();
    planMembers();
    writeMembers();
    writeDependants();
    const std::vector<Payment> payments = schedule();
    writeReceipts(payments);
    writePaidMonths();
    writeDebts();
    writeWorkstations();
    std::vector<Trainee> trainees;
    trainees.reserve(members_.size());
    for (int i = 0; i < int(members_.size()); ++i) {
        const Member& m = members_[i];
        // Some active members still pay but stopped coming a month or more
        // ago: the follow-up's absent list is made of them.
        int lastDay = m.lastDay;
        // About one active member in eight. The max() keeps his last day from falling before his
        // first: first day 650, last day 700 and a draw of 90 give 650, not 610.
        if (m.active && people_.chance(0.12))
            lastDay = std::max(m.firstDay, lastDay - people_.uniform(31, 120));
        trainees.push_back(
            { number(i), m.nome, m.firstDay, lastDay, m.turma >= 0 ? classCode(m.turma) : QString(), qint8(m.dueDay) });
    }
    // The share passed last grows with the number of active members and stops at 1: 3500 give 0.5.
    const QMap<QString, qint64> desk = writeDeskRows(
        c_, trainees, { first_, size_.end, Clock::now(), size_.workstations, std::min(1.0, size_.active / 7000.0) }, people_);
    for (auto it = desk.begin(); it != desk.end(); ++it)
        count(it.key(), it.value());
    // Comes last, after the desk rows too, so that no insert has to keep the secondary indexes up
    // to date.
    buildIndexes();
    return counts_;
}

} // namespace

QMap<QString, qint64> AcademyGenerator::run()
{
    if (!size_.end.isValid())
        size_.end = Clock::today();
    // writeReceipts() skips Sundays, so with a Sunday as the last day no register would be left
    // open; the Saturday before is taken instead.
    if (size_.end.dayOfWeek() == Qt::Sunday)
        size_.end = size_.end.addDays(-1);
    Run r(c_, size_);
    return r.go();
}

} // namespace qv::tools
