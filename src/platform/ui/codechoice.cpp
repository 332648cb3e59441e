/*
 * Keeps a list of codes beside the one chosen code and its description. fill() loads the list, a
 * double click or a typed character leads to choose(), and that copies the row into the edit and
 * label. Those two widgets are themselves the stored choice: all(), code() and description() read
 * them back.
 */
#include "platform/ui/codechoice.h"

#include "platform/db/connection.h"
#include "platform/ui/entry.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>

namespace qv::ui {

CodeChoice::CodeChoice(QWidget* parent, CodeChoiceConfig config)
    : QObject(parent)
    , config_(std::move(config))
{
    grid_ = readOnlyGrid(parent, config_.grid, config_.columns, model_);
    grid_->setToolTip(QStringLiteral("Clique duplo para selecionar"));
    grid_->installEventFilter(this);
    code_ = new QLineEdit(config_.allCode, parent);
    code_->setObjectName(config_.edit);
    code_->setEnabled(false);
    code_->setMaximumWidth(48);
    upperCaseAsTyped(code_);
    label_ = new QLabel(config_.allText, parent);
    label_->setObjectName(config_.label);
    connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { choose(i.row()); });
}

void CodeChoice::fill(db::Query& q)
{
    // Run before the list is cleared, so a query that throws leaves the old rows in place.
    q.exec();
    model_->removeRows(0, model_->rowCount());
    while (q.next())
        model_->appendRow(gridRow(config_.columns, [&q](const QString& column) { return q.value(column); }));
    fitColumns(grid_, config_.columns);
    // Only the highlight moves; the chosen code stays as it was. It also gives typing on the list
    // a row to choose at once.
    if (model_->rowCount() > 0)
        grid_->setCurrentIndex(model_->index(0, 0));
}

void CodeChoice::reset(const QString& allText)
{
    code_->setText(config_.allCode);
    label_->setText(allText.isEmpty() ? config_.allText : allText);
}

void CodeChoice::setDescriptionTitle(const QString& title)
{
    model_->setHeaderData(1, Qt::Horizontal, title);
}

bool CodeChoice::all() const
{
    // Only the edit is trimmed, so allCode must carry no outer spaces. A listed row with that same
    // code also counts as all.
    return code_->text().trimmed() == config_.allCode;
}
QString CodeChoice::code() const
{
    return code_->text().trimmed();
}
QString CodeChoice::description() const
{
    return label_->text();
}

void CodeChoice::choose(int row)
{
    // With no current row the grid reports -1, which ends here.
    if (row < 0 || row >= model_->rowCount())
        return;
    code_->setText(model_->item(row, 0)->text());
    label_->setText(model_->item(row, 1)->text());
}

bool CodeChoice::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Returning true stops the key before the grid sees it.
        if (key->key() == Qt::Key_Insert || key->key() == Qt::Key_Delete)
            return true;
        if (config_.typingChooses && typesText(*key)) {
            choose(grid_->currentIndex().row());
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qv::ui
