/*
 * Supplies what the cash windows are built from: a receptionist entry that can keep the desk's
 * controls disabled until an operator code is found, and a base dialog with shared buttons, labels
 * and help. A window calls build() first, since the other methods use its widgets, then lock()
 * with the controls that wait, then open(), which sets their state. Keys on the edit pass through
 * the owner's event filter to key(), whose callback can call enter() and so find().
 */
#include "cashregister/cashwindow.h"

#include "cashregister/cashdesk.h"
#include "core/globals.h"
#include "core/messages.h"
#include "platform/db/connection.h"
#include "platform/progress/progress.h"
#include "platform/ui/entry.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/helpwindow.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace qv::cashregister {

QHBoxLayout* ReceptionistEntry::build(QWidget* owner, const QString& captionName)
{
    auto* row = new QHBoxLayout;
    caption = new QLabel(QStringLiteral("Recepcionista"), owner);
    if (!captionName.isEmpty())
        caption->setObjectName(captionName);
    row->addWidget(caption);
    edit = new QLineEdit(owner);
    edit->setObjectName(QStringLiteral("EDTRECEPCIONISTA"));
    edit->setMaxLength(2);
    edit->setFixedWidth(40);
    edit->installEventFilter(owner);
    row->addWidget(edit);
    nameLabel = new QLabel(owner);
    nameLabel->setObjectName(QStringLiteral("LBLNOME"));
    row->addWidget(nameLabel, 1);
    return row;
}

// With ask false the setting is not even read and the controls are enabled. The state reaches only
// the controls already listed, so lock() has to come before.
void ReceptionistEntry::open(db::Connection& c, bool ask)
{
    code.clear();
    name.clear();
    nameLabel->clear();
    on = ask && perReceptionist(c);
    caption->setVisible(on);
    edit->setVisible(on);
    unlock(!on);
}

// Replaces the earlier list instead of adding to it, and changes no control's state itself.
void ReceptionistEntry::lock(const QList<QWidget*>& controls)
{
    locked_.clear();
    for (QWidget* w : controls)
        locked_ << w;
}

void ReceptionistEntry::unlock(bool enabled)
{
    // A QPointer turns null when its widget is destroyed, so a control deleted since lock() is
    // skipped.
    for (const QPointer<QWidget>& w : locked_)
        if (w)
            w->setEnabled(enabled);
}

// The previous receptionist is forgotten before the lookup, so a code not found or a database
// exception leaves code and name empty. The exception goes on to the caller; enter() is the one
// that catches it.
bool ReceptionistEntry::find(db::Connection& c)
{
    code.clear();
    name.clear();
    nameLabel->clear();
    // An empty or unreadable code names nobody.
    std::optional<QString> found;
    const QString typed = ui::padLeft(edit->text().trimmed().isEmpty() ? QStringLiteral("0") : edit->text().trimmed(), 2);
    if (!typed.trimmed().contains(u' '))
        found = operatorName(c, typed);
    if (!found) {
        MENSAGEM(kInfo, MENSAGENS(8), QStringLiteral("Operador - Recepcionista"));
        edit->clear();
        edit->setFocus();
        return false;
    }
    edit->setText(typed);
    code = typed;
    name = *found;
    nameLabel->setText(*found);
    unlock(true);
    return true;
}

// Without emptyClears an empty edit goes on to find(), which looks it up as 0 padded to two
// characters.
bool ReceptionistEntry::enter(db::Connection& c, bool emptyClears)
{
    if (emptyClears && edit->text().trimmed().isEmpty()) {
        code.clear();
        name.clear();
        nameLabel->clear();
        return false;
    }
    try {
        return find(c);
    } catch (const db::DbError& e) {
        return ui::tableFailed(e, QStringLiteral("Operadores"));
    }
}

bool ReceptionistEntry::key(QKeyEvent& key, const std::function<void()>& onEnter)
{
    const bool enter = ui::isEnter(key);
    if (enter)
        onEnter();
    // Enter counts as taken so that it does not go on to the dialog, where it could press a
    // default button. A typed character is taken only when a code may not contain it.
    return enter || (ui::typesText(key) && !ui::codeKeyAllowed(key));
}

// These flags leave the title bar without a close button. The main window and connection are held
// by reference and must outlive this window.
CashWindow::CashWindow(ui::WindowContext& context, const QString& windowClass, const QString& caption)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , main_(context.main)
    , db_(context.db)
{
    setObjectName(windowClass);
    setWindowTitle(caption);
}

bool CashWindow::openTables(const QList<QPair<QString, QString>>& tables)
{
    return ui::openTables(db_, tables);
}

void CashWindow::closeLater()
{
    progress::later(this, [this] { reject(); });
}

QPushButton* CashWindow::addButton(const char* name, const QString& caption)
{
    return ui::pushButton(this, name, caption);
}

CashWindow::ActionButtons CashWindow::addActionButtons(QHBoxLayout* row)
{
    row->addWidget(printerIndicator());
    row->addStretch();
    // Braces evaluate from left to right, so the buttons are created, and by default reached with
    // Tab, in this order.
    const ActionButtons b { addButton("BBNCONFIRMA", QStringLiteral("Confirma")), addButton("BBNSAIR", QStringLiteral("Sair")),
        addButton("BBNAJUDA", QStringLiteral("Ajuda")) };
    for (QPushButton* p : { b.confirm, b.leave, b.help })
        row->addWidget(p);
    return b;
}

QToolButton* CashWindow::printerIndicator()
{
    auto* b = new QToolButton(this);
    b->setObjectName(QStringLiteral("SBIMPRESSORA"));
    b->setText(QStringLiteral("Impressora Local"));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    // Decided once, as the indicator is built; a printer named later does not make it appear by
    // itself.
    b->setVisible(!globals().NOME_IMPRESSORA.isEmpty());
    return b;
}

void CashWindow::showHelp(const QString& windowClass, const QString& caption, const QString& heading, const QStringList& lines)
{
    ui::HelpWindow help(windowClass, caption, heading, lines, this);
    help.exec();
}

// Uses two grid cells: with column 2 the caption goes in 2 and the amount in 3, and the amount
// stays in 3 when the caption is empty.
QLabel* CashWindow::amountLabel(QGridLayout* grid, int row, int column, const QString& caption, const QString& name)
{
    // A caption of its own, unless the window puts one there itself.
    if (!caption.isEmpty())
        grid->addWidget(new QLabel(caption, this), row, column);
    auto* value = new QLabel(this);
    value->setObjectName(name);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setFrameShape(QFrame::Panel);
    value->setFrameShadow(QFrame::Sunken);
    value->setMinimumWidth(90);
    grid->addWidget(value, row, column + 1);
    return value;
}

} // namespace qv::cashregister
