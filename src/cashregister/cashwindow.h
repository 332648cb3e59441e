#pragma once
#include "core/money.h"
#include "platform/db/forward.h"
#include "platform/ui/forward.h"
#include "platform/ui/messagebox.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QStringList>
#include <functional>

namespace qv::cashregister {

// An amount as the cash windows show it.
inline QString amountText(const Money& m)
{
    return m.format(QStringLiteral("#,###,##0.00"));
}

// The "Recepcionista" code of the windows that stamp who took the money:
// asked only when the cash is kept per receptionist, and looked up among the
// operators on Enter.
class ReceptionistEntry {
public:
    // The caption, the two-digit edit and the name in a row; the owner
    // filters the edit's keys with key().
    QHBoxLayout* build(QWidget* owner, const QString& captionName = QString());
    // Whether the cash is kept per receptionist; the entry shown only then,
    // with nobody found yet. A run nobody watches asks for nobody.
    void open(db::Connection& c, bool ask = true);
    // The code typed, padded to two digits, and its operator; told, emptied
    // and focused when no operator has it.
    bool find(db::Connection& c);
    // Enter on the edit: find(), a database failure told as "Abertura de
    // tabela !" with "Operadores"; an empty edit only clears the receptionist
    // when emptyClears. True when one was found.
    bool enter(db::Connection& c, bool emptyClears = true);
    // A key on the edit: Enter runs onEnter; true when the key is taken.
    bool key(QKeyEvent& key, const std::function<void()>& onEnter);
    // The desk's controls that wait for a receptionist: open() disables them
    // when the cash is kept per receptionist (enables them otherwise), and
    // a code found enables them.
    void lock(const QList<QWidget*>& controls);

    bool on = false;
    QString code, name;
    QLabel* caption = nullptr;
    QLineEdit* edit = nullptr;
    QLabel* nameLabel = nullptr;

private:
    void unlock(bool enabled);
    QList<QPointer<QWidget>> locked_;
};

// What the cash-day windows share: the main window and connection they work
// on, the tables they check when they open, their buttons, the "Impressora
// Local" indicator and their help.
class CashWindow : public QDialog {
    Q_OBJECT
protected:
    CashWindow(ui::WindowContext& context, const QString& windowClass, const QString& caption);

    // Each table with the detail its failure is told by; "Abertura de tabela !"
    // with the first that cannot be read, and false.
    bool openTables(const QList<QPair<QString, QString>>& tables);
    // The window closes itself once the running handler returns.
    void closeLater();
    QPushButton* addButton(const char* name, const QString& caption);
    // The printer indicator, then Confirma, Sair and Ajuda at the right of the row.
    struct ActionButtons {
        QPushButton* confirm;
        QPushButton* leave;
        QPushButton* help;
    };
    ActionButtons addActionButtons(QHBoxLayout* row);
    // "Impressora Local": a flat indicator, shown when a receipt printer is named.
    QToolButton* printerIndicator();
    void showHelp(const QString& windowClass, const QString& caption, const QString& heading, const QStringList& lines);
    // An amount label of the window, by its object name.
    QLabel* amountLabel(QGridLayout* grid, int row, int column, const QString& caption, const QString& name);

    ui::FrameServices& main_;
    db::Connection& db_;
};

} // namespace qv::cashregister
