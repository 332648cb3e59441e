#pragma once
#include "platform/ui/entry.h"
#include "platform/ui/widgets.h"

#include <QAbstractTableModel>
#include <QList>
#include <functional>

namespace qv::ui {

// The rows of a read-only grid as they were read, each cell shown and aligned
// as gridRow shows it but only when the grid paints it: a list of thousands
// is shown at once, with no item made for each of its cells.
template <typename Row> class RowsModel final : public QAbstractTableModel {
public:
    // The value of a row under a column's name.
    using Cell = std::function<QVariant(const Row& row, const QString& column)>;

    RowsModel(QList<GridColumn> columns, Cell cell, QObject* parent)
        : QAbstractTableModel(parent)
        , columns_(std::move(columns))
        , cell_(std::move(cell))
    {
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(columns_.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if ((role != Qt::DisplayRole && role != Qt::TextAlignmentRole) || !index.isValid() || index.row() >= rows_.size())
            return {};
        const GridColumn& c = columns_.at(index.column());
        const QVariant v = cell_(rows_.at(index.row()), c.column);
        if (role == Qt::TextAlignmentRole)
            return int(c.alignmentOf(v) | Qt::AlignVCenter);
        return shownValue(v, c.mask);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return section >= 0 && section < columns_.size() ? QVariant(columns_.at(section).caption) : QVariant();
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    const QList<Row>& rows() const { return rows_; }
    void setRows(QList<Row> rows)
    {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }

private:
    QList<GridColumn> columns_;
    Cell cell_;
    QList<Row> rows_;
};

} // namespace qv::ui
