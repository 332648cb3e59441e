/*
 * Runs the postings of a cash day (opening, operator closing, cash closing) against a test
 * database and checks the rows, messages and documents they leave. The tests seed Caixa,
 * CaixaControle, Formarecebe or Sangria directly or through earlier postings, call a posting or a
 * query, then read the tables back. Order matters: an operator must open before closing, and the
 * cash closing ends the register's day. Later tests make a database write or a printer fail and
 * compare snapshots taken before and after, since a posting has to be all or nothing. The database
 * state, globals() and messages() are shared by the steps within a test, so they are reset
 * wherever a loop runs several cases.
 */
#include "cashfixture.h"
#include "cashregister/receiptnumbers.h"

#include "platform/printer/fiscalprinter.h"
#include "platform/printer/printerport.h"
#include "platform/printer/printfast.h"
#include "platform/printer/textpageprinter.h"
#include "platform/printer/virtualfiscalprinter.h"
#include "printing/naofiscal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <optional>
#include <thread>

// Its own namespace: the folder's test files are compiled together.
namespace cashday_dbtest {

using namespace qv::test::cashdesk;

namespace {

// The hand-over test repeats this day as the text '2026-12-11' inside its SQL, so the two have to
// change together.
const QDate kDay(2026, 12, 11);

class CashDay : public qv::test::CashDayTest {
protected:
    // The operator closed with all the cash kept in the drawer.
    void closeOperator(const Money& cash = Money())
    {
        // The register row is dereferenced unchecked, so workstation 1 must already have one,
        // normally from open(). The default cash of zero hands over no cash; Money::fromReais(20)
        // hands over 20 and leaves the rest in the drawer.
        const CashRow row = *currentRegister(db(), 1);
        // A fatal failure here returns from this helper only; the calling test carries on with its
        // next line.
        ASSERT_EQ(postOperatorClosing(db(), wholeHandOver(row, cash)), db::PostingResult::Committed);
    }
    // Adds to what the column already holds, in every row of Caixa because there is no WHERE;
    // callers use it while the table holds a single register. The column name is spliced into the
    // text, as SQL cannot bind an identifier, while the amount is bound.
    void addMoney(const char* column, double amount)
    {
        db().exec(QStringLiteral("UPDATE Caixa SET %1 = %1 + :V").arg(QString::fromLatin1(column)),
            { { QStringLiteral(":V"), amount } });
    }
};

TEST_F(CashDay, TheFirstOpeningWritesTheRegisterTheDayAndTheLedger)
{
    ASSERT_EQ(open("01 - ANA", kDay, 0), db::PostingResult::Committed);
    EXPECT_EQ(globals().NUMERO_CUPOM_ATUAL, QStringLiteral("000001"));
    // The first number taken is 1, and the same 1 has to show up in the coupon number, in
    // NumeroSequencialAbertura and in the ledger row, which ties the opening's records together.
    EXPECT_EQ(value(QStringLiteral("SELECT NumeroSequencial FROM Sequencial1")).toInt(), 1);
    const CashRow row = *currentRegister(db(), 1);
    EXPECT_EQ(row.operador, QStringLiteral("01"));
    EXPECT_EQ(row.usuario, QStringLiteral("99"));
    EXPECT_EQ(row.dataAbertura, kDay);
    EXPECT_TRUE(row.ativo);
    EXPECT_FALSE(row.termino);
    EXPECT_EQ(value(QStringLiteral("SELECT NumeroSequencialAbertura FROM Caixa")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM CaixaControle WHERE CONTADORPDR = 1 AND ABERTO = 1")).toInt(), 1);
    db::Query l(db(), QStringLiteral("SELECT * FROM LancamentoDiario"));
    ASSERT_TRUE(l.first());
    EXPECT_EQ(l.text(QStringLiteral("OPERACAO")), QStringLiteral("ABERTURA DE OPERADOR"));
    EXPECT_EQ(l.integer(QStringLiteral("NumeroSequencial")), 1);
    EXPECT_EQ(l.date(QStringLiteral("DATA_PAGTO")), kDay);
    EXPECT_EQ(l.text(QStringLiteral("OPERADOR")), QStringLiteral("01"));
    EXPECT_TRUE(l.money(QStringLiteral("VALOR")).isZero());
    EXPECT_TRUE(messages().shown().isEmpty());
}

// Follows one drawer across two operators: 10 at the opening plus 40 taken, less 20 handed over,
// leaves 30 for the next operator to start with.
TEST_F(CashDay, AnotherOperatorTakesOverTheDrawerOfTheSameDay)
{
    ASSERT_EQ(open("01 - ANA", kDay, 10), db::PostingResult::Committed);
    addMoney("DINHEIRO", 40);
    addMoney("DINHEIRO_OP", 40);
    closeOperator(Money::fromReais(20));

    // The following day is asked for on purpose: an operator closing does not end the day, so the
    // proposal must come back with kDay and with the date locked.
    const OpeningProposal next = proposeOpening(db(), 1, kDay.addDays(1));
    EXPECT_EQ(next.date, kDay); // the day is still open
    EXPECT_TRUE(next.dateLocked);
    EXPECT_EQ(next.balance, Money::fromReais(30));
    // The refusal is per operator: 01 has closed on this day and cannot return, while 02 may still
    // open on the same workstation.
    EXPECT_EQ(operatorRefusal(db(), 1, kDay, QStringLiteral("01")), QStringLiteral("Operador já foi Fechado nesta Data"));
    ASSERT_EQ(operatorRefusal(db(), 1, kDay, QStringLiteral("02")), std::nullopt);
    ASSERT_EQ(open("02 - BETO", next.date, 30), db::PostingResult::Committed);
    EXPECT_EQ(currentRegister(db(), 1)->saldoInicial, Money::fromReais(30));
    EXPECT_EQ(value(QStringLiteral("SELECT CONTADORPDR FROM CaixaControle")).toInt(), 1); // counted once per workstation
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM CaixaControle")).toInt(), 1);
}

TEST_F(CashDay, OpeningsAreRefusedAsTheDayStands)
{
    // A case seeds its own tables through arrange and then tries to open workstation 1 on kDay
    // with operatorCode. A null refusal means that the opening must be allowed.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        const char* operatorCode;
        const char* refusal; // the detail of "Dado INCORRETO !"
    };
    const Case cases[] = {
        { "an earlier day is open elsewhere",
            [this] {
                addRegister(2, kDay.addDays(-1), { { QStringLiteral("ATIVO"), 1 } });
                db::insertRow(db(), QStringLiteral("CaixaControle"),
                    { { QStringLiteral("DATA"), kDay.addDays(-1) }, { QStringLiteral("CONTADORPDR"), 1 },
                        { QStringLiteral("ABERTO"), 1 } });
            },
            "01", "Caixa Aberto em outro PDR" },
        { "the day was closed here",
            [this] {
                // TERMINO marks the day itself as ended, so even operator 02, who has no row at
                // all, is turned away.
                addRegister(1, kDay, { { QStringLiteral("TERMINO"), 1 } });
            },
            "02", "Caixa já foi Fechado nesta Data" },
        { "the operator is open elsewhere",
            [this] {
                addRegister(2, kDay, { { QStringLiteral("ATIVO"), 1 } });
            },
            "01", "Operador aberto em outro PDR" },
        { "the operator closed elsewhere", [this] { addRegister(2, kDay, {}); }, "01",
            "Operador já foi Fechado nesta Data em outro PDR" },
        { "another day's opening does not count", [this] { addRegister(2, kDay.addDays(-1), {}); }, "01", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both tables are emptied before arranging, otherwise the rows of one case would cause the
        // refusal expected of another.
        db().exec(QStringLiteral("DELETE FROM Caixa"));
        db().exec(QStringLiteral("DELETE FROM CaixaControle"));
        c.arrange();
        // The date is checked first and the operator only if the date passes, so a case that
        // breaks both rules reports the date's message.
        std::optional<QString> refusal = dateRefusal(db(), 1, kDay);
        if (!refusal)
            refusal = operatorRefusal(db(), 1, kDay, QString::fromLatin1(c.operatorCode));
        // The null case needs its own branch: fromUtf8 of a null pointer gives an empty QString,
        // and an optional holding that is not equal to nullopt.
        if (c.refusal)
            EXPECT_EQ(refusal, QString::fromUtf8(c.refusal));
        else
            EXPECT_EQ(refusal, std::nullopt);
    }
}

TEST_F(CashDay, AFiscalReductionOnTheOpenDayBlocksTheOpening)
{
    // The opening is blocked only when there is a register, it belongs to the day of the reduction
    // and that day has not ended. The four checks change one of these conditions at a time, and no
    // table is touched.
    EXPECT_FALSE(reductionBlocksOpening(std::nullopt, kDay));
    CashRow open;
    open.dataAbertura = kDay;
    EXPECT_TRUE(reductionBlocksOpening(open, kDay));
    EXPECT_FALSE(reductionBlocksOpening(open, kDay.addDays(-1)));
    open.termino = true;
    EXPECT_FALSE(reductionBlocksOpening(open, kDay));
}

TEST_F(CashDay, TheOperatorHandsOverTheChosenCashAndEverythingElse)
{
    struct Case {
        const char* what;
        double cashInDrawer, handedOver;
        double saldoFinal;
    };
    // The balance left is the drawer's cash less the cash handed over, but not below zero: 150 -
    // 100 gives 50, while a drawer at -5 gives 0.
    const Case cases[] = {
        { "nothing in cash", 150, 0, 150 },
        { "all the cash", 150, 150, 0 },
        { "part of it", 150, 100, 50 },
        { "a drawer below zero", -5, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db().exec(QStringLiteral("DELETE FROM Caixa"));
        // MENSAL is 140 and SALDO_INICIAL 10 in each case, whatever the drawer holds, so the
        // ledger amount checked below stays at 150 even when the cash differs.
        addRegister(1, kDay,
            { { QStringLiteral("ATIVO"), 1 }, { QStringLiteral("SALDO_INICIAL"), 10 },
                { QStringLiteral("DINHEIRO"), c.cashInDrawer }, { QStringLiteral("DINHEIRO_OP"), c.cashInDrawer },
                { QStringLiteral("CHEQUE"), 20 }, { QStringLiteral("CARTAO"), 30 }, { QStringLiteral("Recorrente"), 4 },
                { QStringLiteral("PENDENCIA"), 5 }, { QStringLiteral("MENSAL"), 140 } });
        const CashRow before = *currentRegister(db(), 1);
        ASSERT_EQ(
            postOperatorClosing(db(), wholeHandOver(before, Money::fromDouble(c.handedOver))), db::PostingResult::Committed);
        const CashRow after = *currentRegister(db(), 1);
        // The operator's turn is over but the day is not: ATIVO is cleared and TERMINO stays
        // clear, which is what lets another operator open.
        EXPECT_FALSE(after.ativo);
        EXPECT_FALSE(after.termino);
        EXPECT_EQ(after.dataFechamento, kDay);
        EXPECT_EQ(after.saldoFinal, Money::fromDouble(c.saldoFinal));
        // Unlike saldoFinal, this column is not held at zero: the drawer at -5 with nothing handed
        // over stays at -5.
        EXPECT_EQ(after.dinheiro, Money::fromDouble(c.cashInDrawer - c.handedOver));
        // After the closing the _OP columns hold what was handed over and the plain columns what
        // stayed. Cash may be split between the two; cheques, cards and the other forms move over
        // whole.
        EXPECT_EQ(after.dinheiroOp, Money::fromDouble(c.handedOver));
        EXPECT_EQ(after.chequeOp, Money::fromReais(20));
        EXPECT_TRUE(after.cheque.isZero());
        EXPECT_TRUE(after.cartao.isZero() && after.recorrente.isZero() && after.pendencia.isZero());
        // With 100 of the 150 in cash handed over, the total is 100 + 20 + 30 + 4 + 5 = 159. The
        // register row and the Sangria row must both carry it.
        const Money total = Money::fromDouble(c.handedOver + 20 + 30 + 4 + 5);
        EXPECT_EQ(after.sangriaFechamento, total);
        EXPECT_EQ(money(QStringLiteral(
                      "SELECT VALOR FROM Sangria WHERE DESCRICAO = 'FECHAMENTO DE OPERADOR' AND DATASANGRIA = '2026-12-11'")),
            total);
        // The ledger keeps what the register took, before the hand-over.
        EXPECT_EQ(money(QStringLiteral("SELECT VALOR FROM LancamentoDiario WHERE OPERACAO = 'FECHAMENTO DE OPERADOR'")),
            Money::fromReais(150));
        // The amounts above are looked up by description alone, so rows kept from this case would
        // be found again by the next one.
        db().exec(QStringLiteral("DELETE FROM Sangria"));
        db().exec(QStringLiteral("DELETE FROM LancamentoDiario"));
    }
}

TEST_F(CashDay, PendingActivityUpdatesListEveryMember)
{
    // Even members get only a MODALIDADE and odd ones only a PLANO, so both kinds of gap appear.
    // MATRICULA is padded with zeros to ten digits.
    for (int i = 0; i < 150; ++i)
        db::insertRow(db(), QStringLiteral("PlanoMensalidade"),
            { { QStringLiteral("MATRICULA"), QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0')) },
                { i % 2 ? QStringLiteral("PLANO") : QStringLiteral("MODALIDADE"), QStringLiteral("07") } });
    const QStringList entries = pendingActivityUpdates(db());
    ASSERT_EQ(entries.size(), 150); // no fixed list to overrun
    // An entry is the ten digits of MATRICULA, then PLANO, then MODALIDADE, with XX for the one
    // that is missing. Member 0 has only MODALIDADE 07 and ends in XX07; member 1 has only PLANO
    // 07 and ends in 07XX.
    EXPECT_EQ(entries[0], QStringLiteral("0000000000XX07"));
    EXPECT_EQ(entries[1], QStringLiteral("000000000107XX"));
}

TEST_F(CashDay, TheCashClosingAddsUpTheDayAndCountsTheWorkstationOut)
{
    // An earlier day's register never counts.
    addRegister(1, kDay.addDays(-1),
        { { QStringLiteral("TERMINO"), 1 }, { QStringLiteral("MENSAL"), 999 }, { QStringLiteral("SALDO_INICIAL"), 7 } });
    // Three operators in turn on the same drawer. The different opening balances show which of
    // them the day's total takes.
    const double initial[] = { 25, 60, 80 };
    for (int i = 0; i < 3; ++i)
        addRegister(1, kDay,
            { { QStringLiteral("OPERADOR"), QStringLiteral("0%1").arg(i + 1) }, { QStringLiteral("SALDO_INICIAL"), initial[i] },
                { QStringLiteral("MENSAL"), 100 }, { QStringLiteral("SUPRIMENTO"), 10 }, { QStringLiteral("SANGRIA"), 5 },
                { QStringLiteral("SANGRIAFECHAMENTO"), 50 }, { QStringLiteral("DINHEIRO_OP"), 40 },
                { QStringLiteral("CARTAO_OP"), 10 }, { QStringLiteral("DATAFECHAMENTO"), kDay } });
    // Two workstations are counted in, so the first closing below must leave the day open for the
    // other one.
    db::insertRow(db(), QStringLiteral("CaixaControle"),
        { { QStringLiteral("DATA"), kDay }, { QStringLiteral("CONTADORPDR"), 2 }, { QStringLiteral("ABERTO"), 1 } });

    const CashRow t = dayTotals(registersOfDay(db(), 1, kDay));
    // The day starts with the first register's 25, not with the sum of 165: a later operator opens
    // on cash already in the drawer, and adding it would count it twice. The other amounts are
    // summed over the three rows.
    EXPECT_EQ(t.saldoInicial, Money::fromReais(25));
    EXPECT_EQ(t.mensal, Money::fromReais(300));
    // Opening balance plus fees plus SUPRIMENTO less SANGRIA: 25 + 300 + 30 - 15 = 340. The
    // closing hand-overs are not taken off here.
    EXPECT_EQ(t.registerBalance(), Money::fromReais(25 + 300 + 30 - 15));
    // Each register handed over 40 in cash and 10 by card, 50 in all, so three of them give 150,
    // the same as the sum of SANGRIAFECHAMENTO.
    EXPECT_EQ(t.handedOver(), Money::fromReais(150));
    EXPECT_EQ(t.sangriaFechamento, Money::fromReais(150));

    globals().OPERADOR_ATUAL = "03";
    ASSERT_EQ(postCashClosing(db()), db::PostingResult::Committed);
    EXPECT_TRUE(currentRegister(db(), 1)->termino);
    // The two are the earlier day's seeded row and the last of the three; the rows of operators 01
    // and 02 keep TERMINO clear.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Caixa WHERE TERMINO = 1")).toInt(), 2); // the last row only
    EXPECT_EQ(value(QStringLiteral("SELECT CONTADORPDR FROM CaixaControle")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT ABERTO FROM CaixaControle")).toInt(), 1);
    {
        // The inner block ends this query before the updates and postings that follow.
        db::Query l(db(), QStringLiteral("SELECT * FROM LancamentoDiario"));
        ASSERT_TRUE(l.first());
        EXPECT_EQ(l.text(QStringLiteral("OPERACAO")), QStringLiteral("FECHAMENTO DE CAIXA"));
        EXPECT_EQ(l.text(QStringLiteral("OPERADOR")), QStringLiteral("03"));
        // The cash closing books the 150 handed over during the day, not the register balance of
        // 340.
        EXPECT_EQ(l.money(QStringLiteral("VALOR")), Money::fromReais(150));
    }

    // The last workstation of the day closes it.
    db().exec(QStringLiteral("UPDATE Caixa SET TERMINO = 0"));
    // With TERMINO cleared, the same workstation can close again and stand in for the second one.
    // The counter goes from 1 to 0, and reaching 0 is what clears ABERTO.
    ASSERT_EQ(postCashClosing(db()), db::PostingResult::Committed);
    EXPECT_EQ(value(QStringLiteral("SELECT CONTADORPDR FROM CaixaControle")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT ABERTO FROM CaixaControle")).toInt(), 0);
    // A closed control row is left as it is.
    db().exec(QStringLiteral("UPDATE Caixa SET TERMINO = 0"));
    // A third closing still commits, but the counter stays at 0 instead of going to -1.
    ASSERT_EQ(postCashClosing(db()), db::PostingResult::Committed);
    EXPECT_EQ(value(QStringLiteral("SELECT CONTADORPDR FROM CaixaControle")).toInt(), 0);
}

TEST_F(CashDay, TheReceptionistSummaryListsEachReceptionistsTakings)
{
    // Inserts one receipt on kDay at workstation 1. The expected lines show how the kinds are
    // reported: D as DINHEIRO, C as CHEQUE, A as CARTAO and P as PENDENCIA. The operation is read
    // as UTF-8 because one of them has an accent.
    auto form = [this](const char* who, const char* kind, double v, const char* operacao = "") {
        db::insertRow(db(), QStringLiteral("Formarecebe"),
            { { QStringLiteral("RECEPCIONISTA"), QString::fromLatin1(who) },
                { QStringLiteral("TIPO_RECEBIMENTO"), QString::fromLatin1(kind) }, { QStringLiteral("VALOR"), v },
                { QStringLiteral("DATA_PAGTO"), kDay }, { QStringLiteral("PDR"), 1 },
                { QStringLiteral("OPERACAO"), QString::fromUtf8(operacao) } });
    };
    form("01", "D", 100);
    form("01", "A", 20.5);
    form("01", "P", 7);
    form("01", "D", 30, "SANGRIA"); // a withdrawal is no receipt
    form("01", "C", 12, "ESCRITÓRIO");
    form("02", "D", 1000);
    // Receptionist 03 has nothing but a withdrawal among the receipts, so no block may appear for
    // 03 at all.
    form("03", "D", 1, "SANGRIA");
    // Only the 30 counts as a withdrawal. The 500 is the hand-over at an operator closing, which
    // the summary leaves out: 139.50 - 30 = 109.50 net.
    for (const auto& [who, v, what] :
        { std::tuple { "01", 30.0, "TROCO" }, std::tuple { "01", 500.0, "FECHAMENTO DE OPERADOR" } })
        db::insertRow(db(), QStringLiteral("Sangria"),
            { { QStringLiteral("RECEPCIONISTA"), QString::fromLatin1(who) }, { QStringLiteral("VALOR"), v },
                { QStringLiteral("DATASANGRIA"), kDay }, { QStringLiteral("PDR"), 1 },
                { QStringLiteral("DESCRICAO"), QString::fromLatin1(what) } });
    // A label of 25 characters, then the amount right-aligned in 15.
    auto line = [](const char* label, const char* amount) {
        // The two parts make 40 characters, the width of the dashed rule that ends a block.
        return (QString::fromLatin1(label).leftJustified(22) + QStringLiteral(":  "))
            + QString::fromUtf8(amount).rightJustified(15);
    };
    // The kinds come in a fixed order, not in the order they were inserted, and a kind without
    // receipts gets no line. Without withdrawals the SANGRIA and TOTAL LIQUIDO lines are missing
    // too, as for 02.
    const QStringList expected {
        QString(),
        QStringLiteral("RECEBIMENTO POR RECEPCIONISTA"),
        QString(),
        QStringLiteral("01 ANA"),
        line("PENDENCIA", "R$ 7,00"),
        line("DINHEIRO", "R$ 100,00"),
        line("CHEQUE", "R$ 12,00"),
        line("CARTAO", "R$ 20,50"),
        line("TOTAL", "R$ 139,50"),
        QString(),
        line("SANGRIA", "R$ 30,00"),
        line("TOTAL LIQUIDO", "R$ 109,50"),
        QString(40, u'-'),
        QString(),
        QStringLiteral("02 BETO"),
        line("DINHEIRO", "R$ 1.000,00"),
        line("TOTAL", "R$ 1.000,00"),
        QString(),
        QString(40, u'-'),
    };
    EXPECT_EQ(receptionistSummary(db(), 1, kDay), expected);
    EXPECT_TRUE(receptionistSummary(db(), 1, kDay.addDays(1)).isEmpty());

    // More receptionists than the old fixed list could hold.
    for (int i = 10; i < 100; ++i) {
        // Codes 10 to 99 add 90 receptionists, all of two digits and none colliding with 01 to 03.
        const QString code = QString::number(i);
        db::insertRow(
            db(), QStringLiteral("Operadores"), { { QStringLiteral("CODIGO"), code }, { QStringLiteral("NOME"), code } });
        for (const char* kind : { "D", "C", "A", "P" })
            form(code.toLatin1().constData(), kind, 1);
        db::insertRow(db(), QStringLiteral("Sangria"),
            { { QStringLiteral("RECEPCIONISTA"), code }, { QStringLiteral("VALOR"), 1 }, { QStringLiteral("DATASANGRIA"), kDay },
                { QStringLiteral("PDR"), 1 }, { QStringLiteral("DESCRICAO"), QStringLiteral("X") } });
    }
    // A block with all four kinds and a withdrawal has 11 lines: a blank, the name, four kinds,
    // the total, a blank, the withdrawal, the net and the rule. The earlier blocks must stay as
    // they were.
    EXPECT_EQ(receptionistSummary(db(), 1, kDay).size(), expected.size() + 90 * 11);
}

// The report on the system printer carries the day and the summary per receptionist.
TEST_F(CashDay, TheCashClosingReportCarriesTheReceptionistSummary)
{
    QTemporaryDir dir;
    QObject owner;
    qv::printer::TextPagePrinter* page = printing::createVDOPrinter1(&owner);
    page->OutputFileName = dir.filePath(QStringLiteral("fechamento.pdf"));
    QList<QStringList> printed;
    // Collects the text lines of each document, one list per document, so the contents can be
    // checked without reading the PDF.
    printing::setPageDocumentWatcher([&printed](const QStringList& lines) { printed << lines; });
    globals().PORTA_IMPRESSORA = QStringLiteral("USBX");
    globals().CONTROLE_NUMEROVIAS = 1;
    globals().NOME_ACADEMIA = "ACADEMIA AÇÃO";
    // The statement returns the number of rows changed; 0 means the table has no row yet, and one
    // is inserted. The setting is then in place whichever way the table started.
    if (db().exec(QStringLiteral("UPDATE Sacvar2 SET CONTROLEPORRECEPCIONISTA = 'Sim'")) == 0)
        db().exec(QStringLiteral("INSERT INTO Sacvar2 (CONTROLEPORRECEPCIONISTA) VALUES ('Sim')"));
    db().exec(QStringLiteral("UPDATE Sacvar SET ISS = 'Sim', VALOR_ISS = 5"));
    addRegister(1, kDay,
        { { QStringLiteral("MENSAL"), 100 }, { QStringLiteral("SANGRIAFECHAMENTO"), 100 }, { QStringLiteral("DINHEIRO_OP"), 100 },
            { QStringLiteral("DATAFECHAMENTO"), kDay } });
    // The receipt belongs to 02 so that the report has a name to show, and it matches the 100 in
    // fees of the register.
    db::insertRow(db(), QStringLiteral("Formarecebe"),
        { { QStringLiteral("RECEPCIONISTA"), QStringLiteral("02") }, { QStringLiteral("TIPO_RECEBIMENTO"), QStringLiteral("D") },
            { QStringLiteral("VALOR"), 100 }, { QStringLiteral("DATA_PAGTO"), kDay }, { QStringLiteral("PDR"), 1 },
            { QStringLiteral("OPERACAO"), QString() } });
    ASSERT_EQ(postCashClosing(db()), db::PostingResult::Committed);
    printing::setPageDocumentWatcher({});
    ASSERT_EQ(printed.size(), 1);
    const QString text = printed[0].join(u'\n');
    EXPECT_TRUE(text.contains(QStringLiteral("RECEBIMENTO POR RECEPCIONISTA"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("02 BETO"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("95,00"))) << text.toStdString(); // the monthly fees net of 5% ISS
    // The PDF lies in a temporary directory that goes away with the test, so it is copied out when
    // QV_SCREENS names a folder. Only the SQLite run does this, and QFile::copy does not replace a
    // file already there.
    const QString keep = qEnvironmentVariable("QV_SCREENS");
    if (!keep.isEmpty() && engine() == db::Engine::SQLite)
        QFile::copy(page->OutputFileName, QDir(keep).filePath(QStringLiteral("27-relatorio-fechamento-caixa.pdf")));
}

// Kind 1 returns the tax, kept to four decimals; kind 2 returns the amount less the tax, rounded
// to cents. For 100 at 5% these are 5 and 95. The cases rounding down to 0 and to 9.04 tell this
// rule from plain half-up, which would give 0.0001 and 9.05.
TEST(IssDiscount, TakesHalvesToTheEvenDigit)
{
    struct Case {
        int kind;
        double amount, rate, expected;
    };
    const Case cases[] = {
        { 1, 100, 5, 5 }, { 2, 100, 5, 95 }, { 1, 0.0001, 50, 0 }, // 0,00005: to four decimals, the even 0
        { 1, 0.0003, 50, 0.0002 }, // 0,00015 goes up to the even 2
        { 2, 10.05, 10, 9.04 }, // 9,045 goes down to the even 4
        { 2, 10.15, 10, 9.14 }, // 9,135 goes up to the even 4
    };
    for (const Case& c : cases)
        EXPECT_EQ(DESCONTO_ISS(c.kind, Money::fromDouble(c.amount), c.rate), Money::fromDouble(c.expected))
            << c.kind << " " << c.amount << " " << c.rate;
}

// Each write step of each posting, refused by the database in turn.
TEST_F(CashDay, AFailedWriteAtAnyStepLeavesTheDatabaseAsItWas)
{
    enum class Posting { Opening, OperatorClosing, CashClosing };
    struct Case {
        Posting posting;
        const char* table;
        const char* event;
        const char* detail;
    };
    // One row per write a posting makes. An opening inserts its Caixa and CaixaControle rows while
    // the closings update existing ones, so the event to refuse differs. A write added to a
    // posting needs a row here to be covered.
    const Case cases[] = {
        { Posting::Opening, "Sequencial1", "UPDATE", "Sequencial1" },
        { Posting::Opening, "Caixa", "INSERT", "Caixa" },
        { Posting::Opening, "CaixaControle", "INSERT", "CaixaControle" },
        { Posting::Opening, "LancamentoDiario", "INSERT", "LancamentoDiario" },
        { Posting::OperatorClosing, "Sequencial1", "UPDATE", "Sequencial1" },
        { Posting::OperatorClosing, "Sangria", "INSERT", "Sangria" },
        { Posting::OperatorClosing, "Caixa", "UPDATE", "Caixa" },
        { Posting::OperatorClosing, "LancamentoDiario", "INSERT", "LancamentoDiario" },
        { Posting::CashClosing, "Sequencial1", "UPDATE", "Sequencial1" },
        { Posting::CashClosing, "Caixa", "UPDATE", "Caixa" },
        { Posting::CashClosing, "CaixaControle", "UPDATE", "CaixaControle" },
        { Posting::CashClosing, "LancamentoDiario", "INSERT", "LancamentoDiario" },
    };
    qv::test::LoggedErrors logged;
    DbTest::schemaChanged();
    // With a fiscal printer the documents print inside the posting: only
    // once every write before them is in.
    for (const bool fiscal : { false, true })
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.table) + " " + c.event + (fiscal ? " fiscal" : ""));
            if (fiscal && QLatin1String(c.table) == QLatin1String("Sequencial1"))
                continue; // the fiscal printer numbers the documents
            // Built only for the fiscal passes and destroyed at the end of each one, so a case
            // starts with its own desk.
            std::optional<qv::test::FiscalDesk> desk;
            if (fiscal)
                desk.emplace(globals());
            for (const char* table : { "Caixa", "CaixaControle", "LancamentoDiario", "Sangria", "Sequencial1" })
                db().exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(table)));
            // With the row already there, taking a number is an UPDATE, which is the write the
            // Sequencial1 cases refuse.
            db().exec(QStringLiteral("INSERT INTO Sequencial1 (NumeroSequencial) VALUES (41)"));
            // The closings need an open register, and the cash closing also an operator who has
            // closed. These steps run before any write is refused, so they must commit.
            if (c.posting != Posting::Opening) {
                ASSERT_EQ(open("01 - ANA", kDay, 10), db::PostingResult::Committed);
                addMoney("DINHEIRO", 40);
                addMoney("DINHEIRO_OP", 40);
            }
            if (c.posting == Posting::CashClosing)
                closeOperator();
            // Taken after the preparation, so the comparison covers the refused posting alone. The
            // same goes for the journal, as the preparing postings print too, and for the cleared
            // messages.
            const QStringList before = snapshot();
            const QByteArray printed = desk ? desk->journal() : QByteArray();
            messages().clear();
            db::PostingResult result;
            {
                // Writes are refused only within this block; the refusal is lifted before the
                // snapshot is compared and before the next case empties the tables.
                RefusedWrites refused(db(), QString::fromLatin1(c.table), QString::fromLatin1(c.event));
                switch (c.posting) {
                case Posting::Opening:
                    result = open("02 - BETO", kDay);
                    break;
                case Posting::OperatorClosing:
                    result = postOperatorClosing(db(), wholeHandOver(*currentRegister(db(), 1), Money()));
                    break;
                case Posting::CashClosing:
                    result = postCashClosing(db());
                    break;
                }
            }
            // A fatal failure inside the helper would only leave the helper; this wrapper stops
            // the test as well.
            ASSERT_NO_FATAL_FAILURE(expectRefusedWrite(result, snapshot(), before, c.detail));
            if (desk) {
                EXPECT_EQ(desk->journal(), printed) << "printed before a write was in";
            }
        }
}

// A document the fiscal printer did not print: nothing of the posting stays.
TEST_F(CashDay, ADocumentNotPrintedLeavesNothing)
{
    const qv::test::FiscalDesk desk(globals());
    auto* fiscal = desk.fiscal;
    // The three passes build on each other: the retry that commits the opening provides the
    // register that pass 1 closes, and pass 2 then ends the day. The order cannot be changed.
    for (int posting = 0; posting < 3; ++posting) {
        SCOPED_TRACE(posting);
        const QStringList before = snapshot();
        messages().clear();
        // The failure is used up by the first attempt, so the identical posting repeated below
        // prints and commits.
        fiscal->failCall(printer::VirtualFiscalPrinter::Call::RelatorioGerencial, -1, 1);
        const db::PostingResult result = posting == 0 ? open("01 - ANA", kDay)
            : posting == 1 ? postOperatorClosing(db(), wholeHandOver(*currentRegister(db(), 1), Money()))
                           : postCashClosing(db());
        EXPECT_EQ(result, db::PostingResult::Refused);
        EXPECT_EQ(snapshot(), before);
        EXPECT_TRUE(messages().sawText(QStringLiteral("Impressora com problema !")));
        // Printed, the same posting is kept.
        ASSERT_EQ(posting == 0 ? open("01 - ANA", kDay)
                : posting == 1 ? postOperatorClosing(db(), wholeHandOver(*currentRegister(db(), 1), Money()))
                               : postCashClosing(db()),
            db::PostingResult::Committed);
    }
    // Holds only if all three retries were kept, since the cash closing comes last in the chain.
    EXPECT_TRUE(currentRegister(db(), 1)->termino);
}

TEST_F(CashDay, TwoWorkstationsOpeningAtOnceEachGetTheirOwnRowsAndNumbers)
{
    if (engine() != db::Engine::PostgreSQL)
        GTEST_SKIP() << "the embedded database takes one writer at a time";
    DbTest::schemaChanged();
    // The second workstation numbers its documents from its own table, which is made ready before
    // the threads start.
    cashregister::ensureSequencialTable(db(), 2);
    // Each opening lingers after writing its register row, so both read the
    // day's control at the same moment.
    db().exec(QStringLiteral(
        "CREATE OR REPLACE FUNCTION qv_linger() RETURNS trigger AS $$ BEGIN PERFORM pg_sleep(0.4); RETURN NEW; END $$ "
        "LANGUAGE plpgsql"));
    db().exec(QStringLiteral("CREATE TRIGGER qv_linger AFTER INSERT ON Caixa FOR EACH ROW EXECUTE FUNCTION qv_linger()"));
    // The this-> is required: the new variable already hides the member function of the same name
    // within its own initialiser.
    const db::DataLink link = this->link();
    std::atomic<int> ready { 0 };
    // Runs in a thread for one workstation. It captures link and ready by reference and writes
    // through result, so those variables must outlive the thread; the joins below see to that.
    auto desk = [&link, &ready](int pdr, const char* operatorText, db::PostingResult* result) {
        GlobalsOverride state;
        globals().NUMERO_PDR = pdr;
        globals().USUARIO_ATUAL = "99";
        globals().FILIAL_ATUAL = QStringLiteral("01");
        // A connection per thread makes the two openings separate transactions. It is opened
        // before the wait, so the time it takes to connect does not set the desks apart.
        auto c = db::Connection::open(link, QStringLiteral("desk%1").arg(pdr));
        // Both desks confirm at the same moment.
        ++ready;
        while (ready < 2)
            std::this_thread::yield();
        *result = postOpening(*c, { kDay, QString::fromLatin1(operatorText), Money() });
    };
    db::PostingResult first {}, second {};
    std::thread one(desk, 1, "01 - ANA", &first);
    std::thread two(desk, 2, "02 - BETO", &second);
    // The results are plain variables written by the threads, so they may be read only after both
    // joins.
    one.join();
    two.join();
    // Dropped before the checks, so an assertion that ends the test early does not leave the delay
    // on Caixa.
    db().exec(QStringLiteral("DROP TRIGGER qv_linger ON Caixa"));
    EXPECT_EQ(first, db::PostingResult::Committed);
    EXPECT_EQ(second, db::PostingResult::Committed);
    for (int pdr : { 1, 2 }) {
        SCOPED_TRACE(pdr);
        const std::optional<CashRow> row = currentRegister(db(), pdr);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->operador, QStringLiteral("0%1").arg(pdr));
        // Both get number 1, as each workstation counts in its own table; the ledger rows are told
        // apart by PDR.
        EXPECT_EQ(value(QStringLiteral("SELECT NumeroSequencial FROM Sequencial%1").arg(pdr)).toInt(), 1);
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM LancamentoDiario WHERE PDR = %1 AND NumeroSequencial = 1").arg(pdr))
                      .toInt(),
            1);
    }
    // One row for the day, counting both.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM CaixaControle")).toInt(), 1);
    // Had each desk acted on what it read before the other wrote, there would be two rows for the
    // day or a count of 1.
    EXPECT_EQ(value(QStringLiteral("SELECT CONTADORPDR FROM CaixaControle")).toInt(), 2);
}

} // namespace

// Without a parallel port the receipt printer's device is not there: the
// opening's voucher is not printed, nothing of the opening stays, and no
// plain file takes the device's place.
TEST_F(CashDay, AMissingPrinterDeviceIsAPrinterFailure)
{
    const QString device = printer::portDevicePath(QStringLiteral("LPT1"));
    // Where the device exists the voucher might well print, and the refusal expected here would
    // not come about.
    if (QFile::exists(device))
        GTEST_SKIP() << device.toStdString() << " exists on this machine";
    QObject owner;
    // The printer component and the global setting are pointed at the same port, so the voucher is
    // sent to the missing device.
    printing::createPrintFast1(&owner)->PrinterPort = QStringLiteral("LPT1");
    globals().PORTA_IMPRESSORA = QStringLiteral("LPT1");
    globals().CONTROLE_NUMEROVIAS = 1;
    const QStringList before = snapshot();
    EXPECT_EQ(open("01 - ANA", kDay), db::PostingResult::Refused);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(messages().sawText(QStringLiteral("Impressora com problema !")));
    EXPECT_FALSE(QFile::exists(device));
}

} // namespace cashday_dbtest
