/*
 * Exercises moving one month of a recurring card charge to other means of payment, against a test
 * database and a fake gateway. A test calls start with the amount, fills the split through cash,
 * tick and the confirm methods of split_, and then change posts it and returns a
 * db::PostingResult. The posting writes its tables first, then reads the bill and its list at the
 * gateway and gives the month's transaction back, and the receipt prints once the change is kept.
 * Tests check the outcome through rows, the requests held by fake_, the messages shown and
 * printed_, and compare everything() before and after to show that a refused or failed change left
 * no trace.
 */
#include "changefixture.h"

#include "cashregister/receiptnumbers.h"
#include "support/hang.h"
#include "support/paymentservice.h"
#include "support/told.h"

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace paymentchange_dbtest {

using cashregister::Means;
using Reply = net::FakeGateway::Reply;

namespace {

// Builds an amount from text with a decimal comma. The parse result is dereferenced unchecked, so
// the text has to be a valid amount.
Money reais(const char* text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// Gives the shared fixture a suite name of its own. Inside this namespace the name hides the
// gateway's type, which is why the test bodies spell out gateway::PaymentChange.
class PaymentChange : public PaymentChangeTest { };

TEST_F(PaymentChange, TheMonthsCardRowIsFoundByItsCaptureMonthUnlessSettled)
{
    // With no argument found looks for March, instalment 1 of the charge; April is instalment 2
    // and May is 3. Each update below therefore hides exactly one later month.
    const std::optional<GatewayMonth> m = found();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->GIntParcela, 1);
    EXPECT_EQ(m->MOPERACAO, QStringLiteral("MENSAL"));
    EXPECT_EQ(m->operador, QStringLiteral("01"));
    EXPECT_EQ(m->MDATA_PGTO, kDay);
    EXPECT_EQ(m->MVTOTAL, reais("89,90")); // 89,909 cut to cents
    // June has no card row in the fixture, so nothing is found for it.
    EXPECT_FALSE(found(6));
    db().exec(QStringLiteral("UPDATE Formarecebe SET BaixaCartao = 1 WHERE NumParcelasGalax = 2"));
    EXPECT_FALSE(found(4));
    // An instalment number of zero hides May even though its row is not settled.
    db().exec(QStringLiteral("UPDATE Formarecebe SET NumParcelasGalax = 0 WHERE NumParcelasGalax = 3"));
    EXPECT_FALSE(found(5));
}

TEST_F(PaymentChange, CashForAMonthPaidTodayHereMovesItOutOfRecurringAndChargesTheInstalmentBack)
{
    start(reais("89,90"), "100,00");
    cash("89,90");
    ASSERT_EQ(change(), db::PostingResult::Committed);
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u';').toStdString();
    // The same receipt number is held two ways: padded to six digits here and on the printed
    // receipt, and as the plain number 1 in the tables below.
    EXPECT_EQ(globals().NUMERO_CUPOM_ATUAL, QStringLiteral("000001"));

    EXPECT_EQ(rows(QStringLiteral("SELECT OPERACAO, VALOR, NumeroSequencial, MATRICULA, OPERADOR FROM LancamentoDiario")),
        QStringList { QStringLiteral("Troca de forma pagto Galax Pay|89.90|1|0000000123|01") });
    // The new row keeps the operation MENSAL but takes the desk's PDR and number. COALESCE makes a
    // missing charge id visible as a dash, so the row is seen to have no tie to the charge any
    // more.
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT TIPO_RECEBIMENTO, VALOR, VALOR_RPS, DATA_VENCIMENTO, DATA_RPS, OPERACAO, PDR, NumeroSequencial, "
                  "COALESCE(IdGalax, '-'), RECEPCIONISTA, OPERADOR FROM Formarecebe WHERE PDR = 1")),
        QStringList { QStringLiteral("D|89.90|89.90|2024-03-04|2024-03-04|MENSAL|1|1|-|01|01") });
    EXPECT_EQ(rows(QStringLiteral("SELECT TipoRecebimento, Valor FROM RecebimentoDiario")),
        QStringList { QStringLiteral("DINHEIRO|89.90") });
    // The register already held 89.90 under Recorrente, and the change takes that to 0 while
    // DINHEIRO rises by the same 89.90. MENSAL stays at 0 because the month was paid on the
    // register's own day and its money only changes kind.
    EXPECT_EQ(rows(QStringLiteral("SELECT Recorrente, Recorrente_OP, DINHEIRO, DINHEIRO_OP, COALESCE(MENSAL, 0) FROM Caixa")),
        QStringList { QStringLiteral("0|0|89.90|89.90|0") });

    // March moved to the new receipt of this desk; April and May keep the charge.
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT MES, PDR, NumeroSequencial, DATA, OPERADOR, RECEPCIONISTA, USUARIO, IdGalax FROM RECEB ORDER BY MES")),
        (QStringList { QStringLiteral("03|1|1|2024-03-04|01|01|99|"), QStringLiteral("04|2|50|2024-03-04|02|||1202403040900"),
            QStringLiteral("05|2|50|2024-03-04|02|||1202403040900") }));
    EXPECT_EQ(rows(QStringLiteral("SELECT MES, PDR, NumeroSequencial, IdGalax FROM RecebAtividade ORDER BY MES")),
        (QStringList {
            QStringLiteral("03|1|1|"), QStringLiteral("04|2|50|1202403040900"), QStringLiteral("05|2|50|1202403040900") }));
    // The year row has one PDR for the whole year but a receipt number for each month. PDR
    // therefore turns to 1 with March, while April still shows receipt 50.
    const members::YearRow year = *members::readYearRow(db(), kPayer, 2024);
    EXPECT_EQ(year.pdr, 1);
    EXPECT_EQ(year.month(3).receipt, 1);
    EXPECT_EQ(year.month(3).label, QStringLiteral("04/03/2024"));
    EXPECT_EQ(year.month(3).operatorCode, QStringLiteral("01"));
    EXPECT_EQ(year.month(3).receptionist, QStringLiteral("01"));
    EXPECT_EQ(year.month(3).user, QStringLiteral("99"));
    EXPECT_EQ(year.month(4).receipt, 50);
    // The other member's row of the same number is not his.
    EXPECT_EQ(rows(QStringLiteral("SELECT PDR, MAR_NumeroSequencial FROM RECEBE WHERE MATRICULA = '0000000999'")),
        QStringList { QStringLiteral("2|50") });
    // March's card row is deleted rather than marked as settled; instalments 2 and 3 stay with the
    // charge.
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT NumParcelasGalax FROM Formarecebe WHERE IdGalax = '1202403040900' ORDER BY NumParcelasGalax")),
        (QStringList { QStringLiteral("2"), QStringLiteral("3") }));

    // March's own transaction only, not the older one of instalment 1 too.
    EXPECT_EQ(fake_.operations(),
        (QStringList { QStringLiteral("getPaymentBillInfo"), QStringLiteral("getTransactionsByPaymentBill"),
            QStringLiteral("chargeBackTransaction") }));
    // The read and the list name the bill by its integrationId, while the charge-back names a
    // single transaction by its internal id. Sending the bill's id in the last call would not
    // single out March.
    const QList<net::FakeGateway::Request> sent = fake_.requests();
    for (int i : { 0, 1 })
        EXPECT_EQ(sent[i].json()[QStringLiteral("Request")].toObject()[QStringLiteral("integrationId")].toString(), kBill);
    EXPECT_EQ(sent[2].json()[QStringLiteral("Request")].toObject()[QStringLiteral("transactionInternalId")].toString(),
        QStringLiteral("701"));

    // An assertion rather than an expectation, since the lines below index the first receipt.
    ASSERT_EQ(printed_.size(), 1);
    EXPECT_EQ(printed_[0].month, QStringLiteral("032024"));
    EXPECT_EQ(printed_[0].memberName, QStringLiteral("JOSE"));
    EXPECT_EQ(printed_[0].cash, reais("89,90"));
    EXPECT_EQ(printed_[0].total, reais("89,90"));
    EXPECT_EQ(printed_[0].sequence, QStringLiteral("000001"));
}

// The month's transaction as the service reads and lists it: not sent, it is
// cancelled; given back already, not by this change, or in a state no call
// gives back, or told one way by the read and another by the list, the
// change is refused naming it and nothing is kept.
TEST_F(PaymentChange, TheInstalmentsStatusAtTheGatewayDecidesWhatIsSent)
{
    const QStringList read { QStringLiteral("getPaymentBillInfo"), QStringLiteral("getTransactionsByPaymentBill") };
    // Each case sets the status the two gateway calls report for March and the calls expected in
    // answer. An operations list equal to read means that the change stopped after looking and
    // sent nothing to undo.
    const struct {
        const char* what;
        const char* read; // March's status in the bill's read
        const char* listed; // and in its list
        QStringList operations;
        QString told; // empty: kept
    } cases[] = {
        { "not sent", "notSend", "notSend", read + QStringList { QStringLiteral("cancelTransaction") }, {} },
        { "cancelled already", "cancel", "cancel", read,
            QStringLiteral("Transação 701 da fatura 1202403040900 já devolvida no GalaxPay (cancel), não por este pedido. Nada "
                           "foi estornado.") },
        { "authorized", "authorized", "authorized", read,
            QStringLiteral("Transação 701 da fatura 1202403040900 em situação authorized no GalaxPay: não pode ser estornada. "
                           "Nada foi estornado.") },
        { "read captured, listed cancelled", "captured", "cancel", read,
            QStringLiteral("Transação 701 da fatura 1202403040900: captured na consulta do GalaxPay e cancel na lista. Nada foi "
                           "estornado.") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // What an earlier case's kept change gave back, and the record of
        // the row it moved, are no part of this one.
        db().exec(QStringLiteral("DELETE FROM GalaxPayDiario"));
        db().exec(QStringLiteral("DELETE FROM CobrancaGalax WHERE IdFormarecebe NOT IN (SELECT ID FROM Formarecebe)"));
        fake_.clearRequests();
        QList<PaymentService::Transaction> atService = billTransactions();
        // Index 0 is March's transaction, number 701. April's and May's keep their status, so the
        // outcome depends on March alone.
        atService[0].status = QString::fromLatin1(c.read);
        fake_.setDefault(QStringLiteral("getPaymentBillInfo"), test::billInfo(atService));
        fake_.setDefault(QStringLiteral("getTransactionsByPaymentBill"), transactions(c.listed));
        // Taken anew for each case, because the kept case changes tables that the clean-up below
        // does not put back, such as the day's entries and the register.
        const QStringList before = everything();
        start(reais("89,90"));
        cash("89,90");
        const db::PostingResult result = change();
        EXPECT_EQ(fake_.operations(), c.operations);
        // A refused case ends here with continue: it left the tables as they were, so it needs
        // none of the rebuilding that follows a kept one.
        if (!c.told.isEmpty()) {
            EXPECT_EQ(result, db::PostingResult::Refused);
            ASSERT_FALSE(messages().shown().isEmpty());
            EXPECT_EQ(messages().shown().last().text, QStringLiteral("Rider Urar"));
            EXPECT_EQ(messages().shown().last().detail, c.told);
            EXPECT_EQ(everything(), before);
            continue;
        }
        // The assertion also guards the index below: a kept change made three requests, and the
        // third is the one that names the transaction.
        ASSERT_EQ(result, db::PostingResult::Committed) << messages().texts().join(u';').toStdString();
        EXPECT_EQ(
            fake_.requests()[2].json()[QStringLiteral("Request")].toObject()[QStringLiteral("transactionInternalId")].toString(),
            QStringLiteral("701"));
        // March again, as it was.
        db().exec(QStringLiteral("DELETE FROM Formarecebe WHERE IdGalax = :G OR PDR = 1"), { { QStringLiteral(":G"), kBill } });
        db().exec(QStringLiteral("DELETE FROM CobrancaGalax"));
        db().exec(QStringLiteral("DELETE FROM RECEB"));
        db().exec(QStringLiteral("DELETE FROM RecebAtividade"));
        // The new desk rows and the remaining card rows were deleted above, so all three months
        // are built again, not just the one that moved.
        for (int m = 3; m <= 5; ++m)
            month(m, 2024);
    }
    fake_.setDefault(QStringLiteral("getPaymentBillInfo"), test::billInfo(billTransactions()));
    // May's transaction, the one its record names, not at the service: the
    // change is refused naming it and nothing is kept.
    fake_.clearRequests();
    QList<PaymentService::Transaction> atService = billTransactions();
    // Index 2 is May's transaction, number 703, the one the refusal has to name.
    atService.removeAt(2);
    fake_.setDefault(QStringLiteral("getPaymentBillInfo"), test::billInfo(atService));
    const QStringList before = everything();
    start(reais("89,90"));
    cash("89,90");
    EXPECT_EQ(change(nullptr, 5), db::PostingResult::Refused);
    // The refusal comes from the read alone, before the list is asked for. The list still set up
    // by the last case above therefore has no influence here.
    EXPECT_EQ(fake_.operations(), QStringList { QStringLiteral("getPaymentBillInfo") });
    ASSERT_FALSE(messages().shown().isEmpty());
    EXPECT_EQ(messages().shown().last().text, QStringLiteral("Rider Urar"));
    EXPECT_EQ(messages().shown().last().detail,
        QStringLiteral("Transação 703 da fatura 1202403040900 ausente na consulta do GalaxPay. Nada foi estornado."));
    EXPECT_EQ(everything(), before);
    // Instalments 1, 2 and 3 all still have their card rows, May's included.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Formarecebe WHERE IdGalax = '1202403040900'")),
        QStringList { QStringLiteral("3") });
}

// A charge of 100,00 in 6: each card row holds 16,6667, the desk sent
// "16.67" and the service keeps that. The month's transaction is found at
// that value; the desk takes the month's 16,66, cut to cents.
TEST_F(PaymentChange, AMonthOfAChargeInSixIsFoundAtItsValueAsSent)
{
    // The first value is what the card rows hold and the second is what the service holds. 100 / 6
    // = 16.6667 is cut to 16.66 for the desk but was sent as 16.67, so looking for the transaction
    // by the desk's amount would miss it by a cent.
    chargedAt("16.6667", "16.67");
    ASSERT_EQ(found()->MVTOTAL, reais("16,66"));
    start(reais("16,66"));
    cash("16,66");
    ASSERT_EQ(change(), db::PostingResult::Committed) << messages().texts().join(u';').toStdString();
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u';').toStdString();
    // The three calls are asserted first, since the next check reads the third request by index.
    ASSERT_EQ(fake_.operations(),
        (QStringList { QStringLiteral("getPaymentBillInfo"), QStringLiteral("getTransactionsByPaymentBill"),
            QStringLiteral("chargeBackTransaction") }));
    EXPECT_EQ(
        fake_.requests()[2].json()[QStringLiteral("Request")].toObject()[QStringLiteral("transactionInternalId")].toString(),
        QStringLiteral("701"));
}

// The due dates are 30, 60 and 90 calendar days after 04/03/2024, and a date that falls on a
// Sunday moves to Monday. Only the end of each step is adjusted to a working day; the 30 days
// themselves are not counted in working days.
TEST_F(PaymentChange, ACreditCardInThreeIsWrittenInInstalmentsDueEveryThirtyWorkingDays)
{
    chargedAt("100", "100.00");
    start(reais("100"));
    tick(Means::Card);
    // The confirm methods return an empty optional when they accept the entry. Of the fields given
    // here, the code 07 and the masked number with its last four digits are what the rows below
    // hold.
    ASSERT_EQ(
        split_.confirmCard(Means::Card,
            { QStringLiteral("07 - VISA"), QStringLiteral("4111111111111111"), QStringLiteral("100"), QStringLiteral("3") }),
        std::nullopt);
    ASSERT_EQ(change(), db::PostingResult::Committed);
    // 02/06 is a Sunday: due on Monday; each invoice date 30 days before its due date but the first.
    EXPECT_EQ(rows(QStringLiteral("SELECT TIPO_RECEBIMENTO, VALOR_CARTAO * 10000, VALOR_RPS * 10000, VALOR * 10000, TAXA_ADM, "
                                  "DATA_VENCIMENTO, DATA_TROCA, DATA_RPS, "
                                  "NCHEQUE, CARTAO, BaixaCartao FROM Formarecebe WHERE PDR = 1 ORDER BY DATA_VENCIMENTO")),
        (QStringList { QStringLiteral("A|333333|333333|326667|2|2024-04-03|2024-04-03|2024-03-04|************1111|07|1"),
            QStringLiteral("A|333333|333333|326667|2|2024-05-03|2024-05-03|2024-04-03|************1111|07|1"),
            QStringLiteral("A|333333|333333|326667|2|2024-06-03|2024-06-03|2024-05-04|************1111|07|1") }));
    // The three instalments make one entry of the full 100 for the day, not one entry each.
    EXPECT_EQ(rows(QStringLiteral("SELECT TipoRecebimento, Valor FROM RecebimentoDiario")),
        QStringList { QStringLiteral("CARTAO C|100") });
    // The register held 89.90 under Recorrente and the month is now worth 100, so 89.90 - 100
    // leaves -10.10. The balance is allowed to go below zero.
    EXPECT_EQ(rows(QStringLiteral("SELECT Recorrente, CARTAO, CARTAO_OP FROM Caixa")),
        QStringList { QStringLiteral("-10.10|100|100") });
}

TEST_F(PaymentChange, ChequesOfAnEarlierDayAddToTheKindOfTheMonth)
{
    // Moves the card payment to a month before the register's day, so its money is not part of
    // what this register took today.
    db().exec(QStringLiteral("UPDATE Formarecebe SET DATA_PAGTO = :D"), { { QStringLiteral(":D"), QDate(2024, 2, 4) } });
    start(reais("89,90"));
    tick(Means::Cheque);
    const char* const cheques[][3]
        = { { "04/03/2024", "1001", "30" }, { "03/04/2024", "1002", "30" }, { "03/05/2024", "1003", "29,90" } };
    // The three cheques add up to 30 + 30 + 29,90 = 89,90, which is what lets the split be
    // complete below.
    for (const auto& ch : cheques)
        ASSERT_EQ(split_.confirmCheque({ QString::fromLatin1(ch[0]), QStringLiteral("341"), QStringLiteral("0123"),
                      QString::fromLatin1(ch[1]), QString::fromLatin1(ch[2]) }),
            std::nullopt);
    ASSERT_TRUE(split_.complete());
    ASSERT_EQ(change(), db::PostingResult::Committed);
    const QStringList written
        = rows(QStringLiteral("SELECT NCHEQUE, VALOR, DATA_VENCIMENTO, DATA_RPS, BANCO, AGENCIA, HORA FROM Formarecebe "
                              "WHERE TIPO_RECEBIMENTO = 'C' ORDER BY NCHEQUE"));
    ASSERT_EQ(written.size(), 3);
    // Only the start of the row is compared because it ends with HORA, which depends on the clock.
    // For cheques the invoice date equals the due date, unlike the card instalments above.
    EXPECT_TRUE(written[0].startsWith(QStringLiteral("1001|30|2024-03-04|2024-03-04|341|0123|")));
    EXPECT_TRUE(written[2].startsWith(QStringLiteral("1003|29.90|2024-05-03|2024-05-03|341|0123|")));
    // HORA is the seventh column, hence section 6. Cheques of one change are stamped one second
    // apart in the order they were entered, so their times differ even though they are written
    // together.
    QList<QTime> times;
    for (const QString& c : written)
        times << QTime::fromString(c.section(u'|', 6), QStringLiteral("hh:mm:ss"));
    EXPECT_EQ(times[0].secsTo(times[1]), 1);
    EXPECT_EQ(times[1].secsTo(times[2]), 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT TipoRecebimento, Valor FROM RecebimentoDiario")),
        QStringList { QStringLiteral("CHEQUE|89.90") });
    // Compare the payment made today: here Recorrente keeps its 89.90, since that money came in on
    // another day, and the cheques count as new income under both MENSAL and CHEQUE.
    EXPECT_EQ(rows(QStringLiteral("SELECT Recorrente, MENSAL, CHEQUE, CHEQUE_OP FROM Caixa")),
        QStringList { QStringLiteral("89.90|89.90|89.90|89.90") });
}

TEST_F(PaymentChange, APendingDebtRaisesTheMembersBalanceDatedOnlyFromZero)
{
    // 39,90 in cash and 50 left owing make up the 89,90 of the month.
    start(reais("89,90"));
    cash("39,90");
    tick(Means::Pending);
    ASSERT_EQ(split_.confirmPending(QStringLiteral("RESTO DE MARÇO"), QStringLiteral("50")), std::nullopt);
    ASSERT_EQ(change(), db::PostingResult::Committed);
    // The member's balance is held in both ALUNOS and AlunosAtivos. The two have to be raised
    // together, so each is checked.
    EXPECT_EQ(rows(QStringLiteral("SELECT PENDENCIA, DATA_PENDENCIA FROM ALUNOS WHERE MATRICULA = '0000000123'")),
        QStringList { QStringLiteral("50|2024-03-04") });
    EXPECT_EQ(rows(QStringLiteral("SELECT PENDENCIA, DATA_PENDENCIA FROM AlunosAtivos WHERE MATRICULA = '0000000123'")),
        QStringList { QStringLiteral("50|2024-03-04") });
    EXPECT_EQ(rows(QStringLiteral("SELECT VALOR, DESCRICAO, DATA, NumeroSequencial, OPERADOR, RECEPCIONISTA FROM Pendencia")),
        QStringList { QStringLiteral("50|RESTO DE MARÇO|2024-03-04|1|01|01") });
    EXPECT_EQ(rows(QStringLiteral("SELECT TIPO_RECEBIMENTO, VALOR FROM Formarecebe WHERE PDR = 1 ORDER BY TIPO_RECEBIMENTO")),
        (QStringList { QStringLiteral("D|39.90"), QStringLiteral("P|50") }));
    EXPECT_EQ(rows(QStringLiteral("SELECT TipoRecebimento, Valor FROM RecebimentoDiario ORDER BY TipoRecebimento")),
        (QStringList { QStringLiteral("DINHEIRO|39.90"), QStringLiteral("PENDENCIA|50") }));
    EXPECT_EQ(rows(QStringLiteral("SELECT PENDENCIA, PENDENCIA_OP, DINHEIRO FROM Caixa")),
        QStringList { QStringLiteral("50|50|39.90") });

    // A second debt adds to the balance and keeps its date.
    db().exec(QStringLiteral("UPDATE Caixa SET DATAABERTURA = :D"), { { QStringLiteral(":D"), QDate(2024, 4, 5) } });
    start(reais("89,90"));
    cash("49,90");
    tick(Means::Pending);
    ASSERT_EQ(split_.confirmPending(QStringLiteral("ABRIL"), QStringLiteral("40")), std::nullopt);
    ASSERT_EQ(change(nullptr, 4), db::PostingResult::Committed);
    // 50 + 40 = 90, and the date is still that of the first debt because the balance was not zero
    // when the second was added.
    EXPECT_EQ(rows(QStringLiteral("SELECT PENDENCIA, DATA_PENDENCIA FROM ALUNOS WHERE MATRICULA = '0000000123'")),
        QStringList { QStringLiteral("90|2024-03-04") });
}

// September's label column is SEP while its other columns start with SET_. Column names built from
// a single prefix for the month would miss one or the other; March's receipt is read as well to
// show that it stayed at 50.
TEST_F(PaymentChange, SeptemberIsWrittenToItsOwnColumns)
{
    month(9, 2024, kPayer, 7);
    start(reais("89,90"));
    cash("89,90");
    ASSERT_EQ(change(nullptr, 9), db::PostingResult::Committed);
    EXPECT_EQ(
        rows(QStringLiteral("SELECT SEP, SET_NumeroSequencial, SET_OPE, SET_RECEPC, SET_USU, MAR_NumeroSequencial FROM RECEBE "
                            "WHERE MATRICULA = '0000000123'")),
        QStringList { QStringLiteral("04/03/2024|1|01|01|99|50") });
}

TEST_F(PaymentChange, AGatewayRefusalOrALostConnectionKeepsNothing)
{
    qv::test::LoggedErrors logged;
    // Each case pairs a reply to the list with a reply to the charge-back. The two refusals carry
    // their text under different keys, massage and message, and either one has to reach the
    // cashier as the detail.
    const struct {
        const char* what;
        Reply list, undo;
        QString detail;
    } cases[] = {
        { "a charge-back refused", transactions("captured"), Reply::json(R"({"type":"False","massage":"Estorno não permitido"})"),
            QStringLiteral("Estorno não permitido") },
        { "the list refused", Reply::json(R"({"type":"False","message":"Conta inexistente"})"), Reply::typed("True"),
            QStringLiteral("Conta inexistente") },
        { "no answer to the list", Reply::drop(), Reply::typed("True"), QStringLiteral("Falha na Conexão!") },
    };
    // One snapshot serves all cases: a refusal puts everything back, so each case starts from the
    // same tables.
    const QStringList before = everything();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages().clear();
        fake_.setDefault(QStringLiteral("getTransactionsByPaymentBill"), c.list);
        fake_.setDefault(QStringLiteral("chargeBackTransaction"), c.undo);
        start(reais("89,90"));
        cash("89,90");
        EXPECT_EQ(change(), db::PostingResult::Refused);
        ASSERT_EQ(messages().shown().size(), 1);
        EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Rider Urar"));
        EXPECT_EQ(messages().shown()[0].detail, c.detail);
        EXPECT_EQ(everything(), before);
        EXPECT_TRUE(printed_.isEmpty());
        // The refused change gives up the number it would have used, and the current receipt
        // number stays at the earlier 000007.
        EXPECT_EQ(globals().NUMERO_CUPOM_ATUAL, QStringLiteral("000007"));
    }
}

// The instalment's charge-back reaches the service and no answer comes back:
// the month stays paid by the card, the cashier hears which bill is not known
// to have its money back, and the call stays open to be asked about. Changed
// again once the service shows it charged back, the change is kept and the
// call belongs to it.
TEST_F(PaymentChange, AChargeBackLeftUnansweredKeepsTheCardAndNamesTheBill)
{
    qv::test::LoggedErrors logged;
    // Reads the journal of gateway calls, leaving out its reserva entries so that only calls meant
    // for the service are compared.
    const QString journal = QStringLiteral("SELECT Operacao, Estado FROM GalaxPayDiario WHERE Operacao <> 'reserva' ORDER BY ID");
    const QStringList before = everything();
    // The ids show that the same card rows are still there afterwards, not equal rows inserted in
    // their place.
    const QStringList cardRows = rows(QStringLiteral("SELECT ID FROM Formarecebe WHERE IdGalax = '%1' ORDER BY ID").arg(kBill));
    fake_.setDefault(QStringLiteral("chargeBackTransaction"), Reply::drop());
    start(reais("89,90"));
    cash("89,90");
    EXPECT_EQ(change(), db::PostingResult::Refused);
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Rider Urar"));
    // The detail joins two texts: the connection failure first, then the warning that names the
    // bill whose money may or may not have gone back.
    EXPECT_EQ(messages().shown()[0].detail,
        QStringLiteral("Falha na Conexão!\n\rSem resposta do GalaxPay: não se sabe se o valor da fatura %1 foi devolvido.")
            .arg(kBill));
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(rows(QStringLiteral("SELECT ID FROM Formarecebe WHERE IdGalax = '%1' ORDER BY ID").arg(kBill)), cardRows);
    // The change is rolled back, yet the journal entry survives it. That entry is what lets a
    // later attempt recognise the charge-back as its own.
    EXPECT_EQ(rows(journal), QStringList { QStringLiteral("chargeBackTransaction|INCERTA") });
    EXPECT_TRUE(printed_.isEmpty());

    // Charged back by that call: the service's read and list both say so.
    messages().clear();
    fake_.clearRequests();
    // The service would now accept a charge-back, so its absence from the operations below shows
    // that the change chose not to send a second one.
    fake_.setDefault(QStringLiteral("chargeBackTransaction"), Reply::typed(QStringLiteral("True")));
    QList<PaymentService::Transaction> done = billTransactions();
    done[0].status = QStringLiteral("chargeback");
    fake_.setDefault(QStringLiteral("getPaymentBillInfo"), test::billInfo(done));
    fake_.setDefault(QStringLiteral("getTransactionsByPaymentBill"), transactions("chargeback"));
    start(reais("89,90"));
    cash("89,90");
    // A transaction already given back is otherwise refused as not done by this change. Here the
    // open journal entry accounts for it, so the change is kept.
    EXPECT_EQ(change(), db::PostingResult::Committed) << messages().texts().join(u'|').toStdString();
    EXPECT_FALSE(fake_.operations().contains(QStringLiteral("chargeBackTransaction")));
    // Still a single entry: the uncertain call itself is tied to the kept change, and no new one
    // is recorded.
    EXPECT_EQ(rows(journal), QStringList { QStringLiteral("chargeBackTransaction|VINCULADA") });
}

// The month's charge held by a service that keeps its bills, with one fault
// put on one call of the change.
class PaymentChangeFaults : public PaymentChangeTest, public ::testing::WithParamInterface<CallFault> {
protected:
    // Short enough for an unanswered call to give up quickly. The test below passes the fault a
    // time 400 ms longer than this, so a late answer comes after the wait has ended.
    static constexpr int kTimeoutMs = 400;
    // The base fixture is set up first, because the service is built on fake_ and uses the
    // fixture's transactions. It holds March and April only, which is enough to see whether a
    // neighbouring month is touched.
    void SetUp() override
    {
        PaymentChangeTest::SetUp();
        service_ = std::make_unique<PaymentService>(fake_);
        service_->hold({ kBill, false, billTransactions().mid(0, 2) });
        gatewayTimeoutMs_ = kTimeoutMs;
    }
    // The reverse order of the set-up: the service goes while the gateway it was built on is still
    // in place.
    void TearDown() override
    {
        service_.reset();
        PaymentChangeTest::TearDown();
    }
    // True when March was given back and April was left captured, so giving back the wrong month
    // or both does not pass. A missing bill, or one with too few transactions, gives false because
    // value() then yields an empty transaction.
    bool chargedBack() const
    {
        const std::optional<PaymentService::Bill> b = service_->bill(kBill);
        return b && b->transactions.value(0).status == QLatin1String("chargeback")
            && b->transactions.value(1).status == QLatin1String("captured");
    }
    // Lists the journal's calls whose outcome is not yet tied to a change: being sent, uncertain,
    // or accepted. A call in the state VINCULADA is settled and does not appear.
    QStringList openCalls()
    {
        return rows(QStringLiteral("SELECT Operacao FROM GalaxPayDiario WHERE Estado IN ('ENVIANDO', 'INCERTA', 'ACEITA') "
                                   "AND Operacao <> 'reserva'"));
    }

    std::unique_ptr<PaymentService> service_;
};

// The change is kept exactly when the service gave the month's charge back;
// otherwise the month stays paid by the card and the cashier hears, with the
// bill, what the service did or may have done. Changed again, it is kept
// once, the charge given back once, and nothing is left open.
TEST_P(PaymentChangeFaults, TheChangeIsKeptOnlyWithTheChargeBackAndTheRestIsToldWithTheBill)
{
    qv::test::LoggedErrors logged;
    const CallFault c = GetParam();
    const QStringList before = everything();
    // Counts March's card row, which is present exactly as long as the month counts as paid by the
    // card.
    const QString cardRow
        = QStringLiteral("SELECT COUNT(*) FROM Formarecebe WHERE TIPO_RECEBIMENTO = 'A' AND NumParcelasGalax = 1");
    ASSERT_EQ(rows(cardRow), QStringList { QStringLiteral("1") });
    service_->fault(QString::fromLatin1(c.operation), c.fault, kTimeoutMs + 400);
    start(reais("89,90"));
    cash("89,90");
    const db::PostingResult first = change();
    // Whatever the fault, the change must end its transaction; one left open would swallow the
    // writes of the next attempt.
    EXPECT_EQ(db().transactionDepth(), 0);
    EXPECT_LE(service_->sent(QStringLiteral("chargeBackTransaction")), 1);
    // A fault may still let the first attempt succeed. It is then held to the full outcome at
    // once, and there is nothing to repeat.
    if (first == db::PostingResult::Committed) {
        EXPECT_TRUE(chargedBack());
        EXPECT_EQ(openCalls(), QStringList());
        EXPECT_EQ(rows(cardRow), QStringList { QStringLiteral("0") });
        return;
    }
    EXPECT_EQ(first, db::PostingResult::Refused);
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(rows(cardRow), QStringList { QStringLiteral("1") });
    ASSERT_FALSE(messages().shown().isEmpty());
    const QString told = messages().shown().last().detail;
    EXPECT_FALSE(told.trimmed().isEmpty());
    // The bill is named exactly when a call is left open. A refusal that left nothing in doubt
    // must not send the cashier looking for money at the service.
    EXPECT_EQ(told.contains(kBill), !openCalls().isEmpty()) << told.toStdString();

    messages().clear();
    gatewayTimeoutMs_ = qv::test::kHangMs; // the service answers throughout now
    start(reais("89,90"));
    cash("89,90");
    EXPECT_EQ(change(), db::PostingResult::Committed) << messages().texts().join(u'|').toStdString();
    EXPECT_TRUE(chargedBack());
    // Two sends at most over both attempts: a first one that gave nothing back may be repeated,
    // while chargedBack above confirms the state the service ended in.
    EXPECT_LE(service_->sent(QStringLiteral("chargeBackTransaction")), 2);
    EXPECT_EQ(openCalls(), QStringList());
    EXPECT_EQ(rows(cardRow), QStringList { QStringLiteral("0") });
}

// Runs every fault against the list and against the charge-back. The bill's read is not among the
// calls put at fault here.
INSTANTIATE_TEST_SUITE_P(EachCall, PaymentChangeFaults,
    ::testing::ValuesIn(eachFaultOn({ "getTransactionsByPaymentBill", "chargeBackTransaction" })),
    [](const ::testing::TestParamInfo<CallFault>& i) { return caseName(i.param); });

TEST_F(PaymentChange, APrinterFailureAfterTheCommitKeepsTheChangeAndAFiscalPrinterPrintsNothing)
{
    printerWorks_ = false;
    start(reais("89,90"));
    cash("89,90");
    ASSERT_EQ(change(), db::PostingResult::Committed);
    // The cashier hears about the printer, but the result above stays Committed: the money has
    // already moved, so a failed print cannot undo the change.
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Impressora com problema !") });
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM LancamentoDiario")), QStringList { QStringLiteral("1") });

    // The routine itself on a fiscal printer: nothing printed, the change kept.
    messages().clear();
    globals().CONTROLE_TIPO_IMPRESSORA = 1;
    start(reais("89,90"));
    cash("89,90");
    // Calls the routine directly with no print function set. On this printer type none is needed,
    // and the missing function brings up no message.
    gateway::PaymentChange ch;
    // April is taken because March was already moved by the first half of the test and has no card
    // row left to find.
    ch.month = *found(4);
    ASSERT_EQ(test::told(ConfirmaTroca(db(), ch, split_)), db::PostingResult::Committed);
    EXPECT_TRUE(messages().shown().isEmpty());
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM LancamentoDiario")), QStringList { QStringLiteral("2") });
}

// The number runs 999999, 1000000, 1, 2: the wrap comes after one million, not before it. The
// printed form then has seven digits, so its six-digit padding is a minimum width and not a limit.
TEST_F(PaymentChange, TheNumberAfter999999Is1000000ThenOne)
{
    db().exec(QStringLiteral("INSERT INTO Sequencial1 (NumeroSequencial) VALUES (999999)"));
    for (int m = 3; m <= 5; ++m) {
        start(reais("89,90"));
        cash("89,90");
        ASSERT_EQ(change(nullptr, m), db::PostingResult::Committed);
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT MES, NumeroSequencial FROM RECEB ORDER BY MES")),
        (QStringList { QStringLiteral("03|1000000"), QStringLiteral("04|1"), QStringLiteral("05|2") }));
    EXPECT_EQ(printed_[0].sequence, QStringLiteral("1000000"));
}

// A failure at each write leaves every table as it was and tells the step.
TEST_F(PaymentChange, AFailureAtEachWriteKeepsNothing)
{
    qv::test::LoggedErrors logged;
    DbTest::schemaChanged();
    // Each case names the write to refuse, with an optional condition on the new row that tells
    // apart several inserts into one table, and then the message expected. Writes that take the
    // month away from the card report it as already allocated with no detail; the others name the
    // table, in the case of the members' tables by a label such as Alunos Ativos.
    const struct {
        const char* table;
        const char* event;
        const char* when;
        const char* text;
        const char* detail;
    } cases[] = {
        { "Sequencial1", "INSERT", "", "Gravando na tabela !", "Sequencial1" },
        { "RECEB", "UPDATE", "", "Registro já alocado", "" },
        { "RecebAtividade", "UPDATE", "", "Registro já alocado", "" },
        { "RECEBE", "UPDATE", "", "Registro já alocado", "" },
        { "Formarecebe", "DELETE", "", "Registro já alocado", "" },
        { "LancamentoDiario", "INSERT", "", "Gravando na tabela !", "LancamentoDiario" },
        { "Formarecebe", "INSERT", "NEW.TIPO_RECEBIMENTO = 'D'", "Gravando na tabela !", "Formarecebe" },
        { "Formarecebe", "INSERT", "NEW.TIPO_RECEBIMENTO = 'A'", "Gravando na tabela !", "Formarecebe" },
        { "Formarecebe", "INSERT", "NEW.TIPO_RECEBIMENTO = 'P'", "Gravando na tabela !", "Formarecebe" },
        { "RecebimentoDiario", "INSERT", "NEW.TipoRecebimento = 'CARTAO C'", "Gravando na tabela !", "RecebimentoDiario" },
        { "RecebimentoDiario", "INSERT", "NEW.TipoRecebimento = 'DINHEIRO'", "Gravando na tabela !", "RecebimentoDiario" },
        { "AlunosAtivos", "UPDATE", "", "Gravando na tabela !", "Alunos Ativos" },
        { "ALUNOS", "UPDATE", "", "Gravando na tabela !", "Alunos" },
        { "Pendencia", "INSERT", "", "Gravando na tabela !", "Pendencia" },
        { "Caixa", "UPDATE", "", "Gravando na tabela !", "Caixa" },
    };
    const QStringList before = everything();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.when);
        messages().clear();
        fake_.clearRequests();
        start(reais("89,90"));
        // 19,90 in cash, 40 on the card and 30 owing make 89,90. All three kinds are needed, or
        // some of the refused writes, such as the insert into Pendencia, would not be reached.
        cash("19,90");
        tick(Means::Card);
        ASSERT_EQ(split_.confirmCard(Means::Card,
                      { QStringLiteral("07 - VISA"), QStringLiteral("4111"), QStringLiteral("40"), QStringLiteral("2") }),
            std::nullopt);
        tick(Means::Pending);
        ASSERT_EQ(split_.confirmPending(QStringLiteral("RESTO"), QStringLiteral("30")), std::nullopt);
        {
            // Lives in a block of its own so that the refusal is lifted before the tables are
            // compared and before the next case begins.
            qv::test::RefusedWrites refused(
                db(), QString::fromLatin1(c.table), QString::fromLatin1(c.event), QString::fromLatin1(c.when));
            // A write that breaks gives Failed, as distinct from the Refused of a gateway or a
            // month that turns the change down.
            EXPECT_EQ(change(), db::PostingResult::Failed);
        }
        EXPECT_EQ(everything(), before);
        EXPECT_EQ(messages().texts(), QStringList { QString::fromUtf8(c.text) });
        ASSERT_FALSE(messages().shown().isEmpty());
        EXPECT_EQ(messages().shown()[0].detail, QString::fromUtf8(c.detail));
        // No request goes out whichever write fails, so the writes all come before the first
        // gateway call. Were the order reversed, a failed write could leave a charge given back
        // for a month still paid by the card.
        EXPECT_TRUE(fake_.requests().isEmpty());
        EXPECT_TRUE(printed_.isEmpty());
    }
    // With nothing refused the same change posts.
    start(reais("89,90"));
    cash("89,90");
    EXPECT_EQ(change(), db::PostingResult::Committed);
}

// The charge covers two dependants: March and April were taken at the desk,
// their months under the holder's receipt; the synchronisation posted May,
// each dependant's month under a receipt of his own.
TEST_F(PaymentChange, TheDependantsMonthMovesWithTheHolders)
{
    const QStringList dependants { QStringLiteral("0000000201"), QStringLiteral("0000000202") };
    for (int i = 0; i < dependants.size(); ++i) {
        db::insertRow(db(), QStringLiteral("RecorrenteDependentes"),
            { { QStringLiteral("IdGalax"), kBill }, { QStringLiteral("MATRICULA"), dependants[i] } });
        // March and April share the holder's old receipt number, while May gets 61 for the first
        // dependant and 62 for the second. Finding the dependants' rows by the holder's receipt
        // number would therefore work for April and miss May.
        for (int m = 3; m <= 5; ++m)
            receiptMonth(m, 2024, dependants[i], m < 5 ? qv::test::kOldNumber : 61 + i);
    }
    const QString receipts
        = QStringLiteral("SELECT MATRICULA, MES, PDR, NumeroSequencial, IdGalax FROM %1 WHERE MES = '%2' ORDER BY MATRICULA");
    // April is changed first and takes receipt 1, so May takes 2. The expected numbers depend on
    // this order.
    const struct {
        int month;
        const char* column; // of the month's receipt in RECEBE
        int number; // the change's receipt
    } cases[] = { { 4, "ABR_NumeroSequencial", 1 }, { 5, "MAI_NumeroSequencial", 2 } };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.month);
        start(reais("89,90"));
        cash("89,90");
        ASSERT_EQ(change(nullptr, k.month), db::PostingResult::Committed) << messages().texts().join(u';').toStdString();
        const QString mes = members::monthText(k.month);
        // The holder comes first and the dependants follow in ascending order, matching the ORDER
        // BY of the query. All three end under one new receipt with no charge id.
        QStringList moved;
        for (const QString& m : QStringList { kPayer } + dependants)
            moved << QStringLiteral("%1|%2|1|%3|").arg(m, mes).arg(k.number);
        for (const char* table : { "RECEB", "RecebAtividade" })
            EXPECT_EQ(rows(receipts.arg(QString::fromLatin1(table), mes)), moved) << table;
        // The member 0000000999 is left out because he is no part of this charge; the March check
        // below includes him to show that his receipt stayed at 50.
        EXPECT_EQ(rows(QStringLiteral("SELECT MATRICULA, PDR, %1 FROM RECEBE WHERE ANO = '2024' AND MATRICULA <> '0000000999' "
                                      "ORDER BY MATRICULA")
                           .arg(QString::fromLatin1(k.column))),
            (QStringList { QStringLiteral("0000000123|1|%1").arg(k.number), QStringLiteral("0000000201|1|%1").arg(k.number),
                QStringLiteral("0000000202|1|%1").arg(k.number) }));
    }
    // March keeps the charge and the holder's receipt.
    for (const char* table : { "RECEB", "RecebAtividade" })
        EXPECT_EQ(rows(receipts.arg(QString::fromLatin1(table), QStringLiteral("03"))),
            (QStringList { QStringLiteral("0000000123|03|2|50|") + kBill, QStringLiteral("0000000201|03|2|50|") + kBill,
                QStringLiteral("0000000202|03|2|50|") + kBill }))
            << table;
    EXPECT_EQ(rows(QStringLiteral("SELECT MATRICULA, MAR_NumeroSequencial FROM RECEBE WHERE ANO = '2024' ORDER BY MATRICULA")),
        (QStringList { QStringLiteral("0000000123|50"), QStringLiteral("0000000201|50"), QStringLiteral("0000000202|50"),
            QStringLiteral("0000000999|50") }));
}

// A second desk that read the month before the first changed it is refused
// and the register counts the month once.
TEST_F(PaymentChange, TwoDesksChangingOneMonthPostItOnce)
{
    // A connection of its own stands for the second desk, so it meets what the first has committed
    // rather than sharing its transaction.
    const std::unique_ptr<db::Connection> second = openConnection();
    start(reais("89,90"));
    cash("89,90");
    gateway::PaymentChange late;
    // The month is read before the first change and used after it, which makes it out of date on
    // purpose. Reading it later would find no card row at all.
    late.month = *found();
    late.print = [](const printing::PaymentExchange&) { return true; };
    ASSERT_EQ(change(), db::PostingResult::Committed);
    const QStringList after = everything();
    // Refused and not Failed: the second change notices that the month is no longer there to move,
    // and nothing it does reaches the tables.
    EXPECT_EQ(test::told(ConfirmaTroca(*second, late, split_)), db::PostingResult::Refused);
    EXPECT_EQ(messages().shown().last().text, QStringLiteral("Rider Urar"));
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Pagamento já compensado!"));
    EXPECT_EQ(everything(), after);
    // Posting twice would have shown 179.80 in cash and -89.90 under Recorrente.
    EXPECT_EQ(rows(QStringLiteral("SELECT DINHEIRO, Recorrente FROM Caixa")), QStringList { QStringLiteral("89.90|0") });
}

} // namespace

} // namespace paymentchange_dbtest

} // namespace qv::test
