/*
 * Asks the gateway for a member's bills, looks a bill up in Formarecebe, parses a typed competence
 * and cancels a bill. A cancel goes in a fixed order: its journal row is written, one posting
 * takes the bill back at the gateway and drops its dependants' rows, and the journal row is closed
 * last.
 */
#include "gateway/billhistory.h"

#include "core/exceptionlog.h"
#include "core/messages.h"
#include "platform/db/dberror.h"
#include "platform/net/paymentjournal.h"

namespace qv::gateway {

gp::Outcome billsOf(const gp::Client& client, const QString& matricula)
{
    return client.call(
        gp::Operation::getPaymentBillsByCustomer, gp::Fields().add(QStringLiteral("customerIntegrationId"), matricula.trimmed()));
}

bool billIntegrated(db::Connection& c, const QString& billId)
{
    // A bill paid by several rows counts the same as one paid by a single row.
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM Formarecebe WHERE IdGalax = :MIdGalax"),
                { { QStringLiteral(":MIdGalax"), billId.trimmed() } })
               .toInt()
        > 0;
}

std::optional<QDate> competence(const QString& typed)
{
    // The day is supplied here: "03/2024" becomes 01/03/2024, while "13/2024" or the bare "/" of
    // an unfilled field gives an invalid date and so nullopt.
    const QDate d = QDate::fromString(QStringLiteral("01/") + typed.trimmed(), QStringLiteral("dd/MM/yyyy"));
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

db::PostingResult cancelBill(db::Connection& c, const gp::Client& client, const QString& billId, ChargeTakeBackNotice& notice,
    const QString& matricula, int timeoutMs)
{
    TakeBack takeBack(c, client);
    ChargeTakeBack t = ChargeTakeBack::wholeBill(billId.trimmed());
    t.transactionsFirst = true;
    t.matricula = matricula;
    t.purpose = TakeBackFor::HistoryCancel;
    t.timeoutMs = timeoutMs;
    // Written first: a cancel left half-way is finished later as a cancel,
    // not told as a reversal to redo.
    gp::Journal journal(c);
    std::optional<qint64> cancelling;
    try {
        cancelling = journal.cancelling(t.billId, matricula);
    } catch (const db::DbError& e) {
        // The journal cannot be written: nothing is sent.
        exceptionlog::append(QStringLiteral("GalaxPayDiario: ") + e.message());
        notice.refused = true;
        notice.detail = MENSAGENS(65) + QStringLiteral(" GalaxPayDiario");
        notice.tell();
        return db::PostingResult::Failed;
    }
    const db::PostingEnd end = postTakingBack(c, takeBack, [&](db::Posting& p) {
        p.onFailure(kRiderUrar, QStringLiteral("Falha na Conexão!"));
        dropBillDependants(p, t.billId);
        return takeBack.step(p, t, 0);
    });
    db::tell(end);
    try {
        // Reached for a failed posting as well as a committed one; the result returned below does
        // not depend on it.
        journal.cancelEnded(*cancelling);
    } catch (const db::DbError&) {
        // Left open, it is asked about at the next settle.
    }
    // Replaces what the caller passed in, so connectionLost can be read after the return.
    notice = takeBack.notice;
    notice.tell();
    return end.result;
}

} // namespace qv::gateway
