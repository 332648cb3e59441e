#pragma once
#include "core/money.h"
#include "platform/db/forward.h"
#include "platform/ui/forward.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace qv::receipts {

// What the recurring-charge dialog is told of the receipt when the cashier
// ticks the recurring card.
struct RecurringRequest {
    db::Connection* db = nullptr;
    QString matricula;
    Money remaining; // proposed as the value, and its ceiling
    QDate opening; // the register's opening date: the earliest first charge
    bool fee = false; // a monthly fee is charged
    bool plan = false; // a plan is charged
    int planMonths = 0; // the months of the plan charged (0: no plan)
    int monthsTicked = 0;
    int instalments = 1; // proposed
};

// A recurring card part the cashier confirmed: the bill the posting creates
// at the payment service once the receipt is written.
struct RecurringBooking {
    Money value;
    QDate firstCharge;
    int instalments = 1;
    QString cardNumber; // masked
    QString billId; // the bill's integration id
    QString kind; // "Contrato" or "Venda"
    QString instalmentKind; // "Parcelada" or "Indeterminada"
    QByteArray request; // the createPaymentBill body, sent as it is
};

// The recurring-charge dialog lives with the payment gateway, which installs
// it when its windows are registered: none, and the recurring card is not
// offered. Answers the booking, or none when the cashier cancelled.
using RecurringDialog = std::function<std::optional<RecurringBooking>(const RecurringRequest&, QWidget* parent)>;
void setRecurringDialog(RecurringDialog dialog);
const RecurringDialog& recurringDialog();

} // namespace qv::receipts
