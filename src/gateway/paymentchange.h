#pragma once
#include "core/money.h"
#include "platform/db/posting.h"
#include "printing/saledocuments.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace qv::receipts {
class PaymentForms;
}

// A month a member paid by the gateway's recurring card charge, paid again at
// the desk in cash, cheques, cards or a pending debt: its receipt rows moved
// to a new receipt of this desk, its gateway card row replaced by the new
// payment rows, the instalment charged back or cancelled at the gateway, all
// in one transaction; the exchange receipt printed once it is kept.

namespace qv::gateway {

// The month's keys: its RECEB row (member, workstation, receipt number), the
// charge, the month, and its gateway card row.
struct GatewayMonth {
    QString matricula;
    int pdr = 0;
    int numero = 0;
    QString billId;
    int month = 0, year = 0;
    // Of the card row:
    qint64 row = 0; // its ID
    int GIntParcela = 0; // NumParcelasGalax
    QString MOPERACAO; // the kind of receipt the month was
    QString operador; // the operator who took it
    QDate MDATA_PGTO; // DATA_PAGTO
    Money MVTOTAL; // VALOR_CARTAO cut to cents: what the desk now takes
    Money charged; // VALOR_CARTAO as held: what the service was asked, to the cent rounded
    QDate capture; // DataCapturaGalax
};

// The month's card row of that charge and receipt whose capture falls in the
// month: none when there is none, it is already settled or of instalment 0.
// Throws db::DbError.
std::optional<GatewayMonth> TBLFORMARECEBESEEK(
    db::Connection& c, const QString& matricula, int pdr, int numero, const QString& billId, int month, int year);

struct PaymentChange {
    GatewayMonth month;
    QString GStrCodigoRecepcionista; // the code typed at the window; unused unless per receptionist
    QString memberName; // as the receipt names him
    // The exchange receipt; IMPRIME_TROCA unless replaced.
    std::function<bool(const printing::PaymentExchange&)> print;
    int gatewayTimeoutMs = 0; // 0: each operation's own
};

// Posts the change of the month paid as the complete split says. Refused
// with "Rider Urar" and the gateway's text (or "Pagamento já compensado!"
// when another desk changed the month first), Failed with the failed
// table's message; nothing is kept either way. NUMERO_CUPOM_ATUAL takes the
// number once committed. What is to be told comes back, the printer's
// problem after the end.
db::Posted ConfirmaTroca(db::Connection& c, const PaymentChange& change, const receipts::PaymentForms& split);

} // namespace qv::gateway
