#pragma once
#include "platform/db/forward.h"
#include "platform/db/schema.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

namespace qv::db {
class Dialect;
} // namespace qv::db

namespace qv::frame::upgrade {

// One change a step makes to an older database. Every change can meet its
// own result already in place (a table the start-up created at its final
// layout, a step run again) and then leaves it alone.
struct Change {
    enum class Kind {
        AddColumn, // add the column when missing, then fill it
        Widen, // make a text column wider
        CreateTable, // create the table at its layout of that step, when missing
        Right, // a right of Usuarios: 'Não', then 'Sim' for administrators
        PadCode, // codes of three characters, zero-padded on the left
        Statement, // a data statement
        Phones, // telephone numbers as "021" and their digits
        Hooks, // the registered row hooks that write the table
        Report, // each row the query finds written to the log, after the text in value
    };
    Kind kind = Kind::Statement;
    QString table;
    QString column; // AddColumn, Widen, Right, PadCode; Phones: the columns, comma-separated
    QString type; // AddColumn: declared type; Widen: the new type
    QString oldType; // Widen: the type before (the older layout)
    QVariant value; // AddColumn: the value every row gets (invalid: stays NULL)
    QString fillExpr; // AddColumn: an SQL expression instead of a value
    QString fillWhere; // AddColumn: only the rows of this condition are filled
    QString sql; // Statement, Report; CreateTable: the first row, written only with a new table
    bool everyRow = false; // PadCode: empty codes too
};

struct Step {
    int number = 0;
    QString markerTable;
    QString markerColumn; // empty: the table itself is the marker
    // Above 0: the marker column must also be at least this wide (on an
    // engine that keeps text widths).
    int markerWidth = 0;
    // Not empty: while this query finds a row the step is still to run.
    QString pendingSql;
    QList<Change> changes;
};

// The steps in the order they run.
const QList<Step>& steps();
// Every step and change as text: a changed step changes the text.
QString stepsText();

// The characters "0" to "9" of the text, in their order.
QString PegarNumeros(const QString& text);

// True when the database is current: the marker of the newest step that
// adds something is there, and so are those of the steps after it.
bool isCurrent(db::Connection& c);
bool markerPresent(db::Connection& c, const Step& step);

struct Result {
    bool ok = true;
    int failedStep = 0; // the step whose changes were rolled back
    QString error;
    QList<int> ran; // the steps committed by this run
};

// Brings the database up step by step: each step whose marker is missing
// runs in a transaction of its own; the first that fails is rolled back and
// ends the run, so that the next run starts again there. beforeStep is told
// each step about to run.
Result run(db::Connection& c, const std::function<void(int step)>& beforeStep = {});

// The tables as they were just before the given step ran, derived from the
// registry by undoing the later steps (step 1: the oldest layout the upgrade
// knows). Tables the steps touch lose their first rows.
db::SchemaRegistry layoutBefore(int step, const db::SchemaRegistry& registry = db::SchemaRegistry::global());

// The statements that make a text column wide enough for the given type;
// none where the engine does not keep text widths (SQLite).
QStringList widenColumnSql(const db::Dialect& dialect, const QString& table, const db::Column& column);

} // namespace qv::frame::upgrade
