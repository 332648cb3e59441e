/*
 * Runs the reversal of a same-day receipt against a test database, with a fake payment gateway and
 * a virtual fiscal printer. A test seeds rows, searches the receipt, confirms the reversal, then
 * compares tables, register totals, the printed voucher and the messages with worked figures. The
 * search fills two objects that the confirmation takes, so it has to come first. Where the outcome
 * is a refusal or a failed step, a snapshot of the tables taken beforehand must still match.
 * Looping tests share one database, so they restore the receipt or read fresh totals between
 * cases.
 */
#include "deskrace.h"
#include "faultwalk.h"
#include "reversalfixture.h"
#include "statementcount.h"

// Its own namespace: the folder's test files are compiled together.
namespace samedayposting_dbtest {

using namespace qv;
using namespace qv::reversals;
using qv::test::messages;
using qv::test::RefusedWrites;
using Reply = qv::net::FakeGateway::Reply;

namespace {

const QDate kDay = qv::test::kReversalDay;
const QString kMember = qv::test::kReversalMember;
const int kReceipt = qv::test::kReversalReceipt;
Money reais(double v)
{
    return Money::fromDouble(v);
}

using SameDayPostingTest = qv::test::SameDayReceiptTest;

TEST_F(SameDayPostingTest, TheReceiptIsUndoneAndTheRegisterLosesWhatItTook)
{
    // A dependant's December on the same receipt, and another receipt of the day that stays.
    add("AlunosAtivos", { { "MATRICULA", "0000000002" }, { "NOME", "FILHO" }, { "MODALIDADE", "001" }, { "DESCONTO", 0.0 } });
    // The dependant starts with a discount of 0 on the active record while the link to the member
    // says 15. The check on DESCONTO further down expects the reversal to have put the link's 15
    // back.
    add("AlunosDependentes", { { "MATRICULA", kMember }, { "DEPENDENTE", "0000000002" }, { "DESCONTO", 15.0 } });
    // These 70 belong to the receipt's total but to neither its cash of 150 nor its debt of 90.
    month(QStringLiteral("0000000002"), 12, 70);
    add("Medica",
        { { "MATRICULA", kMember }, { "DATA_PAGTO", kDay }, { "OPERADOR", "01" }, { "VALOR_MEDICA", 40.0 },
            { "NumeroSequencial", 8 } });

    const ReversalOutcome out = reverse();
    EXPECT_EQ(out.end, ReversalEnd::Reversed);
    EXPECT_FALSE(out.closeWindow);
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u';').toStdString();

    for (const char* t : { "Matricula", "Funcional", "AgendadoFuncional", "RECEB", "RecebAtividade", "Formarecebe", "Pendencia" })
        EXPECT_EQ(count(t), 0) << t;
    // The medical row has number 8, so it survives although member, day and operator are those of
    // the reversed receipt. A delete that left the number out of its condition would take it too.
    EXPECT_EQ(count("Medica"), 1);
    // The months stay, emptied.
    EXPECT_EQ(
        rows(QStringLiteral("SELECT MATRICULA, DEZ, DEZ_OPE, VALOR_DEZ, DEZ_NumeroSequencial FROM RECEBE ORDER BY MATRICULA")),
        (QStringList { kMember + QStringLiteral("|||0|0"), QStringLiteral("0000000002|||0|0") }));
    // The evaluation date has to read thirty days before the receipt's day, 2026-11-11, in both
    // member tables. An update of one table alone would leave the two disagreeing.
    EXPECT_EQ(value(QStringLiteral("SELECT DATA_FUNCIONAL FROM AlunosAtivos WHERE MATRICULA = '0000000001'")).toDate(),
        kDay.addDays(-30));
    EXPECT_EQ(
        value(QStringLiteral("SELECT DATA_FUNCIONAL FROM Alunos WHERE MATRICULA = '0000000001'")).toDate(), kDay.addDays(-30));
    // A debt of 300 loses the 90 the receipt left unpaid, which gives 210 in both tables. The
    // dependant's 70 is no part of it.
    EXPECT_EQ(money(QStringLiteral("SELECT PENDENCIA FROM AlunosAtivos WHERE MATRICULA = '0000000001'")), reais(210));
    EXPECT_EQ(money(QStringLiteral("SELECT PENDENCIA FROM Alunos WHERE MATRICULA = '0000000001'")), reais(210));
    EXPECT_EQ(value(QStringLiteral("SELECT DESCONTO FROM AlunosAtivos WHERE MATRICULA = '0000000002'")).toDouble(), 15.0);

    // 80 + 60 + 100 and the dependant's 70.
    const struct {
        const char* column;
        double expected;
    } register_[] = { { "MATRICULA", 420 }, { "FUNCIONAL", 440 }, { "MEDICA", 500 }, { "MENSAL", 330 }, { "PLANO", 500 },
        { "ESTORNO", 320 }, { "DINHEIRO", 350 }, { "DINHEIRO_OP", 250 }, { "PENDENCIA", 410 }, { "PENDENCIA_OP", 310 },
        { "CARTAO", 500 }, { "Recorrente", 500 }, { "CHEQUE", 500 }, { "OUTROS", 500 } };
    // The day's totals start at 500, the _OP ones at 400 and ESTORNO at 10. So MATRICULA is 500 -
    // 80, MENSAL is 500 - 100 - 70, DINHEIRO_OP is 400 - 150, and ESTORNO grows to 10 + 310.
    // Columns still at 500 are the kinds and means this receipt did not use.
    for (const auto& c : register_)
        EXPECT_EQ(caixa(c.column), reais(c.expected)) << c.column;

    // The row holds two numbers: 2 is the reversal's own, 7 at the end is the receipt it undoes.
    // The value is the receipt's 240 plus the dependant's 70.
    EXPECT_EQ(
        rows(QStringLiteral("SELECT MATRICULA, DATA, OPERADOR, NumeroSequencial, VALOR, USUARIO, FILIAL, PDR, RECEPCIONISTA, "
                            "SequencialEstornado FROM Estorno")),
        QStringList { kMember + QStringLiteral("|2026-12-11|01|2|310|99|01|1|01|7") });
    EXPECT_EQ(rows(QStringLiteral("SELECT MATRICULA, OPERACAO, VALOR, OPERADOR, NumeroSequencial FROM LancamentoDiario "
                                  "WHERE OPERACAO = 'ESTORNO'")),
        QStringList { kMember + QStringLiteral("|ESTORNO|310|01|2") });

    // Stops the test here when nothing was printed, since the next line indexes the list.
    ASSERT_EQ(printed.size(), 1);
    const printing::FeeReceipt& v = printed[0];
    EXPECT_EQ(v.title, QStringLiteral("ESTORNO"));
    EXPECT_EQ(v.sequence, QStringLiteral("000002"));
    EXPECT_EQ(v.memberName, QStringLiteral("JOSE"));
    EXPECT_EQ(v.operatorText, QStringLiteral("01 - ANA"));
    EXPECT_EQ(v.cash, reais(150));
    EXPECT_EQ(v.pending, reais(90));
    EXPECT_EQ(v.dependantsTotal, reais(70));
    // 150 in cash, 90 pending and 70 for the dependant make the same 310 that the record and the
    // ledger hold.
    EXPECT_EQ(v.total, reais(310));
    EXPECT_EQ(v.referenceMonth, QStringLiteral("12/2026"));
}

// The figures of a receipt alone: each kind and means off the register.
TEST_F(SameDayPostingTest, ThePendingPartLowersTheMembersDebtAndTheRegistersPendingTotals)
{
    // With no dependant the receipt is worth 80 + 60 + 100 = 240, paid as 150 in cash and 90 in
    // debt. Against the test above, MENSAL therefore ends at 400 instead of 330 and ESTORNO at 250
    // instead of 320.
    ASSERT_EQ(reverse().end, ReversalEnd::Reversed);
    EXPECT_EQ(caixa("MATRICULA"), reais(420));
    EXPECT_EQ(caixa("FUNCIONAL"), reais(440));
    EXPECT_EQ(caixa("MENSAL"), reais(400));
    EXPECT_EQ(caixa("DINHEIRO_OP"), reais(250));
    EXPECT_EQ(caixa("PENDENCIA_OP"), reais(310));
    EXPECT_EQ(caixa("ESTORNO"), reais(250));
    // The reversal's record and its ledger row are separate writes, so both are held to the same
    // 240.
    EXPECT_EQ(money(QStringLiteral("SELECT VALOR FROM Estorno")), reais(240));
    EXPECT_EQ(money(QStringLiteral("SELECT VALOR FROM LancamentoDiario WHERE OPERACAO = 'ESTORNO'")), reais(240));
}

TEST_F(SameDayPostingTest, ARecurringCardComesOffTheRecurringTotalsAndTheVoucherShowsDiscountOrSurcharge)
{
    // The cash and debt payments, the enrolment and the evaluation go, so that the months put in
    // by the loop are what is left to reverse.
    db().exec(QStringLiteral("DELETE FROM Formarecebe"));
    db().exec(QStringLiteral("DELETE FROM Matricula"));
    db().exec(QStringLiteral("DELETE FROM Funcional"));
    db().exec(QStringLiteral("DELETE FROM Pendencia"));
    // Two months at 100 make 200. Paid 180, the voucher shows a discount of 20; paid 230, a
    // surcharge of 30; paid 200, neither.
    const struct {
        double paid;
        double discount, surcharge;
    } cases[] = { { 180, 20, 0 }, { 230, 0, 30 }, { 200, 0, 0 } };
    // One captured charge is enough here, and the same list serves the three cases. The amount
    // comes from the bill's answer, which is set inside the loop.
    fakeGateway().setDefault(QStringLiteral("getTransactionsByPaymentBill"),
        Reply::json(R"({"type":"True","transactions":[{"internalId":"11","installmentNumber":"1","status":"captured"}]})"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paid);
        // November and December at 100,00 each, paid c.paid by the gateway's card.
        db().exec(QStringLiteral("DELETE FROM RECEBE"));
        // Formarecebe needs no clearing in the loop: the reversal of the case before has already
        // deleted its payment row.
        db().exec(QStringLiteral("DELETE FROM RECEB"));
        month(kMember, 11, c.paid / 2);
        month(kMember, 12, c.paid / 2);
        payment("A", c.paid, QStringLiteral("1202612111000"), "RECEBIMENTOS", 1);
        // The bill's charge has the amount the receipt recorded, written with two decimals, such
        // as 180.00, so that gateway and receipt agree.
        fakeGateway().setDefault(QStringLiteral("getPaymentBillInfo"),
            qv::test::billInfo(
                { { QStringLiteral("11"), 1, QStringLiteral("captured"), kDay, QString::number(c.paid, 'f', 2) } }));
        // Read again for each case, because the reversals before it have already lowered the
        // recurring totals.
        const Money recurring = caixa("Recorrente"), recurringOp = caixa("Recorrente_OP"), card = caixa("CARTAO");
        printed.clear();
        ASSERT_EQ(reverse().end, ReversalEnd::Reversed);
        EXPECT_EQ(caixa("Recorrente"), recurring - reais(c.paid));
        EXPECT_EQ(caixa("Recorrente_OP"), recurringOp - reais(c.paid));
        // The voucher prints the amount under card, but in the register it comes off the recurring
        // totals. The ordinary card total must not move.
        EXPECT_EQ(caixa("CARTAO"), card);
        ASSERT_EQ(printed.size(), 1);
        EXPECT_EQ(printed[0].months, 2);
        // The unit price stays at 100 even when each month was paid at 90 or 115. The difference
        // has to appear as discount or surcharge, not as another price.
        EXPECT_EQ(printed[0].monthlyUnitPrice, reais(100));
        EXPECT_EQ(printed[0].discount, reais(c.discount));
        EXPECT_EQ(printed[0].increase, reais(c.surcharge));
        EXPECT_EQ(printed[0].card, reais(c.paid));
    }
}

TEST_F(SameDayPostingTest, AFiscalPrinterCancelsOnlyItsLastCouponBeforeTheCommit)
{
    // One snapshot serves both attempts that fail, so the second also proves that the first left
    // nothing behind.
    const QStringList before = everything();
    {
        // Receipt 7 is not the printer's last coupon (8 is).
        printer::VirtualFiscalPrinter& p = fiscalPrinter(8);
        const ReversalOutcome out = reverse();
        EXPECT_EQ(out.end, ReversalEnd::Failed);
        EXPECT_TRUE(out.closeWindow);
        ASSERT_EQ(messages().shown().size(), 1);
        EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Cupom não pode ser Estornado"));
        EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Somente o último cupom"));
        EXPECT_EQ(everything(), before);
        // The refusal has to come before the printer is told to cancel. A cancelled coupon could
        // not be brought back by a database rollback.
        EXPECT_EQ(p.state().day.cancellations, 0);
    }
    {
        printer::VirtualFiscalPrinter& p = fiscalPrinter(7);
        // Here the coupon is the right one and the cancelling itself fails. The posting is still
        // open at that point, so its writes can be undone and the snapshot matches again.
        p.failCall(printer::VirtualFiscalPrinter::Call::CancelaCupom, 0);
        EXPECT_EQ(reverse().end, ReversalEnd::Failed);
        ASSERT_FALSE(messages().shown().isEmpty());
        EXPECT_EQ(messages().shown().last().text, QStringLiteral("Impressora com problema !"));
        EXPECT_EQ(everything(), before);
        EXPECT_EQ(p.state().day.cancellations, 0);
    }
    // The third attempt goes through on the same receipt, which shows that the two failures left
    // it whole.
    printer::VirtualFiscalPrinter& p = fiscalPrinter(7);
    EXPECT_EQ(reverse().end, ReversalEnd::Reversed);
    EXPECT_EQ(p.state().day.cancellations, 1);
    EXPECT_TRUE(printed.isEmpty()) << "no voucher beside the fiscal printer";
    // The reversal takes 8, the number after the printer's last coupon 7. Without a fiscal printer
    // it would have been 2, from the database's own sequence.
    EXPECT_EQ(value(QStringLiteral("SELECT NumeroSequencial FROM Estorno")).toInt(), 8);
    EXPECT_EQ(count("Formarecebe"), 0);
}

// What the gateway answers, and what the reversal does with it.
TEST_F(SameDayPostingTest, TheGatewayChargeIsTakenBackOrTheReversalIsRolledBack)
{
    qv::test::LoggedErrors logged;
    // Three instalments in three states. The captured 11 is charged back, the unsent 12 is
    // cancelled, and the denied 13 gets no call because nothing was taken for it.
    const QByteArray list
        = R"({"type":"True","transactions":[{"internalId":"11","installmentNumber":"1","status":"captured"},)"
          R"({"internalId":"12","installmentNumber":"2","status":"notSend"},{"internalId":"13","installmentNumber":"3","status":"denied"}]})";
    // The replies go into the fake gateway before the reversal; the fields from end onwards are
    // what must come of them. The expected operations are a leading part of the full walk, as long
    // as the reversal got before it stopped.
    struct Case {
        const char* what;
        Reply bill, list;
        QList<Reply> transactions;
        ReversalEnd end;
        bool closeWindow;
        QStringList operations;
        QString detail; // of the last message
    };
    // The list is read and held to the bill's read before the bill is cancelled.
    const QStringList walk { QStringLiteral("getPaymentBillInfo"), QStringLiteral("getTransactionsByPaymentBill"),
        QStringLiteral("cancelPaymentBill"), QStringLiteral("chargeBackTransaction"), QStringLiteral("cancelTransaction") };
    // The bill was cancelled before the walk stopped: the cashier hears it.
    const QString undone = QStringLiteral(
        "\n\rCobranças futuras canceladas no GalaxPay sem o estorno do recebimento: fatura 1202612111000. Refazer o estorno.");
    // A refusal says that the money was not returned, while silence says nothing. This text is
    // therefore expected after a charge-back that hangs and not after one that is refused.
    const QString unknown
        = QStringLiteral("\n\rSem resposta do GalaxPay: não se sabe se o valor da fatura 1202612111000 foi devolvido.");
    // A refused list stops after two calls, so the bill is never cancelled and the message needs
    // no warning about future charges. Once the bill is cancelled, a refused or hanging
    // charge-back must add that warning. The refused charge-back carries its text under the key
    // massage, and the case passes only if that spelling is read.
    const Case cases[] = {
        { "every call accepted", Reply::typed("True"), Reply::json(list), { Reply::typed("True"), Reply::typed("True") },
            ReversalEnd::Reversed, false, walk, QString() },
        { "the bill no longer cancellable", Reply::typed("False", QStringLiteral("Contrato/Venda não pode ser cancelado.")),
            Reply::json(list), { Reply::typed("True"), Reply::typed("True") }, ReversalEnd::Reversed, false, walk,
            QStringLiteral("Confirmar no Histórico Recorrente o Cancelamento.\n\rContrato/Venda não pode ser cancelado.") },
        { "the bill refused", Reply::typed("False", QStringLiteral("Fatura inexistente")), Reply::json(list), {},
            ReversalEnd::GatewayRefused, true, walk.mid(0, 3), QStringLiteral("Fatura inexistente") },
        { "the list refused", Reply::typed("True"), Reply::typed("False", QStringLiteral("Lista indisponível")), {},
            ReversalEnd::GatewayRefused, false, walk.mid(0, 2), QStringLiteral("Lista indisponível") },
        { "a charge-back refused", Reply::typed("True"), Reply::json(list),
            { Reply::json(R"({"type":"False","massage":"Estorno negado"})") }, ReversalEnd::GatewayRefused, false, walk.mid(0, 4),
            QStringLiteral("Estorno negado") + undone },
        { "frozen during a charge-back", Reply::typed("True"), Reply::json(list), { Reply::hang() }, ReversalEnd::GatewayRefused,
            true, walk.mid(0, 4), QStringLiteral("Falha na Conexão!") + undone + unknown },
        { "an unreadable bill answer", Reply::html(200, "<html>erro</html>"), Reply::json(list), {}, ReversalEnd::GatewayRefused,
            true, walk.mid(0, 3),
            QStringLiteral("Falha na Conexão!\n\rSem resposta do GalaxPay: não se sabe se as cobranças futuras da fatura "
                           "1202612111000 foram canceladas.") },
    };
    // Turns the fixture's receipt into one charged by the gateway. This must happen before the
    // first snapshot, or the refused cases would compare against the cash receipt.
    gatewayReceipt();
    net::FakeGateway& fake = fakeGateway();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake.clearRequests();
        fake.setDefault(QStringLiteral("cancelPaymentBill"), c.bill);
        fake.setDefault(QStringLiteral("getTransactionsByPaymentBill"), c.list);
        // A case that lists fewer replies gets an accepting one for the rest. In the cases that
        // stop early those calls are not expected at all, so the default cannot hide a failure.
        fake.setDefault(QStringLiteral("chargeBackTransaction"), c.transactions.value(0, Reply::typed("True")));
        fake.setDefault(QStringLiteral("cancelTransaction"), c.transactions.value(1, Reply::typed("True")));
        const QStringList before = everything();
        const ReversalOutcome out = reverse();
        EXPECT_EQ(out.end, c.end);
        EXPECT_EQ(out.closeWindow, c.closeWindow);
        QStringList operations = fake.operations();
        // The list is read a second time after the bill is cancelled, and that repeat folds into
        // the first one here. The test with two desks checks the unfolded sequence.
        operations.removeDuplicates(); // a connection closed early is sent again
        EXPECT_EQ(operations, c.operations);
        // A reversal that succeeds is not always silent: when the bill can no longer be cancelled
        // it ends as Reversed and still tells the cashier to confirm the cancellation.
        if (c.detail.isEmpty()) {
            EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u';').toStdString();
        } else {
            ASSERT_FALSE(messages().shown().isEmpty());
            EXPECT_EQ(messages().shown().last().text, QStringLiteral("Rider Urar"));
            EXPECT_EQ(messages().shown().last().detail, c.detail);
        }
        if (c.end == ReversalEnd::Reversed) {
            EXPECT_EQ(count("Formarecebe"), 0);
            // The row left belongs to another bill, 1202600000000. Those of the reversed bill,
            // 1202612111000, are gone.
            EXPECT_EQ(rows(QStringLiteral("SELECT IdGalax FROM RecorrenteDependentes")),
                QStringList { QStringLiteral("1202600000000") });
            const QList<net::FakeGateway::Request> sent = fake.requests();
            // Index 2 is the cancelling of the bill, after the reads of the bill and of its list.
            // It must name the bill by the number stored with the payment.
            EXPECT_EQ(sent[2].json()[QStringLiteral("Request")].toObject()[QStringLiteral("paymentBillIntegrationId")].toString(),
                QStringLiteral("1202612111000"));
            // The last call names transaction 12, so the denied 13 after it in the list led to no
            // request.
            EXPECT_EQ(
                sent.last().json()[QStringLiteral("Request")].toObject()[QStringLiteral("transactionInternalId")].toString(),
                QStringLiteral("12"));
            // Back as it was for the next case: the bill's earlier take-back forgotten too.
            db().exec(QStringLiteral("DELETE FROM Estorno"));
            db().exec(QStringLiteral("DELETE FROM GalaxPayDiario"));
            db().exec(QStringLiteral("DELETE FROM LancamentoDiario WHERE OPERACAO = 'ESTORNO'"));
            // The order matters: the plain receipt is put back first and then placed under the
            // bill.
            receipt();
            gatewayReceipt();
        } else {
            // Since a refused case leaves the tables as they were, the next case can use the same
            // receipt without rebuilding it.
            EXPECT_EQ(everything(), before);
        }
    }
}

// A receipt paid in cash is reversed by one posting, nothing rolled back; one
// with a bill at the gateway is still rehearsed before the bill is taken back.
TEST_F(SameDayPostingTest, OnlyABillAtTheGatewayIsRehearsed)
{
    // Each pass through the posting inserts the record once. With a bill there are three passes,
    // two of them rolled back, so 3 inserts and 2 rollbacks; in cash the single pass is the one
    // that stays.
    const struct {
        const char* what;
        bool bill;
        int estornoWrites, rollbacks;
        QStringList operations;
    } cases[] = {
        { "cash", false, 1, 0, {} },
        { "recurring card", true, 3, 2,
            { QStringLiteral("getPaymentBillInfo"), QStringLiteral("getTransactionsByPaymentBill"),
                QStringLiteral("cancelPaymentBill"), QStringLiteral("chargeBackTransaction"),
                QStringLiteral("cancelTransaction") } },
    };
    net::FakeGateway& fake = fakeGateway();
    fake.setDefault(QStringLiteral("getTransactionsByPaymentBill"),
        Reply::json(R"({"type":"True","transactions":[{"internalId":"11","installmentNumber":"1","status":"captured"},)"
                    R"({"internalId":"12","installmentNumber":"2","status":"notSend"}]})"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.bill)
            gatewayReceipt();
        fake.clearRequests();
        search(db(), r, d);
        messages().clear();
        // Created after the search and just before the confirmation, so that the statements of
        // setup and search stay out of the counts.
        qv::test::StatementCount statements(db());
        const ReversalOutcome out = confirm(db(), r, d, {}, [](const printing::FeeReceipt&) { return true; });
        EXPECT_EQ(out.end, ReversalEnd::Reversed) << messages().texts().join(u';').toStdString();
        EXPECT_EQ(statements(QStringLiteral("INSERT INTO Estorno ")), c.estornoWrites);
        EXPECT_EQ(statements(QStringLiteral("ROLLBACK")), c.rollbacks);
        QStringList operations = fake.operations();
        operations.removeDuplicates();
        EXPECT_EQ(operations, c.operations);
        // Three inserts and two rollbacks must still leave a single record.
        EXPECT_EQ(count("Estorno"), 1);
        // Back as it was for the next case.
        db().exec(QStringLiteral("DELETE FROM Estorno"));
        db().exec(QStringLiteral("DELETE FROM LancamentoDiario WHERE OPERACAO = 'ESTORNO'"));
        // The reversal consumed the receipt, so the bill's case needs it back before
        // gatewayReceipt can work on it.
        receipt();
    }
}

// Two desks confirm the reversal of the receipt at once: one reverses it and
// the other is refused before it writes or calls the gateway; the register,
// the member's debt, the record and the ledger move once, and a gateway
// charge is taken back once.
TEST_F(SameDayPostingTest, TwoDesksReverseTheReceiptOnce)
{
    struct Case {
        const char* what;
        bool gateway;
        QList<QPair<const char*, double>> moved; // the register's columns that change, by how much
        double debt; // the member's debt taken off
    };
    // What the receipt was for comes off in both cases, 80 + 60 + 100, and ESTORNO rises by the
    // sum, 240. The cases add only the means of payment.
    const QList<QPair<const char*, double>> kinds { { "MATRICULA", -80 }, { "FUNCIONAL", -60 }, { "MENSAL", -100 },
        { "ESTORNO", 240 } };
    const Case cases[] = {
        { "paid in cash and debt", false,
            kinds
                + QList<QPair<const char*, double>> { { "DINHEIRO", -150 }, { "DINHEIRO_OP", -150 }, { "PENDENCIA", -90 },
                    { "PENDENCIA_OP", -90 } },
            90 },
        { "charged by the gateway", true,
            kinds + QList<QPair<const char*, double>> { { "Recorrente", -240 }, { "Recorrente_OP", -240 } }, 0 },
    };
    // MEDICA, PLANO and CARTAO appear in no case's list of moves. They are read to prove that they
    // stay still.
    const QStringList columns { QStringLiteral("MATRICULA"), QStringLiteral("FUNCIONAL"), QStringLiteral("MEDICA"),
        QStringLiteral("MENSAL"), QStringLiteral("PLANO"), QStringLiteral("ESTORNO"), QStringLiteral("DINHEIRO"),
        QStringLiteral("DINHEIRO_OP"), QStringLiteral("PENDENCIA"), QStringLiteral("PENDENCIA_OP"), QStringLiteral("CARTAO"),
        QStringLiteral("Recorrente"), QStringLiteral("Recorrente_OP") };
    net::FakeGateway& fake = fakeGateway();
    fake.setDefault(QStringLiteral("getTransactionsByPaymentBill"),
        Reply::json(R"({"type":"True","transactions":[{"internalId":"11","installmentNumber":"1","status":"captured"},)"
                    R"({"internalId":"12","installmentNumber":"2","status":"notSend"}]})"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.gateway) {
            // The receipt again, charged by the gateway.
            db().exec(QStringLiteral("DELETE FROM Estorno"));
            // With the first case's record and ledger row left in, the queries below would return
            // two rows and look like a double reversal.
            db().exec(QStringLiteral("DELETE FROM LancamentoDiario WHERE OPERACAO = 'ESTORNO'"));
            receipt();
            gatewayReceipt();
        }
        fake.clearRequests();
        // The check is on differences, because the first case has already moved the same register
        // when the second starts.
        QList<Money> before;
        for (const QString& column : columns)
            before << caixa(column.toLatin1().constData());
        const Money debt = money(QStringLiteral("SELECT PENDENCIA FROM AlunosAtivos WHERE MATRICULA = '0000000001'"));

        // Each desk has a connection and a search of its own, and both searches see the receipt
        // still in place. The confirmation is returned as a closure to be run later, so the search
        // results are shared pointers captured by value and outlive this function. The connection
        // is captured by reference and has to live until the closure has run.
        const auto out = qv::test::reverseOnTwoDesks(link(), [](int, db::Connection& c) {
            auto r = std::make_shared<SameDayReversal>();
            auto d = std::make_shared<ReceiptDependants>();
            search(c, *r, *d);
            return [&c, r, d] { return confirm(c, *r, *d, {}, [](const printing::FeeReceipt&) { return true; }); };
        });
        qv::test::expectOneReversed(out);

        EXPECT_EQ(
            rows(QStringLiteral("SELECT VALOR, SequencialEstornado FROM Estorno")), QStringList { QStringLiteral("240|7") });
        EXPECT_EQ(rows(QStringLiteral("SELECT VALOR FROM LancamentoDiario WHERE OPERACAO = 'ESTORNO'")),
            QStringList { QStringLiteral("240") });
        // A column the case does not name is expected to move by 0. In the gateway case that holds
        // DINHEIRO and PENDENCIA still, although the first case moved them.
        for (int i = 0; i < columns.size(); ++i) {
            double moved = 0;
            for (const auto& [column, by] : c.moved)
                if (columns[i] == QLatin1String(column))
                    moved = by;
            EXPECT_EQ(caixa(columns[i].toLatin1().constData()) - before[i], reais(moved)) << columns[i].toStdString();
        }
        // The gateway's card leaves no debt, so that case expects the member's debt unchanged; the
        // other takes off 90 once, not 180.
        EXPECT_EQ(
            money(QStringLiteral("SELECT PENDENCIA FROM AlunosAtivos WHERE MATRICULA = '0000000001'")), debt - reais(c.debt));
        EXPECT_EQ(count("Formarecebe"), 0);
        const QStringList taken { QStringLiteral("getPaymentBillInfo"), QStringLiteral("getTransactionsByPaymentBill"),
            QStringLiteral("cancelPaymentBill"), QStringLiteral("getTransactionsByPaymentBill"),
            QStringLiteral("chargeBackTransaction"), QStringLiteral("cancelTransaction") };
        // Compared with duplicates left in: a second desk that reached the gateway would add calls
        // to the sequence. The list shows up twice because it is read before and after the bill is
        // cancelled.
        EXPECT_EQ(fake.operations(), c.gateway ? taken : QStringList());
    }
}

// The receipt changed elsewhere between the search and the confirmation:
// refused before anything is written or sent to the gateway.
TEST_F(SameDayPostingTest, AReceiptChangedSinceTheSearchIsRefused)
{
    // The change is made after the search, so the search result still describes the old receipt.
    // The confirmation has to read the rows again to notice, for example, that December now holds
    // 50 and not 100.
    const struct {
        const char* what;
        bool gateway;
        const char* change;
    } cases[] = {
        { "its payment rows gone", false, "DELETE FROM Formarecebe" },
        { "its enrolment gone", false, "DELETE FROM Matricula" },
        { "its month paid for less", false, "UPDATE RECEBE SET VALOR_DEZ = 50" },
        { "its gateway charge's payment rows gone", true, "DELETE FROM Formarecebe" },
        // Decided on the rows held: a bill is neither left at the gateway nor taken back for nothing.
        { "its cash rows now under a bill", false, "UPDATE Formarecebe SET IdGalax = '1202612111000'" },
        { "its bill no longer on its rows", true, "UPDATE Formarecebe SET IdGalax = NULL" },
    };
    net::FakeGateway& fake = fakeGateway();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Refused cases leave their rows in place, and receipt() adds them again, so they are
        // cleared first to avoid doubled rows.
        for (const char* t :
            { "Matricula", "Funcional", "AgendadoFuncional", "RECEB", "RecebAtividade", "Formarecebe", "Pendencia" })
            db().exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        receipt();
        if (c.gateway)
            gatewayReceipt();
        search(db(), r, d);
        // Run on another connection, as a second desk would do it.
        openConnection()->exec(QString::fromLatin1(c.change));
        // Taken after the change, so it proves that the refusal wrote nothing on top of it.
        const QStringList before = everything();
        const QString number = globals().NUMERO_CUPOM_ATUAL;
        fake.clearRequests();
        messages().clear();
        printed.clear();
        // The comma expression records the voucher and then reports it as printed. Any voucher
        // would show up in the check below.
        const ReversalOutcome out = confirm(db(), r, d, {}, [this](const printing::FeeReceipt& v) { return printed << v, true; });
        EXPECT_EQ(out.end, ReversalEnd::Refused);
        EXPECT_FALSE(out.closeWindow);
        EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Nenhum valor a ser ESTORNADO !") });
        EXPECT_EQ(everything(), before);
        // The refusal must also come before a number is taken, or the sequence would show a gap.
        EXPECT_EQ(globals().NUMERO_CUPOM_ATUAL, number);
        EXPECT_TRUE(printed.isEmpty());
        EXPECT_TRUE(fake.operations().isEmpty());
    }
}

// A failure at each write of the reversal leaves every table as it was and
// names its step.
TEST_F(SameDayPostingTest, AFailureAtEachStepKeepsNothing)
{
    qv::test::LoggedErrors logged;
    DbTest::schemaChanged();
    // The deletes listed below need a row of this receipt to work on, so the locks, the locker and
    // the other item are added here. A statement that matches no row would not exercise its step.
    add("Trancamento",
        { { "MATRICULA", kMember }, { "DATA_PAGTO", kDay }, { "OPERADOR", "01" }, { "NumeroSequencial", kReceipt } });
    add("HistoricoTrancamento", { { "MATRICULA", kMember }, { "TRANCAMENTO", kDay } });
    add("OutrosReceb",
        { { "MATRICULA", kMember }, { "DATA", kDay }, { "OPERADOR", "01" }, { "VALOR_PAGO", 10.0 },
            { "NumeroSequencial", kReceipt } });
    add("RecebArmario",
        { { "MATRICULA", kMember }, { "DATA", kDay }, { "OPERADOR", "01" }, { "VALOR_PAGO", 20.0 },
            { "NUMEROSEQUENCIAL", kReceipt } });
    add("AlunosAtivos", { { "MATRICULA", "0000000002" }, { "NOME", "FILHO" }, { "MODALIDADE", "001" }, { "DESCONTO", 0.0 } });
    members::copyToAlunos(db(), QStringLiteral("0000000002"));
    add("AlunosDependentes", { { "MATRICULA", kMember }, { "DEPENDENTE", "0000000002" }, { "DESCONTO", 15.0 } });
    month(QStringLiteral("0000000002"), 12, 70);
    // Puts the receipt under a bill, which the RecorrenteDependentes step at the end of the list
    // needs.
    gatewayReceipt();
    // Each entry below is a table, the kind of write refused on it and the step name to be
    // reported. The name is not always the table's: AlunosAtivos is reported as Alunos Ativos,
    // RECEBE as Recebe. An attempt counts as right when it ends as Failed with no voucher printed.
    fakeGateway().setDefault(QStringLiteral("getTransactionsByPaymentBill"),
        Reply::json(R"({"type":"True","transactions":[{"internalId":"11","installmentNumber":"1","status":"captured"},)"
                    R"({"internalId":"12","installmentNumber":"2","status":"notSend"}]})"));
    qv::test::expectEachFaultKeepsNothing(
        db(),
        {
            { "Sequencial1", "UPDATE", "Sequencial1" },
            { "Matricula", "DELETE", "Matricula" },
            { "Funcional", "DELETE", "Funcional" },
            { "AgendadoFuncional", "DELETE", "AgendadoFuncional" },
            { "AlunosAtivos", "UPDATE", "Alunos Ativos" },
            { "Alunos", "UPDATE", "Alunos" },
            { "Trancamento", "DELETE", "Trancamento" },
            { "HistoricoTrancamento", "DELETE", "HistoricoTrancamento" },
            { "RecebArmario", "DELETE", "RecebArmario" },
            { "OutrosReceb", "DELETE", "OutrosReceb" },
            { "RECEBE", "UPDATE", "Recebe" },
            { "RecebAtividade", "DELETE", "RecebAtividade" },
            { "RECEB", "DELETE", "Receb" },
            { "Formarecebe", "DELETE", "Formarecebe" },
            { "Pendencia", "DELETE", "Pendencia" },
            { "Caixa", "UPDATE", "Caixa" },
            { "Estorno", "INSERT", "Estorno" },
            { "LancamentoDiario", "INSERT", "LancamentoDiario" },
            { "RecorrenteDependentes", "DELETE", "RecorrenteDependentes" },
        },
        [this] { return everything(); }, [this] { return reverse().end == ReversalEnd::Failed && printed.isEmpty(); });
    // And without a fault everything goes: the lock of this operator too.
    ASSERT_EQ(reverse().end, ReversalEnd::Reversed);
    for (const char* t : { "Trancamento", "HistoricoTrancamento", "OutrosReceb", "RecebArmario", "RECEB" })
        EXPECT_EQ(count(t), 0) << t;
    // The other item's 10 and the locker's 20 come off starting totals of 500.
    EXPECT_EQ(caixa("OUTROS"), reais(490));
    EXPECT_EQ(caixa("ARMARIO"), reais(480));
}

// With a fiscal printer the reversal cancels its coupon inside the posting:
// only once every write before it is in, so that a refused one leaves the
// coupon standing with the receipt.
TEST_F(SameDayPostingTest, TheCouponIsCancelledOnlyOnceEveryWriteIsIn)
{
    qv::test::LoggedErrors logged;
    DbTest::schemaChanged();
    // Coupon 7 is the receipt's own, so the printer would accept the cancelling. Only a refused
    // write stands in its way in the attempts below.
    printer::VirtualFiscalPrinter& p = fiscalPrinter(7);
    // The printer numbers the reversal: no Sequencial1 to write.
    qv::test::expectEachFaultKeepsNothing(
        db(),
        {
            { "Matricula", "DELETE", "Matricula" },
            { "AlunosAtivos", "UPDATE", "Alunos Ativos" },
            { "RECEBE", "UPDATE", "Recebe" },
            { "RECEB", "DELETE", "Receb" },
            { "Formarecebe", "DELETE", "Formarecebe" },
            { "Pendencia", "DELETE", "Pendencia" },
            { "Caixa", "UPDATE", "Caixa" },
            { "Estorno", "INSERT", "Estorno" },
            { "LancamentoDiario", "INSERT", "LancamentoDiario" },
        },
        [this] { return everything(); },
        [&] { return reverse().end == ReversalEnd::Failed && p.state().day.cancellations == 0; });
    EXPECT_EQ(reverse().end, ReversalEnd::Reversed);
    // One cancellation in total: the nine refused attempts made none, even the one stopped at the
    // ledger row, the last write in the list.
    EXPECT_EQ(p.state().day.cancellations, 1);
}

TEST_F(SameDayPostingTest, AnotherOperatorsLockStaysWhileTheMemberIsFreed)
{
    // The lock was taken by operator 02, while the receipt being reversed is operator 01's.
    // Member, day and number are the same, so the operator alone keeps this row.
    add("Trancamento",
        { { "MATRICULA", kMember }, { "DATA_PAGTO", kDay }, { "OPERADOR", "02" }, { "NumeroSequencial", kReceipt } });
    add("HistoricoTrancamento", { { "MATRICULA", kMember }, { "TRANCAMENTO", kDay } });
    db().exec(QStringLiteral("UPDATE AlunosAtivos SET DATA_TRANCAMENTO = :D, DIAS_TRANCAMENTO = 30"),
        { { QStringLiteral(":D"), kDay } });
    ASSERT_EQ(reverse().end, ReversalEnd::Reversed);
    EXPECT_EQ(count("Trancamento"), 1);
    EXPECT_EQ(count("HistoricoTrancamento"), 0);
    // The member's record is cleared whoever made the lock: the date becomes null, shown as
    // nothing before the bar, and the days go from 30 to 0.
    EXPECT_EQ(rows(QStringLiteral("SELECT DATA_TRANCAMENTO, DIAS_TRANCAMENTO FROM AlunosAtivos WHERE MATRICULA = '0000000001'")),
        QStringList { QStringLiteral("|0") });
}

// The voucher that does not print leaves the reversal in place and says so once.
TEST_F(SameDayPostingTest, AVoucherThatDoesNotPrintKeepsTheReversal)
{
    // The voucher is printed after the commit, so a printer that fails can no longer undo the
    // reversal. That is why the end is NotPrinted and not Failed, and why the record is there and
    // the payments are gone.
    printerWorks = false;
    const ReversalOutcome out = reverse();
    EXPECT_EQ(out.end, ReversalEnd::NotPrinted);
    EXPECT_TRUE(out.closeWindow);
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Impressora com problema !") });
    EXPECT_EQ(count("Estorno"), 1);
    EXPECT_EQ(count("Formarecebe"), 0);
}

// The reversal itself shows nothing: its end, then the printer's problem,
// come back for the window to tell.
TEST_F(SameDayPostingTest, TheReversalHandsItsWindowWhatToTellInOrder)
{
    search(db(), r, d);
    messages().clear();
    // Uses the posting directly, without the window's confirmation around it, to see what it
    // returns before anything is shown.
    SameDayReversalPosting posting(db(), r, d, {});
    posting.print = [](const printing::FeeReceipt&) { return false; };
    const ReversalOutcome out = posting.LIBERADO_ESTORNO();
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u'|').toStdString();
    EXPECT_EQ(out.end, ReversalEnd::NotPrinted);
    ASSERT_FALSE(out.told.isEmpty());
    // The commit comes first and the printer's problem last. Shown through tell, the two give a
    // single message, so the committed entry itself puts no text before the cashier.
    EXPECT_EQ(out.told.first().result, db::PostingResult::Committed);
    EXPECT_TRUE(out.told.last().beep);
    EXPECT_EQ(out.told.last().text, QStringLiteral("Impressora com problema !"));
    db::tell(out.told);
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Impressora com problema !") });
}

} // namespace

} // namespace samedayposting_dbtest
