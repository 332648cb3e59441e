#pragma once
#include "core/money.h"
#include "platform/db/posting.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>

namespace qv::finance {

// ---------------------------------------------------------------- entry numbers

// The number after the last one: five digits, "00001" for none and after "99999".
QString numberAfter(const QString& last);
// The number a new row of a back-office table (Apagar, Areceber, Deposito,
// TransfCC) would get now: the last row by ID plus one. Only a proposal: the
// saved number is the one allocateEntryNumber gives.
QString proposedEntryNumber(db::Connection& c, const QString& table);
// The number a new row gets, taken inside the saving transaction: the table is
// locked until it ends, and a number some row already has is stepped past, so
// that two desks never give two entries one number.
QString allocateEntryNumber(db::Connection& c, const QString& table);

// ---------------------------------------------------------------- amounts

// An amount typed into a back-office money edit, read as every money field
// of the desk reads it ("1.234,56", "1.234", "12.5"); 0 when empty or no amount.
Money typedValue(const QString& text);

// ---------------------------------------------------------------- payment forms

// The payment-form row of money paid or received in the back office:
// operator "RE", the user, the date as movement, due and exchange date, the
// entry's number, and no register, receipt or member.
db::Values backOfficePaymentForm(const QString& operacao, const QString& kind, const QDate& day, const Money& value,
    const QString& lancamento, const QTime& hora);

// ---------------------------------------------------------------- charts

// The two charts of account types.
struct Chart {
    QString table; // "TipoApagar"
    bool investment; // has the Investimento mark
};
const Chart& payableChart();
const Chart& receivableChart();
// A code of the chart compared as a number ("07" is "7").
bool chartHasCode(db::Connection& c, const Chart& chart, const QString& code);

// ---------------------------------------------------------------- entries

// A side of the entries: payables or receivables.
struct EntrySide {
    QString table; // "Apagar"
    QString chart; // "TipoApagar"
    QString operacao; // "APAGAR": the payment-form rows' operation
    QString paidDate; // "DATA_PAGO"
    QString paidValue; // "VALOR_PAGO"
};
const EntrySide& payables();
const EntrySide& receivables();

struct Entry {
    QVariant id; // none for a new entry
    QString lancamento; // given by the save of a new entry
    QDate data;
    QString tipo;
    QString historico;
    Money valor;
    bool paid = false; // "Pago" / "Recebido" ticked
};

// Writes an entry, new or changed, with its payment-form row when it is
// saved as paid, in one posting. A changed entry is read again in the
// transaction: one settled meanwhile is refused ("Dado não pode ser alterado !").
db::PostingResult saveEntry(db::Connection& c, const EntrySide& side, Entry& entry);
// Deletes an entry unless it has been settled meanwhile ("Dado não pode ser excluído !").
db::PostingResult deleteEntry(db::Connection& c, const EntrySide& side, const QVariant& id);
// Whether the entry stands settled in the database now.
bool entrySettled(db::Connection& c, const EntrySide& side, const QVariant& id);

} // namespace qv::finance
