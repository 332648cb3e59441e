#include "cashregister/receiptnumbers.h"
#include "deskrace.h"
#include "earlierfixture.h"
#include "faultwalk.h"
#include "statementcount.h"

#include "gateway/chargereversal.h"
#include "platform/printer/fiscalprinter.h"
#include "platform/printer/virtualfiscalprinter.h"
#include "reversals/earlierdayposting.h"
#include "support/fakegateway.h"
#include "support/hang.h"
#include "support/paymentservice.h"
#include "support/told.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <atomic>

// Its own namespace: the folder's test files are compiled together.
namespace earlierdayposting_dbtest {

using namespace qv;
using namespace qv::reversals;
using namespace qv::test;
using qv::test::messages;
using Reply = qv::net::FakeGateway::Reply;

namespace {

Money reais(double v)
{
    return Money::fromDouble(v);
}

TEST(TakeBackPayments, EachMeansInItsOrder)
{
    const QDate day(2026, 12, 11);
    const auto row = [&](qint64 id, const char* kind, double value, int dueIn, const QString& galax = QString(),
                         std::optional<int> parcela = std::nullopt) {
        return PaymentRow { id, QString::fromLatin1(kind), reais(value), reais(value), day.addDays(dueIn), galax, parcela };
    };
    const auto changed = [](const TakeBack& t) {
        QStringList out;
        for (qint64 id : t.deleted)
            out << QStringLiteral("-%1").arg(id);
        for (const auto& [id, value] : t.newValues)
            out << QStringLiteral("%1=%2").arg(id).arg(value.format(QStringLiteral("0.00")));
        return out.join(u' ');
    };
    struct Case {
        const char* what;
        QList<PaymentRow> rows;
        double amount;
        QString changes;
        double left, pending, cash, cheque, card;
        QList<qint64> gatewayRows = {};
    };
    const Case cases[] = {
        { "a future cheque, then cash", { row(1, "D", 80, 0), row(2, "C", 100, 7) }, 150, QStringLiteral("-2 1=30,00"), 0, 0, 50,
            100, 0 },
        { "a cheque due on the register's day stays", { row(1, "C", 100, 0), row(2, "D", 200, 0) }, 150,
            QStringLiteral("2=50,00"), 0, 0, 150, 0, 0 },
        { "latest cheque first", { row(1, "C", 60, 3), row(2, "C", 60, 9), row(3, "C", 60, 9) }, 100, QStringLiteral("-2 -3"),
            -20, 0, 0, 120, 0 },
        { "a pending row reduced", { row(1, "P", 90, 0) }, 50, QStringLiteral("1=40,00"), 0, 50, 0, 0, 0 },
        { "a pending row used up", { row(1, "P", 30, 0), row(2, "D", 10, 0) }, 50, QStringLiteral("-1 2=0,00"), 10, 30, 10, 0,
            0 },
        { "cash exactly used", { row(1, "D", 50, 0) }, 50, QStringLiteral("-1"), 0, 0, 50, 0, 0 },
        { "every future card instalment", { row(1, "A", 50, 30), row(2, "A", 50, 60), row(3, "A", 50, 0) }, 60,
            QStringLiteral("-2 -1"), -40, 0, 0, 0, 100 },
        { "the gateway's rows of the marked months",
            { row(1, "A", 50, 30, QStringLiteral("9"), 1), row(2, "A", 50, 60, QStringLiteral("9"), 2),
                row(3, "A", 50, 90, QStringLiteral("9"), 3) },
            100, QStringLiteral("-1 -3"), 0, 0, 0, 0, 100, { 1, 3 } },
        { "nothing left to take", { row(1, "A", 50, 30) }, 0, QString(), 0, 0, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool gateway = !c.gatewayRows.isEmpty();
        const TakeBack t
            = takeBackPayments(c.rows, reais(c.amount), day, gateway ? QStringLiteral("9") : QString(), c.gatewayRows);
        EXPECT_EQ(changed(t), c.changes);
        EXPECT_EQ(t.LCur_ValorEstorno, reais(c.left));
        EXPECT_EQ(t.LCur_Pendencia, reais(c.pending));
        EXPECT_EQ(t.TOTAL_DINHEIRO, reais(c.cash));
        EXPECT_EQ(t.TOTAL_CHEQUE, reais(c.cheque));
        EXPECT_EQ(t.TOTAL_CARTAO, reais(c.card));
    }
}

// Workstation 2's register of 11/12/2026 is the newest; ANA, owing 300,00,
// paid receipt 4 on 09/12/2026 to operator 02.
class EarlierDayPostingTest : public EarlierDayDeskTest {
protected:
    void SetUp() override
    {
        EarlierDayDeskTest::SetUp();
        rows().member("ANA", "AlunosAtivos", 300);
    }

    // The member's last receipt chosen, every kind ticked.
    static bool choose(db::Connection& c, EarlierDayModel& m)
    {
        m.INICIALIZAR(kBackOfficeDay);
        m.tickAll();
        const QList<EarlierReceipt> list = FILTRA_RECEBIMENTOS(c, kEarlierMember, *cashregister::newestRegister(c));
        return !list.isEmpty() && m.choose(list.last());
    }
    bool choose() { return choose(db(), model()); }
    // The confirmation's part before the posting: the dependants' months join the total.
    static void beforePosting(EarlierDayModel& m)
    {
        EXPECT_TRUE(m.verifyDependants());
        m.r.VALOR_TOTAL += m.dependants.PCurTotalPlanos + m.dependants.PCurTotalMensal;
    }
    // That part, then the posting.
    static ReversalOutcome confirm(db::Connection& c, EarlierDayModel& m,
        const std::function<bool(const printing::ReversalReceipt&)>& print, Money* pendenciaAluno = nullptr,
        int gatewayTimeoutMs = qv::test::kHangMs)
    {
        beforePosting(m);
        return posted(c, m, print, pendenciaAluno, gatewayTimeoutMs);
    }
    static ReversalOutcome posted(db::Connection& c, EarlierDayModel& m,
        const std::function<bool(const printing::ReversalReceipt&)>& print, Money* pendenciaAluno = nullptr,
        int gatewayTimeoutMs = qv::test::kHangMs)
    {
        EarlierDayReversalPosting posting(c, m, {});
        posting.print = print;
        posting.gatewayTimeoutMs = gatewayTimeoutMs;
        const ReversalOutcome out = test::told(posting.LIBERADO_ESTORNO());
        if (pendenciaAluno)
            *pendenciaAluno = posting.LCur_PendenciaAluno();
        return out;
    }
    ReversalOutcome reverse()
    {
        const Money total = model().r.VALOR_TOTAL;
        messages().clear();
        printed.clear();
        const ReversalOutcome out = confirm(
            db(), model(), [this](const printing::ReversalReceipt& v) { return printed << v, printerWorks; }, &pendenciaAluno,
            gatewayTimeoutMs);
        if (!out.kept())
            model().r.VALOR_TOTAL = total;
        return out;
    }
    // A back-office desk of its own workstation that chose the receipt and
    // unticked the kinds it keeps, then confirms it.
    static DeskPosting desk(int n, db::Connection& c, const QList<ReceiptKind>& keep = {})
    {
        globals().NUMERO_PDR = n;
        auto m = std::make_shared<EarlierDayModel>(c);
        EXPECT_TRUE(choose(c, *m));
        for (ReceiptKind k : keep)
            m->click(k, false);
        // Each desk has confirmed before either posts: the race is the postings'.
        beforePosting(*m);
        return [&c, m] { return posted(c, *m, [](const printing::ReversalReceipt&) { return true; }); };
    }
    QStringList q(const QString& sql) { return queryRows(db(), sql); }
    int count(const char* table) { return value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt(); }
    QStringList everything() { return snapshot(reversalTables()); }
    net::FakeGateway& fakeGateway() { return fakeGatewayIn(db(), fake_); }

    std::unique_ptr<net::FakeGateway> fake_;
    QList<printing::ReversalReceipt> printed;
    bool printerWorks = true;
    int gatewayTimeoutMs = qv::test::kHangMs; // each call's limit, one only a hang reaches
    Money pendenciaAluno;
};

// Enrolment 40,00 kept, the month of 60,00 reversed from two future card instalments of 50,00.
TEST_F(EarlierDayPostingTest, TakingBackMoreThanReversedLeavesTheMemberADebt)
{
    rows().enrolment(40);
    rows().months(1, 60, nullptr);
    rows().payment("A", 50, kBackOfficeDay.addDays(20));
    rows().payment("A", 50, kBackOfficeDay.addDays(50));
    const QStringList registers = q(QStringLiteral("SELECT * FROM Caixa ORDER BY ID"));
    ASSERT_TRUE(choose());
    model().click(ReceiptKind::Matricula, false);
    ASSERT_EQ(model().r.VALOR_TOTAL, reais(60));
    const ReversalOutcome out = reverse();
    ASSERT_EQ(out.end, ReversalEnd::Reversed) << messages().texts().join(u';').toStdString();
    EXPECT_EQ(pendenciaAluno, reais(40));
    EXPECT_EQ(count("Matricula"), 1);
    EXPECT_EQ(count("RECEB"), 0);
    EXPECT_EQ(q(QStringLiteral("SELECT TIPO_RECEBIMENTO, VALOR, OPERADOR, NumeroSequencial FROM Formarecebe")),
        QStringList { QStringLiteral("P|40|RE|1") });
    EXPECT_EQ(q(QStringLiteral("SELECT VALOR, OPERADOR, RECEPCIONISTA, DESCRICAO, NumeroSequencial FROM Pendencia")),
        QStringList { QStringLiteral("40|RE|RE|Estorno na retaguarda - 4|1") });
    EXPECT_EQ(q(QStringLiteral("SELECT PENDENCIA FROM AlunosAtivos UNION ALL SELECT PENDENCIA FROM Alunos")),
        (QStringList { QStringLiteral("340"), QStringLiteral("340") }));
    EXPECT_EQ(q(QStringLiteral("SELECT DATA, VALOR, OPERADOR, RECEPCIONISTA, SequencialEstornado FROM Estorno")),
        QStringList { QStringLiteral("2026-12-11|60|02|RE|4") });
    EXPECT_EQ(q(QStringLiteral("SELECT OPERACAO, OPERADOR, DATA_PAGTO, VALOR FROM LancamentoDiario")),
        QStringList { QStringLiteral("ESTORNO - RETAGUARDA|RE|2026-12-11|60") });
    EXPECT_EQ(q(QStringLiteral("SELECT * FROM Caixa ORDER BY ID")), registers);
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].card, reais(100));
    EXPECT_TRUE(printed[0].enrolment.isZero());
    EXPECT_EQ(printed[0].monthlyFees, reais(60));
    EXPECT_EQ(printed[0].resultingBalance, reais(-40));
    EXPECT_TRUE(printed[0].amountReversed - printed[0].amountPaidBack < Money());
}

// Two back-office desks confirm the reversal of one receipt at once: one
// reverses it, the other is refused before it writes, also when each keeps
// another kind and what is left would still be something to reverse; the
// money is taken back once.
TEST_F(EarlierDayPostingTest, TwoDesksReverseTheReceiptOnce)
{
    struct Case {
        const char* what;
        int number;
        double enrolment, month;
        int planMonths;
        double other, cash;
        std::array<QList<ReceiptKind>, 2> keep; // what each desk unticks
    };
    const Case cases[] = {
        { "its cash used up", 4, 40, 60, 0, 0, 100, {} },
        { "its cash kept with the rest", 5, 40, 60, 0, 0, 130, {} },
        { "a plan's months, its cash kept with the rest", 6, 0, 50, 3, 0, 200, {} },
        { "each desk keeping another kind", 7, 40, 60, 0, 25, 130,
            { QList<ReceiptKind> { ReceiptKind::Outros }, QList<ReceiptKind> { ReceiptKind::Matricula } } },
    };
    cashregister::ensureSequencialTable(db(), 2);
    const QStringList registers = q(QStringLiteral("SELECT * FROM Caixa ORDER BY ID"));
    int reversed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EarlierReceiptRows receipt(db(), kEarlierMember, c.number);
        if (c.enrolment > 0)
            receipt.enrolment(c.enrolment);
        if (c.other > 0)
            receipt.add("OutrosReceb",
                { { "MATRICULA", kEarlierMember }, { "DATA", kEarlierDay }, { "OPERADOR", "02" }, { "VALOR_PAGO", c.other },
                    { "NumeroSequencial", c.number } });
        receipt.months(c.planMonths ? c.planMonths : 1, c.month, c.planMonths ? "003" : nullptr);
        receipt.payment("D", c.cash);

        const auto out = reverseOnTwoDesks(link(), [&c](int n, db::Connection& cn) { return desk(n, cn, c.keep[n - 1]); });
        expectOneReversed(out);
        ++reversed;
        // What the desk that reversed it took.
        double total = c.enrolment + c.other + c.month * (c.planMonths ? c.planMonths : 1);
        for (ReceiptKind k : c.keep[out[0].kept() ? 0 : 1])
            total -= k == ReceiptKind::Matricula ? c.enrolment : c.other;
        EXPECT_EQ(q(QStringLiteral("SELECT VALOR FROM Estorno WHERE SequencialEstornado = %1").arg(c.number)),
            QStringList { QString::number(total) });
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM LancamentoDiario WHERE OPERACAO = 'ESTORNO - RETAGUARDA'")).toInt(),
            reversed);
        EXPECT_EQ(q(QStringLiteral("SELECT TIPO_RECEBIMENTO, VALOR FROM Formarecebe WHERE NumeroSequencial = %1").arg(c.number)),
            c.cash > total ? QStringList { QStringLiteral("D|") + QString::number(c.cash - total) } : QStringList());
        EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM RECEB WHERE NumeroSequencial = %1").arg(c.number)),
            QStringList { QStringLiteral("0") });
        EXPECT_EQ(q(QStringLiteral("SELECT PENDENCIA FROM AlunosAtivos")), QStringList { QStringLiteral("300") });
    }
    EXPECT_EQ(count("Estorno"), reversed);
    EXPECT_EQ(q(QStringLiteral("SELECT * FROM Caixa ORDER BY ID")), registers);
}

// A 12-month plan of 50,00 a month and a functional evaluation, paid in cash.
class EarlierPlanTest : public EarlierDayPostingTest {
protected:
    void SetUp() override
    {
        EarlierDayPostingTest::SetUp();
        rows().add("Funcional",
            { { "MATRICULA", kEarlierMember }, { "DATA_PAGTO", kEarlierDay }, { "OPERADOR", "02" }, { "VALOR_FUNCIONAL", 30.0 },
                { "NumeroSequencial", kEarlierReceipt } });
        rows().months(12, 50);
        rows().payment("D", 630);
        rows().add("Trancamento",
            { { "MATRICULA", kEarlierMember }, { "DATA_PAGTO", kEarlierDay }, { "OPERADOR", "02" },
                { "NumeroSequencial", kEarlierReceipt } });
        ASSERT_TRUE(choose());
    }
    // Only the first three months marked.
    void markThree()
    {
        model().BTNPLANOSClick();
        for (int i = 0; i < 3; ++i)
            model().toggle(i);
        model().BBRETORNAClick();
    }
    QStringList paidMonths()
    {
        return q(QStringLiteral("SELECT ANO, JAN, FEV, MAR, ABR FROM RECEBE WHERE MATRICULA = '0000000001' ORDER BY ANO"));
    }
};

TEST_F(EarlierPlanTest, OnlyTheMarkedMonthsAreReversed)
{
    // The voucher's plan price is the receipt's plan's, not the plan the member has now.
    db().exec(QStringLiteral("INSERT INTO Planos (CODIGO, DESCRICAO, MESES, NUMERO, VALOR) VALUES ('003', 'ANUAL', 12, 2, 600)"));
    db().exec(QStringLiteral("INSERT INTO Planos (CODIGO, DESCRICAO, MESES, NUMERO, VALOR) VALUES ('004', 'ANUAL', 12, 3, 999)"));
    db().exec(QStringLiteral("UPDATE AlunosAtivos SET PLANOS = '004'"));
    markThree();
    model().click(ReceiptKind::Funcional, false);
    ASSERT_EQ(model().r.VALOR_TOTAL, reais(150));
    qv::test::StatementCount statements(db());
    ASSERT_EQ(reverse().end, ReversalEnd::Reversed) << messages().texts().join(u';').toStdString();
    // The marked months of every year emptied in one statement.
    EXPECT_EQ(statements(QStringLiteral("UPDATE RECEBE ")), 1);
    EXPECT_EQ(paidMonths(), QStringList { QStringLiteral("2027||||09/12/2026") });
    EXPECT_EQ(count("RECEB"), 9);
    EXPECT_EQ(count("RecebAtividade"), 9);
    EXPECT_EQ(value(QStringLiteral("SELECT MIN(MES) FROM RECEB")).toString(), QStringLiteral("04"));
    EXPECT_EQ(count("Funcional"), 1);
    EXPECT_EQ(count("Trancamento"), 0);
    // The evaluation kept is due again all the same.
    EXPECT_EQ(q(QStringLiteral("SELECT DATA_FUNCIONAL FROM AlunosAtivos")), QStringList { QStringLiteral("2026-11-09") });
    EXPECT_EQ(q(QStringLiteral("SELECT VALOR FROM Formarecebe")), QStringList { QStringLiteral("480") });
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed.first().planListValue, reais(600));
}

// A dependant's month paid on the receipt goes with the holder's marked
// months; the holder's nine others stay paid.
TEST_F(EarlierPlanTest, ADependantsMonthGoesAndTheHoldersUnmarkedMonthsStay)
{
    EarlierReceiptRows son(db(), QStringLiteral("0000000002"));
    son.member("FILHO");
    son.months(1, 40);
    ASSERT_TRUE(choose());
    markThree();
    ASSERT_EQ(reverse().end, ReversalEnd::Reversed) << messages().texts().join(u';').toStdString();
    EXPECT_EQ(q(QStringLiteral("SELECT MATRICULA, COUNT(*) FROM RECEB GROUP BY MATRICULA")),
        QStringList { QStringLiteral("0000000001|9") });
    EXPECT_EQ(q(QStringLiteral("SELECT MATRICULA, COUNT(*) FROM RecebAtividade GROUP BY MATRICULA")),
        QStringList { QStringLiteral("0000000001|9") });
    EXPECT_EQ(q(QStringLiteral("SELECT JAN FROM RECEBE WHERE MATRICULA = '0000000002'")), QStringList { QString() });
    EXPECT_EQ(q(QStringLiteral("SELECT VALOR FROM Estorno")), QStringList { QStringLiteral("220") });
}

TEST_F(EarlierPlanTest, TheMonthsKeptTouchNothingOfThem)
{
    model().click(ReceiptKind::MensalPlano, false);
    ASSERT_EQ(model().r.VALOR_TOTAL, reais(30));
    const QStringList months = q(QStringLiteral("SELECT * FROM RECEBE")), receb = q(QStringLiteral("SELECT * FROM RECEB"));
    ASSERT_EQ(reverse().end, ReversalEnd::Reversed);
    EXPECT_EQ(q(QStringLiteral("SELECT * FROM RECEBE")), months);
    EXPECT_EQ(q(QStringLiteral("SELECT * FROM RECEB")), receb);
    EXPECT_EQ(count("Trancamento"), 1);
    EXPECT_EQ(count("Funcional"), 0);
}

// A failure at each write leaves every table as it was and names its step.
TEST_F(EarlierPlanTest, AFailureAtEachStepKeepsNothing)
{
    qv::test::LoggedErrors logged;
    DbTest::schemaChanged();
    rows().add("AgendadoFuncional",
        { { "MATRICULA", kEarlierMember }, { "DATA", kBackOfficeDay }, { "HORA", "10:00" },
            { "NumeroSequencial", kEarlierReceipt } });
    markThree();
    db().exec(QStringLiteral("INSERT INTO HistoricoTrancamento (MATRICULA, TRANCAMENTO) VALUES ('0000000001', :D)"),
        { { QStringLiteral(":D"), kEarlierDay } });
    // Cash of 100,00 and a card instalment of 100,00 due later: 20,00 too much is taken back.
    db().exec(QStringLiteral("UPDATE Formarecebe SET VALOR = 100"));
    rows().payment("A", 100, kBackOfficeDay.addDays(30));
    qv::test::expectEachFaultKeepsNothing(
        db(),
        {
            { "Sequencial1", "INSERT", "Sequencial1" },
            { "Funcional", "DELETE", "Funcional" },
            { "AgendadoFuncional", "DELETE", "AgendadoFuncional" },
            { "AlunosAtivos", "UPDATE", "Alunos Ativos" },
            { "Alunos", "UPDATE", "Alunos" },
            { "Trancamento", "DELETE", "Trancamento" },
            { "HistoricoTrancamento", "DELETE", "HistoricoTrancamento" },
            { "RECEBE", "UPDATE", "Recebe" },
            { "RecebAtividade", "DELETE", "RecebAtividade" },
            { "RECEB", "DELETE", "Receb" },
            { "Formarecebe", "UPDATE", "Fomarecebe" },
            { "Formarecebe", "DELETE", "Fomarecebe" },
            { "Formarecebe", "INSERT", "Formarecebe" },
            { "Pendencia", "INSERT", "Pendência" },
            { "Estorno", "INSERT", "Estorno" },
            { "LancamentoDiario", "INSERT", "LancamentoDiario" },
        },
        [this] { return everything(); }, [this] { return reverse().end == ReversalEnd::Failed && printed.isEmpty(); });
    ASSERT_EQ(reverse().end, ReversalEnd::Reversed);
    EXPECT_EQ(pendenciaAluno, reais(20));
    EXPECT_EQ(q(QStringLiteral("SELECT TIPO_RECEBIMENTO, VALOR FROM Formarecebe ORDER BY ID")),
        (QStringList { QStringLiteral("D|0"), QStringLiteral("P|20") }));
    // Confirmed again, as from a second desk: nothing is left to reverse.
    const QStringList after = everything();
    EXPECT_EQ(reverse().end, ReversalEnd::Refused);
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Nenhum valor a ser ESTORNADO !") });
    EXPECT_EQ(everything(), after);
    EXPECT_EQ(count("Estorno"), 1);
}

// With a fiscal printer the reversal cancels its coupon inside the posting:
// only once every write before it is in.
TEST_F(EarlierPlanTest, TheCouponIsCancelledOnlyOnceEveryWriteIsIn)
{
    qv::test::LoggedErrors logged;
    DbTest::schemaChanged();
    markThree();
    const qv::test::FiscalDesk desk(globals());
    qv::test::sellCoupons(*desk.fiscal, kEarlierReceipt);
    // The printer numbers the reversal: no Sequencial1 to write.
    qv::test::expectEachFaultKeepsNothing(
        db(),
        {
            { "RECEBE", "UPDATE", "Recebe" },
            { "RecebAtividade", "DELETE", "RecebAtividade" },
            { "RECEB", "DELETE", "Receb" },
            { "Estorno", "INSERT", "Estorno" },
            { "LancamentoDiario", "INSERT", "LancamentoDiario" },
        },
        [this] { return everything(); },
        [&] { return reverse().end == ReversalEnd::Failed && desk.fiscal->state().day.cancellations == 0; });
    EXPECT_EQ(reverse().end, ReversalEnd::Reversed) << messages().texts().join(u';').toStdString();
    EXPECT_EQ(desk.fiscal->state().day.cancellations, 1);
}

// Paid in cash, the reversal is one posting: nothing rehearsed and rolled back.
TEST_F(EarlierDayPostingTest, ACashReceiptIsReversedByOnePosting)
{
    rows().enrolment(40);
    rows().payment("D", 40);
    ASSERT_TRUE(choose());
    StatementCount statements(db());
    ASSERT_EQ(reverse().end, ReversalEnd::Reversed) << messages().texts().join(u';').toStdString();
    EXPECT_EQ(statements(QStringLiteral("INSERT INTO Estorno ")), 1);
    EXPECT_EQ(statements(QStringLiteral("ROLLBACK")), 0);
    EXPECT_EQ(count("Estorno"), 1);
    EXPECT_EQ(count("Matricula"), 0);
}

// Three months charged by the gateway's card in instalments 1 to 3.
class EarlierGatewayTest : public EarlierDayPostingTest {
protected:
    void SetUp() override
    {
        EarlierDayPostingTest::SetUp();
        rows().months(3, 50, "003", QStringLiteral("900"));
        for (int i = 1; i <= 3; ++i)
            rows().payment("A", 50, kBackOfficeDay.addDays(30 * i), QStringLiteral("900"), i);
        rows().add("RecorrenteDependentes", { { "IdGalax", "900" }, { "MATRICULA", "0000000002" } });
        net::FakeGateway& fake = fakeGateway();
        fake.setDefault(QStringLiteral("getPaymentBillInfo"), billInfo(transactionsOf900()));
        fake.setDefault(QStringLiteral("getTransactionsByPaymentBill"),
            Reply::json(R"({"type":"True","transactions":[{"internalId":"11","status":"captured","installmentNumber":1},)"
                        R"({"internalId":"12","status":"captured","installmentNumber":2},)"
                        R"({"internalId":"13","status":"notSend","installmentNumber":3}]})"));
        ASSERT_TRUE(choose());
    }
    // The bill's three transactions, a month each from the receipt's.
    static QList<PaymentService::Transaction> transactionsOf900()
    {
        QList<PaymentService::Transaction> out;
        for (int i = 1; i <= 3; ++i)
            out << PaymentService::Transaction { QString::number(10 + i), i,
                i < 3 ? QStringLiteral("captured") : QStringLiteral("notSend"), kEarlierDay.addMonths(i - 1),
                QStringLiteral("50.00") };
        return out;
    }
    QStringList transactions()
    {
        QStringList out;
        for (const net::FakeGateway::Request& r : fakeGateway().requests()) {
            const QJsonObject request = r.json()[QStringLiteral("Request")].toObject();
            if (request.contains(QStringLiteral("transactionInternalId")))
                out << request[QStringLiteral("transactionInternalId")].toString();
        }
        return out;
    }
};

TEST_F(EarlierGatewayTest, APartialReversalChargesBackOnlyTheMarkedMonths)
{
    // Every instalment falls due later: all three come marked; two are kept.
    model().BTNPLANOSClick();
    model().toggle(0);
    model().toggle(2);
    model().BBRETORNAClick();
    ASSERT_EQ(model().r.VALOR_TOTAL, reais(50));
    ASSERT_EQ(reverse().end, ReversalEnd::Reversed) << messages().texts().join(u';').toStdString();
    EXPECT_EQ(transactions(), QStringList { QStringLiteral("12") });
    EXPECT_FALSE(fakeGateway().operations().contains(QStringLiteral("cancelPaymentBill")));
    EXPECT_EQ(q(QStringLiteral("SELECT NumParcelasGalax FROM Formarecebe ORDER BY ID")),
        (QStringList { QStringLiteral("1"), QStringLiteral("3") }));
    EXPECT_EQ(count("RecorrenteDependentes"), 1);
}

TEST_F(EarlierGatewayTest, AWholeReversalCancelsTheBill)
{
    ASSERT_EQ(model().r.VALOR_TOTAL, reais(150));
    ASSERT_EQ(reverse().end, ReversalEnd::Reversed) << messages().texts().join(u';').toStdString();
    EXPECT_EQ(transactions(), (QStringList { QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("13") }));
    EXPECT_TRUE(fakeGateway().operations().contains(QStringLiteral("cancelPaymentBill")));
    EXPECT_EQ(count("Formarecebe"), 0);
    EXPECT_EQ(count("RecorrenteDependentes"), 0);
}

// The bill at stake: the reversal is tried and rolled back, under the claim
// tried again, and posted for good only after the calls.
TEST_F(EarlierGatewayTest, AReversalWithABillIsRehearsedBeforeTheCalls)
{
    // The reversal's record written and the transactions rolled back, before
    // the first call to the service and after it.
    std::atomic<bool> called = false;
    fakeGateway().setHandler([&](const net::FakeGateway::Request&) -> std::optional<Reply> {
        called = true;
        return std::nullopt;
    });
    int records[2] = {}, rollbacks[2] = {};
    db::setStatementObserver(db(), [&](const QString& sql, const db::Params&) {
        records[called ? 1 : 0] += sql.startsWith(QStringLiteral("INSERT INTO Estorno ")) ? 1 : 0;
        rollbacks[called ? 1 : 0] += sql.startsWith(QStringLiteral("ROLLBACK")) ? 1 : 0;
    });
    const ReversalOutcome out = reverse();
    db::setStatementObserver(db(), {});
    ASSERT_EQ(out.end, ReversalEnd::Reversed) << messages().texts().join(u';').toStdString();
    EXPECT_EQ(records[0], 2);
    EXPECT_EQ(rollbacks[0], 2);
    EXPECT_EQ(records[1], 1);
    EXPECT_EQ(rollbacks[1], 0);
    EXPECT_EQ(count("Estorno"), 1);
}

// A charge-back the service may have done without answering: the receipt
// stays with its bill live, and the cashier hears at once which bill and
// what is not known. Confirmed again once the service shows it done, the
// reversal is kept and the bill cancelled.
TEST_F(EarlierGatewayTest, AChargeBackLeftUnansweredIsToldWithTheBillAndTheReceiptStaysWithItsLiveBill)
{
    qv::test::LoggedErrors logged;
    net::FakeGateway& fake = fakeGateway();
    fake.clearRequests();
    fake.setDefault(QStringLiteral("chargeBackTransaction"), Reply::drop());
    const QStringList before = everything();
    const ReversalOutcome first = reverse();
    EXPECT_EQ(first.end, ReversalEnd::GatewayRefused);
    EXPECT_EQ(transactions(), QStringList { QStringLiteral("11") });
    EXPECT_FALSE(fake.operations().contains(QStringLiteral("cancelPaymentBill")));
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(count("Formarecebe"), 3);
    ASSERT_FALSE(messages().shown().isEmpty());
    EXPECT_EQ(messages().shown().last().text, QStringLiteral("Rider Urar"));
    EXPECT_EQ(messages().shown().last().detail,
        QStringLiteral("Falha na Conexão!\n\rSem resposta do GalaxPay: não se sabe se o valor da fatura 900 foi devolvido."));

    // The service shows it done, in its read as in its list.
    fake.clearRequests();
    fake.setDefault(QStringLiteral("chargeBackTransaction"), Reply::typed(QStringLiteral("True")));
    QList<PaymentService::Transaction> done = transactionsOf900();
    done[0].status = QStringLiteral("chargeback");
    fake.setDefault(QStringLiteral("getPaymentBillInfo"), billInfo(done));
    fake.setDefault(QStringLiteral("getTransactionsByPaymentBill"),
        Reply::json(R"({"type":"True","transactions":[{"internalId":"11","status":"chargeback","installmentNumber":1},)"
                    R"({"internalId":"12","status":"captured","installmentNumber":2},)"
                    R"({"internalId":"13","status":"notSend","installmentNumber":3}]})"));
    ASSERT_EQ(reverse().end, ReversalEnd::Reversed) << messages().texts().join(u';').toStdString();
    EXPECT_EQ(transactions(), (QStringList { QStringLiteral("12"), QStringLiteral("13") }));
    EXPECT_TRUE(fake.operations().contains(QStringLiteral("cancelPaymentBill")));
    EXPECT_EQ(count("Formarecebe"), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM GalaxPayDiario WHERE Estado IN ('INCERTA', 'ACEITA')")).toInt(), 0);
}

// The three months' bill held by a service that keeps its bills, with one
// fault put on one call of the whole reversal.
class EarlierGatewayFaults : public EarlierGatewayTest, public ::testing::WithParamInterface<CallFault> {
protected:
    void SetUp() override
    {
        EarlierGatewayTest::SetUp();
        service_ = std::make_unique<PaymentService>(fakeGateway());
        service_->hold({ QStringLiteral("900"), false, transactionsOf900() });
    }
    void TearDown() override
    {
        service_.reset();
        EarlierGatewayTest::TearDown();
    }
    // The bill ended and every charge given back.
    bool allBack() const
    {
        const std::optional<PaymentService::Bill> b = service_->bill(QStringLiteral("900"));
        return b && b->cancelled && !b->moneyTaken()
            && std::none_of(b->transactions.cbegin(), b->transactions.cend(),
                [](const PaymentService::Transaction& t) { return t.status == QLatin1String("notSend"); });
    }
    bool billLive() const { return service_->liveBills().contains(QStringLiteral("900")); }
    QStringList openCalls()
    {
        return q(QStringLiteral("SELECT Operacao FROM GalaxPayDiario WHERE Estado IN ('ENVIANDO', 'INCERTA', 'ACEITA') "
                                "AND Operacao <> 'reserva'"));
    }

    std::unique_ptr<PaymentService> service_;
};

// The reversal is kept exactly when the service ended the bill and gave its
// charges back; otherwise the receipt stays, and what the service did or may
// have done is told at once with the bill. Confirmed again, the reversal is
// kept once and nothing is left open.
TEST_P(EarlierGatewayFaults, TheReversalIsKeptOnlyWithTheChargesBackAndTheRestIsToldWithTheBill)
{
    qv::test::LoggedErrors logged;
    const CallFault c = GetParam();
    ASSERT_EQ(model().r.VALOR_TOTAL, reais(150));
    const QStringList before = everything();
    // The faulted try's calls are given up soon: a late answer comes after that.
    gatewayTimeoutMs = 1500;
    service_->fault(QString::fromLatin1(c.operation), c.fault, 1900);
    const ReversalOutcome first = reverse();
    gatewayTimeoutMs = qv::test::kHangMs;
    EXPECT_EQ(db().transactionDepth(), 0);
    // Each call sent once at most: two charges to give back, one to cancel, one bill.
    EXPECT_LE(service_->sent(QStringLiteral("chargeBackTransaction")), 2);
    for (const char* op : { "cancelTransaction", "cancelPaymentBill" })
        EXPECT_LE(service_->sent(QString::fromLatin1(op)), 1) << op;
    if (first.kept()) {
        EXPECT_TRUE(allBack());
        EXPECT_EQ(count("Formarecebe"), 0);
        EXPECT_EQ(openCalls(), QStringList());
        return;
    }
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(count("Formarecebe"), 3);
    ASSERT_FALSE(messages().shown().isEmpty());
    const QString told = messages().shown().last().detail;
    EXPECT_FALSE(told.trimmed().isEmpty());
    EXPECT_EQ(told.contains(QStringLiteral("fatura 900")), !openCalls().isEmpty()) << told.toStdString();
    // The receipt stays with its bill live, unless the cashier was told the bill may have ended.
    EXPECT_TRUE(billLive() || told.contains(QStringLiteral("cobranças futuras"))) << told.toStdString();

    ASSERT_EQ(reverse().end, ReversalEnd::Reversed) << messages().texts().join(u'|').toStdString();
    EXPECT_TRUE(allBack());
    EXPECT_EQ(count("Formarecebe"), 0);
    EXPECT_EQ(openCalls(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(EachCall, EarlierGatewayFaults,
    ::testing::ValuesIn(
        eachFaultOn({ "getTransactionsByPaymentBill", "chargeBackTransaction", "cancelTransaction", "cancelPaymentBill" })),
    [](const ::testing::TestParamInfo<CallFault>& i) { return caseName(i.param); });

// Two desks reverse the gateway's receipt at once: the service is asked to
// take its charges back once.
TEST_F(EarlierGatewayTest, TwoDesksTakeTheChargesBackOnce)
{
    cashregister::ensureSequencialTable(db(), 2);
    fakeGateway().clearRequests();
    expectOneReversed(reverseOnTwoDesks(link(), [](int n, db::Connection& c) { return desk(n, c); }));
    EXPECT_EQ(transactions(), (QStringList { QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("13") }));
    EXPECT_EQ(fakeGateway().operations().count(QStringLiteral("cancelPaymentBill")), 1);
    EXPECT_EQ(fakeGateway().operations().count(QStringLiteral("getTransactionsByPaymentBill")), 1);
    EXPECT_EQ(count("Estorno"), 1);
    EXPECT_EQ(count("Formarecebe"), 0);
}

// One bill at the service whose transactions, a month each, are all paid:
// a reversal gives back the money of what it reverses and nothing else.
class EarlierBillOfMany : public EarlierDayPostingTest {
protected:
    void SetUp() override
    {
        EarlierDayPostingTest::SetUp();
        service_ = std::make_unique<PaymentService>(fakeGateway());
    }
    void TearDown() override
    {
        service_.reset();
        EarlierDayPostingTest::TearDown();
    }
    // The bill with its transactions 1 to n captured, transaction 100 + i
    // the i-th, a month each from the receipt's.
    void bill(int n, const char* value)
    {
        service_->hold(PaymentService::Bill::monthly(kBill, kEarlierDay, n, QString::fromLatin1(value)));
    }
    // The transactions given back.
    QStringList givenBack() const
    {
        QStringList out;
        const std::optional<PaymentService::Bill> b = service_->bill(kBill);
        for (const PaymentService::Transaction& t : b->transactions)
            if (t.status != QLatin1String("captured"))
                out << t.internalId;
        return out;
    }

    const QString kBill = QStringLiteral("1202612090930");
    std::unique_ptr<PaymentService> service_;
};

// The member pays his monthly fee of 180,00 by the gateway's card, a month a
// transaction; receipt 4 holds the 12th of them, its row written with what
// the service's answer said of it. Reversed, only that month's transaction
// goes back: the other 23 stay paid, at the service as here. Its card row
// gone, the bill ends.
TEST_F(EarlierBillOfMany, AMonthlyReceiptTakesBackItsOwnMonthOnly)
{
    bill(24, "180.00");
    rows().months(1, 180, nullptr, kBill);
    rows().payment("A", 180, kEarlierDay, kBill, 12);
    db().exec(QStringLiteral("INSERT INTO CobrancaGalax (IdFormarecebe, IdGalax, ParcelaGalax, ValorGalax, Transacao, "
                             "NumeroSequencial) SELECT MAX(ID), '%1', 12, 180, '112', 0 FROM Formarecebe")
                  .arg(kBill));
    ASSERT_TRUE(choose());
    ASSERT_EQ(model().r.VALOR_TOTAL, reais(180));
    ASSERT_EQ(reverse().end, ReversalEnd::Reversed) << messages().texts().join(u';').toStdString();
    EXPECT_EQ(service_->sent(QStringLiteral("chargeBackTransaction")), 1);
    EXPECT_EQ(givenBack(), QStringList { QStringLiteral("112") });
    EXPECT_TRUE(service_->bill(kBill)->cancelled);
    EXPECT_EQ(q(QStringLiteral("SELECT VALOR FROM Estorno")), QStringList { QStringLiteral("180") });
    EXPECT_EQ(count("Formarecebe"), 0);
}

// A 12-month plan of 50,00 charged in 12 instalments, 3 of its months
// marked: those 3 transactions go back; the bill stays with the other 9.
TEST_F(EarlierBillOfMany, APlanTakesBackItsMarkedMonthsOnly)
{
    bill(12, "50.00");
    rows().months(12, 50, "003", kBill);
    for (int i = 1; i <= 12; ++i)
        rows().payment("A", 50, kBackOfficeDay.addDays(30 * i), kBill, i);
    ASSERT_TRUE(choose());
    model().BTNPLANOSClick();
    for (int i = 3; i < 12; ++i)
        model().toggle(i);
    model().BBRETORNAClick();
    ASSERT_EQ(model().r.VALOR_TOTAL, reais(150));
    ASSERT_EQ(reverse().end, ReversalEnd::Reversed) << messages().texts().join(u';').toStdString();
    EXPECT_EQ(givenBack(), (QStringList { QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103") }));
    EXPECT_FALSE(service_->bill(kBill)->cancelled);
    EXPECT_EQ(
        q(QStringLiteral("SELECT MIN(NumParcelasGalax), COUNT(*) FROM Formarecebe")), QStringList { QStringLiteral("4|9") });
}

// An earlier day's reversal of a receipt paid through the bill, its card
// rows as this desk or the synchronisation wrote them and the bill's other
// months on receipts of their own: what the service was asked to give back
// and what the desk told. A reversal is kept only with the money of what it
// reverses given back.
TEST_F(EarlierBillOfMany, WhatTheServiceGivesBackAndWhatTheDeskTells)
{
    using Tx = PaymentService::Transaction;
    // A card row: the instalment it names, the month it was charged for.
    struct Card {
        int instalment;
        QDate capture;
    };
    // n monthly transactions of that value from `first`, each captured on its payday.
    const auto monthly = [&](const QDate& first, int n, const char* value) {
        return PaymentService::Bill::monthly(kBill, first, n, QString::fromLatin1(value)).transactions;
    };
    const auto cardsOf = [](const QList<Tx>& txs, bool ownInstalments) {
        QList<Card> out;
        for (const Tx& t : txs)
            out << Card { ownInstalments ? t.instalment : 1, t.payday };
        return out;
    };
    const QList<Tx> plan = monthly(kEarlierDay, 12, "50.00"); // 101 to 112, from this receipt's day
    const QList<Tx> late = monthly(QDate(2025, 12, 20), 12, "180.00"); // the 12th, 112, paid on 20/11
    const QList<Tx> year = monthly(kEarlierDay.addMonths(-23), 24, "180.00"); // the 24th, 124, this receipt's
    const QList<Card> planRows = cardsOf(plan, false), lateBefore = cardsOf(late.mid(0, 11), true),
                      yearBefore = cardsOf(year.mid(0, 23), true);
    const QString unlisted
        = QStringLiteral("Transação 124 da fatura %1 fora da lista do GalaxPay. Nada foi estornado.").arg(kBill);
    const struct Case {
        const char* what;
        QList<Tx> atService;
        QList<Card> receipt, others;
        int keptMonths; // a plan's first months left unmarked; -1: a month of the fee
        QStringList givenBack;
        bool billCancelled;
        QString told; // the detail of the cashier's "Rider Urar"; empty: none, and kept
        int listed = -1; // getTransactionsByPaymentBill lists only the bill's first n
    } cases[] = {
        { "a 12-month plan whose rows all name instalment 1, its last 3 months marked", plan, planRows, {}, 9,
            { QStringLiteral("110"), QStringLiteral("111"), QStringLiteral("112") }, false, {} },
        { "a month the synchronisation posted, captured weeks after its payday", late, { { 12, kEarlierDay } }, lateBefore, -1,
            { QStringLiteral("112") }, true, {} },
        { "the list cut short of its transaction", year, { { 24, kEarlierDay } }, yearBefore, -1, {}, false, unlisted, 10 },
        { "an empty list", year, { { 24, kEarlierDay } }, yearBefore, -1, {}, false, unlisted, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        service_->clear();
        service_->hold({ kBill, false, c.atService });
        service_->setListed(c.listed);
        // A new bill each case: what the journal gave back of the last is not its.
        for (const char* t :
            { "Formarecebe", "RECEB", "RecebAtividade", "RECEBE", "Estorno", "LancamentoDiario", "GalaxPayDiario" })
            db().exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        const double value = c.keptMonths < 0 ? 180 : 50;
        for (qsizetype k = 0; k < c.others.size(); ++k)
            EarlierReceiptRows(db(), kEarlierMember, int(100 + k), c.others[k].capture)
                .payment("A", value, c.others[k].capture, kBill, c.others[k].instalment, c.others[k].capture);
        if (c.keptMonths < 0)
            rows().months(1, value, nullptr, kBill, QDate(kEarlierDay.year(), kEarlierDay.month(), 1));
        else
            rows().months(c.receipt.size(), value, "003", kBill);
        for (const Card& card : c.receipt)
            rows().payment("A", value, card.capture.addDays(30), kBill, card.instalment, card.capture);
        ASSERT_TRUE(choose());
        if (c.keptMonths > 0) {
            model().BTNPLANOSClick();
            for (int i = 0; i < c.keptMonths; ++i)
                model().toggle(i);
            model().BBRETORNAClick();
        }
        const QStringList before = everything() + q(QStringLiteral("SELECT * FROM Formarecebe ORDER BY ID"));
        const ReversalOutcome out = reverse();
        EXPECT_EQ(givenBack(), c.givenBack);
        EXPECT_EQ(service_->bill(kBill)->cancelled, c.billCancelled);
        QStringList told;
        for (const qv::MessageRequest& m : messages().shown())
            if (m.text == gateway::kRiderUrar)
                told << m.detail;
        EXPECT_EQ(told, c.told.isEmpty() ? QStringList() : QStringList { c.told });
        EXPECT_EQ(out.kept(), c.told.isEmpty()) << messages().texts().join(u'|').toStdString();
        if (!out.kept()) {
            EXPECT_EQ(everything() + q(QStringLiteral("SELECT * FROM Formarecebe ORDER BY ID")), before);
            for (const char* op : { "cancelPaymentBill", "chargeBackTransaction", "cancelTransaction" })
                EXPECT_EQ(service_->sent(QString::fromLatin1(op)), 0) << op;
        } else if (c.keptMonths > 0) {
            // The card rows of the months kept stay, each its own month.
            QStringList kept;
            for (int i = 0; i < c.keptMonths; ++i)
                kept << c.receipt[i].capture.toString(QStringLiteral("yyyy-MM-dd"));
            EXPECT_EQ(q(QStringLiteral("SELECT DataCapturaGalax FROM Formarecebe ORDER BY ID")), kept);
        }
    }
}

// The member's bill of 24 monthly transactions, January 2025 to this
// December, all paid; his months before November on receipts of their own
// with only their card rows, November on receipt 3 and December on receipt
// 4. Reversed, receipt 4 gives back December's transaction only, however
// the rows name their instalments, or is refused naming the bill before any
// call; receipt 3 reversed next gives back November's.
TEST_F(EarlierBillOfMany, AReversalGivesBackItsOwnMonthWhateverTheRowsName)
{
    const QDate january = kEarlierDay.addMonths(-23);
    for (const OwnMonthCase& c : kOwnMonthCases) {
        SCOPED_TRACE(c.what);
        service_->clear();
        service_->hold(ownMonthBill(c, kBill, january, QStringLiteral("180.00")));
        // A new bill each case: what the journal gave back of the last is not its.
        for (const char* t :
            { "Formarecebe", "RECEB", "RecebAtividade", "RECEBE", "Estorno", "LancamentoDiario", "GalaxPayDiario" })
            db().exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        for (int k = 1; k <= 22; ++k) {
            const QDate day = january.addMonths(k - 1);
            EarlierReceiptRows(db(), kEarlierMember, 100 + k, day)
                .payment("A", 180, day, kBill, namedInstalment(c.naming, k), day);
        }
        const QDate november = january.addMonths(22);
        EarlierReceiptRows three(db(), kEarlierMember, 3, november);
        three.months(1, 180, nullptr, kBill, QDate(november.year(), november.month(), 1));
        three.payment("A", 180, november, kBill, namedInstalment(c.naming, 23), november);
        rows().months(1, 180, nullptr, kBill, QDate(kEarlierDay.year(), kEarlierDay.month(), 1));
        rows().payment("A", 180, kEarlierDay, kBill, namedInstalment(c.naming, 24), kEarlierDay);
        ASSERT_TRUE(choose());
        const QStringList before = everything() + q(QStringLiteral("SELECT * FROM Formarecebe ORDER BY ID"));
        ReversalOutcome out = reverse();
        if (c.givenBack.isEmpty()) {
            EXPECT_EQ(out.end, ReversalEnd::GatewayRefused);
            EXPECT_FALSE(out.closeWindow);
            EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Rider Urar") });
            EXPECT_EQ(messages().shown().last().detail,
                gateway::unknownChargesText(kBill, { QStringLiteral("124"), QStringLiteral("199") }));
            EXPECT_EQ(everything() + q(QStringLiteral("SELECT * FROM Formarecebe ORDER BY ID")), before);
            for (const char* op :
                { "cancelPaymentBill", "getTransactionsByPaymentBill", "chargeBackTransaction", "cancelTransaction" })
                EXPECT_EQ(service_->sent(QString::fromLatin1(op)), 0) << op;
            EXPECT_TRUE(givenBack().isEmpty());
            continue;
        }
        EXPECT_EQ(out.end, ReversalEnd::Reversed) << messages().texts().join(u';').toStdString();
        EXPECT_EQ(givenBack(), c.givenBack.mid(0, 1));
        EXPECT_EQ(count("Formarecebe"), 23);

        // Receipt 3, November's, is now the member's last.
        ASSERT_TRUE(choose());
        ASSERT_EQ(model().r.SEQUENCIAL_ESTORNADO, 3);
        out = reverse();
        EXPECT_EQ(out.end, ReversalEnd::Reversed) << messages().texts().join(u';').toStdString();
        QStringList back = givenBack(), expected = c.givenBack;
        back.sort();
        expected.sort();
        EXPECT_EQ(back, expected);
        EXPECT_EQ(service_->sent(QStringLiteral("chargeBackTransaction")), 2);
        EXPECT_EQ(count("Formarecebe"), 22);
    }
}

// Only the fiscal printer (type 1) numbers the reversal and reverses no
// receipt but its last coupon; a printer of another type numbers from the
// workstation's table and reverses any receipt.
TEST_F(EarlierDayPostingTest, OnlyAFiscalPrinterReversesNothingButItsLastCoupon)
{
    rows().enrolment(40);
    rows().payment("D", 40);
    QTemporaryDir dir;
    auto* p = new printer::VirtualFiscalPrinter(dir.filePath(QStringLiteral("fiscal.txt")));
    printer::FiscalPrinterOverride fiscal { std::unique_ptr<printer::FiscalPrinter>(p) };
    for (const int type : { 1, 2 }) {
        SCOPED_TRACE(type);
        ASSERT_TRUE(choose());
        globals().CONTROLE_TIPO_IMPRESSORA = qint16(type);
        const QStringList before = everything();
        const ReversalOutcome out = reverse();
        if (type == 1) {
            EXPECT_EQ(out.end, ReversalEnd::Refused);
            EXPECT_TRUE(out.closeWindow);
            ASSERT_EQ(messages().shown().size(), 1);
            EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Cupom não pode ser Estornado"));
            EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Somente o último cupom"));
            EXPECT_EQ(everything(), before);
        } else {
            EXPECT_EQ(out.end, ReversalEnd::Reversed) << messages().texts().join(u';').toStdString();
            EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u';').toStdString();
            EXPECT_EQ(q(QStringLiteral("SELECT VALOR, NumeroSequencial, SequencialEstornado FROM Estorno")),
                QStringList { QStringLiteral("40|1|4") });
            EXPECT_EQ(count("Matricula"), 0);
            EXPECT_EQ(count("Formarecebe"), 0);
        }
    }
}

} // namespace

} // namespace earlierdayposting_dbtest
