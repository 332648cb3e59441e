#pragma once
#include "members/suspension.h"
#include "platform/ui/forward.h"

#include <QGroupBox>
#include <functional>

namespace qv::members {

// "Trancamento": the member window's suspension group, over the window's row
// buffer and suspension state. The start date, term days and repasse date are
// typed; the kept period and credit days are shown only.
class SuspensionGroup : public QGroupBox {
    Q_OBJECT
public:
    SuspensionGroup(db::Connection& c, MemberRow& row, SuspensionEdit& state, std::function<QDate()> cashDate,
        std::function<void()> focusNext, QWidget* parent);

    // The row's suspension columns into the edits.
    void showRow();
    // The edits into the row a save writes.
    void writeInto(MemberRow& r) const;
    // Insert and change (rights applied) or any other mode (all locked).
    void setEditing(bool editing);
    // The first of the start date, term days and repasse open to typing;
    // null when none is.
    QWidget* firstTyped() const;

    // Leaving the start date: the start rule, or no suspension.
    SuspensionStart DBEDTDATA_TRANCAMENTOExit();
    // A start date typed that the start rule has not yet turned into a kept
    // period (its refusal left it there, or it was never left).
    bool startUnkept() const;
    void SBATIVATRANCAMENTOClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* edit(const QString& name, const QString& caption, int maxLength, int row, int column);
    void focusAfterStart();
    bool keyDropped(QLineEdit* e, QKeyEvent& key);
    void enter(QLineEdit* e);

    db::Connection& c_;
    MemberRow& row_;
    SuspensionEdit& s_;
    std::function<QDate()> cashDate_;
    std::function<void()> focusNext_;
    QLineEdit* start_ = nullptr;
    QLineEdit* kept_ = nullptr;
    QLineEdit* credit_ = nullptr;
    QLineEdit* term_ = nullptr;
    QLineEdit* repasse_ = nullptr;
    QToolButton* lift_ = nullptr;
    bool leaving_ = false;
};

} // namespace qv::members
