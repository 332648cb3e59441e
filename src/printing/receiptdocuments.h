#pragma once
#include "core/money.h"
#include "printing/documentparts.h"

#include <QList>
#include <QString>
#include <QStringList>

// The documents a receipt prints: the fee and plan receipt, the dependants'
// receipt, the rescheduling and series set-up tickets, the free-text letter,
// the medical certificate and the evaluation notice. Each routine prints on
// the fiscal printer (type 1), on the receipt printer (type 0) or not at all
// (any other type), as printDocument does.

namespace qv::printing {

// A receipt of fees, a plan and other items. An amount is printed or sold
// only when it is above zero.
struct FeeReceipt : VoucherHead {
    // A booked evaluation: amount net of its discount, and its notes.
    struct Evaluation {
        qv::Money amount, discount;
        QString evaluator, observation;
        QString dateLine; // date and time of the booking as one printable line
    };
    using OtherItem = OtherReceiptItem;

    QString title; // "RECIBO", "RECIBO PROVISORIO DE SERVICOS - RPS", "REEMISSAO", "ESTORNO"
    QString memberNumber, memberName;
    QString referenceMonth; // first month charged, "mm/yyyy"
    QString dueDay;
    int months = 0; // months charged

    qv::Money enrolment, enrolmentDiscount; // enrolment net of its discount
    Evaluation medical, functional, reevaluation, nutritional;
    qv::Money monthlyFee; // above 0 when monthly fees are charged
    qv::Money plan; // above 0 when a plan is charged
    qv::Money locker;
    bool suspension = false; // the months or plan are charged as a suspension fee
    qv::Money monthsOrPlanTotal;
    qv::Money dependantsTotal;
    qv::Money monthlyUnitPrice;
    qv::Money registrationDiscount;
    qv::Money discount; // given at the desk
    qv::Money increase; // fine on the months
    double issRate = 0; // percent; the coupon items' tax rate
    qv::Money issAmount, totalReceived;
    qv::Money cash, cheque, card, pending, total;
    QString planLine; // plan code and name
    qv::Money planUnitPrice;
    QString observation;
    QStringList dependants; // number and name; an empty entry ends the list
    qv::Money otherItemsTotal; // above 0 when other items are charged
    QList<OtherItem> otherItems;

    QString municipalRegistration; // empty: no line, as the CNPJ
};

// The receipt of one dependant; printed on the receipt printer only.
struct DependantReceipt : VoucherHead {
    QString title;
    QString dependantNumber, dependantName;
    qv::Money value, discount, surcharge, total;
    QString referenceMonth; // "MM/YYYY"
    int months = 0; // 0 for a plan and for a re-issue
};

// A booked appointment: an evaluation moved to a new date, or a training
// series to be set up.
struct AppointmentTicket : VoucherHead {
    QString memberNumber, memberName;
    QString description; // the evaluation kind, or "Montagem de Serie"
    QString date, time;
    QString evaluator; // the evaluator or the trainer; may be empty
    QString observation; // may be empty
};

// A letter of ready-made lines, printed once.
// The printer's copies are not used.
struct FreeTextTicket : DocumentHead {
    QStringList lines;
};

// The doctor's form, printed once.
// The printer's copies are not used.
struct MedicalCertificate : DocumentHead {
    QString memberNumber, memberName;
    QString planLine; // plan code and name; may be empty
};

// The rules of the evaluations and the ones booked, printed once.
// The printer's copies are not used.
struct EvaluationNotice : DocumentHead {
    // An evaluation is listed when its amount is above 0.
    struct Booking {
        qv::Money amount;
        QString line; // "Avaliacao Medica     : " and the like, date and time
    };
    QString memberNumber, memberName;
    Booking medical, functional, reevaluation, nutritional;
};

} // namespace qv::printing

bool IMPRIME_RECIBO(const qv::printing::FeeReceipt& receipt);
bool IMPRIME_DEPENDENTES(const qv::printing::DependantReceipt& receipt);
bool IMPRIME_REMARCACAO_AVALIACAO(const qv::printing::AppointmentTicket& ticket);
bool IMPRIME_MONTAGEM_SERIE(const qv::printing::AppointmentTicket& ticket);
bool IMPRIME_TEXTO_LIVRE(const qv::printing::FreeTextTicket& ticket);
bool IMPRIME_ATESTADO(const qv::printing::MedicalCertificate& certificate);
bool IMPRIME_COMUNICADO(const qv::printing::EvaluationNotice& notice);

// The digits of a fiscal amount: the value formatted with a zero-padded mask
// such as "000000.000" (decimals: the places of the mask), without its comma.
// 123,45 with "000000.000" gives 000123450.
void VALOR_DIGITOS_FISCAL(QString& out, const QString& mask, int decimals, const qv::Money& value);
void VALOR_DIGITOS_FISCAL(QString& out, const QString& mask, int decimals, double value);
