#pragma once
#include "platform/db/connection.h"
#include "platform/report/report.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <QVariant>
#include <memory>
#include <optional>

// The turnstile's rows as the front desk and the managers read them: today's
// list, the access report and the class attendance statistics. The
// access-control program writes the tables; nothing here writes them.

namespace qv::classes {

// The day the front-desk boards show: the cash day of the newest register
// while it is not finished; none when it is finished or there is none.
std::optional<QDate> openAccessDay(db::Connection& c);

// ---------------------------------------------------------------- today's list

// The rows of AcessoDia of the day, counted on the day's index: what the
// list polls each second.
qint64 accessesOfDay(db::Connection& c, const QDate& day);

struct AccessRow {
    QString matricula, nome, status;
    QTime hora;
    QVariant filial;
};

enum class AccessSearch { Number, Name };

// ACESSOONLINE: the day's accesses. With the edit empty every member but
// '9999999999'; else the confirmed search: a member number, or the names
// beginning with the text (case and accents aside). Newest first by hour,
// else by number or name, then hour.
QList<AccessRow> accessList(
    db::Connection& c, const QDate& day, AccessSearch mode, bool editEmpty, const QString& search, bool byHour);

// ---------------------------------------------------------------- the access report

enum class AccessKind { Member, Employee, Visitor, Branch };
enum class AccessOrder { Number, Name, Hour };
enum class ExpiredEvaluation { Medical, Functional, None };

struct AccessChoices {
    AccessKind kind = AccessKind::Member;
    QString firstCode, lastCode; // padded; both empty: every code
    QDate from, to;
    QTime hourFrom, hourTo;
    AccessOrder order = AccessOrder::Number;
    QString status; // "L", "S", "H"; empty for every situation
    ExpiredEvaluation expired = ExpiredEvaluation::None;
    bool synthetic = false, gympass = false;
    QDate today; // the expired evaluations count back from it
};

// RELATORIO_ACESSO (members or employees), RELATORIO_ACESSOVIS (visitors) and
// RELATORIO_ACESSOFILIAL (members of other units), run and streaming.
db::Query RELATORIO_ACESSO(db::Connection& c, const AccessChoices& choices);
db::Query RELATORIO_ACESSOVIS(db::Connection& c, const AccessChoices& choices);
db::Query RELATORIO_ACESSOFILIAL(db::Connection& c, const AccessChoices& choices);
// The query of the kind.
db::Query accessReportQuery(db::Connection& c, const AccessChoices& choices);

// The layouts of TFRMREIMPCONTROLEACESSO: 1 detailed, 2 visitors, 3 synthetic,
// 4 branch; which one the choices ask for.
int accessLayoutNumber(const AccessChoices& choices);
// The period as typed for the page header.
std::unique_ptr<report::Report> TFRMREIMPCONTROLEACESSO(int layout, const AccessChoices& choices, const QString& fromText,
    const QString& toText, const QString& hourFromText, const QString& hourToText);

// ---------------------------------------------------------------- class statistics

// The columns of TempFrequenciaTurma, in its order.
const QStringList& statisticsColumns();

// RELATORIO_TURMAS: per class (every class for an empty code), the entries of
// its paying members on its days and within its hours, per weekday, with the
// weekdays of the period and the averages; a weekday without entries stays
// NULL. A class without entries has no row. Rows in class order, in the
// columns above. Throws db::DbError.
QList<QVariantList> RELATORIO_TURMAS(db::Connection& c, const QString& classCode, const QDate& first, const QDate& last);

// TFRMREIMPMESTATISTICA_FREQUENCIA_TRUMAS: A4 landscape.
std::unique_ptr<report::Report> TFRMREIMPMESTATISTICA_FREQUENCIA_TRUMAS(const QString& fromText, const QString& toText);

} // namespace qv::classes
