#pragma once
#include "platform/ui/forward.h"
#include "platform/ui/toolbar.h"

#include <QFrame>
#include <QList>
#include <QStyle>
#include <QVariantHash>
#include <functional>

class QValidator;

namespace qv::staff {

// The staff windows' tool bars are built from their tables of tools.
using ui::BoundTool;
using ui::Tool;
using ui::toolBar;
using ui::ToolCaption;

// The employee search over a staff window's list: a "Matrícula" and a "Nome"
// mode, the chosen one green, an edit for the typing and a button that gives
// up. The owner looks the typing up in its own list, takes Enter on edit()
// through its event filter, and answers chosen() and returned().
class EmployeeSearchPanel : public QFrame {
    Q_OBJECT
public:
    EmployeeSearchPanel(QWidget* parent, const QString& backHint);

    QLineEdit* edit() const { return edit_; }
    bool numberMode() const { return numberMode_; }
    // As a click on the mode's button.
    void choose(bool numberMode);
    // The edit takes only digits in number mode and only letters in name mode.
    void restrictKeys() { restrictKeys_ = true; }
    // An empty Enter is refused with the mode's message (true).
    bool refuseEmpty() const;
    // The employee Enter found, shown in the edit before the panel hides.
    void found(const QString& matricula, const QString& name);

signals:
    void chosen(bool numberMode);
    void returned();

private:
    bool numberMode_ = false;
    bool restrictKeys_ = false;
    QToolButton* byNumber_;
    QToolButton* byName_;
    QLineEdit* edit_;
    QValidator* digits_;
    QValidator* letters_;
};

// The row of rows whose MATRICULA is number; -1 for none or an empty number.
int rowOfNumber(const QList<QVariantHash>& rows, const QString& number);

} // namespace qv::staff
