/*
 * Asks for a user code and then for that user's password, one field at a time. The event filter
 * turns Enter or Esc in an edit into a call of that field's handler. A code that is found locks
 * its field and opens the password field, and the password handler relies on users_ still standing
 * on the located user. Each field has its own counter of failures, and finish() is what lets the
 * dialog close.
 */
#include "shell/accesslocal.h"
#include "platform/ui/widgets.h"

#include "core/globals.h"
#include "core/messages.h"
#include "platform/ui/userstable.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace qv::shell {

TPDLGACESSOLOCAL::TPDLGACESSOLOCAL(ui::UsersTable& users, std::function<void(const QString&)> setUserPanel, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , users_(users)
    , setUserPanel_(std::move(setUserPanel))
{
    setObjectName(QStringLiteral("TPDLGACESSOLOCAL"));
    setWindowTitle(QStringLiteral("Acesso Local"));
    setFixedSize(289, 150);
    auto* form = new QFormLayout(this);
    code_ = new QLineEdit(this);
    code_->setObjectName(QStringLiteral("EDTCODIGOUSUARIO"));
    code_->setMaxLength(2);
    code_->setToolTip(QStringLiteral("Digite seu código"));
    name_ = new QLabel(this);
    name_->setObjectName(QStringLiteral("LBLNOMEUSUARIO"));
    password_ = new QLineEdit(this);
    password_->setObjectName(QStringLiteral("EDTSENHA"));
    password_->setMaxLength(6);
    password_->setEchoMode(QLineEdit::Password);
    password_->setToolTip(QStringLiteral("Digite sua senha"));
    // Stays disabled until the code handler has located a user, so the password handler has a row
    // to compare with.
    password_->setEnabled(false);
    form->addRow(QStringLiteral(" Código do Usuário "), code_);
    form->addRow(QString(), name_);
    form->addRow(QStringLiteral(" Senha "), password_);
    for (QLineEdit* e : { code_, password_ }) {
        e->installEventFilter(this);
        ui::upperCaseAsTyped(e);
    }
    code_->setFocus();
}

bool TPDLGACESSOLOCAL::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Esc acts as Enter does: it submits what the field holds and does not cancel.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            if (watched == code_)
                EDTCODIGOUSUARIOKeyPress();
            else if (watched == password_)
                EDTSENHAKeyPress();
            // Consumes the key, so that neither the edit nor QDialog, which rejects on Esc,
            // handles it after the handler has run.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Esc and Enter belong to the edits; the dialog itself never closes on them.
void TPDLGACESSOLOCAL::keyPressEvent(QKeyEvent* event)
{
    event->accept();
}

void TPDLGACESSOLOCAL::closeEvent(QCloseEvent* event)
{
    // Only an authorisation or the third failure ends the dialog; Alt+F4 does not.
    if (closingAllowed_)
        event->accept();
    else
        event->ignore();
}

void TPDLGACESSOLOCAL::finish()
{
    // Must be set before done(), so that a close event raised by closing is accepted by
    // closeEvent.
    closingAllowed_ = true;
    done(QDialog::Accepted);
}

void TPDLGACESSOLOCAL::EDTCODIGOUSUARIOKeyPress()
{
    LoginGlobals& g = globals();
    if (MTENTATIVA_CODIGO < 4) {
        // A users table that is not open counts as a failed attempt, just like an unknown code.
        if (users_.isOpen() && users_.locate(code_->text())) {
            // The former user has to be saved before USUARIO_ATUAL is overwritten below.
            g.USUARIO_ANTERIOR = g.USUARIO_ATUAL;
            name_->setText(users_.name());
            g.USUARIO_ATUAL = code_->text();
            code_->setEnabled(false);
            password_->setEnabled(true);
            password_->setFocus();
        } else {
            ++MTENTATIVA_CODIGO;
            MENSAGEM(QStringLiteral("!"), MENSAGENS(8), QStringLiteral("USUÁRIO"));
            code_->clear();
            code_->setFocus();
        }
    }
    // A separate test and not an else, because the failure just above may have raised the counter:
    // at 3, one more unknown code shows the message, makes it 4 and ends the dialog on the same
    // key press.
    if (MTENTATIVA_CODIGO == 4) {
        users_.close();
        finish();
    }
}

void TPDLGACESSOLOCAL::EDTSENHAKeyPress()
{
    // Becomes true only through a matching password in this call; once the counter is at 4 the
    // comparison is skipped and it stays false.
    bool authorised = false;
    if (MTENTATIVA_SENHA < 4) {
        if (password_->text() != users_.password()) {
            ++MTENTATIVA_SENHA;
            MENSAGEM(QStringLiteral("!"), MENSAGENS(9));
            password_->clear();
            password_->setFocus();
        } else {
            authorised = true;
        }
    }
    // As with the code, the fourth step of the counter ends the dialog in the same call that
    // reached it, without touching the user panel.
    if (MTENTATIVA_SENHA == 4) {
        users_.close();
        finish();
    } else if (authorised) {
        // The callback may be empty. The name shown is the one the code handler put in the label.
        if (setUserPanel_)
            setUserPanel_(QStringLiteral("Usuário: ") + name_->text());
        finish();
    }
}

} // namespace qv::shell
