#include "finance/monthclosing.h"
#include "finance/monthclosingwindow.h"

#include "../members/refusewrites.h"
#include "financefixture.h"
#include "platform/report/output.h"
#include "platform/report/rows.h"
#include "support/plans.h"
#include "support/widgets.h"

#include <QLineEdit>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace monthclosing_dbtest {
namespace {

using finance::MonthFigures;

class MonthClosingTest : public FinanceTest {
protected:
    struct Form {
        const char* tipo;
        const char* operacao;
        double valor;
        QDate due;
        QVariant receipt = {};
        QVariant baixaCheque = {};
        QVariant baixaCartao = {};
    };
    void form(const Form& f)
    {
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
        ASSERT_EQ(finance::writeOpeningRow(db(), QStringLiteral("202505"), Money::fromReais(1000)), db::PostingResult::Committed);
        form({ "D", "MENSAL", 100, QDate(2025, 6, 5), 1 });
        form({ "D", "MENSAL", 20, QDate(2025, 6, 6), 2 });
        form({ "C", "MENSAL", 10, QDate(2025, 6, 6), 2 });
        lock(2, 30);
        form({ "C", "PLANO", 300, QDate(2025, 8, 10), 3 });
        form({ "A", "MATRICULA", 50, QDate(2025, 6, 7), 4, QVariant(), false });
        form({ "C", "SHOP", 40, QDate(2025, 6, 8), 5, QStringLiteral("X") });
        form({ "D", "APAGAR", 200, QDate(2025, 6, 12) });
        form({ "D", "APAGAR", 500, QDate(2025, 6, 14) });
        db::insertRow(db(), QStringLiteral("TipoApagar"),
            { { QStringLiteral("TIPO"), QStringLiteral("09") }, { QStringLiteral("DESCRICAO"), QStringLiteral("Obra") },
                { QStringLiteral("Investimento"), true } });
        db::insertRow(db(), QStringLiteral("Apagar"),
            { { QStringLiteral("TIPO"), QStringLiteral("09") }, { QStringLiteral("VALOR"), 500.0 },
                { QStringLiteral("VALOR_PAGO"), 500.0 }, { QStringLiteral("DATA_PAGO"), QDate(2025, 6, 14) } });
        form({ "D", "SANGRIA", 80, QDate(2025, 6, 15) });
        form({ "D", "ESCRITÓRIO", 999, QDate(2025, 6, 15) });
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
        return rows(QStringLiteral("SELECT %1 FROM SaldoMes WHERE ANOMES = '%2'")
                        .arg(QString::fromLatin1(columns), QString::fromLatin1(anomes)))
            .value(0);
    }
    report::Document page(MonthFigures f)
    {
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
    EXPECT_EQ(reais(f.SALDO), -650);
    EXPECT_EQ(reais(f.SALDO_ANT), 1000);
    EXPECT_EQ(reais(f.DINHEIRO), 350);
    EXPECT_EQ(reais(f.CHEQUE), 300);
    EXPECT_EQ(reais(f.CARTAO), 50);
    EXPECT_EQ(reais(f.MENSAL), 100);
    // The lock of a receipt paid in two forms, and its payer, count once.
    EXPECT_EQ(reais(f.TRANCAMENTO), 30);
    EXPECT_EQ(f.TOTALMENSAL, 2);
    EXPECT_EQ(f.TOTALPLANO, 0);
    EXPECT_EQ(reais(f.MATRICULA), 50);
    EXPECT_EQ(reais(f.SHOP), 0);
    EXPECT_EQ(reais(f.APAGAR), 200);
    EXPECT_EQ(reais(f.Investimento), 500);
    EXPECT_EQ(reais(f.SANGRIA), 80);
    EXPECT_EQ(reais(f.DinheiroR), 120);
    EXPECT_EQ(reais(f.ChequeR), 10);
    EXPECT_EQ(reais(f.CartaoR), 0);
    ASSERT_EQ(finance::writeMonthRow(db(), QStringLiteral("202506"), f), db::PostingResult::Committed);
    EXPECT_EQ(figure("202506", "SALDO_ANT"), 1000);
    EXPECT_EQ(figure("202506", "SALDO"), -650);
    EXPECT_EQ(figure("202506", "DINHEIRO"), 350);
    EXPECT_EQ(figure("202506", "Investimento"), 500);
    EXPECT_EQ(figure("202506", "ChequeR"), 10);
    EXPECT_EQ(stored("202506", "FECHAMENTO, TOTALMENSAL"), QStringLiteral("0|2"));

    const report::Document d = page(f);
    EXPECT_EQ(lineOf(d, QStringLiteral("Total de Recebimentos")), QStringList { QStringLiteral("R$180,00") });
    EXPECT_EQ(lineOf(d, QStringLiteral("Total Pago")), QStringList { QStringLiteral("R$780,00") });
    const QStringList saldo = lineOf(d, QStringLiteral("Saldo do Mês"));
    ASSERT_EQ(saldo.size(), 2);
    EXPECT_TRUE(saldo.at(0).startsWith(QStringLiteral("-R$650,00 "))); // block 1, beside "Cartão a receber"
    EXPECT_EQ(saldo.at(1), QStringLiteral("-R$600,00"));
    EXPECT_EQ(lineOf(d, QStringLiteral("Faturamento do Mês")), QStringList { QStringLiteral("-R$100,00") });
    EXPECT_EQ(lineOf(d, QStringLiteral("Break Even Point")), QStringList { QStringLiteral("R$140,00") });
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
    form({ "A", "SHOP", 30, QDate(2025, 6, 4), 23, QVariant(), true });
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
    EXPECT_EQ(f.payers(), 3);
}

// A month's fee paid on a locked receipt counts the lock's value once per
// receipt, the greatest of its locks, whatever other rows the month holds.
TEST_F(MonthClosingTest, LockedFeesTableOfCases)
{
    struct Case {
        const char* what;
        QList<Form> rows;
        QList<std::pair<QVariant, double>> locks;
        double trancamento, mensal, plano;
        int payers;
    };
    const QDate day(2025, 6, 10);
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
        db().exec(QStringLiteral("DELETE FROM Formarecebe"));
        db().exec(QStringLiteral("DELETE FROM Trancamento"));
        for (const Form& row : k.rows)
            form(row);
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
    for (const Case& k : cases)
        form(k.row);
    const MonthFigures f = finance::RELATORIO_MENSAL(db(), 2025, 6);
    EXPECT_EQ(f.CHEQUE.toDouble(), 360);
    EXPECT_EQ(f.CARTAO.toDouble(), 60);
    EXPECT_EQ(f.SALDO.toDouble(), 10);
}

TEST_F(MonthClosingTest, MonthsAreClosedInOrder)
{
    EXPECT_TRUE(finance::monthSequenceRefusal(db(), QStringLiteral("06"), 2025, 6).isEmpty()); // the very first
    finance::writeOpeningRow(db(), QStringLiteral("202505"), Money::fromReais(1000));
    MonthFigures june;
    finance::writeMonthRow(db(), QStringLiteral("202506"), june);
    const QString earlier = QStringLiteral("Data inferior ao inicio de Fechamento de Mês");
    const QString previous = QStringLiteral("Por favor fechar o mês anterior !");
    struct Case {
        const char* typed;
        int year, month;
        QString refusal;
    };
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
    messages().answer(IDNO);
    press(Qt::Key_Return);
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Confirma Fechamento do Mês ?") });
    EXPECT_EQ(figure("202505", "SALDO_ANT"), 0);
    EXPECT_EQ(figure("202505", "SALDO"), 1000);
    EXPECT_EQ(figure("202505", "DINHEIRO"), 1000);
    EXPECT_EQ(stored("202505", "FECHAMENTO"), QStringLiteral("1"));
    EXPECT_EQ(figure("202506", "SALDO_ANT"), 1000);
    EXPECT_EQ(figure("202506", "DINHEIRO"), 350);
    EXPECT_EQ(stored("202506", "FECHAMENTO"), QStringLiteral("0"));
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
        double balance; // 0: refused, nothing written
    } cases[]
        = { { "10.000,00", 10000 }, { "10.000", 10000 }, { "10000", 10000 }, { "1.234,56", 1234.56 }, { ",", 0 }, { "0", 0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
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
        for (const char* table : { "SaldoMes", "Formarecebe", "Apagar", "TipoApagar", "Trancamento" })
            db().exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(table)));
        juneOfTheExample();
        auto a = open();
        auto b = openConnection();
        report::OutputOverride out;
        messages().clear();
        messages().onPresent([&](const MessageRequest& m) {
            if (m.text != QStringLiteral("Confirma Fechamento do Mês ?"))
                return;
            if (changed)
                db::insertRow(*b, QStringLiteral("Formarecebe"),
                    { { QStringLiteral("TIPO_RECEBIMENTO"), QStringLiteral("D") },
                        { QStringLiteral("OPERACAO"), QStringLiteral("MENSAL") }, { QStringLiteral("VALOR"), 60.0 },
                        { QStringLiteral("DATA_VENCIMENTO"), QDateTime(QDate(2025, 6, 20), QTime(0, 0)) },
                        { QStringLiteral("DATA_PAGTO"), QDateTime(QDate(2025, 6, 20), QTime(0, 0)) } });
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
    b.MENSAL = Money::fromReais(777);
    ASSERT_EQ(finance::writeMonthRow(*other, QStringLiteral("202506"), b), db::PostingResult::Committed);
    ASSERT_EQ(finance::closeMonthRow(*other, QStringLiteral("202506"), b), db::PostingResult::Committed);
    // A computes from what it read before: the closed row stands.
    MonthFigures late = finance::RELATORIO_MENSAL(db(), 2025, 6);
    ASSERT_EQ(finance::writeMonthRow(db(), QStringLiteral("202506"), late), db::PostingResult::Committed);
    EXPECT_TRUE(late.FECHAMENTO);
    EXPECT_EQ(late.MENSAL, Money::fromReais(777));
    EXPECT_EQ(figure("202506", "MENSAL"), 777);
    report::OutputOverride out;
    click(*a, "BBNVIDEO");
    EXPECT_TRUE(messages().shown().isEmpty());
    EXPECT_TRUE(out->last().texts().contains(QStringLiteral("Mês Fechado")));
}

TEST_F(MonthClosingTest, AFailedWriteKeepsNothingAndClosesTheWindow)
{
    juneOfTheExample();
    LoggedErrors errors;
    {
        RefuseWrites refuse(db(), QStringLiteral("SaldoMes"), QStringLiteral("INSERT"), QStringLiteral("NEW.ANOMES = '202506'"));
        auto* w = new finance::TFRMREFECHAMENTOMES(db());
        w->setAttribute(Qt::WA_DeleteOnClose);
        activate(*w);
        const QPointer<QWidget> alive(w);
        report::OutputOverride out;
        click(*w, "BBNVIDEO");
        settle();
        EXPECT_FALSE(alive);
        EXPECT_TRUE(out->jobs.empty());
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
        EXPECT_EQ(finance::writeMonthRow(db(), QStringLiteral("202506"), f), db::PostingResult::Committed);
        EXPECT_EQ(finance::writeMonthRow(db(), QStringLiteral("202506"), f), db::PostingResult::Failed);
        EXPECT_EQ(finance::closeMonthRow(db(), QStringLiteral("202506"), f), db::PostingResult::Failed);
    }
    schemaChanged();
    EXPECT_EQ(stored("202506", "FECHAMENTO"), QStringLiteral("0"));
}

// A month of a large academy is worked out from indexes: its own rows and the
// rows due after it are read from the index alone, and the members who joined
// in it are found by their joining day, not among every active member.
TEST_F(MonthClosingTest, TheMonthIsReadFromIndexesAlone)
{
    juneOfTheExample();
    const bool sqlite = engine() == db::Engine::SQLite;
    const auto planOf = [&](const RanStatement& s) { return queryPlan(db(), s.sql, s.params).join(u'\n'); };
    const QList<RanStatement> ran = statementsOf(db(), [&] { finance::RELATORIO_MENSAL(db(), 2025, 6); });
    int payments = 0, joined = 0;
    for (const RanStatement& s : ran) {
        SCOPED_TRACE(s.sql.toStdString());
        if (s.sql.contains(QLatin1String("FROM Formarecebe")) && s.sql.contains(QLatin1String("DATA_VENCIMENTO >="))) {
            ++payments;
            const QString plan = planOf(s);
            EXPECT_TRUE(plan.contains(sqlite ? QStringLiteral("COVERING INDEX IX_FORMARECEBE")
                                             : QStringLiteral("Index Only Scan using ix_formarecebe")))
                << plan.toStdString();
        }
        if (s.sql.contains(QLatin1String("SAIDA IS NULL")) && s.sql.contains(QLatin1String("DATA_INCLUSAO BETWEEN"))) {
            ++joined;
            const QString plan = planOf(s);
            EXPECT_TRUE(plan.contains(sqlite ? QStringLiteral("DATA_INCLUSAO>") : QStringLiteral("data_inclusao >=")))
                << plan.toStdString();
        }
    }
    EXPECT_EQ(payments, 2);
    EXPECT_EQ(joined, 1);
}

} // namespace
} // namespace monthclosing_dbtest
} // namespace qv::test
