#pragma once
#include "platform/db/connection.h"

#include <QSize>
#include <QString>
#include <functional>
#include <initializer_list>

class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QObject;
class QWidget;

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
void followSearch(MemberSearchPanel* search, MemberListGrid* grid, QObject* context,
                  const std::function<void(const QString&)>& choose);

// What a window reads as it opens, with the detail a failure is told by.
struct OpenStep {
    const char* detail;
    std::function<void()> open;
};
// The steps in order; "Abertura de tabela !" with the first that fails, and false.
bool openSteps(std::initializer_list<OpenStep> steps);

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

} // namespace qv::members
