#include "gateway/billhistory.h"

#include "platform/db/dberror.h"

namespace qv::gateway {

gp::Outcome billsOf(const gp::Client& client, const QString& matricula)
{
    return client.call(
        gp::Operation::getPaymentBillsByCustomer, gp::Fields().add(QStringLiteral("customerIntegrationId"), matricula.trimmed()));
}

bool billIntegrated(db::Connection& c, const QString& billId)
{
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM Formarecebe WHERE IdGalax = :MIdGalax"),
                { { QStringLiteral(":MIdGalax"), billId.trimmed() } })
               .toInt()
        > 0;
}

std::optional<QDate> competence(const QString& typed)
{
    const QDate d = QDate::fromString(QStringLiteral("01/") + typed.trimmed(), QStringLiteral("dd/MM/yyyy"));
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

db::PostingResult cancelBill(db::Connection& c, const gp::Client& client, const QString& billId, ChargeTakeBackNotice& notice,
    const QString& matricula, int timeoutMs)
{
    TakeBack takeBack(c, client);
    ChargeTakeBack t;
    t.billId = billId.trimmed();
    t.transactionsFirst = true;
    t.matricula = matricula;
    t.purpose = TakeBackFor::HistoryCancel;
    t.timeoutMs = timeoutMs;
    const db::PostingResult result = postTakingBack(c, takeBack, [&](db::Posting& p) {
        p.onFailure(kRiderUrar, QStringLiteral("Falha na Conexão!"));
        dropBillDependants(p, t.billId);
        return takeBack.step(p, t, 0);
    });
    notice = takeBack.notice;
    notice.tell();
    return result;
}

} // namespace qv::gateway
