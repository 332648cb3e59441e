#pragma once
#include "members/memberlookups.h"
#include "platform/ui/forward.h"

#include <QFrame>

namespace qv::members {

// The letters a name is typed with, Portuguese accents included.
bool nameLetter(QChar c);
// A mode panel ("Matrícula", "Nome"): green when chosen, red otherwise.
void paintModePanel(QPushButton* panel, bool chosen);

// The member search of the desk windows (member register, receipts,
// courtesy, pending debts): a "Matrícula" and a "Nome" mode, the chosen one
// green, an edit that takes only the keys of its mode and moves the owner's
// list as it is typed, and Enter that picks the member.
//
// The owner shows the panel with open(), follows positioned() to move its
// list, takes the member from selected() and closes on returned().
class MemberSearchPanel : public QFrame {
    Q_OBJECT
public:
    MemberSearchPanel(db::Connection& c, QWidget* parent = nullptr);

    // The table searched (active members unless told otherwise).
    void setTable(const QString& table) { list_.setTable(table); }
    // Only the members that meet this SQL condition are found.
    void setCondition(const QString& condition, const db::Params& params = {}) { list_.setCondition(condition, params); }
    // A third mode after "Nome": the list in the order of a date of the member
    // row, latest first; typing looks nothing up and Enter picks nobody.
    QPushButton* addDateMode(const QString& column, const QString& caption, const QString& name = QStringLiteral("PNLSAIDA"));
    void setDateMode();
    void setDateColumn(const QString& column) { list_.setDateColumn(column); }
    bool dateMode() const { return dateMode_; }
    // Clears the edit, shows the panel and gives it the focus; current is the
    // member the owner's list stands on.
    void open(bool numberMode, const QString& current = QString());
    void setNumberMode(bool numberMode);
    bool numberMode() const { return numberMode_ && !cpfMode_; }
    // A third mode "CPF" (PNLCPF): 11 digits, formatted and found on Enter.
    void addCpfMode();
    void setCpfMode();
    bool cpfMode() const { return cpfMode_; }
    QLineEdit* edit() const { return edit_; }
    // For windows whose own button closes them.
    void hideReturn();
    // The panel hides itself when it finds a member; windows that take one
    // member after another keep it open, empty, for the next.
    void stayOpen();
    // Windows differ in how they refuse a number no member has: by default the
    // message stays with the number selected; a cleared refusal empties it.
    void setUnknownNumberRefusal(int message, bool clearEdit)
    {
        unknownNumberMessage_ = message;
        clearUnknownNumber_ = clearEdit;
    }
    // The member the typing has put the list on.
    const QString& current() const { return current_; }

signals:
    // The mode changed: the owner puts its list in that order.
    void orderChanged(MemberOrder order);
    // What was typed so far names this member.
    void positioned(const QString& matricula);
    // Enter found the member.
    void selected(const QString& matricula);
    // Retorna.
    void returned();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool keyAllowed(const QString& typed) const;
    void textChanged(const QString& text);
    void enter();

    MemberList list_;
    bool numberMode_ = true;
    bool cpfMode_ = false;
    QPushButton* cpfPanel_ = nullptr;
    bool dateMode_ = false;
    QPushButton* datePanel_ = nullptr;
    int unknownNumberMessage_ = 15;
    bool clearUnknownNumber_ = false;
    QString current_;
    QPushButton* numberPanel_;
    QPushButton* namePanel_;
    QLineEdit* edit_;
    QToolButton* return_;
};

} // namespace qv::members
