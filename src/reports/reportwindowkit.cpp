/*
 * Reads an opening setting for report windows and runs the member range they share.
 * MemberRangeGrid builds the two edits, the member list and the pick; Enter in an edit arrives
 * through eventFilter and a double click through the list's signal, and both end in the pick,
 * which looks names up with nameOf. Once a report has run, reopen makes the controls usable again.
 */
#include "reports/reportwindowkit.h"

#include "core/exceptionlog.h"
#include "core/messages.h"
#include "members/memberlistgrid.h"
#include "members/memberpick.h"
#include "platform/db/dberror.h"
#include "platform/db/schema.h"
#include "platform/ui/entry.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/widgets.h"
#include "settingsdata/parameterrow.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace qv::reports {

// An empty result means the table could not be read, while false means the setting is off. Callers
// must test for a value before reading it, since an optional holding false still tests as true.
std::optional<bool> controlSetting(db::Connection& c, const char* column)
{
    bool on = false;
    if (!ui::openTables(
            { { QStringLiteral("Controle2"), [&] {
                   on = settingsdata::setting(c, settingsdata::ParameterTable::Sacvar2, QString::fromLatin1(column)).isOn();
               } } }))
        return std::nullopt;
    return on;
}

// The buttons must already be created, because their pointers are copied here. The range and the
// list come before the pick, which is built on both.
MemberRangeGrid::MemberRangeGrid(QWidget* window, db::Connection& c, QWidget* box, QGridLayout* rangeGrid, int nameWidth,
    const QString& gridName, const QString& nameCaption, const reportwindow::ReportButtons& buttons)
    : QObject(window)
    , buttons_(buttons)
{
    range_ = std::make_unique<members::MemberRangeFields>(members::addMemberRange(box, rangeGrid, nameWidth, this));
    for (QLineEdit* e : { range_->first, range_->last })
        ui::upperCaseAsTyped(e);
    grid_ = new members::MemberListGrid(c, QStringLiteral("ALUNOS"), nameCaption, window);
    grid_->setObjectName(gridName);
    grid_->setToolTip(QStringLiteral("Clique duplo para selecionar"));
    pick_ = std::make_unique<members::MemberRangePick>(
        c, *range_, grid_, [this](const QString& m) { return nameOf(m); }, buttons_.video, buttons_.print);
    // On an empty list there is no current number, and the double click does no more than beep.
    connect(grid_, &members::MemberListGrid::chosen, this, [this] {
        QApplication::beep();
        const QString number = grid_->currentNumber();
        if (!number.isEmpty())
            pick_->pick(number, grid_->currentName());
    });
}

// Defined here, where the member types are complete; the header only declares them, and unique_ptr
// needs the full type to delete.
MemberRangeGrid::~MemberRangeGrid() = default;

std::optional<QString> MemberRangeGrid::nameOf(const QString& matricula)
{
    if (!grid_->list().byNumber(matricula))
        return std::nullopt;
    const auto row = grid_->list().read(matricula);
    if (!row)
        return std::nullopt;
    return row->value(QStringLiteral("NOME")).toString();
}

// A database error while moving the list is only logged, so that the controls below are enabled in
// any case.
void MemberRangeGrid::reopen(bool clear)
{
    if (clear) {
        for (QLineEdit* e : { range_->first, range_->last })
            e->clear();
        range_->firstName->clear();
        range_->lastName->clear();
        try {
            grid_->toFirst();
        } catch (const db::DbError& e) {
            exceptionlog::append(e.message());
        }
    }
    for (QWidget* w : { static_cast<QWidget*>(range_->first), static_cast<QWidget*>(range_->last), static_cast<QWidget*>(grid_),
             static_cast<QWidget*>(buttons_.video), static_cast<QWidget*>(buttons_.print) })
        w->setEnabled(true);
}

// Returning true keeps a handled key from reaching the edit; other keys and other objects take the
// default path.
bool MemberRangeGrid::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == range_->first || watched == range_->last) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (ui::codeEditKey(*key, [&] { watched == range_->first ? pick_->firstEnter() : pick_->lastEnter(); }))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qv::reports
