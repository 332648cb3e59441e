#include "receipts/posting.h"

#include "core/messages.h"
#include "platform/db/dberror.h"
#include "platform/mail/smtp.h"
#include "platform/net/galaxpay.h"
#include "platform/ui/widgets.h"
#include "settings/gatewayaccount.h"
#include "settings/parameterrow.h"
#include "core/exceptionlog.h"
#include "shell/mailing.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace qv::receipts {
namespace {

namespace gp = net::galaxpay;

const QString kRider = QStringLiteral("Rider Urar");
const QString kConnectionLost = QStringLiteral("Falha na Conexão!");

// Two createPaymentBill bodies for the same charge: the same but for the
// bill's own id, which the confirmation's time makes.
bool sameBooking(const QByteArray& a, const QByteArray& b)
{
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
    const QString why = (text == kRider ? detail : QStringList { text, detail }.join(u' ')).trimmed();
    text = kRider;
    detail = QStringLiteral("Confirmar no Histórico Recorrente o Cancelamento da fatura %1.").arg(billId);
    if (!why.isEmpty())
        detail += QStringLiteral("\n\r") + why;
}

} // namespace

bool ReceiptPosting::settleUnansweredBill(db::Posting& p)
{
    unansweredFound_.reset();
    const QString bill = r_.unansweredBill;
    if (bill.isEmpty())
        return true;
    const gp::Client client(settings::gatewayAccount(p.db()));
    ui::WaitCursor wait;
    const gp::Outcome info = gp::billInfo(client, bill, gp::kPostingTimeoutMs);
    if (info.transportFailed())
        return p.refuse(kRider, kConnectionLost, true);
    if (info.accepted()) {
        if (r_.recurringBooked() && (r_.ID_GALAX == bill || sameBooking(r_.REQUISICAO_RECORRENTE, r_.unansweredRequest))) {
            // The charge this receipt books was created then: it is this receipt's bill.
            r_.ID_GALAX = bill;
            r_.REQUISICAO_RECORRENTE = r_.unansweredRequest;
            unansweredFound_ = info;
            cancelBillOnRollback(p);
        } else {
            const gp::Outcome cancelled = gp::cancelBill(client, bill);
            if (!cancelled.accepted()) {
                r_.unansweredBill.clear();
                r_.unansweredRequest.clear();
                gatewayRefused_ = true;
                QString text = kRider, detail;
                billLeftAtService(bill, cancelled, text, detail);
                return p.refuse(text, detail, true);
            }
        }
    }
    r_.unansweredBill.clear();
    r_.unansweredRequest.clear();
    return true;
}

void ReceiptPosting::cancelBillOnRollback(db::Posting& p)
{
    p.onRollback([client = gp::Client(settings::gatewayAccount(p.db())), bill = r_.ID_GALAX](QString& text, QString& detail) {
        ui::WaitCursor wait;
        const gp::Outcome cancelled = gp::cancelBill(client, bill);
        if (!cancelled.accepted())
            billLeftAtService(bill, cancelled, text, detail);
    });
}

// The bill is created only for a recurring part that was booked: a part
// given back, or paid otherwise after a refused try, charges no card. Once
// the service holds the bill, a receipt not kept cancels it.
bool ReceiptPosting::recurringBill(db::Posting& p)
{
    if (!r_.recurringBooked())
        return true;
    const gp::Client client(settings::gatewayAccount(p.db()));
    ui::WaitCursor wait;
    gp::Outcome info;
    if (unansweredFound_) {
        info = *std::exchange(unansweredFound_, std::nullopt);
    } else {
        const gp::Outcome created
            = client.send(gp::Operation::createPaymentBill, r_.REQUISICAO_RECORRENTE, gp::kPostingTimeoutMs);
        if (created.outcomeUnknown()) {
            // It may have been created: asked for before the next try creates one.
            r_.unansweredBill = r_.ID_GALAX;
            r_.unansweredRequest = r_.REQUISICAO_RECORRENTE;
            exceptionlog::append(QStringLiteral("GalaxPay: createPaymentBill da fatura %1 sem resposta").arg(r_.ID_GALAX));
        }
        if (created.transportFailed())
            return p.refuse(kRider, kConnectionLost, true);
        if (!created.accepted()) {
            gatewayRefused_ = true;
            return p.refuse(kRider, created.answer[QStringLiteral("message")], true);
        }
        cancelBillOnRollback(p);
        // The tables are held until the commit: what the service said is shown after it.
        const QString message = created.answer[QStringLiteral("message")];
        if (message != QLatin1String("Contrato/Venda cadastrado com sucesso."))
            toldAfterCommit_ << message;
        info = gp::billInfo(client, r_.ID_GALAX, gp::kPostingTimeoutMs);
    }
    if (info.transportFailed())
        return p.refuse(kRider, kConnectionLost, true);
    const gp::Row first = info.answer.rows(QStringLiteral("paymentBill.transactions")).value(0);
    const QString description = first[QStringLiteral("statusDescription")];
    if (!info.accepted() || first[QStringLiteral("status")].trimmed() == QLatin1String("processError")) {
        gatewayRefused_ = true;
        return p.refuse(kRider, description, true);
    }
    if (description != QLatin1String("Capturada na Operadora"))
        toldAfterCommit_ << description;
    contractWanted_ = true;
    return true;
}

void ReceiptPosting::afterRecurringBill()
{
    // What the service said of an accepted bill, when it said anything.
    for (const QString& told : std::exchange(toldAfterCommit_, {}))
        if (!told.trimmed().isEmpty())
            MENSAGEM(kInfo, kRider, told);
    if (std::exchange(contractWanted_, false) && desk_.sacvar2().isOn(QStringLiteral("EnvioContrato")))
        EnvioContrato();
}

void ReceiptPosting::EnvioContrato()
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
        MENSAGEM(kInfo, MENSAGENS(69), e.message());
        return;
    }
    mail::Message m = shell::messageFrom(account);
    if (!email.isEmpty())
        m.bcc = QStringList { email };
    m.subject = QStringLiteral("Contrato Recorrente !!!");
    m.text = QStringList { desk_.sacvar().text(QStringLiteral("ACADEMIA")), desk_.sacvar().text(QStringLiteral("COMPLEMENTO1")),
        QStringLiteral(" "), desk_.sacvar2().text(QStringLiteral("TEXTO_CONTRATO")) }
                 .join(u'\n');
    const std::optional<mail::Server> server = shell::serverOrTell(account);
    if (!server)
        return;
    mail::Connection smtp(account, *server);
    try {
        smtp.connect();
        smtp.send(m);
    } catch (const mail::Error& e) {
        MENSAGEM(kInfo, MENSAGENS(69), e.text());
    }
}

} // namespace qv::receipts
