#pragma once
#include "platform/db/connection.h"
#include "platform/ui/forward.h"
#include "platform/ui/messagebox.h"

#include <QSize>
#include <QString>
#include <functional>
#include <initializer_list>
#include <optional>

namespace qv::members {

class MemberListGrid;
class MemberSearchPanel;

// What the windows that pick members from a list share (dependants,
// reactivation, courtesy, cards, contracts).

// The member's photo in the label; the label hidden when he has none.
void showMemberPhoto(db::Connection& c, QLabel* image, const QString& matricula);

// The "Foto" box beside a member list: a picture of that size, named Image1.
QGroupBox* memberPhotoBox(QWidget* parent, QSize size, QLabel*& image);

// The search panel over the window's own list: its mode orders the list, its
// typing moves it, and Enter on it or a double click on the list chooses.
void followSearch(
    MemberSearchPanel* search, MemberListGrid* grid, QObject* context, const std::function<void(const QString&)>& choose);

// The opening check by the name this folder knew it by (it lives in platform/ui).
inline bool openSteps(std::initializer_list<ui::OpenStep> steps)
{
    return ui::openTables(steps);
}

// One text of the control table (Sacvar) written in its own transaction; a
// failure is logged and told ("Controle"), and false.
bool saveControlText(db::Connection& c, const QString& column, const QString& text);

// A member number as those windows take it, and the label his name shows in.
QLineEdit* memberNumberEdit(QWidget* parent, const QString& name);
QLabel* memberNameLabel(QWidget* parent, const QString& name, int minimumWidth);

// The "Matrícula Inicial" and "Matrícula Final" rows of a range of members,
// each number with its name; the owner filters the edits' keys.
struct MemberRangeFields {
    QLineEdit* first;
    QLineEdit* last;
    QLabel* firstName;
    QLabel* lastName;
};
MemberRangeFields addMemberRange(QWidget* parent, QGridLayout* grid, int nameWidth, QObject* owner);

// How such a range is chosen: Enter on the first number (empty: the list's
// first), Enter on the last (empty: the table's highest), or a double click
// on the list for the end still open. Once both ends stand, the range and the
// list are closed and the preview and print buttons offered.
class MemberRangePick {
public:
    // The name a number shows; none when no member has it.
    using NameOf = std::function<std::optional<QString>(const QString& matricula)>;
    MemberRangePick(db::Connection& c, const MemberRangeFields& fields, MemberListGrid* grid, NameOf nameOf, QWidget* preview,
        QWidget* print);

    void firstEnter();
    void lastEnter();
    // The list's double click on a member.
    void pick(const QString& matricula, const QString& name);
    // The highest number of the list's table; throws db::DbError.
    std::optional<QString> lastNumber() const;
    // Before a run: an empty end takes the list's first or the table's highest
    // member with his name, a typed one is padded; no existence or order
    // check. False (logged) when the table cannot be read.
    bool fillEnds();
    // Both ends emptied and open again, the list back on its first member.
    void startOver();

private:
    void chosen();

    db::Connection& c_;
    MemberRangeFields f_;
    MemberListGrid* grid_;
    NameOf nameOf_;
    QWidget* preview_;
    QWidget* print_;
};

} // namespace qv::members
