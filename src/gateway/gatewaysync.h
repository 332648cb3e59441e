#pragma once
#include "gateway/paidinstalments.h"
#include "platform/net/galaxpay.h"

#include <functional>

// The synchronisation with the payment gateway over a period of days: every
// transaction updated in it is read from the service and handed by its status
// to the posting of a paid instalment, the removal of a cancelled one or the
// blocking of the members of a charge that failed. Each gateway transaction
// is one database transaction; those handled before a failure stay.

namespace qv::gateway {

// The statuses of a paid instalment, and of a cancelled one.
bool paidStatus(const QString& status);
bool cancelledStatus(const QString& status);

// The cancelled instalment's month removed for the holder and the dependants
// of the member register, with its activities, year-row cells and card row:
// the card row the transaction heard can be told to be (tellRow) and the
// month written beside it. A charge whose card and month rows differ in
// number is left alone. False where the card row cannot be told: nothing is
// written, and the caller lists the transaction.
bool Cancela_parcela(db::Posting& p, const QString& matricula, const QString& billId, int instalment, const QString& transaction);

// The member blocked at the turnstile and the failure put at the top of his
// history, and the holder's card row `card` of the instalment unsettled.
void Pendencia_Cadastro(
    db::Posting& p, const QString& matricula, qint64 card, const PaidTransaction& t, const QString& description);

// A failed instalment: Pendencia_Cadastro for the holder and each dependant
// the charge covers, on the holder's card row the transaction can be told to
// be (tellRow); nothing when the instalment has no card row. False where the
// row cannot be told: nothing is written, and the caller lists the transaction.
bool failedInstalment(db::Posting& p, const PaidTransaction& t, const QString& description);

enum class SyncEnd {
    Finished, // walked to the end, or the service answered other than "True"
    Failed, // "Rider Urar" / "Falha na Conexão!" told; the window closes
};

struct SyncProgress {
    std::function<void(int bills)> started;
    std::function<void(int position)> moved;
};

// Pgto_GalaxPay over the days from `first` to `last`. The transactions paid,
// cancelled or failed whose card row here cannot be told are added to
// `untold`, nothing written for them.
SyncEnd Pgto_GalaxPay(db::Connection& c, const net::galaxpay::Client& client, const QDate& first, const QDate& last,
    SyncStamp& stamp, const SyncProgress& progress = {}, QList<UntoldTransaction>* untold = nullptr);

// The stamp of a run on this workstation: its last register's day and
// operator (OPERADOR_ATUAL takes it), and the receptionist typed, or the
// operator when the cash is not kept per receptionist. None without a register.
std::optional<SyncStamp> syncStamp(db::Connection& c, const QString& RECEPCIONISTA_INTEGRACAO);

} // namespace qv::gateway
