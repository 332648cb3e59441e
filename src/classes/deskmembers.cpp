/*
 * Builds the member search shared by desk windows and routes their keys. The panel's signals move
 * the grid, and a member reaches the caller's callback from the grid, or from the panel when Enter
 * is meant to choose. Two key helpers serve the windows' event handling and return true when they
 * have taken the key.
 */
#include "classes/deskmembers.h"

#include "cashregister/cashwindow.h"
#include "core/exceptionlog.h"
#include "members/memberlistgrid.h"
#include "members/membersearchpanel.h"
#include "platform/ui/entry.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace qv::classes {

DeskMembers deskMembers(db::Connection& main, QWidget* owner, const std::function<void(const QString&)>& onChosen,
    bool enterChooses, const QString& table)
{
    DeskMembers d;
    d.group = new QGroupBox(QStringLiteral(" Aluno "), owner);
    d.group->setObjectName(QStringLiteral("GBPESQUISA"));
    auto* layout = new QVBoxLayout(d.group);
    d.panel = new members::MemberSearchPanel(main, d.group);
    d.panel->setTable(table);
    d.panel->hideReturn();
    d.panel->stayOpen();
    d.panel->setUnknownNumberRefusal(20, true);
    d.panel->edit()->setObjectName(QStringLiteral("EDTMATRICULA"));
    layout->addWidget(d.panel);
    d.grid = new members::MemberListGrid(main, table, QStringLiteral("Nome"), d.group);
    d.grid->setObjectName(QStringLiteral("DBGALUNOS"));
    layout->addWidget(d.grid);

    members::MemberListGrid* grid = d.grid;
    members::MemberSearchPanel* panel = d.panel;
    // A database error while the grid moves is logged and goes no further, as an exception must
    // not escape from a slot into Qt's event loop. The callback onChosen is called outside this
    // guard, so it has to deal with its own errors.
    auto stand = [](const std::function<void()>& move) {
        try {
            move();
        } catch (const db::DbError& e) {
            exceptionlog::append(e.message());
        }
    };
    // The order is set before the grid moves, so that it lands on the first row of the new order.
    QObject::connect(panel, &members::MemberSearchPanel::orderChanged, owner, [grid, stand](members::MemberOrder order) {
        grid->list().setOrder(order);
        stand([grid] { grid->toFirst(); });
    });
    QObject::connect(panel, &members::MemberSearchPanel::positioned, owner,
        [grid, stand](const QString& m) { stand([grid, m] { grid->standOn(m); }); });
    QObject::connect(
        panel, &members::MemberSearchPanel::selected, owner, [panel, grid, stand, onChosen, enterChooses](const QString& m) {
            panel->show();
            stand([grid, m] { grid->standOn(m); });
            if (enterChooses)
                onChosen(m);
        });
    QObject::connect(grid, &members::MemberListGrid::chosen, owner, onChosen);
    return d;
}

bool deskKey(QObject* watched, QEvent* event, cashregister::ReceptionistEntry& receptionist, members::MemberListGrid* grid,
    const std::function<void()>& onReceptionist, const std::function<void(const QString&)>& onMember)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == receptionist.edit)
        return receptionist.key(*key, onReceptionist);
    if (watched == grid && ui::isEnter(*key)) {
        onMember(grid->currentNumber());
        return true;
    }
    return false;
}

// Keys without printable text, such as arrows or Enter, and Ctrl or Alt combinations are not
// taken. Otherwise the old text is cleared before a copy of the key is sent: with "15" in the
// edit, typing 2 starts a search for "2", not "152".
bool typedIntoSearch(members::MemberSearchPanel* panel, const QKeyEvent& key)
{
    const QString text = key.text();
    if (text.isEmpty() || !text.at(0).isPrint() || (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    QLineEdit* search = panel->edit();
    search->clear();
    search->setFocus(Qt::OtherFocusReason);
    QKeyEvent again(QEvent::KeyPress, key.key(), key.modifiers(), text, key.isAutoRepeat(), ushort(key.count()));
    QCoreApplication::sendEvent(search, &again);
    return true;
}

} // namespace qv::classes
