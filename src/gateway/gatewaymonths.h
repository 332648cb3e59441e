#pragma once
#include "platform/db/posting.h"

#include <QDate>
#include <QString>

namespace qv::gateway {

// What every row of one synchronisation run is stamped with: the business
// date of the workstation's register and who posted.
struct SyncStamp {
    QDate businessDay;
    QString operador, usuario, filial;
    int pdr = 0;
    QString receptionist; // the stamped receptionist
};

// The month after the member's last month of a gateway charge (Pagamentos):
// its RECEB row copied from that model month, the model month's activities
// (one row each), and its RECEBE cells. A member with no month of the charge
// gets nothing. Inside the caller's posting.
void Pagamentos(db::Posting& p, const SyncStamp& stamp, const QString& matricula, const QString& billId, qint64 number);

} // namespace qv::gateway
