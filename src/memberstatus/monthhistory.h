#pragma once
#include "core/money.h"
#include "platform/db/connection.h"

#include <QDate>
#include <QStringList>
#include <array>
#include <optional>

// What a member paid in one calendar month: the totals by kind of receipt
// and by means of payment, and the receipt-by-receipt listing of the ledger.

namespace qv::memberstatus {

// The kinds in the order the overlay lists them.
enum MonthKind {
    KindMatricula,
    KindMedica,
    KindFuncional,
    KindReavaliacao,
    KindNutricional,
    KindMensal,
    KindPlano,
    KindShop,
    KindArmario,
    KindOutros,
    KindBaixaPendencia,
    KindCount
};

struct KindLabel {
    const char* caption; // "Matrícula"
    const char* amount; // LBLMATRICULA
};
const KindLabel& kindLabel(int kind);

struct MonthTotals {
    QDate first, last; // the month's first and last day
    std::array<Money, KindCount> kinds {};
    Money total; // of the kinds
    Money dinheiro, cheque, cartao, pendencia;
    Money received; // of the four means
};

// The month's first and last day, February of a leap year to the 29th.
std::pair<QDate, QDate> monthPeriod(int year, int month);

// HISTORICO_ALUNOS without the overlay. Rows of the last day count whatever
// their time. Throws db::DbError.
MonthTotals monthTotals(db::Connection& c, const QString& matricula, int year, int month);

// The detail memo's lines for the period: one block per receipt (its
// workstation and number), ledger lines with their total, then its payment
// lines. None when the member has no ledger row in the period. Throws
// db::DbError.
std::optional<QStringList> receiptDetail(db::Connection& c, const QString& matricula, const QDate& first, const QDate& last);

// One line of the detail: the text padded to 19, the amount to 20, blanks
// between them up to 51 characters.
QString detailLine(const QString& text, const QString& amount);

} // namespace qv::memberstatus
