#include "members/secondpagecheck.h"

#include "core/dates.h"
#include "core/messages.h"
#include "core/routines.h"

#include <QDate>

namespace qv::members {
namespace {

PageRefusal incorrect(const char* detail, const char* focus)
{
    return { MENSAGENS(12), QString::fromUtf8(detail), QString::fromLatin1(focus) };
}

bool yearOk(const QString& text)
{
    if (blankDate(text))
        return true;
    const QDate d = parseDate(text);
    return d.isValid() && d.year() >= 1900;
}

} // namespace

bool blankDate(const QString& text)
{
    QString t = text;
    t.remove(u'/');
    t.remove(u'_');
    return t.trimmed().isEmpty();
}

std::optional<PageRefusal> checkPageDates(const SecondPageEntries& page)
{
    if (!yearOk(page.inclusao))
        return incorrect("Data de Inclusão - Ano !", "DBEDTINCLUSAO");
    if (!yearOk(page.saida))
        return incorrect("Data de Saída - Ano !", "DBEDTSAIDA");
    if (!blankDate(page.saida)) {
        const QDate registered = parseDate(page.cadastro);
        if (registered.isValid() && parseDate(page.saida) < registered)
            return incorrect("Data de Saída inferior data de Cadastro", "DBEDTSAIDA");
    }
    if (!yearOk(page.medica))
        return incorrect("Data de Médica - Ano !", "DBEDTMEDICA");
    if (!yearOk(page.funcional))
        return incorrect("Data de Funcional - Ano !", "DBEDTFUNCIONAL");
    if (!yearOk(page.nutri))
        return incorrect("Data de Nutricional - Ano !", "DBEDTNUTRI");
    return std::nullopt;
}

std::optional<PageRefusal> checkPageDiscountAndEmail(const SecondPageEntries& page)
{
    if (!page.discountInPercent) {
        if (Money::fromDouble(page.discount) > page.toReceive)
            return incorrect("Valor de desconto maior que a receber", "DBCBDESCONTO");
    } else if (page.discount >= 100) {
        return incorrect("Entre 0 a 99,99%", "DBCBDESCONTO");
    }
    const QString address = page.email.trimmed();
    if (page.emailRequired && address.isEmpty())
        return incorrect("E-mail Obrigatório", "DBEDTEMAIL");
    if (!address.isEmpty() && address != u"." && !VALIDA_EMAIL(address))
        return incorrect("Formato de E-mail inválido", "DBEDTEMAIL");
    return std::nullopt;
}

} // namespace qv::members
