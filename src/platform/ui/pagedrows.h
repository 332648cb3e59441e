#pragma once
#include "platform/db/connection.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QVariant>
#include <functional>

class QStandardItem;
class QStandardItemModel;
class QTableView;

namespace qv::ui {

// The rows of a large table in the order of its unique key, for a grid that
// holds a stretch of them, never the whole table: it opens on the first or
// the last page, and the page before or after the stretch is read and added
// whenever the grid reaches its top or its bottom. Reading again reads fresh
// every row of the stretch (and, at the end, what was added since).
class PagedRows : public QObject {
public:
    using Row = QHash<QString, QVariant>;
    using Shown = std::function<QList<QStandardItem*>(const Row&)>;
    static constexpr int kPage = 100;

    // rows: the owner's list of the rows held, kept in step with the model.
    PagedRows(db::Connection& db, QTableView* grid, QStandardItemModel* model, QList<Row>& rows, Shown shown);
    // table: a table with no alias; condition (or empty) over its columns, bound with params.
    void setSource(const QString& table, const QString& key, const QString& condition = QString(), db::Params params = {});
    // The first or the last page alone. Throw db::DbError.
    void openAtStart();
    void openAtEnd();
    // The stretch held read again (the first page when none is held). Throws db::DbError.
    void reload();
    // The page before or after the stretch added; false when the stretch
    // reaches that end of the table already. Throw db::DbError.
    bool fetchEarlier();
    bool fetchLater();
    bool atStart() const { return atStart_; }
    bool atEnd() const { return atEnd_; }

private:
    QList<Row> read(const QVariant& mark, bool forward, bool inclusive, int count, const QVariant& upTo = QVariant()) const;
    void show(const QList<Row>& rows);
    QVariant key(const Row& row) const { return row.value(key_.toUpper()); }
    void fetchAtEdge(bool top);

    db::Connection& db_;
    QTableView* grid_;
    QStandardItemModel* model_;
    QList<Row>& rows_;
    Shown shown_;
    QString table_, key_, condition_;
    db::Params params_;
    bool atStart_ = true;
    bool atEnd_ = true;
    bool fetching_ = false;
};

} // namespace qv::ui
