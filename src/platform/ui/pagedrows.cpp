/*
 * Feeds a grid from a large table one page at a time, each page read from the key of the first or
 * last row held. The edges of the scroll bar and of the current row lead to fetchAtEdge, which
 * calls fetchEarlier or fetchLater. The owner's list and the model must hold the same rows in the
 * same order, since the next mark is taken from the list. atStart_ and atEnd_ stop reads beyond
 * the table's ends, and fetching_ stops those that the filling itself would set off. setSource
 * comes before any opening.
 */
#include "platform/ui/pagedrows.h"

#include "core/exceptionlog.h"
#include "platform/db/dberror.h"
#include "platform/db/keyset.h"

#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <algorithm>

namespace qv::ui {

// The grid must have its model by now, as its selection model is connected here; a model set later
// brings another, which would not be heard. The grid owns this object, and the owner's list must
// outlive it.
PagedRows::PagedRows(db::Connection& db, QTableView* grid, QStandardItemModel* model, QList<Row>& rows, Shown shown)
    : QObject(grid)
    , db_(db)
    , grid_(grid)
    , model_(model)
    , rows_(rows)
    , shown_(std::move(shown))
{
    // Scrolled, or moved by keys, to an edge of the stretch: the page beyond it.
    connect(grid_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value == grid_->verticalScrollBar()->minimum())
            fetchAtEdge(true);
        else if (value == grid_->verticalScrollBar()->maximum())
            fetchAtEdge(false);
    });
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        if (current.isValid() && current.row() == 0)
            fetchAtEdge(true);
        else if (current.isValid() && current.row() == model_->rowCount() - 1)
            fetchAtEdge(false);
    });
}

void PagedRows::setSource(const QString& table, const QString& key, const QString& condition, db::Params params)
{
    table_ = table;
    key_ = key;
    condition_ = condition;
    params_ = std::move(params);
}

QList<PagedRows::Row> PagedRows::read(const QVariant& mark, bool forward, bool inclusive, int count, const QVariant& upTo) const
{
    QString condition = condition_;
    // The brackets keep an OR in the owner's condition from escaping the limit: A = 1 OR B = 2
    // becomes (A = 1 OR B = 2) AND key <= :KUPTO.
    if (upTo.isValid())
        condition = (condition.isEmpty() ? QString() : u'(' + condition + QStringLiteral(") AND ")) + key_
            + QStringLiteral(" <= :KUPTO");
    const db::KeysetPage page { QStringLiteral("*"), table_, key_, condition };
    db::Query q(db_, page.sql(db_.dialect(), count, forward, mark.isValid() ? QStringLiteral(":KMARK") : QString(), inclusive));
    q.bind(params_);
    if (mark.isValid())
        q.bind(QStringLiteral(":KMARK"), mark);
    if (upTo.isValid())
        q.bind(QStringLiteral(":KUPTO"), upTo);
    q.exec();
    QList<Row> rows;
    while (q.next())
        rows.append(q.row());
    // A backward page comes nearest the mark first: before 500 it reads 499, 498 and so on, and is
    // turned round so that callers always get ascending keys.
    if (!forward)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

void PagedRows::show(const QList<Row>& rows)
{
    // No page is fetched while the grid is being filled.
    fetching_ = true;
    rows_ = rows;
    model_->removeRows(0, model_->rowCount());
    for (const auto& row : rows_)
        model_->appendRow(shown_(row));
    fetching_ = false;
}

void PagedRows::openAtStart()
{
    const QList<Row> rows = read(QVariant(), true, false, kPage);
    atStart_ = true;
    // A short page proves the end. A table of exactly 100 rows leaves this false, and the next
    // fetch, finding nothing, sets it.
    atEnd_ = rows.size() < kPage;
    show(rows);
}

void PagedRows::openAtEnd()
{
    const QList<Row> rows = read(QVariant(), false, false, kPage);
    atStart_ = rows.size() < kPage;
    atEnd_ = true;
    show(rows);
}

void PagedRows::reload()
{
    if (rows_.isEmpty())
        return atEnd_ && !atStart_ ? openAtEnd() : openAtStart();
    // From the first row held on: at the end, the rows added since too.
    const QList<Row> rows = read(key(rows_.first()), true, true, 0, atEnd_ ? QVariant() : key(rows_.last()));
    // All the rows held are gone from the table, so no key is left to start from.
    if (rows.isEmpty())
        return openAtStart();
    show(rows);
}

bool PagedRows::fetchEarlier()
{
    if (atStart_ || rows_.isEmpty())
        return false;
    const QList<Row> earlier = read(key(rows_.first()), false, false, kPage);
    atStart_ = earlier.size() < kPage;
    if (earlier.isEmpty())
        return false;
    fetching_ = true;
    // Taken before the insertion moves the rows: row 0 in sight, with 100 rows added above, is row
    // 100 afterwards.
    const QModelIndex top = grid_->indexAt(QPoint(0, 0));
    // From the last to the first, each put at row 0: 5, then 4, then 3 end up as 3, 4, 5.
    for (int i = int(earlier.size()) - 1; i >= 0; --i)
        model_->insertRow(0, shown_(earlier[i]));
    rows_ = earlier + rows_;
    // The rows in sight stay where they were on the screen.
    if (top.isValid())
        grid_->scrollTo(model_->index(top.row() + int(earlier.size()), 0), QAbstractItemView::PositionAtTop);
    fetching_ = false;
    return true;
}

bool PagedRows::fetchLater()
{
    if (atEnd_ || rows_.isEmpty())
        return false;
    const QList<Row> later = read(key(rows_.last()), true, false, kPage);
    atEnd_ = later.size() < kPage;
    if (later.isEmpty())
        return false;
    fetching_ = true;
    for (const auto& row : later)
        model_->appendRow(shown_(row));
    rows_ += later;
    fetching_ = false;
    return true;
}

void PagedRows::fetchAtEdge(bool top)
{
    if (fetching_ || (top ? atStart_ : atEnd_))
        return;
    // Called from the grid's signals, where no caller could catch the error. A failed read leaves
    // the flags and rows as they were, so reaching the edge again tries again.
    try {
        top ? fetchEarlier() : fetchLater();
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
}

} // namespace qv::ui
