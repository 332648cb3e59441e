#pragma once
#include "members/memberlookups.h"
#include "platform/db/connection.h"
#include "platform/db/posting.h"

#include <QDate>
#include <QStringList>
#include <QVariantHash>
#include <memory>
#include <optional>

namespace qv::followup {

// The one outcome with a meaning of its own: the person leaves the list.
inline const QString kContactMade = QStringLiteral("Contato realizado");
// The outcomes of a call, in the order the lists offer them.
const QStringList& outcomes();
// The member's contact columns a caller may correct during the call.
const QStringList& contactColumns();

// One telephone list's log and the member tables a call writes. The log keeps
// one row per person, made by the first call and edited by the later ones.
struct CallLog {
    QString table;
    // The member table the list is read from: its row gets the contact columns.
    QString listTable;
    // The other member table that gets the same contact columns (none: "").
    QString mirrorTable;
    // The log's columns the panel edits besides the date and the outcome.
    QStringList answers;
    // Retorno must be answered ("Sim" or "Não").
    bool askReturn = false;
    // Retorno kept in capitals ("SIM", "NÃO").
    bool upperReturn = false;
    // The person's own row is the log (visitors): found by number, the call's
    // date, user and receptionist stamped on it at every opening.
    bool ownRow = false;
    QString dateColumn = QStringLiteral("Data");
    // The member's contact columns written to both member tables.
    QStringList contact = contactColumns();
};

// The logs of the absent, returning and new members.
const CallLog& absentLog();
const CallLog& returningLog();
const CallLog& newLog();
// The logs of the dropouts, the defaulters and the visitors.
const CallLog& dropoutLog();
const CallLog& defaulterLog();
const CallLog& visitorLog();

// A call as the panel holds it, from its opening to Confirma.
struct Call {
    QString matricula;
    QVariant id; // the log row; invalid while the row is new
    // Data and STATUS of the row when the panel opened (today and none for a new row).
    QDate openedDate;
    QString openedStatus;
    QString status1, status2;
    // Who made the first call: written only with a new row.
    QString filial, usuario, recepcionista;
    QVariantHash contact; // contactColumns()
    QVariantHash answers; // the log's answers, RETORNO among them
    QString date; // Data as typed ("dd/mm/yyyy"; empty or the blank mask for none)
    QString status;
};

// The person's log row (the first by ID), or a new one dated today with this
// workstation's branch, the user and the receptionist. Throws db::DbError.
Call openCall(db::Connection& c, const CallLog& log, const QString& matricula, const QString& receptionist);

// The first answer refused ("Dado INCORRETO !" with its detail) and the
// column whose box takes the focus; none when the call may be saved.
struct CallRefusal {
    QString detail;
    QString column;
};
std::optional<CallRefusal> checkCall(const CallLog& log, const Call& call);

// The contact columns on both member tables and the log row, in one
// transaction: the list's member row must be there, its copy in the other
// member table need not. The history moves on only when the call's date differs from
// the one the row had: STATUS2 takes STATUS1 and STATUS1 the outcome before.
// A failure keeps nothing and is told with "Banco de Dados".
db::PostingResult saveCall(db::Connection& c, const CallLog& log, Call& call);

// What the lists have in common: the person has no log row with "Contato realizado".
QString notContacted(const QString& logTable, const QString& number = QStringLiteral("a.MATRICULA"));

// The candidates of the absent list: active, not suspended, not on a
// scholarship, the latest access before today minus days, no contact made
// yet; with payersOnly a RECEB row of the month of today.
struct FeeFilter {
    enum Kind { All, Fee, Plan } kind = All;
    QString code; // empty or "XXX": every code the catalogue has
};
struct Candidates {
    QString condition;
    db::Params params;
    // A list read beforehand, a person standing in it once per row.
    std::optional<QList<members::MemberRow>> rows;
    // Or such a list kept in this table of the connection (MATRICULA, NOME,
    // CODIGO, ORDEM in the order the rule gave), read a page at a time; made
    // again, by the rule, on a fresh session of the connection while its
    // reader holds kept.
    QString keptIn;
    std::shared_ptr<db::KeptInSession> kept;
};
Candidates absentCandidates(const QDate& today, int days, bool payersOnly, const FeeFilter& fee);
// New members (enrolled and registered the same day) or returning ones
// (registered again) of the period, both bounds included.
Candidates newCandidates(const db::Dialect& d, bool returning, const QDate& first, const QDate& last, const FeeFilter& fee);

// Members whose exit lies in the period, no contact made yet.
Candidates dropoutCandidates(const db::Dialect& d, const QDate& first, const QDate& last, const FeeFilter& fee);
// Visitors registered in the period whose latest call did not reach them.
Candidates visitorCandidates(const db::Dialect& d, const QDate& first, const QDate& last);

// The defaulters whose due day lies in the stretch of the period (one month
// number, the first date not after the final one) and who have not paid the
// final date's month, are not locked on the final date and whose open period
// began by the first date's month, by fee, plan or activity (one row per
// activity), no contact made yet. Kept in a table of this connection; nothing
// else is written. A read that fails throws db::DbError.
enum class DefaulterBasis { Fee, Plan, Activity };
Candidates defaulterCandidates(
    db::Connection& c, const QDate& first, const QDate& last, DefaulterBasis basis, const QString& code);

// The days box read as "Filtrar" reads it: anything but 1 to 99 is 1.
int absentDays(const QString& typed);

// The member's latest access: its day and its kind of access, or none.
struct LastAccess {
    QDate date;
    QVariant status;
};
std::optional<LastAccess> lastAccess(db::Connection& c, const QString& matricula);
// The words shown for a kind of access and their colour.
struct AccessShown {
    QString text;
    QString colour;
};
AccessShown accessShown(const QVariant& status);

} // namespace qv::followup
