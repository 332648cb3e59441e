/*
 * Keeps two code edits, their labels and a picking list in step while the user chooses a range.
 * Enter in an edit reaches enter() through the event filter and a double click on the grid reaches
 * pick(); both settle a code through takeInitial(), takeFinal() or refuse(). Which end is being
 * chosen is held in the edits themselves: the initial one is disabled once its code is taken.
 * setItems() has to come first, since codes are looked up in that list or defaulted from it, and
 * complete() fills and checks the range before a run.
 */
#include "finance/coderange.h"

#include "core/messages.h"
#include "platform/ui/widgets.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QTableView>

namespace qv::finance {

CodeRange::CodeRange(
    const ui::RangeEdits& edits, QTableView* grid, QStandardItemModel* model, CodeRangeRules rules, QObject* parent)
    : QObject(parent)
    , from_(edits.from)
    , to_(edits.to)
    , fromText_(edits.fromText)
    , toText_(edits.toText)
    , grid_(grid)
    , model_(model)
    , rules_(std::move(rules))
{
    for (QLineEdit* e : { from_, to_ }) {
        e->setMaxLength(rules_.width);
        // The pattern admits blanks as well as digits; enter() trims those at the ends before
        // padding.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]*")), e));
        e->installEventFilter(this);
    }
    grid_->installEventFilter(this);
    connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid())
            pick(i.row());
    });
}

// The order given matters: the first and last items stand for an open range and complete()
// compares them as numbers, so the codes should ascend. Grid row n must stay item n, because
// pick() uses the row as an index. The edits keep what they hold.
void CodeRange::setItems(const QList<QPair<QString, QString>>& items)
{
    items_ = items;
    // Removing the rows, unlike clearing the model, leaves its column headers in place.
    model_->removeRows(0, model_->rowCount());
    for (const auto& [code, text] : items_)
        model_->appendRow({ new QStandardItem(code), new QStandardItem(text) });
    // A description is read whole: its column as wide as the longest, the
    // grid scrolling sideways rather than cutting it.
    grid_->resizeColumnsToContents();
    grid_->horizontalHeader()->setStretchLastSection(true);
}

QString CodeRange::from() const
{
    return from_->text();
}
QString CodeRange::to() const
{
    return to_->text();
}
QString CodeRange::fromDescription() const
{
    return fromText_->text();
}
bool CodeRange::fromChosen() const
{
    return !from_->text().trimmed().isEmpty() && !fromWhole_;
}

int CodeRange::find(const QString& code) const
{
    for (int i = 0; i < items_.size(); ++i)
        if (items_.at(i).first == code)
            return i;
    return -1;
}

void CodeRange::refuse(QLineEdit* edit, const QString& text, const QString& detail)
{
    // The edit may be gone by the time MENSAGEM returns; the pointer is then null and nothing more
    // is touched.
    const QPointer<QLineEdit> alive(edit);
    MENSAGEM(kInfo, text, detail);
    if (alive) {
        // An emptied code keeps no description of the code it held.
        (edit == from_ ? fromText_ : toText_)->clear();
        edit->clear();
        edit->setEnabled(true);
        edit->setFocus();
    }
}

void CodeRange::takeInitial(int item, bool chosen)
{
    fromWhole_ = !chosen;
    from_->setText(items_.at(item).first);
    fromText_->setText(items_.at(item).second);
    toText_->clear();
    // Being disabled marks the initial code as taken, so the next pick() goes to the final one.
    // The final edit is enabled first because a disabled widget cannot take the focus.
    from_->setEnabled(false);
    to_->setEnabled(true);
    to_->setFocus();
}

bool CodeRange::takeFinal(int item)
{
    to_->setText(items_.at(item).first);
    toText_->setText(items_.at(item).second);
    to_->setEnabled(false);
    if (finalTaken)
        finalTaken();
    return true;
}

void CodeRange::enter(bool initial)
{
    QLineEdit* edit = initial ? from_ : to_;
    if (edit->text().trimmed().isEmpty()) {
        if (items_.isEmpty()) {
            if (rules_.emptyListRefused)
                refuse(edit, rules_.notFound, rules_.notFoundDetail);
            return;
        }
        // With the list 001, 004, 009, Enter on an empty edit takes 001 as the initial code or 009
        // as the final one.
        if (initial)
            takeInitial(0, false);
        else
            takeFinal(int(items_.size()) - 1);
        return;
    }
    // With a width of 3, "7" becomes "007"; find() compares text exactly, so the padding is needed
    // for a match.
    const QString code = edit->text().trimmed().rightJustified(rules_.width, u'0');
    edit->setText(code);
    // Tested before the lookup: with 010 as initial, a typed 5 is told as reversed even if 005 is
    // not in the list. Equal codes pass.
    if (!initial && rules_.typedOrderChecked && code.toInt() < from_->text().toInt()) {
        refuse(to_, rules_.reversed, rules_.reversedDetail);
        return;
    }
    const int item = find(code);
    if (item < 0) {
        refuse(edit, rules_.notFound, rules_.notFoundDetail);
        return;
    }
    if (initial)
        takeInitial(item, true);
    else
        takeFinal(item);
}

void CodeRange::pick(int row)
{
    if (row < 0 || row >= items_.size())
        return;
    if (rules_.beepOnPick)
        QApplication::beep();
    if (from_->isEnabled() || from_->text().isEmpty()) {
        takeInitial(row, true);
        return;
    }
    // A picked final code is compared whatever typedOrderChecked says; that rule governs typed
    // codes only.
    if (items_.at(row).first.toInt() < from_->text().toInt()) {
        refuse(to_, rules_.reversed, rules_.reversedDetail);
        return;
    }
    takeFinal(row);
}

bool CodeRange::complete(bool refuseEmpty, const QString& emptyText, const QString& emptyDetail)
{
    if (items_.isEmpty()) {
        if (refuseEmpty)
            MENSAGEM(kInfo, emptyText, emptyDetail);
        return false;
    }
    if (from_->text().trimmed().isEmpty()) {
        fromWhole_ = true;
        from_->setText(items_.first().first);
        fromText_->setText(items_.first().second);
    }
    if (to_->text().trimmed().isEmpty()) {
        to_->setText(items_.last().first);
        toText_->setText(items_.last().second);
    }
    // With 005 typed and the final edit empty, a list ending in 009 gives 005 to 009. On a
    // reversed range only the final code is emptied; the initial one stays.
    if (from_->text().toInt() > to_->text().toInt()) {
        refuse(to_, rules_.reversed, rules_.reversedDetail);
        return false;
    }
    return true;
}

void CodeRange::reset()
{
    grid_->setCurrentIndex(model_->index(0, 0));
    from_->clear();
    fromWhole_ = false;
    to_->clear();
    fromText_->clear();
    toText_->clear();
    from_->setEnabled(true);
    to_->setEnabled(true);
}

bool CodeRange::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Returning true ends the key here, so the edit does not handle Enter a second time.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (watched == from_ || watched == to_)) {
            enter(watched == from_);
            return true;
        }
        // No row is added or deleted from the list.
        if (watched == grid_ && (key->key() == Qt::Key_Insert || key->key() == Qt::Key_Delete))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qv::finance
