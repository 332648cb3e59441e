/*
 * Tests the reports of payable and receivable entries, both directly and through the window
 * TFRMRESUBCONTAS that starts them. The direct path runs a RELATORIO_ query, sets up the report
 * with entriesReport and lays the rows out into a document, whose lines are then read by their
 * label. The window path types, presses Enter and clicks as a user would, then reads the document
 * caught by OutputOverride, which must exist before the report is started. In both paths the rows
 * have to be in the tables first, and the side decides which entry table and which chart are read.
 */
#include "finance/entriesreport.h"
#include "finance/entrieswindow.h"

#include "financefixture.h"
#include "platform/report/output.h"
#include "platform/ui/periodedits.h"
#include "platform/ui/radiogroup.h"
#include "reports/documenttexts.h"
#include "support/widgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableView>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace entriesreport_dbtest {
namespace {

using finance::EntryState;

class EntriesReportTest : public FinanceTest {
protected:
    // Inserts a payable directly. Without the last two arguments it is open, with a null paid date
    // and nothing paid. All rows share the number 00001, so these tests must tell them apart by
    // type, date or value.
    void payable(const char* tipo, const QDate& due, double value, const QVariant& paidOn = {}, double paid = 0)
    {
        db::insertRow(db(), QStringLiteral("Apagar"),
            { { QStringLiteral("LANCAMENTO"), QStringLiteral("00001") },
                { QStringLiteral("HISTORICO"), QStringLiteral("CONTA %1").arg(value) },
                { QStringLiteral("TIPO"), QString::fromLatin1(tipo) }, { QStringLiteral("DATA"), due },
                { QStringLiteral("VALOR"), value }, { QStringLiteral("DATA_PAGO"), paidOn },
                { QStringLiteral("VALOR_PAGO"), paid } });
    }
    // Lays out a payables report for June 2025. The period is given twice, as dates for the query
    // and as text for the heading, and the two must agree. The type range from and to matters only
    // when byType is set.
    report::Document run(
        bool byType, EntryState state, const QString& from = QStringLiteral("01"), const QString& to = QStringLiteral("99"))
    {
        db::Query q = byType ? finance::RELATORIO_TIPOAPAGAR(db(), state, QDate(2025, 6, 1), QDate(2025, 6, 30), from, to, false)
                             : finance::RELATORIO_PAGAR(db(), state, QDate(2025, 6, 1), QDate(2025, 6, 30));
        report::Report r(finance::entriesTitle(finance::payables(), state));
        finance::entriesReport(r, finance::payables(), byType, state, QStringLiteral("01/06/2025"), QStringLiteral("30/06/2025"));
        // Dereferenced unchecked, so layoutRows must return a document even when the query finds
        // no rows, as the last check of the next test requires.
        return *reportwindow::layoutRows(r, q, true);
    }
};

// The state decides which rows count and also which date the period is held against: the paid date
// for settled entries, the due date for all of them.
TEST_F(EntriesReportTest, SettledOpenAndAll)
{
    addType(QStringLiteral("TipoApagar"), QStringLiteral("05"), QStringLiteral("ALUGUEL"));
    addType(QStringLiteral("TipoApagar"), QStringLiteral("10"), QStringLiteral("LUZ"));
    // Having a paid date makes the entry settled, although only 50 of the 200 was paid.
    payable("05", QDate(2025, 5, 20), 200, QDate(2025, 6, 3), 50); // partly paid in June, due in May
    payable("05", QDate(2025, 6, 10), 100); // open
    payable("10", QDate(2025, 6, 12), 30, QDate(2025, 6, 12), 30); // paid
    struct Case {
        bool byType;
        EntryState state;
        const char* total;
    };
    // Each total reads count, value, value paid. Settled takes the rows paid in June: 200 + 30 =
    // 230 and 50 + 30 = 80. All takes the rows due in June, which drops the one due in May: 100 +
    // 30 = 130, with 0 + 30 = 30 paid.
    const Case cases[] = {
        { false, EntryState::Settled, "2 R$ 230,00 R$ 80,00" }, // on the paid date
        { false, EntryState::Open, "1 R$ 100,00 R$ 0,00" },
        { false, EntryState::All, "2 R$ 130,00 R$ 30,00" }, // on the due date
        { true, EntryState::Settled, "2 R$ 230,00 R$ 80,00" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            lineOf(run(c.byType, c.state), QStringLiteral("Total do Período :")), QStringList { QString::fromLatin1(c.total) })
            << c.byType << int(c.state);
    const report::Document byType = run(true, EntryState::Settled);
    // One total is printed for each type, 05 first and then 10, and together they make the 230 and
    // 80 of the period.
    EXPECT_EQ(lineOf(byType, QStringLiteral("Total do Plano de Conta :")),
        (QStringList { QStringLiteral("1 R$ 200,00 R$ 50,00"), QStringLiteral("1 R$ 30,00 R$ 30,00") }));
    EXPECT_TRUE(byType.texts().contains(QStringLiteral("Relatório de Contas a Pagar - Quitadas")));
    savePdf(byType, "89-contas-plano.pdf");
    // The range is of two-character codes.
    EXPECT_EQ(
        lineOf(run(true, EntryState::Settled, QStringLiteral("06"), QStringLiteral("10")), QStringLiteral("Total do Período :")),
        QStringList { QStringLiteral("1 R$ 30,00 R$ 30,00") });
    // An empty result must still print its total line, with zeros.
    db().exec(QStringLiteral("DELETE FROM Apagar"));
    EXPECT_EQ(lineOf(run(false, EntryState::Settled), QStringLiteral("Total do Período :")),
        QStringList { QStringLiteral("0 R$ 0,00 R$ 0,00") });
}

// With both type edits empty, or each taken by Enter on it empty, the run
// covers the whole chart from its lowest code to its highest, however the
// chart was typed in.
TEST_F(EntriesReportTest, EmptyTypeEditsCoverTheWholeChartInCodeOrder)
{
    // Keyed by code. The group check further down uses the keys to tell codes from other header
    // texts.
    const QHash<QString, QString> names { { QStringLiteral("05"), QStringLiteral("ALUGUEL") },
        { QStringLiteral("10"), QStringLiteral("LUZ") }, { QStringLiteral("20"), QStringLiteral("AGUA") } };
    const QHash<QString, double> paid { { QStringLiteral("10"), 100 }, { QStringLiteral("20"), 200 },
        { QStringLiteral("05"), 50 } };
    // Neither order works if the range is taken from the first and last rows typed. The first
    // would give 10 to 05, a reversed range, and the second 05 to 10, which loses type 20.
    const QStringList typed[] = { { QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("05") },
        { QStringLiteral("05"), QStringLiteral("20"), QStringLiteral("10") } };
    // The number is also the index of the window's side selector: 0 for payables, 1 for
    // receivables.
    for (int side = 0; side < 2; ++side) {
        const finance::EntrySide& s = side == 0 ? finance::payables() : finance::receivables();
        for (const QStringList& order : typed) {
            SCOPED_TRACE((s.table + u' ' + order.join(u',')).toStdString());
            // Both sides are emptied, so rows left by the other side or by the previous order
            // cannot add to the totals.
            for (const char* table : { "TipoApagar", "TipoAreceber", "Apagar", "Areceber" })
                db().exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(table)));
            for (const QString& tipo : order) {
                addType(s.chart, tipo, names.value(tipo));
                // The table and the paid columns are named by the side, which lets one loop fill
                // Apagar or Areceber. Each entry is paid in full within June.
                db::insertRow(db(), s.table,
                    { { QStringLiteral("LANCAMENTO"), QStringLiteral("000") + tipo },
                        { QStringLiteral("HISTORICO"), names.value(tipo) }, { QStringLiteral("TIPO"), tipo },
                        { QStringLiteral("DATA"), QDate(2025, 6, 1) }, { QStringLiteral("VALOR"), paid.value(tipo) },
                        { s.paidDate, QDate(2025, 6, 20) }, { s.paidValue, paid.value(tipo) } });
            }
            finance::TFRMRESUBCONTAS w(db());
            activate(w);
            w.filtro()->setIndex(side);
            w.period()->setDates(QDate(2025, 6, 1), QDate(2025, 6, 30));
            report::OutputOverride out;
            // The window is kept for both passes, so the second one also starts from whatever the
            // first report left in the edits.
            for (bool byEnter : { false, true }) {
                SCOPED_TRACE(byEnter ? "Enter on the empty edits" : "edits left empty");
                if (byEnter) {
                    auto* from = w.findChild<QLineEdit*>(QStringLiteral("EDTPLANOINICIAL"));
                    auto* to = w.findChild<QLineEdit*>(QStringLiteral("EDTPLANOFINAL"));
                    // Key presses go to the focused widget, so focus must be on the first edit
                    // before Enter. Enter on it empty fills in 05, the lowest code, and moves on
                    // to the final edit, where Enter fills in 20, the highest, and moves on to the
                    // button.
                    from->setFocus();
                    press(Qt::Key_Return);
                    EXPECT_EQ(from->text(), QStringLiteral("05"));
                    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("LBLINICIAL"))->text(), QStringLiteral("ALUGUEL"));
                    ASSERT_EQ(focused(), QStringLiteral("EDTPLANOFINAL"));
                    press(Qt::Key_Return);
                    EXPECT_EQ(to->text(), QStringLiteral("20"));
                    ASSERT_EQ(focused(), QStringLiteral("BBNVIDEO"));
                }
                messages().clear();
                click(w, "BBNVIDEO");
                EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u'/').toStdString();
                // Reading the last document below needs at least one job.
                ASSERT_FALSE(out->jobs.empty());
                // Gathers the codes in the order in which their group headers are printed. Header
                // texts that are not a key of names, such as the descriptions, are passed over.
                QStringList groups;
                for (const report::Page& page : out->last().pages())
                    for (const report::Item& i : page.items)
                        if (i.band == QLatin1String("groupHeader:TIPO") && names.contains(i.text))
                            groups << i.text;
                EXPECT_EQ(groups, (QStringList { QStringLiteral("05"), QStringLiteral("10"), QStringLiteral("20") }));
                // 100 + 200 + 50 = 350, so no type has been left out of the range.
                EXPECT_EQ(lineOf(out->last(), QStringLiteral("Total do Período :")),
                    QStringList { QStringLiteral("3 R$ 350,00 R$ 350,00") });
                // Saved for one combination only, as every pass expects the same figures.
                if (side == 0 && order == typed[0] && !byEnter)
                    savePdf(out->last(), "129-contas-plano.pdf");
            }
        }
    }
}

// Every heading and every value of the widest entries prints whole in each
// layout of both sides; the window shows its captions and the chart whole.
TEST_F(EntriesReportTest, EveryLayoutPrintsItsTextsWhole)
{
    addType(QStringLiteral("TipoApagar"), QStringLiteral("05"), QStringLiteral("MANUTENCAO DE APARELH"));
    addType(QStringLiteral("TipoAreceber"), QStringLiteral("05"), QStringLiteral("MANUTENCAO DE APARELH"));
    const QString history = QStringLiteral("PAGAMENTO DE MANUTENCAO DA ACADEMIA");
    // Stops the test if the wording is changed to another length, since the check for cut texts
    // depends on how long this one is.
    ASSERT_EQ(history.size(), 35);
    db::insertRow(db(), QStringLiteral("Apagar"),
        { { QStringLiteral("LANCAMENTO"), QStringLiteral("99999") }, { QStringLiteral("HISTORICO"), history },
            { QStringLiteral("TIPO"), QStringLiteral("05") }, { QStringLiteral("DATA"), QDate(2025, 6, 10) },
            { QStringLiteral("VALOR"), 999999.99 }, { QStringLiteral("DATA_PAGO"), QDate(2025, 6, 11) },
            { QStringLiteral("VALOR_PAGO"), 999999.99 }, { QStringLiteral("BANCO"), QStringLiteral("999") },
            { QStringLiteral("AGENCIA"), QStringLiteral("99999") },
            { QStringLiteral("NCONTA"), QStringLiteral("999999999999999") },
            { QStringLiteral("NCHEQUE"), QStringLiteral("9999999999") }, { QStringLiteral("USUARIO"), QStringLiteral("99") } });
    // Unlike the payable above, this row sets no BANCO, AGENCIA, NCONTA or NCHEQUE.
    db::insertRow(db(), QStringLiteral("Areceber"),
        { { QStringLiteral("LANCAMENTO"), QStringLiteral("99999") }, { QStringLiteral("HISTORICO"), history },
            { QStringLiteral("TIPO"), QStringLiteral("05") }, { QStringLiteral("DATA"), QDate(2025, 6, 10) },
            { QStringLiteral("VALOR"), 999999.99 }, { QStringLiteral("DATA_RECEBIDO"), QDate(2025, 6, 11) },
            { QStringLiteral("VALOR_RECEBIDO"), 999999.99 }, { QStringLiteral("USUARIO"), QStringLiteral("99") } });
    // Two sides, by type or by date, settled or all: eight layouts.
    for (const bool payable : { true, false })
        for (const bool byType : { true, false })
            for (const EntryState state : { EntryState::Settled, EntryState::All }) {
                const finance::EntrySide& side = payable ? finance::payables() : finance::receivables();
                SCOPED_TRACE((finance::entriesTitle(side, state) + (byType ? " por plano" : " por data")).toStdString());
                // Each inner choice picks a function, which is then called with the arguments that
                // follow. This works because the payable and receivable versions take the same
                // ones; only the versions by type take a code range.
                db::Query q = byType ? (payable ? finance::RELATORIO_TIPOAPAGAR : finance::RELATORIO_TIPOARECEBER)(db(), state,
                                  QDate(2025, 6, 1), QDate(2025, 6, 30), QStringLiteral("01"), QStringLiteral("99"), false)
                                     : (payable ? finance::RELATORIO_PAGAR : finance::RELATORIO_RECEBER)(
                                         db(), state, QDate(2025, 6, 1), QDate(2025, 6, 30));
                report::Report r(finance::entriesTitle(side, state));
                finance::entriesReport(r, side, byType, state, QStringLiteral("01/06/2025"), QStringLiteral("30/06/2025"));
                const std::optional<report::Document> d = reportwindow::layoutRows(r, q, true);
                // A missing document ends the test here, before it is dereferenced below.
                ASSERT_TRUE(d);
                // Proves that the row was printed. Without it, a report with no detail rows could
                // pass the check for cut texts.
                EXPECT_TRUE(bandTexts(*d, QStringLiteral("detail")).contains(history));
                // Collects the cut texts of all four bands, so that a failure lists every one in
                // the layout and not just the first.
                QStringList cut;
                for (const QString& band : { QStringLiteral("columnHeader"), QStringLiteral("detail"), QStringLiteral("group"),
                         QStringLiteral("summary") })
                    cut << cutTexts(*d, bandTexts(*d, band), band);
                EXPECT_EQ(cut, QStringList());
                if (payable && byType && state == EntryState::Settled)
                    keepPdf(*d, QStringLiteral("contas-largas.pdf"));
            }
    finance::TFRMRESUBCONTAS w(db());
    activate(w);
    settle();
    EXPECT_EQ(whatIsCut(w), QStringList());
    // The chart's description and the dates are read whole.
    auto* grid = w.findChild<QTableView*>(QStringLiteral("DBGAPAGARRECEBER"));
    // Column 1 holds the description. It must be wide enough for the text in the grid's own font,
    // and the next check wants its right edge inside the visible area, so that nobody has to
    // scroll to read it.
    EXPECT_GE(grid->columnWidth(1), grid->fontMetrics().horizontalAdvance(QStringLiteral("MANUTENCAO DE APARELH")));
    EXPECT_LE(grid->columnViewportPosition(1) + grid->columnWidth(1), grid->viewport()->width());
    // The width needed is measured from the date each edit shows, with 8 pixels to spare.
    for (QLineEdit* e : { w.period()->firstEdit(), w.period()->lastEdit() })
        EXPECT_GE(e->width(), e->fontMetrics().horizontalAdvance(e->text()) + 8) << e->objectName().toStdString();
    screenshot(w, "contas-janela.png");
}

// A reversed range empties the final type and its description with it,
// whether the final type was typed or picked from the chart.
TEST_F(EntriesReportTest, AReversedRangeEmptiesTheFinalTypeAndItsDescription)
{
    addType(QStringLiteral("TipoApagar"), QStringLiteral("05"), QStringLiteral("ALUGUEL"));
    addType(QStringLiteral("TipoApagar"), QStringLiteral("10"), QStringLiteral("LUZ"));
    addType(QStringLiteral("TipoApagar"), QStringLiteral("20"), QStringLiteral("AGUA"));
    // The two ways are refused at different moments: a typed final type when Vídeo is clicked, a
    // picked one at the double click itself. Both must end in the same state, so the checks after
    // the branch are shared.
    for (const bool picked : { false, true }) {
        SCOPED_TRACE(picked ? "picked from the chart" : "typed, refused at Vídeo");
        messages().clear();
        finance::TFRMRESUBCONTAS w(db());
        activate(w);
        report::OutputOverride out;
        auto* to = w.findChild<QLineEdit*>(QStringLiteral("EDTPLANOFINAL"));
        auto* toText = w.findChild<QLabel*>(QStringLiteral("LBLFINAL"));
        w.findChild<QLineEdit*>(QStringLiteral("EDTPLANOINICIAL"))->setFocus();
        enter(QStringLiteral("10"));
        ASSERT_EQ(focused(), QStringLiteral("EDTPLANOFINAL"));
        if (picked) {
            // A valid final type comes first, so that its description AGUA is on screen and would
            // be seen if the refusal left it behind.
            enter(QStringLiteral("20"));
            ASSERT_EQ(toText->text(), QStringLiteral("AGUA"));
            auto* grid = w.findChild<QTableView*>(QStringLiteral("DBGAPAGARRECEBER"));
            // Emitted directly, so no mouse position is needed. The first row is 05, which lies
            // below the initial 10 and so reverses the range.
            emit grid->doubleClicked(grid->model()->index(0, 0));
        } else {
            // The edit itself accepts 05, since the code exists, and shows its description. The
            // range 10 to 05 is refused only at the click, and no report may come out.
            enter(QStringLiteral("05"));
            ASSERT_EQ(toText->text(), QStringLiteral("ALUGUEL"));
            click(w, "BBNVIDEO");
            EXPECT_TRUE(out->jobs.empty());
        }
        EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Dado INCORRETO !") });
        EXPECT_TRUE(to->text().isEmpty());
        EXPECT_TRUE(toText->text().isEmpty()) << toText->text().toStdString();
        // The focus returns to the emptied edit, so the user can type another final type at once.
        EXPECT_EQ(focused(), QStringLiteral("EDTPLANOFINAL"));
    }
}

// Goes through one whole use of the window: refusal while the chart is empty, a wrong code, a
// right one, the report, and then the other side.
TEST_F(EntriesReportTest, TheWindowTakesTheTypesAndRefusesAnEmptyChart)
{
    finance::TFRMRESUBCONTAS empty(db());
    activate(empty);
    click(empty, "BBNVIDEO");
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Tabela vazia !") });
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Plano de Contas a Pagar"));
    // texts() returns all messages since the last clear, and the check after the wrong code
    // expects exactly one.
    messages().clear();

    addType(QStringLiteral("TipoApagar"), QStringLiteral("05"), QStringLiteral("ALUGUEL"));
    addType(QStringLiteral("TipoApagar"), QStringLiteral("10"), QStringLiteral("LUZ"));
    payable("05", QDate(2025, 6, 10), 100, QDate(2025, 6, 11), 100);
    finance::TFRMRESUBCONTAS w(db());
    activate(w);
    report::OutputOverride out;
    auto* from = w.findChild<QLineEdit*>(QStringLiteral("EDTPLANOINICIAL"));
    from->setFocus();
    // 7 is not in the chart, so Enter refuses it. The 5 is then typed with no clearing by the test
    // and must become 05, which works only if the edit does not keep the refused 7.
    keys(QStringLiteral("7"));
    press(Qt::Key_Return);
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Dado INCORRETO !") });
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Plano de Contas a Pagar"));
    keys(QStringLiteral("5"));
    press(Qt::Key_Return);
    EXPECT_EQ(from->text(), QStringLiteral("05"));
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("LBLINICIAL"))->text(), QStringLiteral("ALUGUEL"));
    ASSERT_EQ(focused(), QStringLiteral("EDTPLANOFINAL"));
    press(Qt::Key_Return); // empty: the chart's last type
    ASSERT_EQ(focused(), QStringLiteral("BBNVIDEO"));
    // The button has the focus, so Enter starts the report just as a click would.
    press(Qt::Key_Return);
    ASSERT_EQ(out->jobs.size(), 1u);
    EXPECT_EQ(lineOf(out->last(), QStringLiteral("Total do Período :")), QStringList { QStringLiteral("1 R$ 100,00 R$ 100,00") });
    // After a report the initial type is emptied, ready for the next range.
    EXPECT_TRUE(from->text().isEmpty());
    screenshot(w, "89-contas.png");
    // Receivables: their own chart, empty here.
    w.filtro()->setIndex(1);
    click(w, "BBNVIDEO");
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Plano de Contas a Receber"));
}

} // namespace
} // namespace entriesreport_dbtest
} // namespace qv::test
