#include "gateway/chargereversal.h"

#include "core/messages.h"

namespace qv::gateway {
namespace {

bool refuse(db::Posting& p, const gp::Outcome& o, const QString& refusalText, ChargeTakeBackNotice& notice)
{
    notice.refused = true;
    notice.connectionLost = o.transportFailed();
    return p.refuse(kRiderUrar, o.transportFailed() ? QStringLiteral("Falha na Conexão!") : refusalText, true);
}

} // namespace

gp::Outcome CancelaContratoVenda_GalaxPay(const gp::Client& client, const QString& billId, int timeoutMs)
{
    return gp::cancelBill(client, billId, timeoutMs);
}

gp::Outcome EstornoContratoVenda_GalaxPay(const gp::Client& client, const QString& billId, const gp::Scope& scope, int timeoutMs)
{
    return gp::chargeBackOrCancel(client, billId.trimmed(), scope, timeoutMs);
}

void ChargeTakeBackNotice::tell() const
{
    if (!warning.isEmpty())
        MENSAGEM(kInfo, kRiderUrar, warning);
}

void dropBillDependants(db::Posting& p, const QString& billId)
{
    p.step(QStringLiteral("RecorrenteDependentes"), [&] {
        p.db().exec(QStringLiteral("DELETE FROM RecorrenteDependentes WHERE IdGalax = :pIdGalax"),
            { { QStringLiteral(":pIdGalax"), billId } });
    });
}

bool takeBackCharge(db::Posting& p, const gp::Client& client, const ChargeTakeBack& t, ChargeTakeBackNotice& notice)
{
    const auto bill = [&] {
        if (!t.cancelBill)
            return true;
        const gp::Outcome o = CancelaContratoVenda_GalaxPay(client, t.billId, t.timeoutMs);
        if (o.accepted())
            return true;
        if (o.refused() && t.notCancellableWarns && o.message == kBillNotCancellable) {
            notice.warning = QStringLiteral("Confirmar no Histórico Recorrente o Cancelamento.\n\r") + o.message;
            return true;
        }
        notice.billRefused = true;
        return refuse(p, o, o.message, notice);
    };
    const auto transactions = [&] {
        const gp::Outcome o = EstornoContratoVenda_GalaxPay(client, t.billId, t.scope, t.timeoutMs);
        if (o.accepted())
            return true;
        return refuse(p, o, o.message, notice);
    };
    return t.transactionsFirst ? transactions() && bill() : bill() && transactions();
}

} // namespace qv::gateway
