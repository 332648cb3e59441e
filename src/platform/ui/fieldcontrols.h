#pragma once
#include "platform/ui/fieldchain.h"
#include "platform/ui/forward.h"
#include "platform/ui/registerconfig.h"

#include <QVariant>
#include <memory>

namespace qv::ui {

class RegisterWindow;

// A field of a register window as its kind makes it: the controls it is
// shown with, how it shows a stored value and gives back the one to write,
// and how it takes keys, Enter and focus. All a kind does is in its class,
// so that a new kind, or a new way with keys, is written in one place.
class FieldControl {
public:
    // What an event on the window's controls comes to for this field.
    using Outcome = FieldChain::Key;

    FieldControl(RegisterWindow& window, const RegisterField& field);
    virtual ~FieldControl() = default;
    FieldControl(const FieldControl&) = delete;
    FieldControl& operator=(const FieldControl&) = delete;

    const RegisterField& field() const { return field_; }
    // The control named after the field ("DBEDTNOME").
    virtual QWidget* control() const = 0;
    // What the form holds, shown and hidden with the field.
    virtual QWidget* placed() const { return control(); }
    // False where the control shows the field's label itself (a check box, a choice).
    virtual bool labelled() const { return true; }
    // The edit a user types into, when the field has one.
    virtual QLineEdit* lineEdit() const { return nullptr; }

    // The text typed or chosen ("" for a check box or a choice).
    virtual QString text() const;
    virtual void setText(const QString& text);
    virtual void clear();
    // A stored value shown; tell: a value the field cannot show is told.
    virtual void load(const QVariant& stored, bool tell) = 0;
    // The value to write.
    virtual QVariant stored() const = 0;
    virtual void setEnabled(bool enabled);
    // Reads again what the field offers to choose from.
    virtual void refresh() { }
    // Puts the focus where the field is typed into or chosen.
    virtual void focus();

    virtual Outcome handle(QObject* watched, QEvent* event);
    // Enter on the field: false keeps the focus there (after telling the user).
    bool enter();
    // Confirma's check of a required field that is shown: false (told, focused) when it is missing.
    bool confirmable();
    // Confirma's check of any field that is shown: false (told, focused) when
    // its text is no value the column can keep.
    virtual bool keepable() { return true; }

protected:
    // A key that types a character into the field's edit: false drops it.
    virtual bool typed(QKeyEvent& key);
    // Enter, when the register gave no rule of its own: a required field may not be empty.
    virtual bool acceptEnter();
    // At Confirma, when required and shown: most kinds need nothing.
    virtual bool acceptConfirm() { return true; }
    // The required check shared by the kinds whose text is the value.
    bool textGiven();

    RegisterWindow& window_;
    const RegisterField field_;
};

// The code of a row of another table: typed (or picked from a grid of that
// table) with the row's name shown beside it.
class LookupControl : public FieldControl {
public:
    LookupControl(RegisterWindow& window, const RegisterField& field);
    QWidget* control() const override;
    QWidget* placed() const override;
    QLineEdit* lineEdit() const override;
    void clear() override;
    void load(const QVariant& stored, bool tell) override;
    QVariant stored() const override;
    void setEnabled(bool enabled) override;
    Outcome handle(QObject* watched, QEvent* event) override;

    // Shows the name of the row the code names; false (told with the field's
    // message when tell) when the table has no such row.
    bool show(bool tell);
    QTableView* picker() const { return picker_; }
    // Takes the picking grid's row; false for no such row.
    bool pick(int row);

protected:
    bool typed(QKeyEvent& key) override;
    bool acceptEnter() override;
    bool acceptConfirm() override;

private:
    QList<GridColumn> pickerColumns() const;
    void showPicker();

    QWidget* holder_;
    QLineEdit* edit_ = nullptr;
    QLabel* name_ = nullptr;
    QToolButton* button_ = nullptr;
    QTableView* picker_ = nullptr;
};

// The control of the field's kind, built on the window.
std::unique_ptr<FieldControl> makeFieldControl(RegisterWindow& window, const RegisterField& field);

} // namespace qv::ui
