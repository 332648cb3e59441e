/*
 * Tests of the monthly closing: payment forms, locks and bills go into the test database,
 * RELATORIO_MENSAL folds them into a MonthFigures, and writeMonthRow and closeMonthRow store and
 * then close the month's row in SaldoMes. The first tests compare the figures with amounts worked
 * by hand and with a second fold done row by row in C++. Later ones cover the sums kept for months
 * already over, the order in which months may be closed, the window worked by keys and clicks, and
 * two desks on the same month. The clock matters throughout, since it decides which months are
 * over.
 */
#include "finance/monthclosing.h"
#include "finance/monthclosingwindow.h"

#include "../members/refusewrites.h"
#include "financefixture.h"
#include "platform/db/timelimits.h"
#include "platform/db/transaction.h"
#include "platform/report/output.h"
#include "platform/report/rows.h"
#include "platform/ui/keyboard.h"
#include "support/plans.h"
#include "support/progressbox.h"
#include "support/twodesks.h"
#include "support/widgets.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QSet>
#include <QThread>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace monthclosing_dbtest {
namespace {

using finance::MonthFigures;

// Holds the shorthand the tests share: inserting payment forms and locks, reading SaldoMes back,
// laying out the printed page and opening the window. The helpers write straight to the fixture's
// database, so a test that loops over cases has to delete the rows of the case before.
class MonthClosingTest : public FinanceTest {
protected:
    // One row of Formarecebe. By the figures expected below, kind D is money in cash, C a cheque,
    // A a card and P a debt still pending. Members left out are stored as NULL, and a NULL receipt
    // matters: it matches no lock.
    struct Form {
        const char* tipo;
        const char* operacao;
        // Positive for money paid out as well; the operation, SANGRIA or APAGAR, is what makes the
        // fold subtract it.
        double valor;
        QDate due;
        QVariant receipt = {};
        // A non-empty mark means the cheque was returned and no longer counts; NULL and an empty
        // string both mean it stands.
        QVariant baixaCheque = {};
        // True moves a card's value into the month's cash; false or NULL leaves it among the cards
        // still to be received.
        QVariant baixaCartao = {};
    };
    void form(const Form& f)
    {
        // Both dates get the due date, so a case has one day to think about; the month a form
        // belongs to is chosen by DATA_VENCIMENTO. The operation is read as UTF-8 because
        // ESCRITÓRIO carries an accent, which Latin-1 decoding would garble.
        db::insertRow(db(), QStringLiteral("Formarecebe"),
            { { QStringLiteral("TIPO_RECEBIMENTO"), QString::fromLatin1(f.tipo) },
                { QStringLiteral("OPERACAO"), QString::fromUtf8(f.operacao) }, { QStringLiteral("VALOR"), f.valor },
                { QStringLiteral("DATA_VENCIMENTO"), QDateTime(f.due, QTime(0, 0)) },
                { QStringLiteral("DATA_PAGTO"), QDateTime(f.due, QTime(0, 0)) },
                { QStringLiteral("NumeroSequencial"), f.receipt }, { QStringLiteral("BAIXACHEQUE"), f.baixaCheque },
                { QStringLiteral("BaixaCartao"), f.baixaCartao } });
    }
    void lock(int receipt, double value)
    {
        db::insertRow(db(), QStringLiteral("Trancamento"),
            { { QStringLiteral("NumeroSequencial"), receipt }, { QStringLiteral("VALOR_TRANCAMENTO"), value } });
    }
    // The month of the example, after the opening row of May.
    void juneOfTheExample()
    {
        // May's row supplies the 1000 that June carries on; without an earlier row June would be
        // the very first closing.
        ASSERT_EQ(finance::writeOpeningRow(db(), QStringLiteral("202505"), Money::fromReais(1000)), db::PostingResult::Committed);
        form({ "D", "MENSAL", 100, QDate(2025, 6, 5), 1 });
        // Receipt 2 is paid in two forms, 20 and 10, and has one lock of 30: its value must enter
        // TRANCAMENTO once, not once per form, and the two forms stay out of MENSAL.
        form({ "D", "MENSAL", 20, QDate(2025, 6, 6), 2 });
        form({ "C", "MENSAL", 10, QDate(2025, 6, 6), 2 });
        lock(2, 30);
        // Due in August, so it is no part of June's cash but counts among the pre-dated cheques in
        // CHEQUE.
        form({ "C", "PLANO", 300, QDate(2025, 8, 10), 3 });
        // Not compensated: the 50 goes to CARTAO and to the MATRICULA item, but not to cash.
        form({ "A", "MATRICULA", 50, QDate(2025, 6, 7), 4, QVariant(), false });
        // A returned cheque adds nothing, neither to cash nor to SHOP.
        form({ "C", "SHOP", 40, QDate(2025, 6, 8), 5, QStringLiteral("X") });
        form({ "D", "APAGAR", 200, QDate(2025, 6, 12) });
        form({ "D", "APAGAR", 500, QDate(2025, 6, 14) });
        // The bill below has this type, marked as an investment, so of the 700 paid out in June
        // 500 is shown as Investimento and 200 remains in APAGAR.
        db::insertRow(db(), QStringLiteral("TipoApagar"),
            { { QStringLiteral("TIPO"), QStringLiteral("09") }, { QStringLiteral("DESCRICAO"), QStringLiteral("Obra") },
                { QStringLiteral("Investimento"), true } });
        db::insertRow(db(), QStringLiteral("Apagar"),
            { { QStringLiteral("TIPO"), QStringLiteral("09") }, { QStringLiteral("VALOR"), 500.0 },
                { QStringLiteral("VALOR_PAGO"), 500.0 }, { QStringLiteral("DATA_PAGO"), QDate(2025, 6, 14) } });
        form({ "D", "SANGRIA", 80, QDate(2025, 6, 15) });
        // The operation ESCRITÓRIO is left out of the closing altogether; the odd amount would
        // stand out in a figure if it slipped in.
        form({ "D", "ESCRITÓRIO", 999, QDate(2025, 6, 15) });
        // Paid in cash after June. Unlike later cheques and cards, later cash forms are not
        // counted at all.
        form({ "D", "APAGAR", 70, QDate(2025, 7, 5) });
    }
    // A stored money figure, in reais.
    double figure(const char* anomes, const char* column)
    {
        return Money::fromVariant(value(QStringLiteral("SELECT %1 FROM SaldoMes WHERE ANOMES = '%2'")
                                            .arg(QString::fromLatin1(column), QString::fromLatin1(anomes))))
            .toDouble();
    }
    QString stored(const char* anomes, const char* columns)
    {
        // The columns come back joined by a bar, as in "0|2" for an open month with two fee
        // payers. A month without a row gives an empty string, so a comparison fails rather than
        // crashes.
        return rows(QStringLiteral("SELECT %1 FROM SaldoMes WHERE ANOMES = '%2'")
                        .arg(QString::fromLatin1(columns), QString::fromLatin1(anomes)))
            .value(0);
    }
    report::Document page(MonthFigures f)
    {
        // Lays out the printed closing without a window or an output device. The report takes its
        // content from the figures, so the list of rows it is laid out over is empty.
        report::Report r(QStringLiteral("Relatório de Fechamento Mensal"));
        finance::TFRMREIMPFECHAMENTOMES(r, f, QStringLiteral("06"), QStringLiteral("2025"));
        report::ListRows none({}, {});
        return r.layout(none);
    }
    std::unique_ptr<finance::TFRMREFECHAMENTOMES> open()
    {
        auto w = std::make_unique<finance::TFRMREFECHAMENTOMES>(db());
        activate(*w);
        return w;
    }
};

TEST_F(MonthClosingTest, TheFoldOfAMonth)
{
    juneOfTheExample();
    MonthFigures f = finance::RELATORIO_MENSAL(db(), 2025, 6);
    const auto reais = [](const Money& m) { return m.toDouble(); };
    // Cash in, 100 + 20 + 10, less cash out, 200 + 500 + 80, gives -650. The card's 50 is still to
    // be received and the August cheque is not yet due, so neither is in it.
    EXPECT_EQ(reais(f.SALDO), -650);
    EXPECT_EQ(reais(f.SALDO_ANT), 1000);
    // The 1000 carried from May less June's 650.
    EXPECT_EQ(reais(f.DINHEIRO), 350);
    EXPECT_EQ(reais(f.CHEQUE), 300);
    EXPECT_EQ(reais(f.CARTAO), 50);
    EXPECT_EQ(reais(f.MENSAL), 100);
    // The lock of a receipt paid in two forms, and its payer, count once.
    EXPECT_EQ(reais(f.TRANCAMENTO), 30);
    // Receipts 1 and 2 each count as one payer, although receipt 2 has two forms.
    EXPECT_EQ(f.TOTALMENSAL, 2);
    // The only plan form falls due in August, so June has no plan payer.
    EXPECT_EQ(f.TOTALPLANO, 0);
    EXPECT_EQ(reais(f.MATRICULA), 50);
    EXPECT_EQ(reais(f.SHOP), 0);
    EXPECT_EQ(reais(f.APAGAR), 200);
    EXPECT_EQ(reais(f.Investimento), 500);
    EXPECT_EQ(reais(f.SANGRIA), 80);
    // What came in by form, before anything paid out: 100 + 20 in cash, and below it the cheque of
    // 10 alone, since the other June cheque was returned.
    EXPECT_EQ(reais(f.DinheiroR), 120);
    EXPECT_EQ(reais(f.ChequeR), 10);
    EXPECT_EQ(reais(f.CartaoR), 0);
    ASSERT_EQ(finance::writeMonthRow(db(), QStringLiteral("202506"), f), db::PostingResult::Committed);
    EXPECT_EQ(figure("202506", "SALDO_ANT"), 1000);
    EXPECT_EQ(figure("202506", "SALDO"), -650);
    EXPECT_EQ(figure("202506", "DINHEIRO"), 350);
    EXPECT_EQ(figure("202506", "Investimento"), 500);
    EXPECT_EQ(figure("202506", "ChequeR"), 10);
    // writeMonthRow stores the row open; closing it is the separate step closeMonthRow.
    EXPECT_EQ(stored("202506", "FECHAMENTO, TOTALMENSAL"), QStringLiteral("0|2"));

    const report::Document d = page(f);
    // Fees 100, lock 30 and MATRICULA 50. The card counts here though it is not cash yet.
    EXPECT_EQ(lineOf(d, QStringLiteral("Total de Recebimentos")), QStringList { QStringLiteral("R$180,00") });
    // APAGAR 200, Investimento 500 and SANGRIA 80.
    EXPECT_EQ(lineOf(d, QStringLiteral("Total Pago")), QStringList { QStringLiteral("R$780,00") });
    // Two lines carry this label: the first is the cash balance of -650, the second what was
    // received less what was paid, 180 - 780 = -600. The size is asserted first because both
    // entries are then read by index.
    const QStringList saldo = lineOf(d, QStringLiteral("Saldo do Mês"));
    ASSERT_EQ(saldo.size(), 2);
    EXPECT_TRUE(saldo.at(0).startsWith(QStringLiteral("-R$650,00 "))); // block 1, beside "Cartão a receber"
    EXPECT_EQ(saldo.at(1), QStringLiteral("-R$600,00"));
    // The investment is left out of this one: 180 - (200 + 80) = -100.
    EXPECT_EQ(lineOf(d, QStringLiteral("Faturamento do Mês")), QStringList { QStringLiteral("-R$100,00") });
    // The running costs of 280 over the two payers give 140.
    EXPECT_EQ(lineOf(d, QStringLiteral("Break Even Point")), QStringList { QStringLiteral("R$140,00") });
    // Cash 120 and cheque 10 received; no card was compensated in June.
    EXPECT_EQ(lineOf(d, QStringLiteral("Total")).last(), QStringLiteral("R$130,00"));
    EXPECT_TRUE(d.texts().contains(QStringLiteral("Mês em Aberto")));
    savePdf(d, "90-fechamento.pdf");
    // Red where negative, the status in red while open.
    for (const auto& item : d.page(0).items) {
        if (item.text == QStringLiteral("-R$600,00") || item.text == QStringLiteral("Mês em Aberto")) {
            EXPECT_EQ(item.style->color, QColor(0xC0, 0x00, 0x00)) << item.text.toStdString();
        }
        if (item.text == QStringLiteral("R$780,00")) {
            EXPECT_EQ(item.style->color, QColor(Qt::black));
        }
    }
}

TEST_F(MonthClosingTest, ReceiptItemsAndPayersTableOfCases)
{
    ASSERT_EQ(finance::writeOpeningRow(db(), QStringLiteral("202505"), Money::fromReais(1)), db::PostingResult::Committed);
    // RECEBIMENTOS forms say nothing of what was paid for; the lines of RECEB do. Receipt 20 pays
    // two fee months and must still count as one fee payer, while receipt 21 pays a plan and
    // counts as a plan payer.
    db::insertRow(db(), QStringLiteral("RECEB"),
        { { QStringLiteral("NUMEROSEQUENCIAL"), 20 }, { QStringLiteral("MODALIDADE"), QStringLiteral("01") } });
    db::insertRow(db(), QStringLiteral("RECEB"),
        { { QStringLiteral("NUMEROSEQUENCIAL"), 20 }, { QStringLiteral("MODALIDADE"), QStringLiteral("02") } });
    db::insertRow(db(), QStringLiteral("RECEB"),
        { { QStringLiteral("NUMEROSEQUENCIAL"), 21 }, { QStringLiteral("PLANO"), QStringLiteral("03") } });
    form({ "D", "FISICA", 11, QDate(2025, 6, 2), 10 });
    form({ "D", "NUTRICIONISTA", 12, QDate(2025, 6, 2), 11 });
    form({ "D", "OUTROS RECEBI", 13, QDate(2025, 6, 2), 12 });
    form({ "D", "BAIXA PENDENC", 14, QDate(2025, 6, 2), 13 });
    form({ "D", "SUPRIMENTO", 15, QDate(2025, 6, 2) });
    form({ "D", "ARECEBER", 16, QDate(2025, 6, 2) });
    form({ "C", "PLANO", 17, QDate(2025, 6, 3), 14 });
    form({ "D", "PLANO", 18, QDate(2025, 6, 3), 14 }); // the same payer
    form({ "D", "RECEBIMENTOS", 19, QDate(2025, 6, 3), 20 });
    form({ "D", "RECEBIMENTOS", 1, QDate(2025, 6, 3), 20 });
    form({ "D", "RECEBIMENTOS", 2, QDate(2025, 6, 3), 21 });
    form({ "P", "MENSAL", 50, QDate(2025, 6, 3), 22 }); // a pending debt changes nothing
    form({ "P", "SANGRIA", 5, QDate(2025, 6, 3) }); // but a pending withdrawal counts
    // A compensated card is cash: its 30 goes to CartaoR and to SALDO, and CARTAO does not see it.
    form({ "A", "SHOP", 30, QDate(2025, 6, 4), 23, QVariant(), true });
    // Paid by a card not yet compensated, so the 8 is taken from the cards and not from the cash.
    // With no other card outstanding, CARTAO ends at -8.
    form({ "A", "APAGAR", 8, QDate(2025, 6, 4), QVariant(), QVariant(), false });
    form({ "D", "SHOP", 9, QDate(2025, 5, 31), 24 }); // before the month
    const MonthFigures f = finance::RELATORIO_MENSAL(db(), 2025, 6);
    const std::pair<Money, double> cases[] = {
        { f.REAVALIACAO, 11 },
        { f.NUTRICIONAL, 12 },
        { f.OUTROSRECEBIMENTOS, 13 },
        { f.BAIXAPENDENCIA, 14 },
        { f.SUPRIMENTO, 15 },
        { f.ARECEBER, 16 },
        { f.PLANO, 35 },
        { f.RECEBIMENTOS, 22 },
        { f.MENSAL, 0 },
        { f.SANGRIA, 5 },
        { f.SHOP, 30 },
        { f.CartaoR, 30 },
        { f.APAGAR, 8 },
        { f.CARTAO, -8 },
        // 11+12+13+14+15+16+17+18+19+1+2+30 in; a pending withdrawal moves no cash
        { f.SALDO, 168 },
    };
    int i = 0;
    for (const auto& [got, want] : cases)
        EXPECT_EQ(got.toDouble(), want) << "case " << i++;
    EXPECT_EQ(f.TOTALPLANO, 2); // receipt 14 once, receipt 21 through its plan month
    EXPECT_EQ(f.TOTALMENSAL, 1); // receipt 20 once
    // Fee payers and plan payers together, 1 + 2.
    EXPECT_EQ(f.payers(), 3);
}

// A month's fee paid on a locked receipt counts the lock's value once per
// receipt, the greatest of its locks, whatever other rows the month holds.
TEST_F(MonthClosingTest, LockedFeesTableOfCases)
{
    // The expected payers are the fee payers, compared with TOTALMENSAL. That is why the plan paid
    // on a locked receipt expects 0.
    struct Case {
        const char* what;
        QList<Form> rows;
        QList<std::pair<QVariant, double>> locks;
        double trancamento, mensal, plano;
        int payers;
    };
    const QDate day(2025, 6, 10);
    // A lock applies to a MENSAL form that counts in the month and has the lock's receipt number.
    // The lock with no receipt shows that two NULLs do not match: the fee of 20 stays in MENSAL.
    // With locks of 30 and 45 on one receipt, 45 is taken.
    const Case cases[] = {
        { "two forms of one locked receipt", { { "D", "MENSAL", 20, day, 2 }, { "C", "MENSAL", 10, day, 2 } }, { { 2, 30 } }, 30,
            0, 0, 1 },
        { "the greatest of two locks", { { "D", "MENSAL", 20, day, 3 } }, { { 3, 30 }, { 3, 45 } }, 45, 0, 0, 1 },
        { "a fee of no receipt with a lock of none", { { "D", "MENSAL", 20, day } }, { { QVariant(), 30 } }, 0, 20, 0, 1 },
        { "a locked receipt's plan is no lock", { { "D", "PLANO", 25, day, 4 } }, { { 4, 30 } }, 0, 0, 25, 0 },
        { "a returned cheque's lock", { { "C", "MENSAL", 20, day, 5, QStringLiteral("X") } }, { { 5, 30 } }, 0, 0, 0, 0 },
        { "locked and not, side by side", { { "D", "MENSAL", 20, day, 6 }, { "D", "MENSAL", 15, day, 7 } }, { { 6, 30 } }, 30, 15,
            0, 2 },
        { "a lock of a fee due next month", { { "D", "MENSAL", 20, QDate(2025, 7, 1), 8 } }, { { 8, 30 } }, 0, 0, 0, 0 },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The figures sum whatever the month holds, so rows of the case before would be added to
        // this one.
        db().exec(QStringLiteral("DELETE FROM Formarecebe"));
        db().exec(QStringLiteral("DELETE FROM Trancamento"));
        for (const Form& row : k.rows)
            form(row);
        // Inserted directly and not through lock(), which takes an int and could not store the
        // NULL receipt of one case.
        for (const auto& [receipt, value] : k.locks)
            db::insertRow(db(), QStringLiteral("Trancamento"),
                { { QStringLiteral("NumeroSequencial"), receipt }, { QStringLiteral("VALOR_TRANCAMENTO"), value } });
        const MonthFigures f = finance::RELATORIO_MENSAL(db(), 2025, 6);
        EXPECT_EQ(f.TRANCAMENTO.toDouble(), k.trancamento);
        EXPECT_EQ(f.MENSAL.toDouble(), k.mensal);
        EXPECT_EQ(f.PLANO.toDouble(), k.plano);
        EXPECT_EQ(f.TOTALMENSAL, k.payers);
    }
}

// What falls due after the month is summed apart from the month's own rows:
// each later row alone, what it adds to the pre-dated cheques and the cards.
TEST_F(MonthClosingTest, RowsDueAfterTheMonthTableOfCases)
{
    struct Case {
        Form row;
        double cheque, card, cash;
    };
    // Only standing cheques and cards due later add to CHEQUE and CARTAO; money out, ESCRITÓRIO,
    // cash and pending forms due later add nothing. The dates on either side of the boundary, 30
    // June and 1 July, show that the month ends before the first day of the next.
    const Case cases[] = {
        { { "C", "PLANO", 300, QDate(2025, 7, 1), 1 }, 300, 0, 0 }, // the next month's first day is later
        { { "C", "MENSAL", 40, QDate(2025, 9, 3), 2, QStringLiteral("X") }, 0, 0, 0 }, // returned
        { { "C", "MENSAL", 45, QDate(2025, 9, 3), 3, QStringLiteral("") }, 45, 0, 0 }, // an empty mark is not returned
        { { "A", "SHOP", 25, QDate(2026, 1, 5), 4, QVariant(), true }, 0, 25, 0 }, // a card, compensated or not
        { { "A", "MENSAL", 35, QDate(2025, 7, 9), 5, QVariant(), false }, 0, 35, 0 },
        { { "C", "SANGRIA", 60, QDate(2025, 7, 9) }, 0, 0, 0 }, { { "A", "APAGAR", 70, QDate(2025, 7, 9) }, 0, 0, 0 },
        { { "C", "ESCRITÓRIO", 80, QDate(2025, 7, 9) }, 0, 0, 0 }, { { "D", "MENSAL", 90, QDate(2025, 7, 9), 6 }, 0, 0, 0 },
        { { "P", "MENSAL", 95, QDate(2025, 7, 9), 7 }, 0, 0, 0 },
        { { "C", "", 15, QDate(2025, 7, 9) }, 15, 0, 0 }, // no operation
        { { "D", "MENSAL", 10, QDate(2025, 6, 30), 8 }, 0, 0, 10 }, // the month's last day is in it
    };
    int i = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(i++);
        db().exec(QStringLiteral("DELETE FROM Formarecebe"));
        form(k.row);
        const MonthFigures f = finance::RELATORIO_MENSAL(db(), 2025, 6);
        EXPECT_EQ(f.CHEQUE.toDouble(), k.cheque);
        EXPECT_EQ(f.CARTAO.toDouble(), k.card);
        EXPECT_EQ(f.SALDO.toDouble(), k.cash);
    }
    // Together, as a month sees them.
    db().exec(QStringLiteral("DELETE FROM Formarecebe"));
    // All rows at once must give the sums of the single cases: cheques 300 + 45 + 15 = 360, cards
    // 25 + 35 = 60, and 10 in cash from the last day of June.
    for (const Case& k : cases)
        form(k.row);
    const MonthFigures f = finance::RELATORIO_MENSAL(db(), 2025, 6);
    EXPECT_EQ(f.CHEQUE.toDouble(), 360);
    EXPECT_EQ(f.CARTAO.toDouble(), 60);
    EXPECT_EQ(f.SALDO.toDouble(), 10);
}

// The figures as the closing folded them before it summed by kind in SQL:
// each payment form of the month read and added one by one, each lock and
// payer once per receipt, and what falls due after the month summed at once.
struct Folded {
    // CHEQUE holds only what falls due after the month, while CARTAO mixes the month's
    // uncompensated cards with the later ones. APAGAR includes the investments, which this fold
    // does not split off.
    Money DINHEIRO, CHEQUE, CARTAO, SANGRIA, APAGAR, DinheiroR, ChequeR, CartaoR, TRANCAMENTO, MENSAL;
    // Keyed by operation; an operation the month did not have has no entry, which shown() evens
    // out.
    QMap<QString, Money> items;
    int TOTALMENSAL = 0, TOTALPLANO = 0;
};

// The operations with an item of their own.
const QStringList kItems { QStringLiteral("MATRICULA"), QStringLiteral("MEDICA"), QStringLiteral("FUNCIONAL"),
    QStringLiteral("FISICA"), QStringLiteral("NUTRICIONISTA"), QStringLiteral("PLANO"), QStringLiteral("SHOP"),
    QStringLiteral("ARMARIO"), QStringLiteral("OUTROS RECEBI"), QStringLiteral("RECEBIMENTOS"), QStringLiteral("BAIXA PENDENC"),
    QStringLiteral("ARECEBER"), QStringLiteral("SUPRIMENTO") };

// The yardstick for RELATORIO_MENSAL: it reads the month's forms one by one and decides in C++
// where each value goes, so that a mistake in the closing's grouped SQL shows as a difference. It
// reads no kept sums, and counts everything from Formarecebe on each call.
Folded foldedOneByOne(db::Connection& c, int year, int month)
{
    const QDate first(year, month, 1);
    const QDate next = first.addMonths(1);
    // The locks are grouped by receipt before the join. Joined directly, a receipt with two locks
    // would return each of its forms twice and double their values. The range takes the first day
    // and stops before the first of the next month, so a time of day on the last day cannot drop a
    // form.
    db::Query q(c,
        QStringLiteral(
            "SELECT F.DATA_VENCIMENTO, F.TIPO_RECEBIMENTO, F.OPERACAO, F.VALOR, F.BAIXACHEQUE, F.BaixaCartao, "
            "F.NumeroSequencial, "
            "CASE WHEN F.OPERACAO = 'MENSAL' THEN L.LOCKVALUE END AS LOCKVALUE, "
            "CASE WHEN F.OPERACAO = 'MENSAL' THEN COALESCE(L.LOCKS, 0) END AS LOCKS, "
            "CASE WHEN F.OPERACAO = 'RECEBIMENTOS' THEN (SELECT COUNT(*) FROM RECEB R "
            "WHERE R.NUMEROSEQUENCIAL = F.NumeroSequencial AND R.MODALIDADE <> '' AND R.MODALIDADE IS NOT NULL) END "
            "AS FEEMONTHS, "
            "CASE WHEN F.OPERACAO = 'RECEBIMENTOS' THEN (SELECT COUNT(*) FROM RECEB R "
            "WHERE R.NUMEROSEQUENCIAL = F.NumeroSequencial AND R.PLANO <> '' AND R.PLANO IS NOT NULL) END AS PLANMONTHS "
            "FROM Formarecebe F LEFT JOIN (SELECT NUMEROSEQUENCIAL, MAX(VALOR_TRANCAMENTO) AS LOCKVALUE, "
            "COUNT(*) AS LOCKS FROM TRANCAMENTO GROUP BY NUMEROSEQUENCIAL) L ON L.NUMEROSEQUENCIAL = F.NumeroSequencial "
            "WHERE F.DATA_VENCIMENTO >= :PRIMEIRO AND F.DATA_VENCIMENTO < :SEGUINTE"));
    q.bind(QStringLiteral(":PRIMEIRO"), first);
    q.bind(QStringLiteral(":SEGUINTE"), next);
    q.exec();
    Folded f;
    // Receipts already counted, one set for each purpose. A receipt can be both a fee payer and a
    // plan payer, but not twice the same.
    QSet<qint64> locked, feePayers, planPayers;
    // Tells whether this receipt is met for the first time, and records it. Forms without a
    // receipt cannot be told apart as payers, so each one counts.
    const auto firstOf = [](QSet<qint64>& seen, const QVariant& receipt) {
        if (receipt.isNull())
            return true;
        if (seen.contains(receipt.toLongLong()))
            return false;
        seen.insert(receipt.toLongLong());
        return true;
    };
    while (q.next()) {
        const QString tipo = q.text(QStringLiteral("TIPO_RECEBIMENTO"));
        const QString operacao = q.text(QStringLiteral("OPERACAO"));
        const Money valor = q.money(QStringLiteral("VALOR"));
        const bool returned = !q.text(QStringLiteral("BAIXACHEQUE")).isEmpty();
        const bool compensated = q.integer(QStringLiteral("BaixaCartao")) != 0;
        // Must come before any sum, since not even the cash may see these forms.
        if (operacao == QStringLiteral("ESCRITÓRIO"))
            continue;
        // Money out. Cash, standing cheques and compensated cards reduce the cash, other cards
        // reduce the cards, and a pending form touches neither. The withdrawal or bill itself is
        // counted in full whatever the kind, pending and returned ones included.
        if (operacao == QLatin1String("SANGRIA") || operacao == QLatin1String("APAGAR")) {
            if (tipo == QLatin1String("D") || (tipo == QLatin1String("C") && !returned))
                f.DINHEIRO -= valor;
            else if (tipo == QLatin1String("A"))
                (compensated ? f.DINHEIRO : f.CARTAO) -= valor;
            (operacao == QLatin1String("SANGRIA") ? f.SANGRIA : f.APAGAR) += valor;
            continue;
        }
        // Money in, by kind. A pending form or a returned cheque matches no branch and moves
        // nothing.
        if (tipo == QLatin1String("D")) {
            f.DINHEIRO += valor;
            f.DinheiroR += valor;
        } else if (tipo == QLatin1String("C") && !returned) {
            f.DINHEIRO += valor;
            f.ChequeR += valor;
        } else if (tipo == QLatin1String("A")) {
            if (compensated) {
                f.DINHEIRO += valor;
                f.CartaoR += valor;
            } else {
                f.CARTAO += valor;
            }
        }
        // From here on the value is credited to what it was paid for. This has to follow the cash
        // sums, because the mark is tested here for every kind: a cash form carrying one is
        // already in DINHEIRO but enters no item.
        if (returned || tipo == QLatin1String("P"))
            continue;
        const QVariant receipt = q.value(QStringLiteral("NumeroSequencial"));
        if (operacao == QLatin1String("MENSAL")) {
            // A locked receipt contributes its greatest lock, once, in place of the forms' own
            // values: forms of 20 and 10 under a lock of 30 give 30 in TRANCAMENTO and nothing in
            // MENSAL.
            if (q.integer(QStringLiteral("LOCKS")) > 0) {
                if (firstOf(locked, receipt))
                    f.TRANCAMENTO += q.money(QStringLiteral("LOCKVALUE"));
            } else {
                f.MENSAL += valor;
            }
            // Locked or not, the receipt is one fee payer. The set is shared with RECEBIMENTOS
            // below, so a receipt with forms of both operations counts once.
            if (firstOf(feePayers, receipt))
                ++f.TOTALMENSAL;
            continue;
        }
        // Operations outside the list still moved the cash above but have no item to show.
        if (kItems.contains(operacao))
            f.items[operacao] += valor;
        if (operacao == QLatin1String("PLANO") && firstOf(planPayers, receipt))
            ++f.TOTALPLANO;
        if (operacao == QLatin1String("RECEBIMENTOS")) {
            // The two tests are independent: a receipt whose lines hold both a fee and a plan
            // counts in both totals.
            if (q.integer(QStringLiteral("FEEMONTHS")) > 0 && firstOf(feePayers, receipt))
                ++f.TOTALMENSAL;
            if (q.integer(QStringLiteral("PLANMONTHS")) > 0 && firstOf(planPayers, receipt))
                ++f.TOTALPLANO;
        }
    }
    // What falls due from the next month on, without an upper limit. The NULL test on OPERACAO is
    // needed because NOT IN yields NULL for a NULL operation, and WHERE would then drop the row.
    // Cards are taken whether compensated or not.
    db::Query later(c,
        QStringLiteral("SELECT TIPO_RECEBIMENTO, SUM(VALOR) AS TOTAL FROM Formarecebe "
                       "WHERE DATA_VENCIMENTO >= :SEGUINTE AND TIPO_RECEBIMENTO IN ('C', 'A') "
                       "AND (TIPO_RECEBIMENTO = 'A' OR BAIXACHEQUE IS NULL OR BAIXACHEQUE = '') "
                       "AND (OPERACAO IS NULL OR OPERACAO NOT IN (:ESCRITORIO, 'SANGRIA', 'APAGAR')) "
                       "GROUP BY TIPO_RECEBIMENTO"));
    later.bind(QStringLiteral(":SEGUINTE"), next);
    later.bind(QStringLiteral(":ESCRITORIO"), QStringLiteral("ESCRITÓRIO"));
    later.exec();
    // For cards this adds to the uncompensated ones of the month itself, already in CARTAO.
    while (later.next())
        (later.text(QStringLiteral("TIPO_RECEBIMENTO")) == QLatin1String("C") ? f.CHEQUE : f.CARTAO)
            += later.money(QStringLiteral("TOTAL"));
    return f;
}

QStringList shown(const Folded& f)
{
    // Turns a Folded into lines of text, so that one comparison covers every figure and a failure
    // names those that differ.
    QStringList out;
    const std::pair<const char*, Money> sums[] = { { "DINHEIRO", f.DINHEIRO }, { "CHEQUE", f.CHEQUE }, { "CARTAO", f.CARTAO },
        { "SANGRIA", f.SANGRIA }, { "APAGAR", f.APAGAR }, { "DinheiroR", f.DinheiroR }, { "ChequeR", f.ChequeR },
        { "CartaoR", f.CartaoR }, { "TRANCAMENTO", f.TRANCAMENTO }, { "MENSAL", f.MENSAL } };
    // Four decimals, so that a difference smaller than a cent still shows.
    for (const auto& [name, m] : sums)
        out << QStringLiteral("%1 %2").arg(QLatin1String(name), m.format(QStringLiteral("0.0000")));
    // Items at zero are left out: asFolded fills in every item, the fold only those it met, and
    // both must read the same. The map's key order keeps the lines in the same order on both
    // sides.
    for (auto it = f.items.cbegin(); it != f.items.cend(); ++it)
        if (!it->isZero())
            out << it.key() + u' ' + it->format(QStringLiteral("0.0000"));
    out << QStringLiteral("TOTALMENSAL %1").arg(f.TOTALMENSAL) << QStringLiteral("TOTALPLANO %1").arg(f.TOTALPLANO);
    return out;
}

// The closing's figures of the same month, named as above.
Folded asFolded(const MonthFigures& m)
{
    Folded f;
    // The month's cash before the month before is carried on.
    f.DINHEIRO = m.SALDO;
    f.CHEQUE = m.CHEQUE;
    f.CARTAO = m.CARTAO;
    f.SANGRIA = m.SANGRIA;
    // The closing splits investments off APAGAR and the fold does not, so they are put together
    // again before comparing.
    f.APAGAR = m.APAGAR + m.Investimento;
    f.DinheiroR = m.DinheiroR;
    f.ChequeR = m.ChequeR;
    f.CartaoR = m.CartaoR;
    f.TRANCAMENTO = m.TRANCAMENTO;
    f.MENSAL = m.MENSAL;
    // The pairs tie each operation as stored to the closing's member, whose name sometimes
    // differs: FISICA is REAVALIACAO, NUTRICIONISTA is NUTRICIONAL.
    const std::pair<const char*, Money> items[]
        = { { "MATRICULA", m.MATRICULA }, { "MEDICA", m.MEDICA }, { "FUNCIONAL", m.FUNCIONAL }, { "FISICA", m.REAVALIACAO },
              { "NUTRICIONISTA", m.NUTRICIONAL }, { "PLANO", m.PLANO }, { "SHOP", m.SHOP }, { "ARMARIO", m.ARMARIO },
              { "OUTROS RECEBI", m.OUTROSRECEBIMENTOS }, { "RECEBIMENTOS", m.RECEBIMENTOS },
              { "BAIXA PENDENC", m.BAIXAPENDENCIA }, { "ARECEBER", m.ARECEBER }, { "SUPRIMENTO", m.SUPRIMENTO } };
    for (const auto& [name, value] : items)
        f.items[QString::fromLatin1(name)] = value;
    f.TOTALMENSAL = m.TOTALMENSAL;
    f.TOTALPLANO = m.TOTALPLANO;
    return f;
}

// Every kind, operation, mark and receipt side by side over eight months:
// each month's figures are those the forms folded one by one give, with what
// falls due later counted on the spot (the clock in the month) or kept for
// the months that are over (the clock a year on), kept a first time or read
// again.
TEST_F(MonthClosingTest, TheFiguresAreThoseOfTheFormsFoldedOneByOne)
{
    // The empty kind is stored as NULL below, while the empty operation is stored as an empty
    // string.
    const char* const kinds[] = { "D", "C", "A", "P", "" };
    const char* const operations[] = { "MENSAL", "PLANO", "RECEBIMENTOS", "MATRICULA", "SHOP", "FISICA", "BAIXA PENDENC",
        "SUPRIMENTO", "SANGRIA", "APAGAR", "ESCRITÓRIO", "", "OUTRA" };
    const QVariant marks[] = { QVariant(), QStringLiteral(""), QStringLiteral("X"), QStringLiteral(" ") };
    const QVariant compensated[] = { QVariant(), false, true };
    // Days at both ends of March, in the months around it and up to the next year, so that nearly
    // every month closed below has something falling due later.
    const QDate days[] = { QDate(2025, 3, 1), QDate(2025, 3, 31), QDate(2025, 4, 15), QDate(2025, 2, 28), QDate(2025, 5, 2),
        QDate(2025, 8, 20), QDate(2025, 10, 1), QDate(2026, 1, 9) };
    int i = 0;
    {
        db::Transaction tx(db());
        for (const char* kind : kinds)
            for (const char* operation : operations)
                for (const QVariant& mark : marks) {
                    ++i;
                    // Every seventh row has no receipt and the others share receipts 1 to 9, so
                    // that repeated payers and locked receipts occur. Row 8, for instance, gets
                    // receipt 9, the first of March and a compensated card mark.
                    const QVariant receipt = i % 7 == 0 ? QVariant() : QVariant(i % 9 + 1);
                    db::insertRow(db(), QStringLiteral("Formarecebe"),
                        { { QStringLiteral("TIPO_RECEBIMENTO"), *kind ? QVariant(QString::fromLatin1(kind)) : QVariant() },
                            { QStringLiteral("OPERACAO"), QString::fromUtf8(operation) },
                            { QStringLiteral("VALOR"), 10.25 + i * 1.01 }, { QStringLiteral("DATA_VENCIMENTO"), days[i % 8] },
                            { QStringLiteral("NumeroSequencial"), receipt }, { QStringLiteral("BAIXACHEQUE"), mark },
                            { QStringLiteral("BaixaCartao"), compensated[i % 3] } });
                }
        // Receipt 5 has two locks, of which 45.75 must be taken.
        for (const auto& [receipt, value] : { std::pair { 2, 30.5 }, std::pair { 5, 12.0 }, std::pair { 5, 45.75 } })
            lock(receipt, value);
        // A lock without a receipt belongs to no form, and its 99 must not turn up anywhere.
        db::insertRow(db(), QStringLiteral("Trancamento"), { { QStringLiteral("VALOR_TRANCAMENTO"), 99.0 } });
        // The four ways a receipt's line can stand: a fee only, a plan only, both, and neither.
        // The last one adds to RECEBIMENTOS but makes no payer.
        for (const auto& [receipt, fee, plan] :
            { std::tuple { 3, "01", "" }, std::tuple { 4, "", "07" }, std::tuple { 6, "02", "08" }, std::tuple { 8, "", "" } })
            db::insertRow(db(), QStringLiteral("RECEB"),
                { { QStringLiteral("NUMEROSEQUENCIAL"), receipt }, { QStringLiteral("MODALIDADE"), QString::fromLatin1(fee) },
                    { QStringLiteral("PLANO"), QString::fromLatin1(plan) } });
        tx.commit();
    }
    // The first pass runs with no later month over. The second sets the clock a year on and keeps
    // the sums, and the third repeats it to read what the second kept.
    for (const bool kept : { false, true, true }) {
        for (int month = 1; month <= 8; ++month) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(month).arg(kept ? "kept" : "counted").toStdString());
            clock_.set(QDateTime(kept ? QDate(2026, 3, 2) : QDate(2025, month, 20), QTime(10, 0)));
            const QStringList expected = shown(foldedOneByOne(db(), 2025, month));
            EXPECT_EQ(shown(asFolded(finance::RELATORIO_MENSAL(db(), 2025, month))), expected);
        }
    }
    // The months from February 2025 to February 2026 are kept.
    EXPECT_EQ(count(finance::kDueMonthsTable), 13);
}

// Cheques and cards due in March, April and May 2025; the clock in August,
// so that closing February keeps March to July.
class KeptDueMonths : public MonthClosingTest {
protected:
    void SetUp() override
    {
        // Has to run first, since the inserts below use the database it sets up.
        MonthClosingTest::SetUp();
        for (int month = 3; month <= 5; ++month) {
            // Cheques of 103, 104 and 105 with the month's number as receipt, and cards with 13,
            // 14 and 15. The cases below pick a single form by these numbers.
            form({ "C", "MENSAL", 100.0 + month, QDate(2025, month, 10), month });
            form({ "A", "PLANO", 200.5 + month, QDate(2025, month, 20), 10 + month, QVariant(), month == 4 });
        }
        clock_.set(QDateTime(QDate(2025, 8, 5), QTime(10, 0)));
    }
    // What February's closing sums of the months after it, kept or counted.
    QString later()
    {
        // Not a plain read: with the clock in August, working out February also stores the sums of
        // the months over that are missing from VencimentoMes. The tests rely on this to fill the
        // table.
        const MonthFigures f = finance::RELATORIO_MENSAL(db(), 2025, 2);
        return f.CHEQUE.format(QStringLiteral("0.00")) + u'|' + f.CARTAO.format(QStringLiteral("0.00"));
    }
    QString counted()
    {
        // With the clock in February no later month is over, so the sums come from the forms
        // themselves. The override ends with this scope, and the clock is back in August for the
        // next call.
        ClockOverride inFebruary(QDate(2025, 2, 20));
        return later();
    }
    QStringList kept() { return rows(QStringLiteral("SELECT INICIO FROM VencimentoMes ORDER BY INICIO")); }
};

// Any write of a payment form drops the kept month it falls due in, and only
// that month: inserted, changed (a cheque returned, a due date moved, both
// its months) or deleted; a form of a month not over, or of no due date,
// drops nothing. The sums are then those counted.
TEST_F(KeptDueMonths, AWriteOfAPaymentFormDropsTheMonthItFallsDueIn)
{
    struct Case {
        const char* what;
        const char* sql;
        QStringList left; // the kept months' numbers
    };
    const QStringList all { "3", "4", "5", "6", "7" };
    // The table expects the month numbers left after each statement. Moving March's cheque to June
    // drops both 3 and 6; a form due on 5 August, the clock's own day, drops nothing because
    // August is not over.
    const Case cases[] = {
        { "a cheque of April",
            "INSERT INTO Formarecebe (TIPO_RECEBIMENTO, OPERACAO, VALOR, DATA_VENCIMENTO) "
            "VALUES ('C', 'SHOP', 7, '2025-04-30')",
            { "3", "5", "6", "7" } },
        { "May's cheque returned", "UPDATE Formarecebe SET BAIXACHEQUE = 'X' WHERE NumeroSequencial = 5",
            { "3", "4", "6", "7" } },
        { "March's card deleted", "DELETE FROM Formarecebe WHERE NumeroSequencial = 13", { "4", "5", "6", "7" } },
        { "March's cheque moved to June", "UPDATE Formarecebe SET DATA_VENCIMENTO = '2025-06-01' WHERE NumeroSequencial = 3",
            { "4", "5", "7" } },
        { "a receipt of today",
            "INSERT INTO Formarecebe (TIPO_RECEBIMENTO, VALOR, DATA_VENCIMENTO) VALUES ('D', 9, '2025-08-05')", all },
        { "a form of no due date", "INSERT INTO Formarecebe (TIPO_RECEBIMENTO, VALOR) VALUES ('C', 9)", all },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The forms changed by earlier cases stay changed, so only the kept sums are reset;
        // later() then keeps all five months afresh before the statement runs.
        db().exec(QStringLiteral("DELETE FROM VencimentoMes"));
        const QString before = later();
        ASSERT_EQ(before, counted());
        ASSERT_EQ(kept().size(), 5);
        db().exec(QString::fromUtf8(c.sql));
        QStringList left;
        // Read before later() is called again, since that call would put the dropped month back.
        for (const QString& start : kept())
            left << QString::number(QDate::fromString(start.left(10), Qt::ISODate).month());
        EXPECT_EQ(left, c.left);
        // A kept month that should have been dropped would still hold its old sum here and differ
        // from the count.
        EXPECT_EQ(later(), counted());
        EXPECT_EQ(kept().size(), 5) << "kept again";
    }
}

// A failed posting that wrote a form due in a kept month leaves it kept.
TEST_F(KeptDueMonths, AFailedPostingLeavesTheKeptMonths)
{
    const QString before = later();
    const QStringList keptBefore = kept();
    LoggedErrors errors;
    // The first step writes a cheque due in April, and so would drop that kept month. The second
    // fails on a column that does not exist, which undoes the whole posting: the cheque goes and
    // the dropped month comes back.
    const db::PostingResult r = db::post(db(), [&](db::Posting& p) {
        p.step(QStringLiteral("Formarecebe"), [&] {
            db().exec(QStringLiteral("INSERT INTO Formarecebe (TIPO_RECEBIMENTO, VALOR, DATA_VENCIMENTO) "
                                     "VALUES ('C', 5, '2025-04-02')"));
        });
        p.step(QStringLiteral("Apagar"), [&] { db().exec(QStringLiteral("INSERT INTO Apagar (NO_SUCH_COLUMN) VALUES (1)")); });
        return true;
    });
    EXPECT_EQ(r, db::PostingResult::Failed);
    EXPECT_EQ(kept(), keptBefore);
    EXPECT_EQ(later(), before);
    messages().clear();
}

// One desk keeps the months while another posts a cheque due in one of them:
// the months are kept with it, or dropped by it.
TEST_F(KeptDueMonths, AMonthKeptWhileAnotherDeskPostsInIt)
{
    // One desk inserts the April cheque and holds it uncommitted past the meeting point, while the
    // other works out February and keeps the months. Sums kept without the cheque after it was
    // committed would make the closing wrong from then on.
    twoDesks(link(), [&](int desk, db::Connection& c, const std::function<void()>& meet) {
        if (desk == 1) {
            db::Transaction t(c);
            db::insertRow(c, QStringLiteral("Formarecebe"),
                { { QStringLiteral("TIPO_RECEBIMENTO"), QStringLiteral("C") }, { QStringLiteral("VALOR"), 33.0 },
                    { QStringLiteral("DATA_VENCIMENTO"), QDate(2025, 4, 11) } });
            meet();
            // Gives the other desk time to reach April while the insert is still uncommitted.
            QThread::msleep(200);
            t.commit();
        } else {
            meet();
            finance::RELATORIO_MENSAL(c, 2025, 2);
        }
    });
    // Whichever desk came first, the sums kept must agree with a fresh count.
    EXPECT_EQ(later(), counted());
    // The cheques 103 + 104 + 105 = 312 and the 33 posted meanwhile.
    EXPECT_TRUE(later().startsWith(QStringLiteral("345,00|"))) << later().toStdString();
}

TEST_F(MonthClosingTest, MonthsAreClosedInOrder)
{
    EXPECT_TRUE(finance::monthSequenceRefusal(db(), QStringLiteral("06"), 2025, 6).isEmpty()); // the very first
    finance::writeOpeningRow(db(), QStringLiteral("202505"), Money::fromReais(1000));
    MonthFigures june;
    // June now has a row, but an open one, which is what refuses July below.
    finance::writeMonthRow(db(), QStringLiteral("202506"), june);
    const QString earlier = QStringLiteral("Data inferior ao inicio de Fechamento de Mês");
    const QString previous = QStringLiteral("Por favor fechar o mês anterior !");
    struct Case {
        const char* typed;
        int year, month;
        QString refusal;
    };
    // June may be run again while it is open. July is refused because June is not closed, August
    // because July has no row, and May and anything before it because the closing begins with
    // May's opening row.
    const Case cases[] = {
        { "06", 2025, 6, QString() },
        { "08", 2025, 8, previous },
        { "07", 2025, 7, previous },
        { "05", 2025, 5, earlier },
        { "04", 2025, 4, earlier },
        { "01", 2024, 1, earlier },
    };
    for (const Case& c : cases)
        EXPECT_EQ(finance::monthSequenceRefusal(db(), QString::fromLatin1(c.typed), c.year, c.month), c.refusal) << c.typed;
    // Closed with the same figures just written. That is enough to let July through.
    finance::closeMonthRow(db(), QStringLiteral("202506"), june);
    EXPECT_TRUE(finance::monthSequenceRefusal(db(), QStringLiteral("7"), 2025, 7).isEmpty());
    // January looks back to December of the year before.
    EXPECT_EQ(finance::previousMonthKey(2026, 1), QStringLiteral("202512"));
    // The first row's month typed without its zero passes as that month.
    db().exec(QStringLiteral("DELETE FROM SaldoMes"));
    finance::writeOpeningRow(db(), QStringLiteral("202503"), Money::fromReais(1));
    EXPECT_TRUE(finance::monthSequenceRefusal(db(), QStringLiteral("3"), 2025, 3).isEmpty());
    EXPECT_EQ(finance::monthSequenceRefusal(db(), QStringLiteral("03"), 2025, 3), earlier);
}

TEST_F(MonthClosingTest, TheFirstClosingByKeyboard)
{
    juneOfTheExample();
    // Without any row this is the first closing, the one case in which the window asks for the
    // previous balance.
    db().exec(QStringLiteral("DELETE FROM SaldoMes"));
    auto w = open();
    report::OutputOverride out;
    ASSERT_EQ(focused(), QStringLiteral("EDTMES"));
    EXPECT_TRUE(w->valor()->isEnabled());
    // The clock stands in June 2025.
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("EDTMES"))->text(), QStringLiteral("06"));
    press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("EDTANO"));
    press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("EDTVALOR"));
    // Zero, nothing, and a comma alone all amount to no balance; the focus stays on the field so
    // that it can be typed again.
    for (const char* bad : { "0", "", "," }) {
        w->valor()->clear();
        keys(QString::fromLatin1(bad));
        press(Qt::Key_Return);
        EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Saldo Anterior não pode ser ZERO (0)")) << bad;
        EXPECT_EQ(focused(), QStringLiteral("EDTVALOR"));
    }
    // Vídeo with the balance still refused writes nothing.
    click(*w, "BBNVIDEO");
    EXPECT_EQ(count(QStringLiteral("SaldoMes")), 0);
    messages().clear();
    keys(QStringLiteral("1000"));
    press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("BBNVIDEO"));
    // The answer has to be queued before the key, because the question comes up while the key is
    // being handled.
    messages().answer(IDNO);
    press(Qt::Key_Return);
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Confirma Fechamento do Mês ?") });
    // The balance typed becomes a row for May, the month before: nothing carried in, 1000 as its
    // balance and cash, and closed from the start, so that June can follow it.
    EXPECT_EQ(figure("202505", "SALDO_ANT"), 0);
    EXPECT_EQ(figure("202505", "SALDO"), 1000);
    EXPECT_EQ(figure("202505", "DINHEIRO"), 1000);
    EXPECT_EQ(stored("202505", "FECHAMENTO"), QStringLiteral("1"));
    // June starts from May's 1000 and ends at 1000 - 650 = 350. Answering "No" still stores the
    // row, open, and the page has been printed.
    EXPECT_EQ(figure("202506", "SALDO_ANT"), 1000);
    EXPECT_EQ(figure("202506", "DINHEIRO"), 350);
    EXPECT_EQ(stored("202506", "FECHAMENTO"), QStringLiteral("0"));
    // With May's row stored the balance is no longer the user's to type.
    EXPECT_FALSE(w->valor()->isEnabled());
    ASSERT_EQ(out->jobs.size(), 1u);
    EXPECT_TRUE(out->last().texts().contains(QStringLiteral("Relatório de Fechamento Mensal")));
    EXPECT_EQ(lineOf(out->last(), QStringLiteral("Total de Recebimentos")), QStringList { QStringLiteral("R$180,00") });
    screenshot(*w, "90-fechamento.png");
    // Again, "Yes": the month is closed; once more, it prints as closed and asks nothing.
    messages().clear();
    messages().answer(IDYES);
    click(*w, "BBNVIDEO");
    EXPECT_EQ(stored("202506", "FECHAMENTO"), QStringLiteral("1"));
    // Shown from the stored row, now with its decimals.
    EXPECT_EQ(w->valor()->text(), QStringLiteral("1000,00"));
    messages().clear();
    click(*w, "BBNVIDEO");
    EXPECT_TRUE(messages().shown().isEmpty());
    EXPECT_TRUE(out->last().texts().contains(QStringLiteral("Mês Fechado")));
    // The next window opens on July with June's closing cash.
    auto next = open();
    EXPECT_EQ(next->findChild<QLineEdit*>(QStringLiteral("EDTMES"))->text(), QStringLiteral("07"));
    EXPECT_EQ(next->valor()->text(), QStringLiteral("350,00"));
    EXPECT_FALSE(next->valor()->isEnabled());
}

// The first closing's balance typed as a cashier types it: a full stop
// between thousands, a decimal comma.
TEST_F(MonthClosingTest, TheOpeningBalanceReadsThousands)
{
    const struct {
        const char* typed;
        // The case "10.000" shows that a full stop is never a decimal point: it reads as ten
        // thousand, not ten.
        double balance; // 0: refused, nothing written
    } cases[]
        = { { "10.000,00", 10000 }, { "10.000", 10000 }, { "10000", 10000 }, { "1.234,56", 1234.56 }, { ",", 0 }, { "0", 0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case must be a first closing again, or the balance field would be disabled.
        db().exec(QStringLiteral("DELETE FROM SaldoMes"));
        messages().clear();
        auto w = open();
        report::OutputOverride out;
        w->valor()->setFocus();
        keys(QString::fromLatin1(c.typed));
        EXPECT_EQ(w->valor()->text(), QString::fromLatin1(c.typed)); // kept as typed
        press(Qt::Key_Return);
        if (c.balance == 0) {
            EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Saldo Anterior não pode ser ZERO (0)"));
            // Clicking past the refusal must not store the balance either.
            click(*w, "BBNVIDEO");
            EXPECT_EQ(count(QStringLiteral("SaldoMes")), 0);
            continue;
        }
        EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u'/').toStdString();
        messages().answer(IDNO);
        click(*w, "BBNVIDEO");
        EXPECT_DOUBLE_EQ(figure("202505", "SALDO"), c.balance);
        EXPECT_DOUBLE_EQ(figure("202505", "DINHEIRO"), c.balance);
        EXPECT_DOUBLE_EQ(figure("202506", "SALDO_ANT"), c.balance);
    }
}

// Desk A prints June; desk B posts a June payment and runs June again before
// A answers "Yes": A's "Yes" closes nothing, and the row keeps B's figures.
// With nothing changed by B, A's "Yes" closes the month.
TEST_F(MonthClosingTest, AMonthRecomputedAfterThePrintIsNotClosedWithFiguresUnseen)
{
    for (bool changed : { true, false }) {
        SCOPED_TRACE(changed ? "B posted a payment" : "B changed nothing");
        // The second pass needs June as the first pass found it: open, and without desk B's
        // payment.
        for (const char* table : { "SaldoMes", "Formarecebe", "Apagar", "TipoApagar", "Trancamento" })
            db().exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(table)));
        juneOfTheExample();
        auto a = open();
        auto b = openConnection();
        report::OutputOverride out;
        messages().clear();
        // Runs when the question is presented, before its answer is given. That places desk B's
        // work between what A printed and A's "Yes".
        messages().onPresent([&](const MessageRequest& m) {
            if (m.text != QStringLiteral("Confirma Fechamento do Mês ?"))
                return;
            if (changed)
                db::insertRow(*b, QStringLiteral("Formarecebe"),
                    { { QStringLiteral("TIPO_RECEBIMENTO"), QStringLiteral("D") },
                        { QStringLiteral("OPERACAO"), QStringLiteral("MENSAL") }, { QStringLiteral("VALOR"), 60.0 },
                        { QStringLiteral("DATA_VENCIMENTO"), QDateTime(QDate(2025, 6, 20), QTime(0, 0)) },
                        { QStringLiteral("DATA_PAGTO"), QDateTime(QDate(2025, 6, 20), QTime(0, 0)) } });
            // B writes the row in both passes. Rewriting it with the same figures must not count
            // as a change, or the second pass would be refused too.
            MonthFigures again = finance::RELATORIO_MENSAL(*b, 2025, 6);
            ASSERT_EQ(finance::writeMonthRow(*b, QStringLiteral("202506"), again), db::PostingResult::Committed);
        });
        messages().answer(IDYES);
        click(*a, "BBNVIDEO");
        ASSERT_EQ(out->jobs.size(), 1u);
        if (changed) {
            EXPECT_EQ(messages().texts(),
                (QStringList { QStringLiteral("Confirma Fechamento do Mês ?"), QStringLiteral("Registro já alocado") }));
            EXPECT_EQ(messages().shown().last().detail, QStringLiteral("SaldoMes"));
            EXPECT_EQ(stored("202506", "FECHAMENTO"), QStringLiteral("0"));
            // The fee of 100 from the example and the 60 posted by B.
            EXPECT_EQ(figure("202506", "MENSAL"), 160); // B's figures stand
            // The next run prints the month as it stands now.
            messages().clear();
            messages().answer(IDNO);
            click(*a, "BBNVIDEO");
            EXPECT_TRUE(lineOf(out->last(), QStringLiteral("Mensal")).value(0).startsWith(QStringLiteral("R$160,00 ")));
        } else {
            EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Confirma Fechamento do Mês ?") });
            EXPECT_EQ(stored("202506", "FECHAMENTO"), QStringLiteral("1"));
        }
        EXPECT_TRUE(a->isVisible());
    }
}

TEST_F(MonthClosingTest, AMonthClosedAtAnotherDeskKeepsItsFigures)
{
    juneOfTheExample();
    auto a = open();
    // Desk B computes and closes June while A's window stands.
    auto other = openConnection();
    MonthFigures b = finance::RELATORIO_MENSAL(*other, 2025, 6);
    // An amount the forms do not give, their fees being 100, so that the stored figures can be
    // told from computed ones.
    b.MENSAL = Money::fromReais(777);
    ASSERT_EQ(finance::writeMonthRow(*other, QStringLiteral("202506"), b), db::PostingResult::Committed);
    ASSERT_EQ(finance::closeMonthRow(*other, QStringLiteral("202506"), b), db::PostingResult::Committed);
    // A computes from what it read before: the closed row stands.
    MonthFigures late = finance::RELATORIO_MENSAL(db(), 2025, 6);
    // Committed although the row is closed: writeMonthRow leaves it as it stands and loads the
    // stored figures into the argument, so the caller prints 777 and not its own sum.
    ASSERT_EQ(finance::writeMonthRow(db(), QStringLiteral("202506"), late), db::PostingResult::Committed);
    EXPECT_TRUE(late.FECHAMENTO);
    EXPECT_EQ(late.MENSAL, Money::fromReais(777));
    EXPECT_EQ(figure("202506", "MENSAL"), 777);
    report::OutputOverride out;
    click(*a, "BBNVIDEO");
    // A's window was opened before the closing, yet it asks no confirmation, because the click
    // finds the month closed.
    EXPECT_TRUE(messages().shown().isEmpty());
    EXPECT_TRUE(out->last().texts().contains(QStringLiteral("Mês Fechado")));
}

// Another desk holds the month's row: the wait shows its box naming SaldoMes,
// and Cancela pressed once read is told; the month typed stays on the window,
// and Vídeo again, once the other desk lets go, keeps and prints the month.
TEST_F(MonthClosingTest, CancelaInTheWaitIsToldAndTheMonthStaysForAnotherTry)
{
    juneOfTheExample();
    db::setTimeLimits(db(), { 60000, 30000 });
    std::unique_ptr<db::Connection> other = openConnection(QStringLiteral("deskB"));
    // Optional so that the other desk's transaction can be ended in mid-test. Declared after the
    // connection, it is also destroyed before it.
    std::optional<db::Transaction> holding;
    holding.emplace(*other, QStringLiteral("SaldoMes"));
    db::lockTable(*other, QStringLiteral("SaldoMes"));
    // One row, May's; June's must not appear while the table is held.
    const int rowsBefore = count(QStringLiteral("SaldoMes"));
    auto w = open();
    report::OutputOverride out;
    const QString typed = w->findChild<QLineEdit*>(QStringLiteral("EDTMES"))->text();
    QElapsedTimer shown;
    {
        // Watches the box during the click and presses Cancela once its text has been up long
        // enough to read. It lives only in this block, so the second try below is not cancelled.
        ProgressBoxWatch box(cancelOnceRead(shown));
        click(*w, "BBNVIDEO");
        settle();
        ASSERT_FALSE(box.seen.isEmpty()) << "no box while the closing waited";
        EXPECT_TRUE(box.seen.first().contains(QStringLiteral("Aguardando a tabela SaldoMes"))) << box.seen.first().toStdString();
    }
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Gravando na tabela !") });
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("SaldoMes"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("EDTMES"))->text(), typed);
    EXPECT_EQ(count(QStringLiteral("SaldoMes")), rowsBefore);
    // Nothing is printed for a month that could not be stored.
    EXPECT_TRUE(out->jobs.empty());

    // Ends the other desk's transaction and with it the lock. The time limits are then put back to
    // the defaults.
    holding.reset();
    db::setTimeLimits(db(), db::defaultTimeLimits());
    messages().clear();
    messages().answer(IDNO); // not closed yet
    click(*w, "BBNVIDEO");
    settle();
    // June's row is added by the second try, without the month being typed again.
    EXPECT_EQ(count(QStringLiteral("SaldoMes")), rowsBefore + 1);
    EXPECT_EQ(out->jobs.size(), 1u);
}

// Told, nothing kept, and the month typed stays on the window for another try.
TEST_F(MonthClosingTest, AFailedWriteKeepsNothingAndKeepsTheWindow)
{
    juneOfTheExample();
    LoggedErrors errors;
    {
        // Only June's insert is refused, so May's row remains the single row counted afterwards.
        RefuseWrites refuse(db(), QStringLiteral("SaldoMes"), QStringLiteral("INSERT"), QStringLiteral("NEW.ANOMES = '202506'"));
        // Created with new because it deletes itself on closing. If the failed write closed the
        // window, the guarded pointer below would turn null and the test would stop there instead
        // of using a deleted window.
        auto* w = new finance::TFRMREFECHAMENTOMES(db());
        w->setAttribute(Qt::WA_DeleteOnClose);
        activate(*w);
        const QPointer<QWidget> alive(w);
        report::OutputOverride out;
        const QString typed = w->findChild<QLineEdit*>(QStringLiteral("EDTMES"))->text();
        click(*w, "BBNVIDEO");
        settle();
        ASSERT_TRUE(alive);
        EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("EDTMES"))->text(), typed);
        EXPECT_TRUE(out->jobs.empty());
        w->close();
    }
    schemaChanged();
    EXPECT_EQ(count(QStringLiteral("SaldoMes")), 1);
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Gravando na tabela !") });
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("SaldoMes"));
    // The opening row and the closing mark fail alike.
    messages().clear();
    {
        RefuseWrites refuse(db(), QStringLiteral("SaldoMes"), QStringLiteral("UPDATE"));
        MonthFigures f;
        // The first call inserts June's row, which is allowed. The second finds the row and has to
        // update it, as closing does, and both fail; the row stays open.
        EXPECT_EQ(finance::writeMonthRow(db(), QStringLiteral("202506"), f), db::PostingResult::Committed);
        EXPECT_EQ(finance::writeMonthRow(db(), QStringLiteral("202506"), f), db::PostingResult::Failed);
        EXPECT_EQ(finance::closeMonthRow(db(), QStringLiteral("202506"), f), db::PostingResult::Failed);
    }
    schemaChanged();
    EXPECT_EQ(stored("202506", "FECHAMENTO"), QStringLiteral("0"));
}

// A month of a large academy is worked out from indexes: its own rows, the
// rows due after it and those of the months over to be kept are read from
// the index alone, and the members who joined
// in it are found by their joining day, not among every active member.
TEST_F(MonthClosingTest, TheMonthIsReadFromIndexesAlone)
{
    juneOfTheExample();
    // July and August are over: what falls due in them is worked out to be kept.
    clock_.set(QDateTime(QDate(2025, 9, 15), QTime(10, 0)));
    // The two engines word their query plans differently, so each check looks for its own phrase.
    const bool sqlite = engine() == db::Engine::SQLite;
    const auto planOf = [&](const RanStatement& s) { return queryPlan(db(), s.sql, s.params).join(u'\n'); };
    // Collects the statements the closing really runs, with their parameters, so that the plans
    // asked for are those of the real queries.
    const QList<RanStatement> ran = statementsOf(db(), [&] { finance::RELATORIO_MENSAL(db(), 2025, 6); });
    int payments = 0, joined = 0;
    for (const RanStatement& s : ran) {
        SCOPED_TRACE(s.sql.toStdString());
        // Picks out the reads of payment forms by due date. A covering index, or an index only
        // scan, answers the query without visiting the table's rows.
        if (s.sql.contains(QLatin1String("FROM Formarecebe")) && s.sql.contains(QLatin1String("DATA_VENCIMENTO >="))) {
            ++payments;
            const QString plan = planOf(s);
            EXPECT_TRUE(plan.contains(sqlite ? QStringLiteral("COVERING INDEX IX_FORMARECEBE")
                                             : QStringLiteral("Index Only Scan using ix_formarecebe")))
                << plan.toStdString();
        }
        // The search for members who joined in the month; the plan must show the joining day as
        // the index condition.
        if (s.sql.contains(QLatin1String("SAIDA IS NULL")) && s.sql.contains(QLatin1String("DATA_INCLUSAO BETWEEN"))) {
            ++joined;
            const QString plan = planOf(s);
            EXPECT_TRUE(plan.contains(sqlite ? QStringLiteral("DATA_INCLUSAO>") : QStringLiteral("data_inclusao >=")))
                << plan.toStdString();
        }
    }
    // The month's sums, payers and locks; what falls due from September on; July and August.
    EXPECT_EQ(payments, 5);
    EXPECT_EQ(joined, 1);
}

} // namespace
} // namespace monthclosing_dbtest
} // namespace qv::test
