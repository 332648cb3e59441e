/*
 * Drives the payable and receivable windows as a user would, by clicks and keys on real widgets,
 * and checks what reaches the database, the messages shown and where the focus lands.
 * EntryWindowsTest opens a register window from a configuration; its tests cover the two charts of
 * account types and the entries filed under them. EntryQueryTest builds on it with eight saved
 * entries a side, runs a query window over a number range and reads the captured report back as
 * texts. An entry needs its type in the chart first, so tests call addType before they enter or
 * save one.
 */
#include "finance/entrywindows.h"

#include "financefixture.h"
#include "platform/report/output.h"
#include "platform/report/render.h"
#include "support/widgets.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace entrywindows_dbtest {
namespace {

class EntryWindowsTest : public FinanceTest {
protected:
    // The window works on the fixture's own connection, so rows a test adds with addType are there
    // for it to find. The caller owns the window and must keep it alive while it clicks and types.
    std::unique_ptr<ui::RegisterWindow> open(ui::RegisterConfig config)
    {
        auto w = std::make_unique<ui::RegisterWindow>(db(), std::move(config));
        activate(*w);
        return w;
    }
    // Gives the newest message, or an empty text when none was shown. Messages pile up until
    // messages().clear(), so a test that expects silence after a refusal has to clear them first.
    static QString lastText() { return messages().shown().isEmpty() ? QString() : messages().shown().last().text; }
    static QString lastDetail() { return messages().shown().isEmpty() ? QString() : messages().shown().last().detail; }
};

TEST_F(EntryWindowsTest, ChartCodesArePaddedAndComparedAsNumbers)
{
    // Stored as "7" without padding on purpose: typing "07" can then only collide with it if codes
    // are compared as numbers, since the two texts differ.
    addType(QStringLiteral("TipoApagar"), QStringLiteral("7"), QStringLiteral("LUZ"));
    auto w = open(finance::payableChartRegister());
    EXPECT_FALSE(w->findChild<QToolButton*>(QStringLiteral("SBCONSULTAR"))->isVisible());
    ASSERT_NE(w->findChild<QTableView*>(QStringLiteral("DBGDTIPOAPAGAR")), nullptr);
    click(*w, "SBINCLUIR");
    type(*w, "DBEDTTIPOAPAGAR", QStringLiteral("07"));
    EXPECT_EQ(lastText(), QStringLiteral("Código já Cadastrado !"));
    // The refused code is wiped from the field, so the next one is typed into an empty box.
    EXPECT_TRUE(w->codeEdit()->text().isEmpty());
    type(*w, "DBEDTTIPOAPAGAR", QStringLiteral("5"));
    EXPECT_EQ(w->codeEdit()->text(), QStringLiteral("05"));
    type(*w, "DBEDTDESCRICAOAPAGAR", QStringLiteral("agua"));
    // After the description the focus goes straight to Confirma, passing over the Investimento
    // box. That is why Return on the next line saves the row with the mark left at 0.
    EXPECT_EQ(focused(), QStringLiteral("BBNCONFIRMA"));
    press(Qt::Key_Return);
    // A second type, ticked as an investment.
    click(*w, "SBINCLUIR");
    type(*w, "DBEDTTIPOAPAGAR", QStringLiteral("9"));
    type(*w, "DBEDTDESCRICAOAPAGAR", QStringLiteral("OBRAS"));
    w->check(QStringLiteral("Investimento"))->setChecked(true);
    click(*w, "BBNCONFIRMA");
    // Shows three things the user did not type: the description in capitals, the mark as 0 or 1,
    // and the branch "01" taken from the fixture's globals. The seeded row is left out because
    // addType fills in only its code and description.
    EXPECT_EQ(
        rows(QStringLiteral("SELECT TIPO, DESCRICAO, Investimento, FILIAL FROM TipoApagar WHERE TIPO <> '7' ORDER BY TIPO")),
        (QStringList { QStringLiteral("05|AGUA|0|01"), QStringLiteral("09|OBRAS|1|01") }));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Plano de Contas a Pagar"));

    // Excluir, a click on another row, Confirma: that other row goes.
    w->setCurrentRow(0);
    // The deletion is only pending here. The grid stays enabled, so the row current at Confirma is
    // the one deleted, not the one current when Excluir was clicked.
    click(*w, "SBEXCLUIR");
    EXPECT_TRUE(w->grid()->isEnabled());
    // Codes sort as text, so "05", "09", "7" puts the unpadded code third, at index 2. The ASSERT
    // below stops the test before Confirma if another row is there.
    w->setCurrentRow(2);
    ASSERT_EQ(w->rowValue(QStringLiteral("TIPO")).toString(), QStringLiteral("7"));
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(rows(QStringLiteral("SELECT TIPO FROM TipoApagar ORDER BY TIPO")),
        (QStringList { QStringLiteral("05"), QStringLiteral("09") }));
}

TEST_F(EntryWindowsTest, ReceivableChartHasNoInvestmentMark)
{
    auto w = open(finance::receivableChartRegister());
    EXPECT_EQ(w->findChild<QCheckBox*>(QStringLiteral("DBCBINVESTIMENTO")), nullptr);
    click(*w, "SBINCLUIR");
    // An empty code is refused as soon as the field is left, with the field's label as the detail.
    // The same box then accepts "3", stored as "03".
    type(*w, "DBEDTTIPOARECEBER", QString());
    EXPECT_EQ(lastText(), QStringLiteral("Dado INCORRETO !"));
    EXPECT_EQ(lastDetail(), QStringLiteral("Código"));
    type(*w, "DBEDTTIPOARECEBER", QStringLiteral("3"));
    type(*w, "DBEDTDESCRICAOARECEBER", QStringLiteral("ESTORNOS"));
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(rows(QStringLiteral("SELECT TIPO, DESCRICAO FROM TipoAreceber")), QStringList { QStringLiteral("03|ESTORNOS") });
}

// The receptionist's way, keys alone: Incluir, the date, "7", the history,
// the amount, "Pago", Confirma.
TEST_F(EntryWindowsTest, APayableEnteredWithKeysAloneIsSavedPaid)
{
    addType(QStringLiteral("TipoApagar"), QStringLiteral("07"), QStringLiteral("LUZ"));
    auto w = open(finance::payablesRegister());
    tabTo("SBINCLUIR");
    press(Qt::Key_Return);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("INCLUSÃO DE LANÇAMENTOS DE CONTAS A PAGAR"));
    // On an empty table the first number is 00001. The window gives it and keeps the box disabled,
    // so the focus starts at the date.
    EXPECT_EQ(w->codeEdit()->text(), QStringLiteral("00001"));
    EXPECT_FALSE(w->codeEdit()->isEnabled());
    ASSERT_EQ(focused(), QStringLiteral("DBEDTDATAAPAGAR"));
    // Eight digits without separators are enough for a date: 10062025 is stored as 10 June 2025,
    // as the DATA_PAGO check further down shows.
    enter(QStringLiteral("10062025"));
    ASSERT_EQ(focused(), QStringLiteral("DBEDTTIPO"));
    enter(QStringLiteral("7"));
    EXPECT_EQ(w->fieldText(QStringLiteral("TIPO")), QStringLiteral("07"));
    ASSERT_EQ(focused(), QStringLiteral("DBEDTHISTORICO"));
    enter(QStringLiteral("luz de junho"));
    ASSERT_EQ(focused(), QStringLiteral("DBEDTVALOR"));
    enter(QStringLiteral("150,00"));
    ASSERT_EQ(focused(), QStringLiteral("BBNCONFIRMA"));
    // Pago is not on the way from the amount to Confirma, so it is reached by stepping back once.
    // Space ticks it and Tab returns to the button.
    press(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(focused(), QStringLiteral("CBPAGO"));
    press(Qt::Key_Space);
    EXPECT_TRUE(w->check(QStringLiteral("PAGO"))->isChecked());
    screenshot(*w, "84-apagar-inclusao.png");
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), QStringLiteral("BBNCONFIRMA"));
    press(Qt::Key_Return);
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u'/').toStdString();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Lançamentos Contas a Pagar"));
    EXPECT_EQ(rows(QStringLiteral("SELECT LANCAMENTO, TIPO, HISTORICO FROM Apagar")),
        QStringList { QStringLiteral("00001|07|LUZ DE JUNHO") });
    // Ticking Pago is all it takes to settle the entry: the paid amount is the full 150, and the
    // paid date is the entry's own 10 June, not the clock's 15 June.
    EXPECT_EQ(Money::fromVariant(value(QStringLiteral("SELECT VALOR_PAGO FROM Apagar"))), Money::fromReais(150));
    EXPECT_EQ(db::dateFromDatabase(value(QStringLiteral("SELECT DATA_PAGO FROM Apagar"))), QDate(2025, 6, 10));
    // A paid entry also leaves a payment row in Formarecebe, tied to it by the operation name and
    // the entry number.
    EXPECT_EQ(rows(QStringLiteral("SELECT OPERACAO, TIPO_RECEBIMENTO, LANCAMENTO FROM Formarecebe")),
        QStringList { QStringLiteral("APAGAR|D|00001") });
    screenshot(*w, "84-apagar-gravado.png");

    // Settled: Alterar refused.
    click(*w, "SBALTERAR");
    EXPECT_EQ(lastText(), QStringLiteral("Dado não pode ser alterado !"));
    EXPECT_EQ(lastDetail(), QStringLiteral("Lançamento com Baixa Realizada"));
    EXPECT_EQ(w->mode(), ui::RegisterWindow::Mode::Browse);
}

TEST_F(EntryWindowsTest, ConfirmaRefusesADayBefore1900AndAMissingType)
{
    addType(QStringLiteral("TipoApagar"), QStringLiteral("07"), QStringLiteral("LUZ"));
    auto w = open(finance::payablesRegister());
    click(*w, "SBINCLUIR");
    // Every field but the date is valid, so the refusal can only come from the day, one short of
    // the first one accepted.
    w->setFieldText(QStringLiteral("DATA"), QStringLiteral("31/12/1899"));
    w->setFieldText(QStringLiteral("TIPO"), QStringLiteral("07"));
    w->setFieldText(QStringLiteral("HISTORICO"), QStringLiteral("LUZ"));
    w->setFieldText(QStringLiteral("VALOR"), QStringLiteral("10"));
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(lastText(), QStringLiteral("Dado INCORRETO !"));
    EXPECT_EQ(lastDetail(), QStringLiteral("Data a Pagar"));
    // The earliest date allowed, paired with a type that is not in the chart. The detail moves on
    // from the date to the chart, which shows that the date passed.
    w->setFieldText(QStringLiteral("DATA"), QStringLiteral("01/01/1900"));
    w->setFieldText(QStringLiteral("TIPO"), QStringLiteral("8"));
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(lastDetail(), QStringLiteral("Plano de Contas a Pagar"));
    EXPECT_EQ(count(QStringLiteral("Apagar")), 0);
    // "7" finds the chart's "07" and is stored padded. The number is still 00001, so the two
    // refused attempts used none up.
    w->setFieldText(QStringLiteral("TIPO"), QStringLiteral("7"));
    // Both refusals are still in the list; without this the check for no messages would fail.
    messages().clear();
    click(*w, "BBNCONFIRMA");
    EXPECT_TRUE(messages().shown().isEmpty());
    EXPECT_EQ(rows(QStringLiteral("SELECT LANCAMENTO, TIPO FROM Apagar")), QStringList { QStringLiteral("00001|07") });
    EXPECT_TRUE(value(QStringLiteral("SELECT DATA_PAGO FROM Apagar")).isNull());
}

TEST_F(EntryWindowsTest, ReceivableAmountTakesAPointAsAComma)
{
    auto w = open(finance::receivablesRegister());
    // With no types in the chart an entry could not be filed, so Incluir is refused and names the
    // empty table. Once a type is added the same open window accepts Incluir, so the chart is
    // looked at on the click and not just on opening.
    click(*w, "SBINCLUIR");
    EXPECT_EQ(lastText(), QStringLiteral("Tabela vazia !"));
    EXPECT_EQ(lastDetail(), QStringLiteral("TipoAreceber"));
    addType(QStringLiteral("TipoAreceber"), QStringLiteral("01"), QStringLiteral("DIVERSOS"));
    click(*w, "SBINCLUIR");
    type(*w, "DBEDTVALOR", QStringLiteral("12.5"));
    // The field keeps the text as typed, with its point; it is not rewritten with a comma.
    EXPECT_EQ(w->fieldText(QStringLiteral("VALOR")), QStringLiteral("12.5"));
    type(*w, "DBEDTHISTORICO", QString());
    EXPECT_EQ(lastDetail(), QStringLiteral("Histórico!"));
    auto p = open(finance::payablesRegister());
    // Added after the window was opened but before Incluir, which is early enough. The amount
    // below mixes a thousands point with a decimal comma, and that text is kept too.
    addType(QStringLiteral("TipoApagar"), QStringLiteral("01"), QStringLiteral("LUZ"));
    click(*p, "SBINCLUIR");
    type(*p, "DBEDTVALOR", QStringLiteral("1.250,5"));
    EXPECT_EQ(p->fieldText(QStringLiteral("VALOR")), QStringLiteral("1.250,5"));
}

// Adds the same eight entries to both sides, so a difference between the two listings comes from
// the queries and not from the data.
class EntryQueryTest : public EntryWindowsTest {
protected:
    void SetUp() override
    {
        // Must run first: it prepares the database, the branch and the user that the inserts below
        // rely on.
        EntryWindowsTest::SetUp();
        addType(QStringLiteral("TipoApagar"), QStringLiteral("07"), QStringLiteral("LUZ"));
        addType(QStringLiteral("TipoAreceber"), QStringLiteral("07"), QStringLiteral("DIVERSOS"));
        for (const finance::EntrySide* side : { &finance::payables(), &finance::receivables() }) {
            for (int i = 0; i < 8; ++i) {
                finance::Entry e;
                // Entry i is dated 1 + i June and worth 100 + i reais. Saved in this order they
                // are numbered 00001 to 00008, so the type outside the chart, at i = 3, belongs to
                // 00004, and the paid one is 00001.
                e.data = QDate(2025, 6, 1 + i);
                e.tipo = i == 3 ? QStringLiteral("09") : QStringLiteral("07"); // a type not in the chart
                e.historico = QStringLiteral("LANCAMENTO %1").arg(i + 1);
                e.valor = Money::fromReais(100 + i);
                e.paid = i == 0;
                finance::saveEntry(db(), *side, e);
            }
        }
    }
    // The range typed, then Vídeo: the rows of the listing.
    report::Document listing(ui::QueryConfig config, const QString& first, const QString& last)
    {
        // Has to be in place before Vídeo is clicked, as it collects the report that the window
        // puts out.
        report::OutputOverride out;
        ui::QueryWindow q(db(), std::move(config));
        activate(q);
        type(q, "EDTCODIGOINICIAL", first);
        type(q, "EDTCODIGOFINAL", last);
        click(q, "BBNVIDEO");
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function must
        // return a document. The next line therefore handles an empty list itself.
        EXPECT_EQ(out->jobs.size(), 1u);
        return out->jobs.empty() ? report::Document() : out->last();
    }
    static QStringList numbers(const report::Document& d)
    {
        // Entry numbers are picked out by shape: five characters starting with "0000". That covers
        // 00001 to 00009, so with ten or more entries the filter would have to change.
        QStringList out;
        for (const QString& t : d.texts())
            if (t.size() == 5 && t.startsWith(QLatin1String("0000")))
                out << t;
        // The range in the page header names numbers too.
        out.removeDuplicates();
        out.sort();
        return out;
    }
};

TEST_F(EntryQueryTest, PayablesListOnlyTypesInTheChartReceivablesEveryEntry)
{
    // Two empty ends mean the whole range. Seven of the eight come back, as 00004 has type "09",
    // which has no row in the chart.
    const report::Document payables = listing(finance::payablesQuery(), QString(), QString());
    EXPECT_EQ(numbers(payables).size(), 7);
    EXPECT_FALSE(numbers(payables).contains(QStringLiteral("00004")));
    EXPECT_EQ(payables.orientation(), QPageLayout::Landscape);
    EXPECT_TRUE(payables.texts().contains(QStringLiteral("Consulta de Lançamentos de Contas a Pagar")));
    // fromUtf8 is needed because headings such as "Nº " and "Histórico" hold characters outside
    // ASCII.
    for (const char* head : { "Nº ", "a Pagar", "Plano de Contas", "Histórico", "Valor", "Pago", "C/C", "Cheque", "Valor Pago" })
        EXPECT_TRUE(payables.texts().contains(QString::fromUtf8(head))) << head;
    EXPECT_TRUE(payables.texts().contains(QStringLiteral("LUZ")));
    // An open end after "1" reaches the last entry, and 00004 is listed here in spite of its
    // unknown type.
    const report::Document receivables = listing(finance::receivablesQuery(), QStringLiteral("1"), QString());
    EXPECT_EQ(numbers(receivables).size(), 8);
    if (!qEnvironmentVariableIsEmpty("QV_SCREENS")) {
        (void)report::writePdf(payables, qEnvironmentVariable("QV_SCREENS") + QStringLiteral("/84-imprimeapagar.pdf"));
        (void)report::writePdf(receivables, qEnvironmentVariable("QV_SCREENS") + QStringLiteral("/84-imprimeareceber.pdf"));
    }
}

TEST_F(EntryQueryTest, ATypedNumberIsPaddedToFiveDigits)
{
    // As texts, "00007" sorts before "7", so a range left unpadded would find nothing. Padded to
    // 00007 and 00008 it takes in exactly those two.
    const report::Document d = listing(finance::receivablesQuery(), QStringLiteral("7"), QStringLiteral("8"));
    EXPECT_EQ(numbers(d), (QStringList { QStringLiteral("00007"), QStringLiteral("00008") }));
    EXPECT_TRUE(d.texts().contains(QStringLiteral("00007")));
}

} // namespace
} // namespace entrywindows_dbtest
} // namespace qv::test
