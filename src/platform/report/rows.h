#pragma once
#include "core/money.h"
#include "platform/db/forward.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

namespace qv::report {

// One row as a report sees it: a copy of the values, so that the engine can
// hold the row it prints and the one after it while the source reads on.
// Column names are looked up without regard to case (PostgreSQL lowers them).
class Row {
public:
    class Columns {
    public:
        explicit Columns(const QStringList& names);
        int indexOf(const QString& name) const { return index_.value(name.toLower(), -1); }
        const QStringList& names() const { return names_; }

    private:
        QStringList names_;
        QHash<QString, int> index_;
    };

    Row() = default;
    Row(std::shared_ptr<const Columns> columns, QVector<QVariant> values);

    // True for the empty row of a report without rows: every value is NULL.
    bool isEmpty() const { return !columns_; }
    bool has(const QString& column) const { return columns_ && columns_->indexOf(column) >= 0; }
    // Throws std::out_of_range for a column the source does not have.
    QVariant value(const QString& column) const;
    QVariant value(int index) const { return index >= 0 && index < values_.size() ? values_[index] : QVariant(); }
    bool isNull(const QString& column) const { return value(column).isNull(); }
    QString text(const QString& column) const; // NULL gives ""
    int integer(const QString& column) const { return value(column).toInt(); }
    double real(const QString& column) const { return value(column).toDouble(); }
    Money money(const QString& column) const { return Money::fromVariant(value(column)); }
    QDate date(const QString& column) const;
    QDateTime dateTime(const QString& column) const;
    bool flag(const QString& column) const { return value(column).toBool(); }
    QByteArray blob(const QString& column) const { return value(column).toByteArray(); }
    QStringList columns() const { return columns_ ? columns_->names() : QStringList(); }

private:
    std::shared_ptr<const Columns> columns_;
    QVector<QVariant> values_;
};

// Where a report's rows come from. A source hands out one row at a time, so
// that a report over a year of rows never holds more than a couple of them.
class RowSource {
public:
    virtual ~RowSource() = default;
    // The next row into `row`; false at the end.
    virtual bool next(Row& row) = 0;
};

// Rows held in memory: small lists and tests.
class ListRows final : public RowSource {
public:
    ListRows(const QStringList& columns, QList<QVariantList> rows);
    bool next(Row& row) override;

private:
    std::shared_ptr<const Row::Columns> columns_;
    QList<QVariantList> rows_;
    qsizetype at_ = 0;
};

// Rows of a database query, fetched as they are read. A query that has not
// run yet is made forward-only and run here. One that a window has already
// opened (with setStreaming(true)) is read from where it stands: a window
// that looked at the first row to see whether there is any gets it printed.
class QueryRows final : public RowSource {
public:
    explicit QueryRows(db::Query& query);
    bool next(Row& row) override;

private:
    db::Query& query_;
    std::shared_ptr<const Row::Columns> columns_;
    bool onRow_ = false; // the query stands on a row not yet handed out
};

} // namespace qv::report
