/*
 * Creates the recurring bill at the payment service before the receipt is posted, and takes it
 * back when it cannot be confirmed. billBeforePosting first settles the member's open journal
 * entries, then sends the bill, and validateBill reads it back before posting may go on. The
 * journal entry kept in billEntry_ links these steps: while it is set, dropBill can cancel the
 * bill. Messages and the contract mail are held until afterRecurringBill. A bill whose answer was
 * lost is remembered on the receipt, so that the next try looks for it before making another.
 */
#include "receipts/posting.h"

#include "core/clock.h"
#include "core/exceptionlog.h"
#include "core/globals.h"
#include "core/messages.h"
#include "platform/db/dberror.h"
#include "platform/mail/smtp.h"
#include "platform/net/galaxpay.h"
#include "platform/net/paymentjournal.h"
#include "platform/ui/widgets.h"
#include "settingsdata/gatewayaccount.h"
#include "settingsdata/parameterrow.h"
#include "shell/mailing.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace qv::receipts {
namespace {

namespace gp = net::galaxpay;

// Title of the notices here. billLeftAtService also compares against it to tell a plain title from
// a text worth keeping.
const QString kRider = QStringLiteral("Rider Urar");
const QString kConnectionLost = QStringLiteral("Falha na Conexão!");

// Two createPaymentBill bodies for the same charge: the same but for the
// bill's own id, which the confirmation's time makes.
bool sameBooking(const QByteArray& a, const QByteArray& b)
{
    // Compares parsed objects, so spacing and key order make no difference. Bodies that differ
    // just in integrationId match; a different amount does not.
    const auto withoutId = [](const QByteArray& body) {
        QJsonObject root = QJsonDocument::fromJson(body).object();
        QJsonObject request = root.value(QStringLiteral("Request")).toObject();
        request.remove(QStringLiteral("integrationId"));
        root.insert(QStringLiteral("Request"), request);
        return root;
    };
    return !a.isEmpty() && withoutId(a) == withoutId(b);
}

// A bill that may be live at the service with no receipt here: the cashier
// is sent to the recurring history with its id, and the log keeps it.
void billLeftAtService(const QString& billId, const gp::Outcome& cancel, QString& text, QString& detail)
{
    exceptionlog::append(QStringLiteral("GalaxPay: fatura %1 sem recebimento e não cancelada (%2)")
                             .arg(billId, cancel.transportFailed() ? cancel.failure : cancel.message));
    // Taken before both texts are overwritten, so the first reason still shows below the
    // instruction. The standard title is left out as it says nothing of the cause.
    const QString why = (text == kRider ? detail : QStringList { text, detail }.join(u' ')).trimmed();
    text = kRider;
    detail = QStringLiteral("Confirmar no Histórico Recorrente o Cancelamento da fatura %1.").arg(billId);
    if (!why.isEmpty())
        detail += QStringLiteral("\n\r") + why;
}

} // namespace

// Records why posting stops and returns false, so a caller can return its result directly. The
// refused flag separates an answer of no from a service that could not be reached or settled.
bool ReceiptPosting::stopped(const QString& detail, bool refused)
{
    stoppedByService_ = true;
    gatewayRefused_ = refused;
    stop_ = db::notice(kRider, detail, true);
    return false;
}

// Clears up what earlier tries left open for this member. True lets billBeforePosting go on, and
// billEntry_ set on return means an earlier bill was taken over and none is to be sent. False
// means stop_ is filled.
bool ReceiptPosting::settleMembersBills()
{
    db::Connection& c = desk_.db();
    gp::Journal journal(c);
    QList<gp::JournalEntry> rows;
    std::optional<gp::JournalEntry> unanswered;
    for (const gp::JournalEntry& e : gp::settleableHere(journal.openOfMember(r_.MATRICULA_ATUAL))) {
        // The bill with the lost answer is held apart for a closer look. Once its cancellation has
        // begun it is settled with the others, as it can no longer be taken over.
        if (e.isBill() && e.billId == r_.unansweredBill && e.state != gp::JournalState::CancelPending)
            unanswered = e;
        else
            rows << e;
    }
    // Nothing of the member's is left open: the service is not asked, nor its account read.
    if (rows.isEmpty() && !unanswered)
        return true;
    const gp::Client client(settingsdata::gatewayAccount(c));
    // This desk's own charge, created unanswered and booked again as it was:
    // the bill is this receipt's, and is not made twice.
    if (unanswered && r_.recurringBooked()
        && (r_.ID_GALAX == unanswered->billId || sameBooking(r_.REQUISICAO_RECORRENTE, r_.unansweredRequest))) {
        const gp::Outcome info = gp::billInfo(client, unanswered->billId, gatewayTimeoutMs);
        // Unknown stops the receipt, since sending now could charge twice. Absent and Ended close
        // the entry and free the way for a new bill.
        switch (gp::billLife(info)) {
        case gp::BillLife::Unknown:
            return stopped(kConnectionLost);
        case gp::BillLife::Live:
            // A bill that already has a receipt is not taken over for this one; it stays in
            // unanswered and goes through the general settlement below.
            if (gp::receiptOfBill(c, unanswered->billId))
                break;
            journal.record(unanswered->id, gp::JournalState::Accepted);
            r_.ID_GALAX = unanswered->billId;
            // The new request was booked with a new id, so id and request are both set back to
            // those of the bill that exists.
            r_.REQUISICAO_RECORRENTE = r_.unansweredRequest;
            // Tells billBeforePosting not to send, and lets dropBill cancel this bill if it fails
            // validation.
            billEntry_ = unanswered->id;
            r_.unansweredBill.clear();
            r_.unansweredRequest.clear();
            return validateBill(info);
        case gp::BillLife::Absent:
            journal.record(unanswered->id, gp::JournalState::Refused, gp::refusalText(info));
            unanswered.reset();
            break;
        case gp::BillLife::Ended:
            journal.record(unanswered->id, gp::JournalState::Cancelled);
            unanswered.reset();
            break;
        }
        r_.unansweredBill.clear();
        r_.unansweredRequest.clear();
    }
    if (unanswered)
        rows << *unanswered;
    const gp::Settlement settled = gp::settle(c, client, rows);
    // Once the settlement knows what became of the bill, there is nothing left to look for on the
    // next try.
    if (unanswered && !settled.unknown.contains(unanswered->billId)) {
        r_.unansweredBill.clear();
        r_.unansweredRequest.clear();
    }
    // A bill of this member whose fate is not known stops a new one.
    if (!r_.recurringBooked() || (settled.unknown.isEmpty() && settled.cancelPending.isEmpty()))
        return true;
    return stopped(settled.text());
}

// Run before the receipt is posted. True means there is no recurring charge or its bill was
// confirmed; false leaves the reason in stop_.
bool ReceiptPosting::billBeforePosting()
{
    // The desk may try again with the same object, so the entry and flags of the last try must not
    // leak into this one.
    billEntry_.reset();
    stoppedByService_ = gatewayRefused_ = false;
    ui::WaitCursor wait;
    try {
        if (!settleMembersBills())
            return false;
        if (billEntry_ || !r_.recurringBooked())
            return true;
        gp::Journal journal(desk_.db());
        const gp::Client client(settingsdata::gatewayAccount(desk_.db()));
        // Written before the request leaves, so that a lost answer still leaves an entry for
        // settleMembersBills to find.
        billEntry_ = journal.sending(gp::Operation::createPaymentBill, r_.ID_GALAX, r_.MATRICULA_ATUAL, r_.VALOR_RECORRENTE);
        const gp::Outcome created = client.send(gp::Operation::createPaymentBill, r_.REQUISICAO_RECORRENTE, gatewayTimeoutMs);
        journal.recordOutcome(*billEntry_, created);
        if (created.outcomeUnknown()) {
            // It may have been created: asked for before the next try creates one.
            r_.unansweredBill = r_.ID_GALAX;
            r_.unansweredRequest = r_.REQUISICAO_RECORRENTE;
            exceptionlog::append(QStringLiteral("GalaxPay: createPaymentBill da fatura %1 sem resposta").arg(r_.ID_GALAX));
        }
        if (!created.accepted()) {
            // With no accepted bill there is nothing for dropBill to cancel. The lost-answer case
            // is followed through unansweredBill instead.
            billEntry_.reset();
            return created.transportFailed() ? stopped(kConnectionLost)
                                             : stopped(gp::refusalText(created, created.answer[QStringLiteral("message")]), true);
        }
        // The usual success sentence is not worth showing; other wording is kept for after the
        // commit.
        const QString message = created.answer[QStringLiteral("message")];
        if (message != QLatin1String("Contrato/Venda cadastrado com sucesso."))
            toldAfterCommit_ << message;
        // Accepting the bill does not mean the card was charged, so its first transaction is read
        // back.
        return validateBill(gp::billInfo(client, r_.ID_GALAX, gatewayTimeoutMs));
    } catch (const db::DbError& e) {
        // The journal cannot be written: nothing is sent.
        exceptionlog::append(QStringLiteral("GalaxPayDiario: ") + e.message());
        billEntry_.reset();
        stop_ = { db::PostingResult::Failed, true, true, MENSAGENS(65), QStringLiteral("GalaxPayDiario") };
        return false;
    }
}

// Passes when the bill can be read and its first transaction is not in processError. Otherwise the
// bill is cancelled and posting stops. Serves both a new bill and one taken over from an earlier
// try.
bool ReceiptPosting::validateBill(const gp::Outcome& info)
{
    const gp::Row first = info.answer.rows(QStringLiteral("paymentBill.transactions")).value(0);
    const QString description = first[QStringLiteral("statusDescription")];
    if (info.accepted() && first[QStringLiteral("status")].trimmed() != QLatin1String("processError")) {
        billRead_ = info.answer;
        if (description != QLatin1String("Capturada na Operadora"))
            toldAfterCommit_ << description;
        contractWanted_ = true;
        return true;
    }
    // Created, and refused or not known to be charged: the bill goes.
    QString text = kRider;
    QString detail = info.transportFailed() ? kConnectionLost : gp::refusalText(info, description);
    // May replace both texts when the cancellation is not confirmed, so the notice is built after
    // it.
    dropBill(text, detail);
    stoppedByService_ = true;
    gatewayRefused_ = !info.transportFailed();
    // These belong to a receipt that will not be committed.
    toldAfterCommit_.clear();
    contractWanted_ = false;
    stop_ = db::notice(text, detail, true);
    return false;
}

// Cancels the bill held in billEntry_ and does nothing without one. The exchange empties the entry
// first, so a second call cannot cancel again.
void ReceiptPosting::dropBill(QString& text, QString& detail)
{
    if (!billEntry_)
        return;
    const qint64 entry = *std::exchange(billEntry_, std::nullopt);
    const QString bill = r_.ID_GALAX;
    gp::Journal journal(desk_.db());
    gp::Outcome cancelled;
    try {
        // Marked pending before the service is called: if the call is cut off, the journal still
        // shows a cancellation to finish.
        journal.record(entry, gp::JournalState::CancelPending);
        ui::WaitCursor wait;
        cancelled = gp::cancelWholeBill(gp::Client(settingsdata::gatewayAccount(desk_.db())), bill);
        journal.record(entry, cancelled.accepted() ? gp::JournalState::Cancelled : gp::JournalState::CancelPending,
            cancelled.accepted() ? QString() : gp::refusalText(cancelled));
    } catch (const db::DbError& e) {
        exceptionlog::append(QStringLiteral("GalaxPayDiario: ") + e.message());
    }
    // Judged by the service's answer, so a journal failure after an accepted cancellation is
    // logged but does not send the cashier looking for the bill.
    if (!cancelled.accepted())
        billLeftAtService(bill, cancelled, text, detail);
}

void ReceiptPosting::afterRecurringBill(db::Told& told)
{
    // What the service said of an accepted bill, when it said anything.
    for (const QString& said : std::exchange(toldAfterCommit_, {}))
        if (!said.trimmed().isEmpty())
            told << db::notice(kRider, said);
    // The exchange comes first in the condition so that the request is used up even when the
    // setting is off.
    if (std::exchange(contractWanted_, false) && desk_.sacvar2().isOn(QStringLiteral("EnvioContrato")))
        if (const std::optional<db::PostingEnd> failed = EnvioContrato())
            told << *failed;
}

// Mails the contract text to the member. Returns nothing on success and a notice on failure; the
// receipt is already committed then, so a failure is reported and undoes nothing.
std::optional<db::PostingEnd> ReceiptPosting::EnvioContrato()
{
    mail::Account account;
    QString email;
    try {
        account = shell::smtpAccount(desk_.db());
        db::Query q(desk_.db(), QStringLiteral("SELECT EMAIL FROM AlunosAtivos WHERE MATRICULA = :M"));
        q.bind(QStringLiteral(":M"), r_.MATRICULA_ATUAL);
        if (q.first())
            email = q.text(QStringLiteral("EMAIL")).trimmed();
    } catch (const db::DbError& e) {
        exceptionlog::append(QStringLiteral("EnvioContrato: ") + e.message());
        return db::notice(MENSAGENS(69), e.message());
    }
    mail::Message m = shell::messageFrom(account);
    // A member without an address does not stop the mail: it goes out as messageFrom built it.
    if (!email.isEmpty())
        m.bcc = QStringList { email };
    m.subject = QStringLiteral("Contrato Recorrente !!!");
    m.text = QStringList { desk_.sacvar().text(QStringLiteral("ACADEMIA")), desk_.sacvar().text(QStringLiteral("COMPLEMENTO1")),
        QStringLiteral(" "), desk_.sacvar2().text(QStringLiteral("TEXTO_CONTRATO")) }
                 .join(u'\n');
    if (const std::optional<QString> why = shell::sendMail(account, m))
        return db::notice(MENSAGENS(69), *why);
    return std::nullopt;
}

} // namespace qv::receipts
