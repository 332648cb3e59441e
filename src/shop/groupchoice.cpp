/*
 * Lists the product groups and keeps the chosen one as a code and a description. load fills the
 * grid from Grupo; a double click or a typed character then ends in choose, which copies the row's
 * two cells into the code edit and the label. The choice has no other copy: all, code and
 * description read those widgets back.
 */
#include "shop/groupchoice.h"

#include "platform/db/connection.h"
#include "platform/ui/entry.h"
#include "platform/ui/widgets.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>

namespace qv::shop {
namespace {

// The order matters: choose takes column 0 as the code and column 1 as the description.
const QList<ui::GridColumn> kColumns{{QStringLiteral("Grupo"), QStringLiteral("GRUPO")},
                                     {QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"), QString(), {}, 220}};

} // namespace

GroupChoice::GroupChoice(QWidget* parent, const QString& labelName) : QObject(parent)
{
    grid_ = ui::readOnlyGrid(parent, QStringLiteral("DBGGRUPO"), kColumns, model_);
    grid_->setToolTip(QStringLiteral("Clique duplo para selecionar"));
    grid_->installEventFilter(this);
    code_ = new QLineEdit(kAll, parent);
    code_->setObjectName(QStringLiteral("EDTGRUPO"));
    code_->setEnabled(false);
    code_->setMaximumWidth(40);
    ui::upperCaseAsTyped(code_);
    label_ = new QLabel(QStringLiteral(" ( 99 ) = Todos "), parent);
    label_->setObjectName(labelName);
    connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { choose(i.row()); });
}

void GroupChoice::load(db::Connection& c)
{
    db::Query q(c, QStringLiteral("SELECT GRUPO, DESCRICAO FROM Grupo ORDER BY GRUPO"));
    q.exec();
    // The old rows go only after the query has run, so a read that throws in exec leaves the list
    // as it was.
    model_->removeRows(0, model_->rowCount());
    while (q.next())
        model_->appendRow(ui::gridRow(kColumns, [&q](const QString& column) { return q.value(column); }));
    ui::fitColumns(grid_, kColumns);
    if (model_->rowCount() > 0)
        grid_->setCurrentIndex(model_->index(0, 0));
}

bool GroupChoice::all() const { return code_->text().trimmed() == kAll; }
QString GroupChoice::code() const { return code_->text().trimmed(); }
QString GroupChoice::description() const { return label_->text(); }

// A row outside the list, such as the -1 of an invalid index when the grid is empty, leaves the
// earlier choice alone.
void GroupChoice::choose(int row)
{
    if (row < 0 || row >= model_->rowCount())
        return;
    code_->setText(model_->item(row, 0)->text());
    label_->setText(model_->item(row, 1)->text());
}

bool GroupChoice::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Insert || key->key() == Qt::Key_Delete)
            return true;
        // The character itself is not looked at: it chooses the current row, and returning true
        // keeps the grid from acting on the key as well.
        if (ui::typesText(*key)) {
            choose(grid_->currentIndex().row());
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qv::shop
