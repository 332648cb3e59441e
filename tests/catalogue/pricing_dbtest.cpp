/*
 * Checks how the pricing mode, a global text of "Sim" or "Não", changes the activity and fee type
 * windows and their printed listings. A test sets the mode through open, or directly for the
 * listings, works the window by its edits and buttons, and then compares messages, focus and
 * stored rows. Under dynamic pricing the price belongs to the activity and the fee type takes a
 * discount; under fixed pricing the fee type carries the price. The discount's limits depend on a
 * second setting, kept in Sacvar2, which must be written before the window opens.
 */
#include "catalogue/registers.h"
#include "core/globals.h"
#include "platform/db/rows.h"
#include "platform/report/output.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace pricing_dbtest {

namespace {

// Activities and fee types under fixed and dynamic pricing.
class Pricing : public DbTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first; the branch is then set for the windows and queries
        // that the test will open.
        DbTest::SetUp();
        globals().FILIAL_ATUAL = QStringLiteral("01");
    }
    // Sets the mode before the window is built. The config argument is already made by the caller
    // at that point, so a mode read inside the catalogue function would be the one from before
    // this call. The caller owns the window, which closes when the pointer goes out of scope.
    std::unique_ptr<ui::RegisterWindow> open(ui::RegisterConfig config, const char* dynamic)
    {
        globals().CONTROLE_MODALIDADE_DINAMICA = QString::fromUtf8(dynamic);
        auto w = std::make_unique<ui::RegisterWindow>(db(), std::move(config));
        w->show();
        return w;
    }
    // Numbers the activities from 01 in both code and description, so the second is 02 with
    // "ATIVIDADE 2".
    void addActivities(int n)
    {
        for (int i = 1; i <= n; ++i)
            db::insertRow(db(), QStringLiteral("Atividades"),
                { { QStringLiteral("CODIGO"), QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')) },
                    { QStringLiteral("DESCRICAO"), QStringLiteral("ATIVIDADE %1").arg(i) } });
    }
    // Table and column names cannot be bound as SQL parameters, so they are put into the text.
    // There is no condition, so it suits tables holding at most one row; with none, the result is
    // an invalid variant.
    QVariant stored(const char* table, const char* column)
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM %2").arg(QString::fromLatin1(column), QString::fromLatin1(table)));
    }
    // As a member it exists before SetUp writes the first global, and it lasts until the fixture
    // is destroyed, after TearDown.
    GlobalsOverride state_;
};

TEST_F(Pricing, ActivityWithoutDynamicPricingHasNoPrice)
{
    auto w = open(catalogue::activitiesRegister(), "Não");
    EXPECT_FALSE(w->edit(QStringLiteral("VALOR"))->isVisible());
    EXPECT_TRUE(w->grid()->isColumnHidden(2));
    click(*w, "SBINCLUIR");
    type(*w, "DBEDTCODIGO", QStringLiteral("4"));
    type(*w, "DBEDTDESCRICAO", QStringLiteral("natacao"));
    // With the price hidden, the description is the last field, so the focus moves on to the
    // confirm button.
    EXPECT_EQ(w->focusWidget(), w->confirmButton());
    click(*w, "BBNCONFIRMA");
    EXPECT_TRUE(messages().shown().isEmpty());
    // The code typed as 4 is padded to two digits, and the description typed in small letters is
    // stored in capitals.
    EXPECT_EQ(stored("Atividades", "CODIGO").toString(), QStringLiteral("04"));
    EXPECT_EQ(stored("Atividades", "DESCRICAO").toString(), QStringLiteral("NATACAO"));
    EXPECT_EQ(Money::fromVariant(stored("Atividades", "VALOR")), Money());
}

TEST_F(Pricing, ActivityWithDynamicPricingMustCostSomething)
{
    auto w = open(catalogue::activitiesRegister(), "Sim");
    EXPECT_TRUE(w->edit(QStringLiteral("VALOR"))->isVisible());
    click(*w, "SBINCLUIR");
    type(*w, "DBEDTCODIGO", QStringLiteral("1"));
    type(*w, "DBEDTDESCRICAO", QStringLiteral("DANCA"));
    EXPECT_EQ(w->focusWidget(), w->edit(QStringLiteral("VALOR")));
    // Confirmed with the price still untouched: the refusal names the field, and the table must
    // stay empty.
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Valor"));
    EXPECT_FALSE(stored("Atividades", "CODIGO").isValid());

    // The money field: a second comma is ignored, "," alone is refused, a
    // typed "." stays as typed and is read as the decimal comma.
    QLineEdit* valor = w->edit(QStringLiteral("VALOR"));
    valor->clear();
    type(*w, "DBEDTVALOR", QStringLiteral(","));
    EXPECT_EQ(messages().shown().last().text, MENSAGENS(12));
    valor->clear();
    // Traced by key: 89, then the comma, then 9; the second comma is dropped, 0 is taken and x is
    // dropped, leaving 89,90.
    QTest::keyClicks(valor, QStringLiteral("89,9,0x"));
    EXPECT_EQ(valor->text(), QStringLiteral("89,90"));
    valor->clear();
    QTest::keyClicks(valor, QStringLiteral("89.9"));
    EXPECT_EQ(valor->text(), QStringLiteral("89.9"));
    click(*w, "BBNCONFIRMA");
    // The text 89.9 is read as 89,90, which is 8990 cents. Reading the point as a thousands mark
    // would give another amount.
    EXPECT_EQ(Money::fromVariant(stored("Atividades", "VALOR")), Money::fromCents(8990));
    EXPECT_EQ(w->rowValue(QStringLiteral("CODIGO")).toString(), QStringLiteral("01")); // stays on the row written
}

TEST_F(Pricing, FeeTypeCodesHaveThreeDigits)
{
    // Three activities make 4 the first number refused and 3 the highest one accepted.
    addActivities(3);
    auto w = open(catalogue::feeTypesRegister(), "Não");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Mensalidade"));
    click(*w, "SBINCLUIR");
    type(*w, "DBEDTCODIGO", QStringLiteral("7"));
    EXPECT_EQ(w->codeEdit()->text(), QStringLiteral("007"));
    type(*w, "DBEDTDESCRICAO", QStringLiteral("MUSCULACAO 3X"));
    type(*w, "DBEDTNUMERO", QStringLiteral("4"));
    type(*w, "DBEDTVALOR", QStringLiteral("120"));
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Número maior que existente"));
    // Replaces the refused 4 without sending keys, so the second confirm judges the same entry
    // with this one field changed.
    w->edit(QStringLiteral("NUMERO"))->setText(QStringLiteral("3"));
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(stored("Mensalidades", "CODIGO").toString(), QStringLiteral("007"));
    EXPECT_EQ(stored("Mensalidades", "NUMERO").toInt(), 3);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Mensalidade"));

    click(*w, "SBINCLUIR");
    type(*w, "DBEDTCODIGO", QStringLiteral("0"));
    // A zero is padded like any other code; the refusal comes later, at the confirm button, with
    // message 11.
    EXPECT_EQ(w->codeEdit()->text(), QStringLiteral("000"));
    type(*w, "DBEDTDESCRICAO", QStringLiteral("X"));
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(messages().shown().last().text, MENSAGENS(11));
    click(*w, "BBNCANCELA");
    // The title is singular on opening and after a row is written, but plural after a cancel.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Mensalidades"));
}

TEST_F(Pricing, FeeTypeValueRulesByPricingMode)
{
    struct Case {
        const char* dynamic;
        const char* value;
        bool accepted;
    };
    // The mode "talvez" is neither of the known values and tells two rules apart: a zero value is
    // refused under "Não" alone, while the value edit is hidden under "Sim" alone. So "talvez"
    // accepts zero and still shows the edit.
    const Case cases[] = {
        { "Não", "0", false },
        { "Não", "55,50", true },
        { "Sim", "0", true },
        { "talvez", "0", true },
    };
    addActivities(2);
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets its own window, so a refused entry needs no cancel; it goes away with the
        // window at the end of the pass.
        auto w = open(catalogue::feeTypesRegister(), c.dynamic);
        messages().clear();
        click(*w, "SBINCLUIR");
        type(*w, "DBEDTCODIGO", QString::number(++n));
        type(*w, "DBEDTDESCRICAO", QStringLiteral("PLANO"));
        // One activity is within the two registered, which leaves the value as the field that
        // decides the outcome.
        w->edit(QStringLiteral("NUMERO"))->setText(QStringLiteral("1"));
        w->edit(QStringLiteral("VALOR"))->setText(QString::fromLatin1(c.value));
        click(*w, "BBNCONFIRMA");
        // The edit pads the typed code, so the lookup must use the same three-digit form: 1 is
        // searched as 001.
        const QString code = catalogue::threeDigits(QString::number(n));
        const bool written = db().scalar(QStringLiteral("SELECT COUNT(*) FROM Mensalidades WHERE CODIGO = :C"),
                                     { { QStringLiteral(":C"), code } })
                                 .toInt()
            == 1;
        EXPECT_EQ(written, c.accepted) << c.dynamic << " " << c.value;
        // The value column stays on screen unless pricing is dynamic.
        EXPECT_EQ(w->edit(QStringLiteral("VALOR"))->isVisible(), QString::fromUtf8(c.dynamic) != QLatin1String("Sim"));
    }
}

TEST_F(Pricing, DynamicDiscountLimits)
{
    struct Case {
        const char* percentage;
        const char* discount;
        int refusedWith; // 0: accepted
    };
    // As a percentage the discount must stay below 100: 99,999 passes and 100 brings message 16.
    // As an amount 150 passes, but 1000 brings message 91. An empty discount is refused as well.
    const Case cases[] = {
        { "Sim", "99,999", 0 },
        { "Sim", "100", 16 },
        { "Não", "150", 0 },
        { "Não", "1000", 91 },
        { "Sim", "", 16 },
    };
    addActivities(1);
    for (const Case& c : cases) {
        // Written before the window opens, since the label checked next already names the unit,
        // percent or R$.
        db().exec(QStringLiteral("UPDATE Sacvar2 SET Dinamica_Perc_Valor = :P"),
            { { QStringLiteral(":P"), QString::fromUtf8(c.percentage) } });
        auto w = open(catalogue::feeTypesRegister(), "Sim");
        EXPECT_EQ(w->label(QStringLiteral("DESCONTO"))->text(),
            QString::fromUtf8(c.percentage) == QLatin1String("Sim") ? QStringLiteral("Desconto (%)")
                                                                    : QStringLiteral("Desconto (R$)"));
        messages().clear();
        click(*w, "SBINCLUIR");
        type(*w, "DBEDTCODIGO", QStringLiteral("1"));
        type(*w, "DBEDTDESCRICAO", QStringLiteral("LIVRE"));
        type(*w, "DBEDTNUMERO", QStringLiteral("1"));
        EXPECT_EQ(w->focusWidget(), w->edit(QStringLiteral("DESCONTO"))); // dynamic: number goes to the discount
        type(*w, "DBEDTDESCONTO", QString::fromLatin1(c.discount));
        if (c.refusedWith) {
            ASSERT_FALSE(messages().shown().isEmpty()) << c.discount;
            EXPECT_EQ(messages().shown().last().text, MENSAGENS(c.refusedWith)) << c.discount;
            // A refused discount is reset to 0 instead of being left empty or as typed.
            EXPECT_EQ(w->edit(QStringLiteral("DESCONTO"))->text(), QStringLiteral("0"));
        } else {
            EXPECT_TRUE(messages().shown().isEmpty()) << c.discount;
            click(*w, "BBNCONFIRMA");
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Mensalidades")).toInt(), 1) << c.discount;
            // Makes room for the next accepted case, which uses code 1 again and expects to count
            // exactly one row. Refused cases are never confirmed and leave nothing to delete.
            db().exec(QStringLiteral("DELETE FROM Mensalidades"));
        }
    }
}

TEST_F(Pricing, FeeTypeWithoutAnyActivityIsNotWritten)
{
    auto w = open(catalogue::feeTypesRegister(), "Não");
    click(*w, "SBINCLUIR");
    type(*w, "DBEDTCODIGO", QStringLiteral("1"));
    type(*w, "DBEDTDESCRICAO", QStringLiteral("X"));
    // Number 1 and value 10 would pass if an activity existed, so message 8 comes from the empty
    // Atividades table.
    w->edit(QStringLiteral("NUMERO"))->setText(QStringLiteral("1"));
    w->edit(QStringLiteral("VALOR"))->setText(QStringLiteral("10"));
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(messages().texts().last(), MENSAGENS(8));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Mensalidades")).toInt(), 0);
    // A number above 99 is refused as it is typed.
    QLineEdit* numero = w->edit(QStringLiteral("NUMERO"));
    numero->clear();
    // The keys 1 and 12 stay within range; the third makes 120, and the edit is emptied with a
    // message.
    QTest::keyClicks(numero, QStringLiteral("120"));
    EXPECT_TRUE(numero->text().isEmpty());
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Número de atividades"));
}

TEST_F(Pricing, ListingsLeaveOutThePriceTheModeDoesNotUse)
{
    // Collects the print jobs of all four listings, so it is declared outside the loops and
    // outlives the query windows.
    report::OutputOverride output;
    addActivities(2);
    db().exec(QStringLiteral("INSERT INTO Mensalidades (CODIGO, DESCRICAO, NUMERO, VALOR) VALUES ('001', 'UMA', 1, 80)"));
    // The nesting fixes the order of the jobs: two queries for "Não", then two for "Sim". The
    // index is twice the mode's position plus the query's, so fee types under "Sim" are job 3.
    for (const char* dynamic : { "Não", "Sim" }) {
        globals().CONTROLE_MODALIDADE_DINAMICA = QString::fromUtf8(dynamic);
        for (auto config : { catalogue::activitiesQuery(), catalogue::feeTypesQuery() }) {
            ui::QueryWindow q(db(), config);
            q.show();
            // Both code limits are left empty, so the listing is asked for without a range.
            type(q, "EDTCODIGOINICIAL", QString());
            type(q, "EDTCODIGOFINAL", QString());
            q.VIDEO_IMPRESSORA(QStringLiteral("V"));
        }
    }
    // Ends the test if a job is missing, because the checks below index the list up to 3.
    ASSERT_EQ(output->jobs.size(), 4u);
    // The quotation marks are part of the search, so the text must be exactly Valor and not a
    // longer one that contains it.
    auto hasValor = [&](int job) { return output->jobs[job].document.dump().contains(QStringLiteral("\"Valor\"")); };
    EXPECT_FALSE(hasValor(0)); // activities, fixed pricing
    EXPECT_TRUE(hasValor(1)); // fee types, fixed pricing
    EXPECT_TRUE(hasValor(2)); // activities, dynamic pricing
    EXPECT_FALSE(hasValor(3)); // fee types, dynamic pricing
}

} // namespace

} // namespace pricing_dbtest

} // namespace qv::test
