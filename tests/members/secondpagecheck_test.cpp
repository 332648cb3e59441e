#include "members/secondpagecheck.h"

#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace secondpagecheck_test {

using namespace qv;
using namespace qv::members;

namespace {

struct Refused {
    const char* detail; // nullptr: accepted
    const char* focus;
};

void expect(const std::optional<PageRefusal>& got, const Refused& want)
{
    if (!want.detail) {
        EXPECT_FALSE(got) << got->detail.toStdString();
        return;
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(*got,
        (PageRefusal { QStringLiteral("Dado INCORRETO !"), QString::fromUtf8(want.detail), QString::fromLatin1(want.focus) }));
}

// The dates are checked in the page's order; an empty edit, masked or not, passes.
TEST(SecondPageCheck, Dates)
{
    const struct {
        const char* name;
        SecondPageEntries page;
        Refused refused;
    } cases[] = {
        { "all empty", {}, { nullptr, nullptr } },
        { "empty masks", { "  /  /    ", "__/__/____", "  /  /    ", "", "", "" }, { nullptr, nullptr } },
        { "all from 1900", { "10/01/2020", "01/01/1900", "15/03/2024", "02/02/2021", "03/03/2022", "04/04/2023" },
            { nullptr, nullptr } },
        { "inclusion before 1900", { "", "31/12/1899" }, { "Data de Inclusão - Ano !", "DBEDTINCLUSAO" } },
        { "inclusion no date", { "", "31/02/2020" }, { "Data de Inclusão - Ano !", "DBEDTINCLUSAO" } },
        { "exit before 1900", { "", "", "01/01/1800" }, { "Data de Saída - Ano !", "DBEDTSAIDA" } },
        { "exit before registration", { "10/01/2020", "", "09/01/2020" },
            { "Data de Saída inferior data de Cadastro", "DBEDTSAIDA" } },
        { "exit on registration day", { "10/01/2020", "", "10/01/2020" }, { nullptr, nullptr } },
        { "exit with no registration", { "", "", "09/01/2020" }, { nullptr, nullptr } },
        { "medical", { "", "", "", "01/01/1899" }, { "Data de Médica - Ano !", "DBEDTMEDICA" } },
        { "functional", { "", "", "", "", "1/1/1" }, { "Data de Funcional - Ano !", "DBEDTFUNCIONAL" } },
        { "nutritional", { "", "", "", "", "", "32/01/2020" }, { "Data de Nutricional - Ano !", "DBEDTNUTRI" } },
        { "the first wrong one is told", { "", "01/01/1800", "", "01/01/1800" },
            { "Data de Inclusão - Ano !", "DBEDTINCLUSAO" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expect(checkPageDates(c.page), c.refused);
    }
}

// A discount in money may not pass the amount to receive, a percentage must
// be under 100; the e-mail must be given when required and well formed when
// given ("." stands for none).
TEST(SecondPageCheck, DiscountAndEmail)
{
    const auto page = [](double discount, bool percent, qint64 toReceive, const char* email, bool required) {
        SecondPageEntries p;
        p.discount = discount;
        p.discountInPercent = percent;
        p.toReceive = Money::fromReais(toReceive);
        p.email = QString::fromLatin1(email);
        p.emailRequired = required;
        return p;
    };
    const struct {
        const char* name;
        SecondPageEntries page;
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

} // namespace
} // namespace secondpagecheck_test
