/*
 * Entry rules for the member's second page, kept apart from its controls. Each check takes typed
 * text or a SecondPageEntries snapshot and returns nothing when the entry stands, or a PageRefusal
 * holding the message, its detail, the control to go to and whether to clear it. A check stops at
 * its first failure, so the order of tests decides what the user is told. Questions about classes
 * arrive as callbacks, asked only once the tests before them leave the answer open. No state is
 * kept between calls.
 */
#include "members/secondpagecheck.h"

#include "core/dates.h"
#include "core/messages.h"
#include "core/routines.h"
#include "platform/ui/entry.h"

#include <QDate>
#include <algorithm>

namespace qv::members {
namespace {

PageRefusal incorrect(const char* detail, const char* focus, bool clear = false)
{
    return { MENSAGENS(12), QString::fromUtf8(detail), QString::fromLatin1(focus), clear };
}

const char* const kClassesPanel = "PNLTURMAS";

// A filled date edit: a text that is no date (a day its month lacks) is told
// as such, a date before 1900 by its year.
std::optional<PageRefusal> dateRefusal(const QString& text, const char* yearDetail, const char* focus)
{
    if (blankDate(text))
        return std::nullopt;
    const QDate d = parseDate(text);
    if (!d.isValid())
        return incorrect("Data", focus);
    if (d.year() < 1900)
        return incorrect(yearDetail, focus);
    return std::nullopt;
}

} // namespace

// An untouched mask counts as blank: "__/__/____" loses its slashes and underscores and nothing
// remains.
bool blankDate(const QString& text)
{
    QString t = text;
    t.remove(u'/');
    t.remove(u'_');
    return t.trimmed().isEmpty();
}

std::optional<PageRefusal> checkClassReminder(const SecondPageEntries& page, const std::function<bool()>& classesMandatory)
{
    const bool changed = page.plan != page.previousPlan || page.fee != page.previousFee;
    // The page is const here, so classesReminded has to be set by the caller; until then the same
    // change is refused again.
    if (changed && page.changingMember && classesMandatory() && !page.classesReminded)
        return PageRefusal { QStringLiteral("Mudança de Plno ou Mensalidade"), QStringLiteral("Atualizar Turma !"),
            QString::fromLatin1(kClassesPanel) };
    return std::nullopt;
}

std::optional<PageRefusal> checkLockerEntry(const LockerCheck& locker)
{
    // A nonexistent locker is cleared from the field, while an occupied one stays there to be
    // corrected.
    if (locker.state == LockerState::Nonexistent)
        return incorrect("Armário Inexistente !", "DBEDTARMARIO", true);
    if (locker.state == LockerState::Occupied)
        return incorrect("Armário já ocupado !", "DBEDTARMARIO");
    return std::nullopt;
}

std::optional<PageRefusal> checkPageDates(const SecondPageEntries& page)
{
    if (auto r = dateRefusal(page.inclusao, "Data de Inclusão - Ano !", "DBEDTINCLUSAO"))
        return r;
    if (auto r = dateRefusal(page.saida, "Data de Saída - Ano !", "DBEDTSAIDA"))
        return r;
    // The text already passed dateRefusal, so it parses. Leaving on the day of registration is
    // accepted, and a blank or unreadable registration date skips the comparison.
    if (!blankDate(page.saida)) {
        const QDate registered = parseDate(page.cadastro);
        if (registered.isValid() && parseDate(page.saida) < registered)
            return incorrect("Data de Saída inferior data de Cadastro", "DBEDTSAIDA");
    }
    if (auto r = dateRefusal(page.medica, "Data de Médica - Ano !", "DBEDTMEDICA"))
        return r;
    if (auto r = dateRefusal(page.funcional, "Data de Funcional - Ano !", "DBEDTFUNCIONAL"))
        return r;
    return dateRefusal(page.nutri, "Data de Nutricional - Ano !", "DBEDTNUTRI");
}

bool exitDateMarksClasses(const SecondPageEntries& page)
{
    if (blankDate(page.saida))
        return false;
    const std::optional<PageRefusal> dates = checkPageDates(page);
    // Relies on checkPageDates testing inclusion and exit first: a refusal at DBEDTNUTRI, say,
    // proves both passed, so the exit date still counts. Reordering those tests or renaming the
    // controls breaks this.
    return !dates || (dates->focus != u"DBEDTINCLUSAO" && dates->focus != u"DBEDTSAIDA");
}

std::optional<PageRefusal> checkDiscountEntry(const QString& typed, bool percent)
{
    const QString text = typed.trimmed();
    const std::optional<double> n = ui::numberOf(text);
    // The !n test must precede *n. As a percentage 99.99 passes and 100 is refused; an amount has
    // no upper limit here, as checkPageDiscountAndEmail compares it with the sum to receive.
    if (text.isEmpty() || !n || (percent && *n >= 100) || *n < 0)
        return incorrect(percent || (!text.isEmpty() && n) ? "Entre 0 a 99,99%" : "Valor", "DBCBDESCONTO");
    return std::nullopt;
}

std::optional<PageRefusal> checkDueDay(const QString& typed)
{
    if (!dueDayText(typed))
        return incorrect("Dia do Vencimento", "DBCBVENCIMENTO", true);
    return std::nullopt;
}

std::optional<PageRefusal> checkPlanOrFee(const SecondPageEntries& page)
{
    // A plan is enough by itself; without one, a fee of "0" counts as no fee.
    if (page.plan.isEmpty() && (page.fee.isEmpty() || page.fee == u"0"))
        return incorrect("Falta Atualizar Mensalidades", "BTNMODALIDADES");
    return std::nullopt;
}

std::optional<PageRefusal> checkActivitiesCount(const SecondPageEntries& page)
{
    // Must match exactly: with 3 permitted, both 2 and 4 are refused.
    if (page.activitiesChosen != page.activitiesPermitted)
        return incorrect("Falta Atualizar Atividades", "BTNATIVIDADES");
    return std::nullopt;
}

std::optional<PageRefusal> checkClassesChosen(
    const SecondPageEntries& page, const std::function<bool()>& classesMandatory, const std::function<bool()>& classesRegistered)
{
    if (!classesMandatory() || page.suspended)
        return std::nullopt;
    // With no class registered there is nothing to pick, so this refusal names no control.
    if (!classesRegistered())
        return PageRefusal { MENSAGENS(10), QStringLiteral("TURMA"), QString() };
    if (std::all_of(page.classes.begin(), page.classes.end(), [](const QString& t) { return t.isEmpty(); }))
        return incorrect("Obrigatório cadastar Turma", kClassesPanel);
    return std::nullopt;
}

std::optional<PageRefusal> checkPageDiscountAndEmail(const SecondPageEntries& page)
{
    if (!page.discountInPercent) {
        // A discount equal to the amount to receive passes.
        if (Money::fromDouble(page.discount) > page.toReceive)
            return incorrect("Valor de desconto maior que a receber", "DBCBDESCONTO");
    } else if (page.discount >= 100) {
        return incorrect("Entre 0 a 99,99%", "DBCBDESCONTO");
    }
    const QString address = page.email.trimmed();
    if (page.emailRequired && address.isEmpty())
        return incorrect("E-mail Obrigatório", "DBEDTEMAIL");
    // A lone "." skips the format test, and also satisfies the mandatory one because it isn't
    // empty.
    if (!address.isEmpty() && address != u"." && !VALIDA_EMAIL(address))
        return incorrect("Formato de E-mail inválido", "DBEDTEMAIL");
    return std::nullopt;
}

} // namespace qv::members
