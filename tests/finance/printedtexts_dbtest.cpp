/*
 * Lays out four finance reports and checks the print job's title, texts that must or must not
 * stand on the page, and one text in italics. The rows are inserted first, then a table pairs each
 * case with a lambda that produces its document, and one loop runs them and makes the same checks.
 * The lambdas reach a document in different ways: through a query window, through a query and a
 * layout function, or through a layout without rows.
 */
#include "finance/cheques.h"
#include "finance/entriesreport.h"
#include "finance/entrywindows.h"
#include "finance/monthclosing.h"

#include "financefixture.h"
#include "platform/report/output.h"
#include "platform/report/rows.h"
#include "platform/ui/querywindow.h"
#include "support/widgets.h"

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace printedtexts_dbtest {
namespace {

class PrintedTextsTest : public FinanceTest {
protected:
    // Finds the first item whose whole text equals the one asked for, in page order, or null when
    // there is none. The pointer leads into the document's own pages, so d must outlive its use.
    static const report::Item* itemOf(const report::Document& d, const QString& text)
    {
        for (const report::Page& p : d.pages())
            for (const report::Item& i : p.items)
                if (i.text == text)
                    return &i;
        return nullptr;
    }
};

// What each layout prints where the texts of the layouts say it.
TEST_F(PrintedTextsTest, TitlesHeadingsFontsAndFooters)
{
    db::insertRow(db(), QStringLiteral("Areceber"),
        { { QStringLiteral("LANCAMENTO"), QStringLiteral("00001") }, { QStringLiteral("DATA"), QDate(2025, 6, 3) },
            { QStringLiteral("HISTORICO"), QStringLiteral("ESTORNO") }, { QStringLiteral("VALOR"), 10.0 } });
    addType(QStringLiteral("TipoApagar"), QStringLiteral("05"), QStringLiteral("ALUGUEL"));
    db::insertRow(db(), QStringLiteral("Apagar"),
        { { QStringLiteral("LANCAMENTO"), QStringLiteral("00001") }, { QStringLiteral("TIPO"), QStringLiteral("05") },
            { QStringLiteral("DATA"), QDate(2025, 6, 3) }, { QStringLiteral("VALOR"), 10.0 },
            { QStringLiteral("DATA_PAGO"), QDate(2025, 6, 4) }, { QStringLiteral("VALOR_PAGO"), 10.0 } });
    // The due date of 10 June puts the cheque in the period that the observed cheques are asked
    // for, and OBS is the text looked up later for its italics.
    db::insertRow(db(), QStringLiteral("Formarecebe"),
        { { QStringLiteral("MATRICULA"), QStringLiteral("0000000123") },
            { QStringLiteral("TIPO_RECEBIMENTO"), QStringLiteral("C") }, { QStringLiteral("OPERACAO"), QStringLiteral("MENSAL") },
            { QStringLiteral("NCHEQUE"), QStringLiteral("101") }, { QStringLiteral("VALOR"), 50.0 },
            { QStringLiteral("OBS"), QStringLiteral("FACTORY JOAO") }, { QStringLiteral("DATA_PAGTO"), QDate(2025, 6, 2) },
            { QStringLiteral("DATA_VENCIMENTO"), QDate(2025, 6, 10) }, { QStringLiteral("DATA_TROCA"), QDate(2025, 6, 10) } });

    // Drives the real window and picks up the print job from the override in place of a printer.
    // If the click produced no job, an empty document goes back, so the title check fails instead
    // of last() being called on an empty list.
    const auto receivablesQuery = [&] {
        report::OutputOverride out;
        ui::QueryWindow q(db(), finance::receivablesQuery());
        activate(q);
        type(q, "EDTCODIGOINICIAL", QStringLiteral("1"));
        type(q, "EDTCODIGOFINAL", QString());
        click(q, "BBNVIDEO");
        return out->jobs.empty() ? report::Document() : out->last();
    };
    // The period and the type range 05 to 05 fit the one payable inserted above, which is settled
    // because it has a DATA_PAGO. The document is returned by value, as the query and the report
    // end with the lambda.
    const auto byType = [&] {
        db::Query q = finance::RELATORIO_TIPOAPAGAR(db(), finance::EntryState::Settled, QDate(2025, 6, 1), QDate(2025, 6, 30),
            QStringLiteral("05"), QStringLiteral("05"), false);
        report::Report r(finance::entriesTitle(finance::payables(), finance::EntryState::Settled));
        finance::entriesReport(r, finance::payables(), true, finance::EntryState::Settled, QStringLiteral("01/06/2025"),
            QStringLiteral("30/06/2025"));
        return *reportwindow::layoutRows(r, q, true);
    };
    const auto observed = [&] {
        db::Query q = finance::RELATORIO_CHEQUES_OBS(db(), true, QDate(2025, 6, 1), QDate(2025, 6, 30), 0);
        report::Report r(finance::observedChequesTitle(true));
        finance::TFRMREIMPCHEQUESOBS(r, true, QStringLiteral("01/06/2025"), QStringLiteral("30/06/2025"));
        return *reportwindow::layoutRows(r, q, true);
    };
    // Uses default month figures and a row source with no columns and no rows, so what is printed
    // comes from the layout and those defaults, not from the database.
    const auto closing = [&] {
        finance::MonthFigures f;
        report::Report r(QStringLiteral("Relatório de Fechamento Mensal"));
        finance::TFRMREIMPFECHAMENTOMES(r, f, QStringLiteral("06"), QStringLiteral("2025"));
        report::ListRows none({}, {});
        return r.layout(none);
    };
    // The texts are compared whole, not as parts. So "Plano de Conta" and "a Pagar" must be two
    // separate items, and a single item "Plano a Pagar" fails the case. In the first case the
    // job's title must not be the heading printed on the page, which has a different wording.
    const struct {
        const char* what;
        std::function<report::Document()> run;
        QString title; // of the print job
        QStringList printed; // texts on the page
        QStringList notPrinted;
        QString italic; // a text printed in italics
    } cases[] = {
        { "receivables query", receivablesQuery, QStringLiteral("Consulta de Contas a Receber"),
            { QStringLiteral("Consulta de Lançamentos de Contas a Receber") }, { QStringLiteral("Consulta de Contas a Receber") },
            {} },
        { "payables by type", byType, QStringLiteral("Relatório de Contas a Pagar - Quitadas"),
            { QStringLiteral("Plano de Conta"), QStringLiteral("a Pagar") }, { QStringLiteral("Plano a Pagar") }, {} },
        { "observed cheques", observed, QStringLiteral("Relatório de Observação Cheques por Data do Vencimento"),
            { QStringLiteral("FACTORY JOAO") }, {}, QStringLiteral("FACTORY JOAO") },
        { "month closing", closing, QStringLiteral("Relatório de Fechamento Mensal"), { QStringLiteral("Mês em Aberto") },
            { QStringLiteral("Página: 1") }, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const report::Document d = c.run();
        EXPECT_EQ(d.title(), c.title);
        const QStringList texts = d.texts();
        for (const QString& t : c.printed)
            EXPECT_TRUE(texts.contains(t)) << t.toStdString();
        for (const QString& t : c.notPrinted)
            EXPECT_FALSE(texts.contains(t)) << t.toStdString();
        if (!c.italic.isEmpty()) {
            const report::Item* i = itemOf(d, c.italic);
            // A fatal check, because the next line dereferences the pointer. It ends the whole
            // test, so later cases do not run after it.
            ASSERT_NE(i, nullptr);
            EXPECT_TRUE(i->style && i->style->italic);
        }
        // Spaces become hyphens, as in "129-month-closing.pdf". The temporary byte array lives
        // until the call ends, so the pointer from constData() stays valid while savePdf runs.
        savePdf(d,
            (QStringLiteral("129-") + QString::fromLatin1(c.what).replace(u' ', u'-') + QStringLiteral(".pdf"))
                .toLatin1()
                .constData());
    }
}

} // namespace
} // namespace printedtexts_dbtest
} // namespace qv::test
