#pragma once
#include "platform/db/builtquery.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <functional>

// The defaulter rule: who has not paid a month, by fee, plan, activity or
// locker. Every month-based list and count of members (the defaulter reports,
// the follow-up lists, the marketing lists, the billing and processes
// reports) asks it here. It only reads: an open membership period (FINAL
// NULL) reaches every month, so its end month (ENTRADASAIDA.ANOMESF, kept for
// closed periods) is never compared, and no list writes a row or waits on
// another desk's.
//
//   db::Query q = memberstatus::defaulterQuery(c, choice).query(c);
//   ... read q ...
//
// or RELATORIO_INADIMPLENTES(c, choice, read), which does just that.

namespace qv::memberstatus {

enum class DefaulterKind { Fee, Plan, Activity, Locker };

// Which due days the list takes: one day, every day, or a range of days.
enum class DueDays { Parcial, Todos, Periodo };

struct DefaulterChoice {
    DefaulterKind kind = DefaulterKind::Fee;
    int month = 0; // 1 to 12
    int year = 0;
    DueDays days = DueDays::Todos;
    int firstDay = 0; // Parcial and Periodo
    int lastDay = 0; // Periodo
    // The fee or plan code (3 characters) or activity code (2); empty, "999"
    // or "99": every one. Not used for lockers.
    QString code;
    bool byName = false; // ordered by name within each due day, else by number
    // The marketing lists: one row per member (an activity's member once,
    // A.BOLSISTA in place of the activity's columns), ordered by due day only.
    bool perMember = false;
    // Only who takes e-mail: an address and RECEBER_EMAIL 'Sim'.
    bool emailOnly = false;
    // Only the columns a list of names keeps: MATRICULA, NOME,
    // DIA_VENCIMENTO and CODIGO, in the same rows and order (not for lockers
    // nor per member).
    bool keysOnly = false;
    // The follow-up lists judge by days of their own (none: the month's):
    // the day a lock must cover to keep the member off (else the month's
    // last day), and the month his open period must have begun by (only its
    // month and year count; else the month itself).
    QDate lockDay;
    QDate begunBy;
};

// The first and last day of the month (29/02 in a leap year).
QDate monthFirstDay(int month, int year);
QDate monthLastDay(int month, int year);
// "yyyymm" of the month.
QString yearMonthText(int month, int year);

// The defaulters of the choice. Columns: MATRICULA, NOME, ENDERECO, BAIRRO,
// ESTADO, CEP, DIA_VENCIMENTO, TELEFONE, TELEFONECOM, TELEFONE_CELULAR, RADIO,
// EMAIL, OBSERVACAO, VALOR, and (not for lockers) CODIGO and DESCRICAO of the
// fee, plan or activity; ordered by CODIGO, due day, then number or name.
// perMember: by due day, then number or name; for activities BOLSISTA in
// place of VALOR, CODIGO and DESCRICAO. Throws db::DbError for a month
// outside 1..12.
db::BuiltQuery defaulterQuery(db::Connection& c, const DefaulterChoice& choice);

// The month's head counts: the members who owe it (any member, fee or plan,
// by the rule above) and the free-access members with an open period begun
// by it.
struct MonthHeadCounts {
    int defaulters = 0;
    int freeAccess = 0;
};
MonthHeadCounts countMonth(db::Connection& c, int month, int year);
// The first of those counts alone, for a report that needs no other.
int countDefaulters(db::Connection& c, int month, int year);
// The same count for each of the months from first's on, in one statement:
// year * 100 + month -> the month's defaulters (a month nobody owes may be
// missing).
QHash<int, int> countDefaulters(db::Connection& c, const QDate& first, int months);

// The defaulters of the choice, read by `read`. Throws db::DbError.
void RELATORIO_INADIMPLENTES(db::Connection& c, const DefaulterChoice& choice, const std::function<void(db::Query&)>& read);

} // namespace qv::memberstatus
