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

class MemberListGrid::Model final : public QAbstractTableModel {
public:
    Model(MemberList& list, const QString& nameCaption, QObject* parent)
        : QAbstractTableModel(parent)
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
            next = list_.after(number(int(rows_.size()) - 1), kListPage);
        } catch (const db::DbError& e) {
            exceptionlog::append(e.message());
        }
        more_ = next.size() == kListPage;
        if (next.isEmpty())
            return;
        beginInsertRows({}, int(rows_.size()), int(rows_.size() + next.size()) - 1);
        rows_ += next;
        endInsertRows();
    }

    void setFixed(const QList<MemberRow>& rows) { fixed_ = rows; }

    // The rows around a member (none: from the first); the row he stands on.
    int load(const QString& matricula)
    {
        if (fixed_)
            return loadFixed(matricula);
        QList<MemberRow> rows;
        int at = 0;
        if (!matricula.isEmpty()) {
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
        return rows_.isEmpty() ? -1 : qMin(at, int(rows_.size()) - 1);
    }

    void addExtra(const QString& caption, const QString& column, bool date)
    {
        beginResetModel();
        dates_.append({ caption, column.toUpper(), date });
        endResetModel();
    }
    int loadFixed(const QString& matricula)
    {
        QList<MemberRow> rows = *fixed_;
        const MemberOrder order = list_.order();
        const QString date = list_.dateColumn();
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
        for (int i = 0; i < rows_.size(); ++i)
            if (number(i) == matricula)
                return i;
        return 0;
    }

    QString number(int row) const { return rows_.value(row).value(QStringLiteral("MATRICULA")).toString(); }
    QString name(int row) const { return rows_.value(row).value(QStringLiteral("NOME")).toString(); }

private:
    MemberList& list_;
    QString nameCaption_;
    struct Extra {
        QString caption, column;
        bool date;
    };
    QList<Extra> dates_;
    QList<MemberRow> rows_;
    std::optional<QList<MemberRow>> fixed_;
    bool more_ = false;
};

MemberListGrid::MemberListGrid(db::Connection& c, const QString& table, const QString& nameCaption, QWidget* parent)
    : QTableView(parent)
    , list_(c, table)
    , model_(new Model(list_, nameCaption, this))
{
    list_.setColumns({ QStringLiteral("MATRICULA"), QStringLiteral("NOME") });
    setModel(model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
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
    list_.setColumns(list_.columns() + QStringList { column });
    model_->addExtra(caption, column, true);
    const int shown
        = qMax(fontMetrics().horizontalAdvance(caption), fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000")));
    setColumnWidth(model_->columnCount({}) - 1, shown + 20);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
}

void MemberListGrid::addTextColumn(const QString& caption, const QString& column, const QString& widest, bool beforeName)
{
    const QStringList read
        = list_.columns().isEmpty() ? QStringList { QStringLiteral("MATRICULA"), QStringLiteral("NOME") } : list_.columns();
    list_.setColumns(read + QStringList { column });
    model_->addExtra(caption, column, false);
    const int section = model_->columnCount({}) - 1;
    setColumnWidth(section, qMax(fontMetrics().horizontalAdvance(caption), fontMetrics().horizontalAdvance(widest)) + 20);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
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

void MemberListGrid::standOn(const QString& matricula)
{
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
