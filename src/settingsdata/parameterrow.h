#pragma once
#include "core/money.h"
#include "platform/db/forward.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qv::settingsdata {

// The two one-row parameter tables.
enum class ParameterTable { Sacvar, Sacvar2 };
// As the pages' parameter lists name them.
inline constexpr ParameterTable S = ParameterTable::Sacvar;
inline constexpr ParameterTable S2 = ParameterTable::Sacvar2;

QString tableName(ParameterTable table);
// The name the windows tell the table by: "Controle", "Controle2".
QString screenName(ParameterTable table);

// One setting as stored. A yes/no setting is on only when it holds "Sim"
// exactly; the few rules that act on "Não" alone ask isNao, so that an empty
// or unknown value is neither.
class Setting {
public:
    Setting() = default;
    explicit Setting(const QVariant& stored)
        : v_(stored)
    {
    }

    const QVariant& value() const { return v_; }
    bool isNull() const { return v_.isNull(); }
    QString text() const; // NULL gives ""
    bool isOn() const; // exactly "Sim"
    bool isNao() const; // exactly "Não"
    int integer() const; // NULL or no number gives 0
    double number() const; // NULL or no number gives 0
    Money money() const; // NULL gives 0

private:
    QVariant v_;
};

// A single setting read from the database now (throws db::DbError).
Setting setting(db::Connection& db, ParameterTable table, const QString& column);
// Its statement, for a caller that sends it with others (db::execTogether),
// and the setting read from it once run.
QString settingSql(db::Connection& db, ParameterTable table, const QString& column);
Setting settingOf(db::Query& ran);

// The row of a parameter table as a window holds it: read when opened, then
// changed column by column and written with only the columns that changed,
// as two desks saving the same row have always overwritten each other's
// values one column at a time.
class ParameterRow {
public:
    ParameterRow(db::Connection& db, ParameterTable table);

    // Reads the row; throws db::DbError when the table cannot be read or has no row.
    void open();
    // The same from rowSql() run by the caller, with others in one exchange.
    QString rowSql() const;
    void open(db::Query& ran);
    // Drops the row and any change not written.
    void close();
    bool isOpen() const { return open_; }
    ParameterTable table() const { return table_; }

    // The value as changed, or as read. Unknown columns are a program error
    // (std::invalid_argument).
    Setting setting(const QString& column) const;
    QString text(const QString& column) const { return setting(column).text(); }
    bool isOn(const QString& column) const { return setting(column).isOn(); }
    void setValue(const QString& column, const QVariant& value);
    bool isModified() const { return !changed_.isEmpty(); }

    // Writes the changed columns (texts cut to their width); throws
    // db::DbError, also when the table no longer has the row. The caller
    // holds the transaction, and reads the row again after a rollback.
    void post();
    // Forgets the changes not written.
    void cancel();

private:
    QString key(const QString& column) const;

    db::Connection& db_;
    ParameterTable table_;
    bool open_ = false;
    QHash<QString, QString> names_; // upper-case key -> column name
    QHash<QString, QVariant> read_; // as read
    QHash<QString, QVariant> changed_; // not written yet
    QStringList order_; // keys in the order they were changed
};

} // namespace qv::settingsdata
