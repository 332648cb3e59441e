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

namespace qv::receipts {
namespace {

namespace gp = net::galaxpay;

const QString kRider = QStringLiteral("Rider Urar");

} // namespace

// The bill is created only for a recurring part that was booked: a part
// given back, or paid otherwise after a refused try, charges no card.
bool ReceiptPosting::recurringBill(db::Posting& p)
{
    if (!(r_.VALOR_RECORRENTE > Money() && !r_.ID_GALAX.isEmpty()))
        return true;
    const gp::Client client(settings::gatewayAccount(p.db()));
    ui::WaitCursor wait;
    const gp::Outcome created = client.send(gp::Operation::createPaymentBill, r_.REQUISICAO_RECORRENTE, gp::kPostingTimeoutMs);
    if (created.transportFailed())
        return p.refuse(kRider, QStringLiteral("Falha na Conexão!"), true);
    if (!created.accepted()) {
        gatewayRefused_ = true;
        return p.refuse(kRider, created.answer[QStringLiteral("message")], true);
    }
    // The tables are held until the commit: what the service said is shown after it.
    const QString message = created.answer[QStringLiteral("message")];
    if (message != QLatin1String("Contrato/Venda cadastrado com sucesso."))
        toldAfterCommit_ << message;

    const gp::Outcome info = client.call(gp::Operation::getPaymentBillInfo,
                                         gp::Fields().add(QStringLiteral("integrationId"), r_.ID_GALAX), gp::kPostingTimeoutMs);
    if (info.transportFailed())
        return p.refuse(kRider, QStringLiteral("Falha na Conexão!"), true);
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
    for (const QString& told : std::exchange(toldAfterCommit_, {}))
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
        m.bcc = QStringList{email};
    m.subject = QStringLiteral("Contrato Recorrente !!!");
    m.text = QStringList{desk_.sacvar().text(QStringLiteral("ACADEMIA")), desk_.sacvar().text(QStringLiteral("COMPLEMENTO1")),
                         QStringLiteral(" "), desk_.sacvar2().text(QStringLiteral("TEXTO_CONTRATO"))}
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
