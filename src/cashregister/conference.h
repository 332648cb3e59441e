#pragma once
#include "cashregister/cashdesk.h"
#include "platform/report/document.h"

#include <QDate>
#include <optional>

// The cash conference: the registers one workstation opened on a day, or
// what each receptionist took that day on every workstation. Read only.

namespace qv::cashregister {

struct ConferenceRegister {
    CashRow row;
    QString operatorName;
    QTime closedAt; // HORAFINAL
};

struct ReceptionistMeans {
    QString receptionist, name, kind; // kind: TIPO_RECEBIMENTO
    Money value;
};

struct ConferenceData {
    QList<ConferenceRegister> registers;
    // Only asked for with the receptionist layout.
    QList<ReceptionistMeans> receipts;
    QHash<QString, Money> withdrawals; // by receptionist, the operators' closings left out
};

// None when the workstation opened no register that day. Throws db::DbError.
std::optional<ConferenceData> conferenceData(db::Connection& c, const QDate& day, int pdr, bool perReceptionist);

// The conference's two print layouts.
namespace TFRMREIMPCONFERENCIA {
// "Relatório de Conferência Movimento de Caixa": one block per register,
// the day's totals once its last register is closed.
report::Document registerLayout(const ConferenceData& data, const QString& dayText, int pdr);
// The receipts of the day per receptionist, less their withdrawals.
report::Document receptionistLayout(const ConferenceData& data, const QString& dayText);
} // namespace TFRMREIMPCONFERENCIA

} // namespace qv::cashregister
