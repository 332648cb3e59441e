/*
 * Feeds fixed page entries to the second member page's checks and compares the refusal that comes
 * back, or its absence, with the one wanted. Entries are plain structs and strings, and questions
 * that would need stored data arrive as callbacks, so nothing here opens a window or a database.
 * The tests are tables walked in a loop under SCOPED_TRACE. The date, discount and e-mail tables
 * share one short form of expected refusal and one comparing helper, while the Retorna table
 * stores each call as a closure, because its checks take different arguments.
 */
#include "members/secondpagecheck.h"

#include <functional>
#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace secondpagecheck_test {

using namespace qv;
using namespace qv::members;

namespace {

// The wanted outcome of a row, without its title: expect() fills in "Dado INCORRETO !". A refusal
// under another title can't be written this way and needs a whole PageRefusal, as in
// RetornaRefusals.
struct Refused {
    const char* detail; // nullptr: accepted
    const char* focus;
};

// Compares the whole refusal, so a right text with the wrong control to focus still fails. The
// texts are read as UTF-8 because they carry accents; the control names are plain ASCII.
void expect(const std::optional<PageRefusal>& got, const Refused& want)
{
    // A null detail alone decides that the row must be accepted; the focus is then not looked at.
    if (!want.detail) {
        // The streamed text is evaluated only when the expectation fails, which is when got holds
        // a value, so the dereference never meets an empty optional.
        EXPECT_FALSE(got) << got->detail.toStdString();
        return;
    }
    // Must come before *got is read. A fatal assertion returns from this helper and not from the
    // test, so the caller's loop still goes on to the next row.
    ASSERT_TRUE(got);
    EXPECT_EQ(*got,
        (PageRefusal { QStringLiteral("Dado INCORRETO !"), QString::fromUtf8(want.detail), QString::fromLatin1(want.focus) }));
}

// The dates are checked in the page's order; an empty edit, masked or not, passes.
TEST(SecondPageCheck, Dates)
{
    const struct {
        const char* name;
        // Filled by position: registration, inclusion, exit, medical, functional, nutritional. A
        // row may stop early and leave the later dates empty, so { "", "31/12/1899" } gives an
        // inclusion date and nothing else. Reordering the members of SecondPageEntries would
        // silently shift these rows.
        SecondPageEntries page;
        // A day the calendar lacks and a year before 1900 are told apart: 31/02/2020 is refused
        // with "Data", 31/12/1899 with the field's own "Ano" text. The same holds for 1/1/1, which
        // is no date in this form, against 01/01/0001, which is one but too early. The exit date
        // has one more rule: 09/01/2020 is refused for a registration on 10/01/2020, the same day
        // passes, and with no registration there is nothing to compare.
        Refused refused;
    } cases[] = {
        { "all empty", {}, { nullptr, nullptr } },
        { "empty masks", { "  /  /    ", "__/__/____", "  /  /    ", "", "", "" }, { nullptr, nullptr } },
        { "all from 1900", { "10/01/2020", "01/01/1900", "15/03/2024", "02/02/2021", "03/03/2022", "04/04/2023" },
            { nullptr, nullptr } },
        { "inclusion before 1900", { "", "31/12/1899" }, { "Data de Inclusão - Ano !", "DBEDTINCLUSAO" } },
        { "inclusion no date", { "", "31/02/2020" }, { "Data", "DBEDTINCLUSAO" } },
        { "exit before 1900", { "", "", "01/01/1800" }, { "Data de Saída - Ano !", "DBEDTSAIDA" } },
        { "exit before registration", { "10/01/2020", "", "09/01/2020" },
            { "Data de Saída inferior data de Cadastro", "DBEDTSAIDA" } },
        { "exit on registration day", { "10/01/2020", "", "10/01/2020" }, { nullptr, nullptr } },
        { "exit with no registration", { "", "", "09/01/2020" }, { nullptr, nullptr } },
        { "medical", { "", "", "", "01/01/1899" }, { "Data de Médica - Ano !", "DBEDTMEDICA" } },
        { "functional", { "", "", "", "", "1/1/1" }, { "Data", "DBEDTFUNCIONAL" } },
        { "nutritional", { "", "", "", "", "", "32/01/2020" }, { "Data", "DBEDTNUTRI" } },
        { "medical, a day February lacks", { "", "", "", "31/02/2027" }, { "Data", "DBEDTMEDICA" } },
        { "functional before 1900", { "", "", "", "", "01/01/0001" }, { "Data de Funcional - Ano !", "DBEDTFUNCIONAL" } },
        { "nutritional before 1900", { "", "", "", "", "", "31/12/1899" }, { "Data de Nutricional - Ano !", "DBEDTNUTRI" } },
        { "the first wrong one is told", { "", "01/01/1800", "", "01/01/1800" },
            { "Data de Inclusão - Ano !", "DBEDTINCLUSAO" } },
    };
    for (const auto& c : cases) {
        // Failures inside expect() report that helper's own line, so the row's name is what tells
        // which case broke.
        SCOPED_TRACE(c.name);
        expect(checkPageDates(c.page), c.refused);
    }
}

// A discount in money may not pass the amount to receive, a percentage must
// be under 100; the e-mail must be given when required and well formed when
// given ("." stands for none).
TEST(SecondPageCheck, DiscountAndEmail)
{
    // Sets just what the discount and e-mail check needs and leaves the dates empty. The amount is
    // in whole reais and the discount is a double, so a row can step over the limit by one cent:
    // 40 against 40 passes, 40.01 is refused.
    const auto page = [](double discount, bool percent, qint64 toReceive, const char* email, bool required) {
        SecondPageEntries p;
        p.discount = discount;
        // Chooses the limit the discount is held to. As a percentage the amount to receive plays
        // no part: 99.99 passes with 0 to receive, while 100 is refused even with 500 to receive.
        p.discountInPercent = percent;
        p.toReceive = Money::fromReais(toReceive);
        p.email = QString::fromLatin1(email);
        // Requires an address, and blanks don't count as one: "  " is refused as missing. The form
        // is checked whether or not the flag is set, so "ana@" is refused for a member who needn't
        // give any.
        p.emailRequired = required;
        return p;
    };
    const struct {
        const char* name;
        SecondPageEntries page;
        // The last row has two faults, 50 off an amount of 40 and a malformed address. It expects
        // the discount's refusal, which fixes the order of the two checks.
        Refused refused;
    } cases[] = {
        { "nothing", page(0, false, 0, "", false), { nullptr, nullptr } },
        { "discount the whole amount", page(40, false, 40, "", false), { nullptr, nullptr } },
        { "discount over the amount", page(40.01, false, 40, "", false),
            { "Valor de desconto maior que a receber", "DBCBDESCONTO" } },
        { "percentage just under 100", page(99.99, true, 0, "", false), { nullptr, nullptr } },
        { "percentage of 100", page(100, true, 500, "", false), { "Entre 0 a 99,99%", "DBCBDESCONTO" } },
        { "e-mail required and empty", page(0, false, 0, "  ", true), { "E-mail Obrigatório", "DBEDTEMAIL" } },
        { "e-mail required and given", page(0, false, 0, "ana@academia.com.br", true), { nullptr, nullptr } },
        { "a dot for none", page(0, false, 0, ".", false), { nullptr, nullptr } },
        { "e-mail malformed", page(0, false, 0, "ana@", false), { "Formato de E-mail inválido", "DBEDTEMAIL" } },
        { "the discount is told first", page(50, false, 40, "ana@", true),
            { "Valor de desconto maior que a receber", "DBCBDESCONTO" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expect(checkPageDiscountAndEmail(c.page), c.refused);
    }
}

// A valid exit date marks the classes for update even when a later date is
// refused, not when the inclusion or the exit itself is.
TEST(SecondPageCheck, ExitDateMarksClasses)
{
    const struct {
        const char* name;
        SecondPageEntries page;
        // Not the opposite of a refusal by checkPageDates. With the medical date 01/01/1800 after
        // a valid exit the page is refused and the classes are still marked, whereas an inclusion
        // of 01/01/1800 comes before the exit in the order and stops the marking.
        bool marks;
    } cases[] = {
        { "no exit", { "10/01/2020", "", "  /  /    " }, false },
        { "an exit", { "10/01/2020", "", "15/01/2020" }, true },
        { "an exit on the registration day", { "10/01/2020", "", "10/01/2020" }, true },
        { "an exit before the registration", { "10/01/2020", "", "09/01/2020" }, false },
        { "an exit before 1900", { "", "", "01/01/1899" }, false },
        { "the inclusion refused first", { "10/01/2020", "01/01/1800", "15/01/2020" }, false },
        { "the medical date refused after it", { "10/01/2020", "", "15/01/2020", "01/01/1800" }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(exitDateMarksClasses(c.page), c.marks);
    }
}

// Retorna's other checks, each with the edges it turns on. A callback that
// must not be asked fails the row when it is.
TEST(SecondPageCheck, RetornaRefusals)
{
    // Builds a refusal under the common title. The last argument is true for a locker that doesn't
    // exist and for a wrong due day; an occupied locker is expected with false, so the two locker
    // refusals differ in more than their text.
    const auto incorrect = [](const char* detail, const char* focus, bool clear = false) {
        return PageRefusal { QStringLiteral("Dado INCORRETO !"), QString::fromUtf8(detail), QString::fromLatin1(focus), clear };
    };
    // The answers a check may ask for. To checkClassReminder and as the first callback of
    // checkClassesChosen they say whether classes are mandatory; as the second callback of
    // checkClassesChosen, whether any class is registered.
    const std::function<bool()> yes = [] { return true; };
    const std::function<bool()> no = [] { return false; };
    // Proves that a check settles the matter before asking. It records a failure but still returns
    // a value, so the check runs to its end and the row's result is compared as well.
    const std::function<bool()> never = [] {
        ADD_FAILURE() << "asked too soon";
        return true;
    };
    // Carries the change as its title and the instruction as its detail, so the incorrect() helper
    // can't build it.
    const PageRefusal reminder { QStringLiteral("Mudança de Plno ou Mensalidade"), QStringLiteral("Atualizar Turma !"),
        QStringLiteral("PNLTURMAS") };
    // An existing member changed: the plan was "002".
    const auto changed = [](const char* plan, const char* fee, bool reminded = false) {
        // The previous fee type is left empty. So "002" with "" is no change, "003" with ""
        // changes the plan, and "002" with "001" changes the fee type alone.
        return SecondPageEntries {
            .plan = plan, .previousPlan = "002", .fee = fee, .changingMember = true, .classesReminded = reminded
        };
    };
    // Two activities are permitted and two are chosen unless the row says otherwise, so the plan
    // and fee rows don't depend on the count. One chosen against two permitted is the refused
    // case.
    const auto chosen = [](const char* plan, const char* fee, int activities = 2) {
        return SecondPageEntries { .plan = plan, .fee = fee, .activitiesChosen = activities, .activitiesPermitted = 2 };
    };
    const auto locker = [](LockerState state) { return checkLockerEntry(LockerCheck { state, QStringLiteral("007") }); };
    const SecondPageEntries noClass;
    const SecondPageEntries suspended { .suspended = true };
    // Fills the sixth class and leaves the five before it empty: a check that stopped short of the
    // last place would wrongly report that no class was chosen.
    const SecondPageEntries lastClass { .classes = { "", "", "", "", "", "CHEIA" } };
    const struct {
        const char* name;
        // A closure delays the call until the row's trace is set, so a failure raised by never()
        // is reported under the right name. The closures capture the helpers above by reference
        // and must not outlive this test.
        std::function<std::optional<PageRefusal>()> check;
        // Holds a full refusal because titles, focus and the clear flag vary here. Note that the
        // discount's text doesn't follow its kind alone: an empty entry gives "Valor" in money,
        // but -1 in money gives the percentage text.
        std::optional<PageRefusal> refused;
    } cases[] = {
        { "reminder: plan changed", [&] { return checkClassReminder(changed("003", ""), yes); }, reminder },
        { "reminder: fee type changed", [&] { return checkClassReminder(changed("002", "001"), yes); }, reminder },
        { "reminder: once", [&] { return checkClassReminder(changed("003", "", true), yes); }, std::nullopt },
        { "reminder: a new member", [&] { return checkClassReminder({ .plan = "003", .previousPlan = "002" }, never); },
            std::nullopt },
        { "reminder: classes not mandatory", [&] { return checkClassReminder(changed("003", ""), no); }, std::nullopt },
        { "reminder: nothing changed", [&] { return checkClassReminder(changed("002", ""), never); }, std::nullopt },

        { "locker none", [&] { return locker(LockerState::None); }, std::nullopt },
        { "locker free", [&] { return locker(LockerState::Free); }, std::nullopt },
        { "locker nonexistent", [&] { return locker(LockerState::Nonexistent); },
            incorrect("Armário Inexistente !", "DBEDTARMARIO", true) },
        { "locker occupied", [&] { return locker(LockerState::Occupied); }, incorrect("Armário já ocupado !", "DBEDTARMARIO") },

        { "discount empty, money", [&] { return checkDiscountEntry(" ", false); }, incorrect("Valor", "DBCBDESCONTO") },
        { "discount empty, percentage", [&] { return checkDiscountEntry("", true); },
            incorrect("Entre 0 a 99,99%", "DBCBDESCONTO") },
        { "discount no number", [&] { return checkDiscountEntry("1,2,3", false); }, incorrect("Valor", "DBCBDESCONTO") },
        { "discount below zero", [&] { return checkDiscountEntry("-1", false); }, incorrect("Entre 0 a 99,99%", "DBCBDESCONTO") },
        { "discount 100%", [&] { return checkDiscountEntry("100", true); }, incorrect("Entre 0 a 99,99%", "DBCBDESCONTO") },
        { "discount 99,99%", [&] { return checkDiscountEntry("99,99", true); }, std::nullopt },
        { "discount of zero", [&] { return checkDiscountEntry("0", false); }, std::nullopt },
        { "discount in money over 100", [&] { return checkDiscountEntry("1234,56", false); }, std::nullopt },

        { "due day 7", [&] { return checkDueDay("7"); }, std::nullopt },
        { "due day 31", [&] { return checkDueDay("31"); }, std::nullopt },
        { "due day 0", [&] { return checkDueDay("0"); }, incorrect("Dia do Vencimento", "DBCBVENCIMENTO", true) },
        { "due day 32", [&] { return checkDueDay("32"); }, incorrect("Dia do Vencimento", "DBCBVENCIMENTO", true) },
        { "due day empty", [&] { return checkDueDay(""); }, incorrect("Dia do Vencimento", "DBCBVENCIMENTO", true) },

        { "a plan", [&] { return checkPlanOrFee(chosen("002", "")); }, std::nullopt },
        { "a fee type", [&] { return checkPlanOrFee(chosen("", "001")); }, std::nullopt },
        { "neither", [&] { return checkPlanOrFee(chosen("", "")); },
            incorrect("Falta Atualizar Mensalidades", "BTNMODALIDADES") },
        { "fee type \"0\" is none", [&] { return checkPlanOrFee(chosen("", "0")); },
            incorrect("Falta Atualizar Mensalidades", "BTNMODALIDADES") },

        { "activities as permitted", [&] { return checkActivitiesCount(chosen("002", "")); }, std::nullopt },
        { "activities fewer", [&] { return checkActivitiesCount(chosen("002", "", 1)); },
            incorrect("Falta Atualizar Atividades", "BTNATIVIDADES") },

        { "classes not mandatory", [&] { return checkClassesChosen(noClass, no, never); }, std::nullopt },
        { "classes: a suspended member", [&] { return checkClassesChosen(suspended, yes, never); }, std::nullopt },
        { "classes: none registered", [&] { return checkClassesChosen(noClass, yes, no); },
            PageRefusal { QStringLiteral("Tabela vazia !"), QStringLiteral("TURMA"), QString() } },
        { "classes: none chosen", [&] { return checkClassesChosen(noClass, yes, yes); },
            incorrect("Obrigatório cadastar Turma", "PNLTURMAS") },
        { "classes: the last one chosen", [&] { return checkClassesChosen(lastClass, yes, yes); }, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Calls the check once and keeps the result, so a callback isn't asked again by the
        // comparisons.
        const std::optional<PageRefusal> got = c.check();
        if (!c.refused) {
            EXPECT_FALSE(got) << got->detail.toStdString();
            continue;
        }
        // Here the assertion sits in the test itself, so a missing refusal ends the whole table,
        // unlike in expect().
        ASSERT_TRUE(got);
        EXPECT_EQ(*got, *c.refused);
    }
}

} // namespace
} // namespace secondpagecheck_test
