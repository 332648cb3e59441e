/*
 * Shows members in a table view a page at a time and keeps one of them as the current row.
 * toFirst, setRows and setKeptRows end in standOn, which has the model load rows around a member,
 * then selects and centres him; scrolling appends pages through fetchMore. The model reads from
 * one of three sources, tried in this order: rows handed over in fixed_, a table named by kept_,
 * or the MemberList shared with the grid. That list supplies the sort order for all three, so a
 * change of order shows after the next load.
 */
#include "members/memberlistgrid.h"

#include "core/exceptionlog.h"
#include "members/alunoscopy.h"
#include "platform/ui/widgets.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <algorithm>

namespace qv::members {
namespace {

constexpr int kListPage = 60;

} // namespace

// Columns 0 and 1 are number and name; a column n from 2 on is dates_[n - 2], which holds text
// columns as well as dates. rows_ is one stretch of the list in display order, which fetchMore
// continues from its last row.
class MemberListGrid::Model final : public QAbstractTableModel {
public:
    Model(db::Connection& c, MemberList& list, const QString& nameCaption, QObject* parent)
        : QAbstractTableModel(parent)
        , c_(c)
        , list_(list)
        , nameCaption_(nameCaption)
    {
    }

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 2 + int(dates_.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rows_.size())
            return {};
        const MemberRow& row = rows_.at(index.row());
        if (role == Qt::DisplayRole && index.column() >= 2) {
            const Extra& extra = dates_.at(index.column() - 2);
            if (!extra.date)
                return row.value(extra.column);
            const QDate d = db::dateFromDatabase(row.value(extra.column));
            return isEmptyDate(d) ? QString() : d.toString(QStringLiteral("dd/MM/yyyy"));
        }
        if (role == Qt::DisplayRole)
            return row.value(index.column() == 0 ? QStringLiteral("MATRICULA") : QStringLiteral("NOME"));
        if (role == Qt::TextAlignmentRole && index.column() != 1)
            return int(Qt::AlignCenter);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return section == 0 ? QStringLiteral("Matrícula") : section == 1 ? nameCaption_ : dates_.value(section - 2).caption;
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    void setNameCaption(const QString& caption)
    {
        nameCaption_ = caption;
        emit headerDataChanged(Qt::Horizontal, 1, 1);
    }
    bool canFetchMore(const QModelIndex& parent) const override { return !parent.isValid() && more_; }
    void fetchMore(const QModelIndex& parent) override
    {
        if (parent.isValid() || rows_.isEmpty())
            return;
        QList<MemberRow> next;
        try {
            // Both sources continue just past the last row held: the list by member number, the
            // kept table by ORDEM, because a member can have several rows there and his number
            // would not tell them apart.
            next = kept_.isEmpty() ? list_.after(number(int(rows_.size()) - 1), kListPage)
                                   : keptPage(rows_.last().value(QStringLiteral("ORDEM")), true, false, kListPage);
        } catch (const db::DbError& e) {
            // The view asks for rows while it scrolls, so the error is logged here and not thrown
            // through Qt's code. next stays empty, which makes more_ false below, and the view
            // stops asking until the next load.
            exceptionlog::append(e.message());
        }
        // A full page means there may be more. With exactly 60 rows left, one further read comes
        // back empty and ends it.
        more_ = next.size() == kListPage;
        if (next.isEmpty())
            return;
        // Both ends are inclusive: 75 rows held and 60 read announce rows 75 to 134.
        beginInsertRows({}, int(rows_.size()), int(rows_.size() + next.size()) - 1);
        rows_ += next;
        endInsertRows();
    }

    void setFixed(const QList<MemberRow>& rows)
    {
        fixed_ = rows;
        kept_.clear();
    }
    void setKept(const QString& table)
    {
        // load() would still prefer fixed_, so it has to go. An empty table name leaves neither
        // source set and brings back the MemberList.
        fixed_.reset();
        kept_ = table;
    }

    // The rows around a member (none: from the first); the row he stands on.
    int load(const QString& matricula)
    {
        if (fixed_)
            return loadFixed(matricula);
        if (!kept_.isEmpty())
            return loadKept(matricula);
        QList<MemberRow> rows;
        int at = 0;
        if (!matricula.isEmpty()) {
            // before() gives the nearest member first, so these up to 15 rows are turned round
            // into list order. Their count is then the row of the member himself, who comes first
            // in the inclusive read below.
            rows = list_.before(matricula, kListPage / 4);
            std::reverse(rows.begin(), rows.end());
            at = int(rows.size());
        }
        const QString from = matricula.isEmpty() ? list_.first().value_or(QString()) : matricula;
        QList<MemberRow> after = from.isEmpty() ? QList<MemberRow>() : list_.after(from, kListPage, true);
        more_ = after.size() == kListPage;
        rows += after;
        beginResetModel();
        rows_ = rows;
        endResetModel();
        // When nothing follows the rows before, at lies one past the end and is held to the last
        // row.
        return rows_.isEmpty() ? -1 : qMin(at, int(rows_.size()) - 1);
    }

    void addExtra(const QString& caption, const QString& column, bool date)
    {
        beginResetModel();
        // rowOf keys rows by upper-case names; a column kept in lower case would find no value and
        // show blank cells.
        dates_.append({ caption, column.toUpper(), date });
        endResetModel();
    }
    int loadFixed(const QString& matricula)
    {
        // Sorted in a copy, so that a later load in another order starts again from the rows as
        // they were given.
        QList<MemberRow> rows = *fixed_;
        const MemberOrder order = list_.order();
        const QString date = list_.dateColumn();
        // A stable sort keeps several rows of one member in the sequence they were given. Names
        // compare by plainKey and dates run latest first, ties going to the number; the CPF order
        // has no branch here and sorts by number.
        std::stable_sort(rows.begin(), rows.end(), [order, &date](const MemberRow& a, const MemberRow& b) {
            const QString na = a.value(QStringLiteral("MATRICULA")).toString(),
                          nb = b.value(QStringLiteral("MATRICULA")).toString();
            if (order == MemberOrder::Name) {
                const QString ka = db::plainKey(a.value(QStringLiteral("NOME")).toString());
                const QString kb = db::plainKey(b.value(QStringLiteral("NOME")).toString());
                return ka != kb ? ka < kb : na < nb;
            }
            if (order == MemberOrder::Date) {
                const QDate da = db::dateFromDatabase(a.value(date)), db_ = db::dateFromDatabase(b.value(date));
                return da != db_ ? da > db_ : na < nb;
            }
            return na < nb;
        });
        more_ = false;
        beginResetModel();
        rows_ = rows;
        endResetModel();
        if (rows_.isEmpty())
            return -1;
        // The first of a member's rows is taken; an unknown or empty number gives row 0.
        for (int i = 0; i < rows_.size(); ++i)
            if (number(i) == matricula)
                return i;
        return 0;
    }

    // The kept list in the order a fixed one is sorted in (it holds no date:
    // the date order is the number order), a member's rows in their ORDEM.
    QStringList keptKey(const QString& alias) const
    {
        const db::Dialect& d = c_.dialect();
        QStringList key;
        if (list_.order() == MemberOrder::Name)
            key << d.nameKey(alias + QStringLiteral("NOME"));
        // ORDEM closes the key so that no two rows tie. Without it, a page ending between two rows
        // of one member would lose the rest of them.
        key << d.codeOrder(alias + QStringLiteral("MATRICULA")) << alias + QStringLiteral("ORDEM");
        return key;
    }
    // Up to count rows after (or before) the row of that ORDEM, nearest
    // first; from the first row when mark is none.
    QList<MemberRow> keptPage(const QVariant& mark, bool forward, bool inclusive, int count) const
    {
        QString sql = QStringLiteral("SELECT K.* FROM %1 K").arg(kept_);
        // The keys compare as one tuple, left to right. In name order, after (ANA, 00012, 7) come
        // (ANA, 00012, 8), then (ANA, 00015, 3), then (BIA, 00001, 1).
        if (mark.isValid())
            sql += QStringLiteral(" WHERE (%1) %2 (SELECT %3 FROM %4 M WHERE M.ORDEM = :KMARK)")
                       .arg(keptKey(QStringLiteral("K.")).join(QStringLiteral(", ")),
                           forward ? (inclusive ? QStringLiteral(">=") : QStringLiteral(">"))
                                   : (inclusive ? QStringLiteral("<=") : QStringLiteral("<")),
                           keptKey(QStringLiteral("M.")).join(QStringLiteral(", ")), kept_);
        QStringList order = keptKey(QStringLiteral("K."));
        // DESC holds for one term alone, so each key takes its own; the tuple comparison needs
        // them all to run the same way.
        if (!forward)
            for (QString& k : order)
                k += QStringLiteral(" DESC");
        db::Query q(c_, sql + QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", ")) + c_.dialect().limit(count));
        if (mark.isValid())
            q.bind(QStringLiteral(":KMARK"), mark);
        q.exec();
        QList<MemberRow> rows;
        while (q.next())
            rows.append(rowOf(q));
        return rows;
    }
    int loadKept(const QString& matricula)
    {
        QVariant mark;
        if (!matricula.isEmpty()) {
            // A member's rows stand together: the first of them.
            db::Query q(c_, QStringLiteral("SELECT MIN(ORDEM) FROM %1 WHERE MATRICULA = :M").arg(kept_));
            q.bind(QStringLiteral(":M"), matricula);
            // MIN over no rows still returns one row, holding null. An unknown member thus leaves
            // mark invalid, and the list starts from its first row.
            if (q.first() && !q.value(0).isNull())
                mark = q.value(0);
        }
        QList<MemberRow> rows;
        if (mark.isValid()) {
            rows = keptPage(mark, false, false, kListPage / 4);
            std::reverse(rows.begin(), rows.end());
        }
        const int at = int(rows.size());
        // Inclusive, so the marked row comes first here and lands at row at. Without a mark this
        // reads from the top and at is 0.
        const QList<MemberRow> after = keptPage(mark, true, true, kListPage);
        more_ = after.size() == kListPage;
        rows += after;
        beginResetModel();
        rows_ = rows;
        endResetModel();
        return rows_.isEmpty() ? -1 : qMin(at, int(rows_.size()) - 1);
    }

    // value() accepts a row out of range, so -1 gives an empty text.
    QString number(int row) const { return rows_.value(row).value(QStringLiteral("MATRICULA")).toString(); }
    QString name(int row) const { return rows_.value(row).value(QStringLiteral("NOME")).toString(); }

private:
    db::Connection& c_;
    MemberList& list_;
    QString nameCaption_;
    struct Extra {
        QString caption, column;
        bool date;
    };
    QList<Extra> dates_;
    QList<MemberRow> rows_;
    // A list that is set but empty still counts as the source: the grid then shows no rows.
    std::optional<QList<MemberRow>> fixed_;
    QString kept_;
    bool more_ = false;
};

MemberListGrid::MemberListGrid(db::Connection& c, const QString& table, const QString& nameCaption, QWidget* parent)
    : QTableView(parent)
    , list_(c, table)
    , model_(new Model(c, list_, nameCaption, this))
{
    list_.setColumns({ QStringLiteral("MATRICULA"), QStringLiteral("NOME") });
    setModel(model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the grid for the next widget and does not walk through its cells.
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(20);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: %1; color: white; font-weight: bold; }")
            .arg(ui::kGridTitleColor.name()));
    setColumnWidth(0, 90);
    setToolTip(QStringLiteral("Clique duplo para selecionar"));
    connect(this, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid())
            emit chosen(model_->number(i.row()));
    });
}

void MemberListGrid::addDateColumn(const QString& caption, const QString& column)
{
    // Rows already read from the list lack the new column and show it blank until the next load.
    list_.setColumns(list_.columns() + QStringList { column });
    model_->addExtra(caption, column, true);
    const int shown
        = qMax(fontMetrics().horizontalAdvance(caption), fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000")));
    setColumnWidth(model_->columnCount({}) - 1, shown + 20);
    // The name column takes the spare width from here on, so the last column keeps the width
    // measured for it.
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
}

void MemberListGrid::addTextColumn(const QString& caption, const QString& column, const QString& widest, bool beforeName)
{
    // An empty column list selects everything, and adding one name to it would select that one
    // alone; number and name are put back first.
    const QStringList read
        = list_.columns().isEmpty() ? QStringList { QStringLiteral("MATRICULA"), QStringLiteral("NOME") } : list_.columns();
    list_.setColumns(read + QStringList { column });
    model_->addExtra(caption, column, false);
    const int section = model_->columnCount({}) - 1;
    setColumnWidth(section, qMax(fontMetrics().horizontalAdvance(caption), fontMetrics().horizontalAdvance(widest)) + 20);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // This moves what is seen and not the logical index, so data() and headerData() still find the
    // column at dates_[section - 2]. A second column added this way lands to the left of the
    // first.
    if (beforeName)
        horizontalHeader()->moveSection(section, 1);
}

void MemberListGrid::setNameCaption(const QString& caption)
{
    model_->setNameCaption(caption);
}

void MemberListGrid::toFirst()
{
    standOn(QString());
}

void MemberListGrid::setRows(const QList<MemberRow>& rows)
{
    model_->setFixed(rows);
    toFirst();
}

void MemberListGrid::setKeptRows(const QString& table)
{
    model_->setKept(table);
    toFirst();
}

void MemberListGrid::standOn(const QString& matricula)
{
    // -1 means that no rows were loaded; there is nothing to select then.
    const int at = model_->load(matricula);
    if (at >= 0) {
        setCurrentIndex(model_->index(at, 0));
        scrollTo(model_->index(at, 0), QAbstractItemView::PositionAtCenter);
    }
}

QString MemberListGrid::currentNumber() const
{
    return model_->number(currentIndex().row());
}

QString MemberListGrid::currentName() const
{
    return model_->name(currentIndex().row());
}

void MemberListGrid::keyPressEvent(QKeyEvent* event)
{
    // Rows are only chosen here: Insert and Delete (Ctrl+Delete too) do nothing.
    if (event->key() == Qt::Key_Insert || event->key() == Qt::Key_Delete)
        return;
    QTableView::keyPressEvent(event);
}

} // namespace qv::members
