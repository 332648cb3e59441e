#pragma once
#include "members/forward.h"
#include "platform/db/forward.h"
#include "platform/ui/forward.h"

#include <QString>
#include <functional>

namespace qv::cashregister {
class ReceptionistEntry;
}

namespace qv::classes {

// The member search of the class desks: the group GBPESQUISA with the search
// panel (EDTMATRICULA) over the grid DBGALUNOS of active members (or of the table given), the panel
// moving the grid as it is typed. A double click on the grid takes the
// member; Enter in the panel takes him too when onEnter is given, and only
// stands the grid on him otherwise.
struct DeskMembers {
    QGroupBox* group = nullptr;
    members::MemberSearchPanel* panel = nullptr;
    members::MemberListGrid* grid = nullptr;
};
DeskMembers deskMembers(db::Connection& main, QWidget* owner, const std::function<void(const QString&)>& onChosen,
    bool enterChooses, const QString& table = QStringLiteral("AlunosAtivos"));

// The keys of a desk window's event filter: Enter on the receptionist's edit
// runs onReceptionist (her other keys filtered), Enter on the grid takes its
// current member, so that the keyboard alone will do. True when taken.
bool deskKey(QObject* watched, QEvent* event, cashregister::ReceptionistEntry& receptionist, members::MemberListGrid* grid,
    const std::function<void()>& onReceptionist, const std::function<void(const QString&)>& onMember);

// A number or name typed on the grid goes to the search, in place of what it
// held: the grid's own search never finds "2" among "0000000002" and would
// leave Enter on the member it stood on. True when taken.
bool typedIntoSearch(members::MemberSearchPanel* panel, const QKeyEvent& key);

} // namespace qv::classes
