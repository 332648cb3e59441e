/*
 * Asks for the user's code and password and prepares the session that the rest of the program
 * reads from globals(). runLoginDialog first calls FormShow, which opens the tables and finds the
 * workstation's number and printer, and runs the dialog only if that worked. The code step loads
 * the user's row into members, the password step compares against them, and afterGoodPassword then
 * sets up the cash desk, the menus and, on the first login, the fiscal printer. finish closes the
 * dialog as accepted, while endProgram stops the program from whichever step calls it.
 */
#include "frame/login.h"
#include "platform/db/posting.h"
#include "platform/progress/progress.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/widgets.h"

#include "cashregister/receiptnumbers.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/paths.h"
#include "frame/mainwindow.h"
#include "platform/db/connection.h"
#include "platform/db/rows.h"
#include "platform/db/transaction.h"
#include "platform/printer/printfast.h"
#include "platform/printer/textpageprinter.h"
#include "printing/defineimpressora.h"
#include "printing/naofiscal.h"
#include "shell/application.h"
#include "shell/workstation.h"
#include "shop/stockwindows.h"

#include <memory>

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace qv::frame {

// Milliseconds each passed check stays on screen before the next one starts. Being static it holds
// for every login dialog, and zero or less takes the waits out.
int TPDLGACESSO::fiscalPauseMs = 1000;

// One set of hooks for the whole program. The dialog tests each one before calling it, so an unset
// hook just skips its step.
LoginServices& loginServices()
{
    static LoginServices s;
    return s;
}

namespace {

const QString kNetworkHint = QStringLiteral("Problema na Rede ou não está Ativa !");

// Keys for the start-up login as a person types them ("\n" is Enter), so
// that the whole program can be tested as a process. They reach only the
// login and the message boxes over it: they do nothing a person at the
// keyboard could not, and without the variable nothing changes.
void typeScriptedKeys(TPDLGACESSO& dialog)
{
    // Lasts for the whole process: only the first login is typed, and a later change of user waits
    // for a person. It is set even when the variable turns out to be empty.
    static bool typed = false;
    if (typed)
        return;
    typed = true;
    QString keys = qEnvironmentVariable("QUORVALE_LOGIN_KEYS");
    if (keys.isEmpty())
        return;
    // A child of the dialog, and the context object of the connections below, so the timer and any
    // keys left over go away with the dialog.
    auto* typist = new QTimer(&dialog);
    typist->setInterval(50);
    // The next key waits until the last one has been taken and the program
    // has gone back to waiting for input since: on a loaded machine a key
    // typed as a box closes, before the next box is up, would go to the
    // login beneath it.
    enum Stage { Ready, Posted, Taken };
    // Shared because several lambdas change it and outlive this function. A key goes from Ready to
    // Posted when queued, to Taken in the deferred call, and back to Ready when the dispatcher is
    // next about to wait.
    auto stage = std::make_shared<Stage>(Ready);
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, typist, [stage] {
        if (*stage == Taken)
            *stage = Ready;
    });
    QObject::connect(typist, &QTimer::timeout, typist, [typist, login = &dialog, keys, stage]() mutable {
        if (*stage != Ready)
            return;
        QWidget* modal = QApplication::activeModalWidget();
        // With no modal window, or one that is neither the login nor a message box, the key stays
        // in the list for a later tick.
        if (!modal || (modal != login && !qobject_cast<QMessageBox*>(modal)))
            return;
        // A posted event goes straight to its receiver, so the widget holding the focus has to be
        // looked up here.
        QWidget* target = modal->focusWidget() ? modal->focusWidget() : modal;
        const QChar c = keys.front();
        keys.remove(0, 1);
        const bool enter = c == u'\n';
        // Qt's letter key codes are those of the capitals, while the text keeps the case: "a" is
        // sent as Key_A with the text "a".
        const int key = enter ? int(Qt::Key_Return) : int(c.toUpper().unicode());
        const QString text = enter ? QStringLiteral("\r") : QString(c);
        // Posted, not sent: a key that opens a message box must not hold up the next one.
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
        *stage = Posted;
        progress::later(typist, [stage] { *stage = Taken; });
        if (keys.isEmpty())
            typist->stop();
    });
    typist->start();
}

} // namespace

// The window flags leave out the close button. db_ can be null when no connection exists, which is
// why ABRE_TABELAS, FormActivate and the code step test it before use.
TPDLGACESSO::TPDLGACESSO(TFRMSAPRINCIPAL& main)
    : QDialog(&main, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , main_(main)
    , db_(main.ADOConnectionQuorvale())
{
    setObjectName(QStringLiteral("PDLGACESSO"));
    setWindowTitle(QStringLiteral("Acesso"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xCC, 0xE5, 0xFF));
    setPalette(pal);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Código do Usuário "), this), 0, 0);
    code_ = new QLineEdit(this);
    code_->setObjectName(QStringLiteral("EDTCODIGOUSUARIO"));
    code_->setMaxLength(2);
    code_->setToolTip(QStringLiteral("Digite seu código"));
    grid->addWidget(code_, 0, 1);
    name_ = new QLabel(this);
    name_->setObjectName(QStringLiteral("LBLNOMEUSUARIO"));
    grid->addWidget(name_, 1, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Senha "), this), 2, 0);
    password_ = new QLineEdit(this);
    password_->setObjectName(QStringLiteral("EDTSENHA"));
    password_->setMaxLength(6);
    password_->setEchoMode(QLineEdit::Password);
    password_->setToolTip(QStringLiteral("Digite sua senha"));
    grid->addWidget(password_, 2, 1);
    client_ = new QLabel(QStringLiteral("Cliente"), this);
    client_->setObjectName(QStringLiteral("Label6"));
    grid->addWidget(client_, 3, 0, 1, 2);
    progress_ = new QLabel(this);
    progress_->setObjectName(QStringLiteral("LBLATUALIZACAO"));
    progress_->setVisible(false);
    grid->addWidget(progress_, 4, 0, 1, 2);

    // The fiscal printer's start checks, shown over the dialog on the first login.
    status_ = new QFrame(this);
    status_->setObjectName(QStringLiteral("PNLSTATUS"));
    status_->setAutoFillBackground(true);
    status_->setVisible(false);
    auto* sg = new QGridLayout(status_);
    const char* captions[]
        = { "Porta de Comunicação:", "Situação da Impressora:", "Leitura de Alíquotas:", "Redução Anterior Realizada:" };
    const char* okNames[] = { "LBLPORTA", "LBLSITUACAO", "LBLLEITURAALIQUOTAS", "LBLREDUCAO" };
    // The index ties everything together: row i has caption i, the label okNames[i] and a panel
    // named from Panel2 to Panel5. fiscalChecks uses the same index for its four steps, so the
    // order must agree there.
    for (int i = 0; i < 4; ++i) {
        sg->addWidget(new QLabel(QString::fromUtf8(captions[i]), status_), i, 0);
        auto* panel = new QFrame(status_);
        panel->setObjectName(QStringLiteral("Panel%1").arg(i + 2));
        panel->setStyleSheet(QStringLiteral("background: red;"));
        panel->setFixedSize(40, 18);
        auto* ok = new QLabel(QStringLiteral("OK"), panel);
        ok->setObjectName(QString::fromLatin1(okNames[i]));
        ok->setAlignment(Qt::AlignCenter);
        auto* inPanel = new QHBoxLayout(panel);
        inPanel->setContentsMargins(0, 0, 0, 0);
        inPanel->addWidget(ok);
        // Starts red and without its "OK"; pass() in fiscalChecks changes both.
        ok->setVisible(false);
        ok->setEnabled(false);
        sg->addWidget(panel, i, 1);
        statusPanels_ << panel;
        statusOk_ << ok;
    }
    sg->addWidget(new QLabel(QStringLiteral("Status da Impressora"), status_), 4, 0, 1, 2);

    // The filter gives Enter and Escape their meaning in both edits, see eventFilter.
    for (QLineEdit* e : { code_, password_ }) {
        e->installEventFilter(this);
        ui::upperCaseAsTyped(e);
    }
    resize(295, 191);
}

// ---------------------------------------------------------------- start

bool TPDLGACESSO::FormShow()
{
    // Must run before exec. On false, endProgram has already been called and the dialog must not
    // be opened.
    LoginGlobals& g = globals();
    resize(295, 191);
    g.FILIAL_ATUAL.clear();
    g.NUMERO_PDR = 0;
    // Runs ahead of ABRE_TABELAS, so the hook cannot count on the branch or the workstation
    // number, both just reset.
    if (loginServices().atualizaVersao)
        loginServices().atualizaVersao(*this);
    if (!ABRE_TABELAS()) {
        // ABRE_TABELAS returns false without a message when CONTROLE_ABERTO is unset, so that case
        // is reported here.
        if (!g.CONTROLE_ABERTO)
            MENSAGEM(QStringLiteral("!"), MENSAGENS(6), kNetworkHint);
        endProgram();
        return false;
    }
    try {
        // A failed read does not stop the login: the two globals keep their values, as they do
        // when the table has no row.
        db::Query s2(*db_, QStringLiteral("SELECT COMUNICADO_HORAS, INSC_MUNICIPAL FROM Sacvar2"));
        if (s2.first()) {
            g.CONTROLE2_COMUNICADO_HORAS = qint16(s2.integer(QStringLiteral("COMUNICADO_HORAS")));
            g.CONTROLE2_INSC_MUNICIPAL = s2.text(QStringLiteral("INSC_MUNICIPAL"));
        }
    } catch (const db::DbError&) {
    }
    code_->setFocus();
    return true;
}

// Works through its steps in order and returns false at the first failure. The order matters: the
// workstation number found midway names the table checked at the end.
bool TPDLGACESSO::ABRE_TABELAS()
{
    LoginGlobals& g = globals();
    if (!g.CONTROLE_ABERTO || !db_)
        return false;
    db::Connection& c = *db_;
    if (!ui::openTables(c,
            { { QStringLiteral("Balanco"), QStringLiteral("Balanco") }, { QStringLiteral("Caixa"), QStringLiteral("Caixa") },
                { QStringLiteral("CaixaControle"), QStringLiteral("CaixaControle") },
                { QStringLiteral("Sacvar"), QStringLiteral("Controle") } }))
        return false;

    try {
        db::Transaction tx(c);
        // Makes sure there is a row to read, so the result of first() below needs no test. On an
        // empty table the new row gives FILIAL_ATUAL the value "01".
        if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM Sacvar2")).toInt() == 0)
            db::insertRow(c, QStringLiteral("Sacvar2"), { { QStringLiteral("FILIAL"), QStringLiteral("01") } });
        db::Query s2(c, QStringLiteral("SELECT FILIAL, CONTROLEPORRECEPCIONISTA, INTEGRACAO_EXERCICIO FROM Sacvar2"));
        s2.first();
        main_.setProductivityCaption(isSim(s2.text(QStringLiteral("CONTROLEPORRECEPCIONISTA"))));
        g.FILIAL_ATUAL = s2.text(QStringLiteral("FILIAL"));
        g.CONTROLE2_INTEGRACAO_EXERCICIO = s2.text(QStringLiteral("INTEGRACAO_EXERCICIO"));
        // Reached only when both the insert and the read have worked; an exception leaves the
        // block without the commit.
        tx.commit();
    } catch (const db::DbError& e) {
        db::writeFailed(e, QStringLiteral("Controle2"));
        return false;
    }

    if (!ui::openTables(c,
            { { QStringLiteral("ControlePDR"), QStringLiteral("ControlePDR") },
                { QStringLiteral("ProdutividadeRec"), QStringLiteral("ProdutividadeRec") } }))
        return false;

    // Workstation number and receipt printer, from this workstation's files in the SA folder.
    try {
        // Used later in this method for the sequence table, and in afterGoodPassword, where
        // automatic inactivation is kept to workstation 1.
        g.NUMERO_PDR = shell::workstationNumber(c, saFolder());
    } catch (const db::DbError&) {
        MENSAGEM(QStringLiteral("!"), MENSAGENS(65), QStringLiteral("Controle"));
        return false;
    } catch (const std::exception& e) {
        // A workstation without a number must not take money: record why and stop.
        exceptionlog::append(QString::fromUtf8(e.what()));
        MENSAGEM(QStringLiteral("!"), MENSAGENS(64), QStringLiteral("PDR.txt\n") + QString::fromUtf8(e.what()));
        return false;
    }

    // The database's printer settings are collected here first and take effect only if the
    // workstation has no configuration of its own.
    QString portaRecibo, enderecoPorta, impressora80;
    int numeroVias = 0;
    if (!ui::openTables({ { QStringLiteral("Controle2"), [&] {
                               db::Query s2(c, QStringLiteral("SELECT PORTARECIBO, ENDERECO_PORTA, Impressora_80 FROM Sacvar2"));
                               if (s2.first()) {
                                   portaRecibo = s2.text(QStringLiteral("PORTARECIBO"));
                                   enderecoPorta = s2.text(QStringLiteral("ENDERECO_PORTA"));
                                   impressora80 = s2.text(QStringLiteral("Impressora_80"));
                               }
                               numeroVias = c.scalar(QStringLiteral("SELECT NUMEROVIAS FROM Sacvar")).toInt();
                           } } }))
        return false;
    try {
        // False means that no local configuration was used, and the values from the database
        // apply. On true they are dropped and the globals stay as usePrinterConfig left them.
        if (!shell::usePrinterConfig(saFolder())) {
            g.NOME_IMPRESSORA.clear();
            printing::PrintFast1().PrinterPort = portaRecibo;
            g.CONTROLE_NUMEROVIAS = qint16(numeroVias);
            g.ENDERECO_PORTA_IMPRESSORA = enderecoPorta;
        }
    } catch (const std::exception& e) {
        exceptionlog::append(QString::fromUtf8(e.what()));
        MENSAGEM(QStringLiteral("!"), MENSAGENS(64), QStringLiteral("config.txt"));
        return false;
    }
    // Applies to the port "USBX" with at least one copy to print. The font size is 7 when
    // Impressora_80 is yes, otherwise 5.
    if (g.PORTA_IMPRESSORA == QLatin1String("USBX") && g.CONTROLE_NUMEROVIAS > 0) {
        printing::VDOPrinter1().PrinterName = g.NOME_IMPRESSORA;
        printing::VDOPrinter1().FontSize = isSim(impressora80) ? 7 : 5;
    }

    try {
        // The table's name depends on the workstation number, so this cannot move above the call
        // that finds it.
        cashregister::ensureSequencialTable(c, g.NUMERO_PDR);
    } catch (const db::DbError&) {
        MENSAGEM(QStringLiteral("!"), MENSAGENS(64), cashregister::sequencialTable(g.NUMERO_PDR));
        return false;
    }
    return true;
}

void TPDLGACESSO::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Lets only the first show start the checks; later runs come from event() when another window
    // closes.
    if (!activated_) {
        activated_ = true;
        // Once the dialog is on screen: the backup tells its progress in it.
        progress::later(this, [this] { FormActivate(); });
    }
}

bool TPDLGACESSO::event(QEvent* event)
{
    if (event->type() == QEvent::WindowDeactivate) {
        // Only another window of the program makes the dialog active again
        // when it closes. A message box does not: the checks' own messages
        // would start them over and over, and a database past its limit would
        // lose a year at every wrong code.
        QWidget* to = QApplication::activeWindow();
        // activeWindow() is null when a different program takes the focus, so switching away and
        // back does not repeat the checks.
        backFromWindow_ = to && to != this && !qobject_cast<QMessageBox*>(to);
    } else if (event->type() == QEvent::WindowActivate && backFromWindow_ && activated_) {
        // Reset at once, so that one return starts one run even if the dialog is activated again
        // before the deferred call.
        backFromWindow_ = false;
        progress::later(this, [this] {
            // The dialog may have closed between the activation and this call.
            if (isVisible())
                FormActivate();
        });
    }
    return QDialog::event(event);
}

// Can run more than once per login, after the first show and after each return from another window
// of the program, so whatever is added here must bear repeating.
void TPDLGACESSO::FormActivate()
{
    LoginGlobals& g = globals();
    double cliente = 0;
    QString backup;
    // Without a connection the client number stays 0 and the backup is skipped, as its text stays
    // empty.
    if (db_) {
        cliente = db_->scalar(QStringLiteral("SELECT CLIENTE FROM Sacvar")).toDouble();
        backup = db_->scalar(QStringLiteral("SELECT BACKUP_SISTEMA FROM Sacvar2")).toString();
    }
    client_->setStyleSheet(QStringLiteral("color: navy;"));
    client_->setText((QStringLiteral("Cliente Nº ") + formatFloat(QStringLiteral("000"), cliente)).trimmed());
    g.NUMERO_CLIENTE = cliente;
    code_->setFocus();
    // Lets the caption and the focus be drawn now, since the backup that may follow can keep the
    // program busy.
    QCoreApplication::processEvents();
    // The backup, when the table asks for it, comes before the size check, so the copy is made
    // first.
    if (isSim(backup) && loginServices().backupSistema)
        loginServices().backupSistema(*this);
    if (loginServices().verificaTamanhoBanco)
        loginServices().verificaTamanhoBanco(*this);
}

// ---------------------------------------------------------------- keys

bool TPDLGACESSO::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // Both keys stop here, whatever the handler did. In the code edit Escape acts just like
        // Enter; in the password edit it goes back to the code. Other keys go on to the edit.
        if (enter || key == Qt::Key_Escape) {
            if (watched == code_)
                EDTCODIGOUSUARIOKeyPress();
            else if (watched == password_)
                EDTSENHAKeyPress(!enter);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TPDLGACESSO::keyPressEvent(QKeyEvent* event)
{
    // The base class is left out on purpose of effect: QDialog would answer Escape with reject()
    // and the login would be gone without passing closeEvent.
    event->accept();
}

// closing_ is set by finish and endProgram before they call done(), so a close that follows from
// them is accepted. Otherwise the dialog closes only after an accepted password or once the
// wrong-password counter has reached 4.
void TPDLGACESSO::closeEvent(QCloseEvent* event)
{
    // Nobody gets past the login without a password.
    if (!closing_ && MTENTATIVA_SENHA < 4 && !SENHA_ACEITA)
        event->ignore();
    else
        event->accept();
}

void TPDLGACESSO::EDTCODIGOUSUARIOKeyPress()
{
    LoginGlobals& g = globals();
    // Emptied before the search, so after an unknown code nothing of an earlier user remains for
    // the password step.
    LStrSenha.clear();
    LStrNome_Usuario.clear();
    if (MTENTATIVA_CODIGO < 4 && db_) {
        db::Query q(
            *db_, QStringLiteral("SELECT CODIGO, NOME, SENHA, U_REACESSORETAGUARDA FROM Usuarios WHERE CODIGO = :pCODIGO"));
        q.bind(QStringLiteral(":pCODIGO"), code_->text());
        if (!q.first()) {
            // While TROCA_USUARIO is set, during a change of user, a wrong code costs no attempt;
            // the password step follows the same rule.
            if (!g.TROCA_USUARIO)
                ++MTENTATIVA_CODIGO;
            MENSAGEM(QStringLiteral("!"), MENSAGENS(8));
            code_->clear();
            code_->setFocus();
        } else {
            main_.setBackOfficePopupAllowed(isSim(q.text(QStringLiteral("U_REACESSORETAGUARDA"))));
            name_->setText(q.text(QStringLiteral("NOME")));
            // Kept for EDTSENHAKeyPress, which compares with it and does not read the table again.
            LStrSenha = q.text(QStringLiteral("SENHA"));
            LStrNome_Usuario = q.text(QStringLiteral("NOME"));
            // Already set before the password is checked; afterGoodPassword copies it from here.
            g.USUARIO_ATUAL = code_->text();
            // Locking the code keeps the edit in step with the name and password just loaded. It
            // opens again by Escape or by Enter on an empty password.
            code_->setEnabled(false);
            password_->setEnabled(true);
            password_->setFocus();
        }
    }
    // Tested after the search, so the wrong code that takes the counter from 3 to 4 ends the
    // program in the same key press.
    if (MTENTATIVA_CODIGO == 4) {
        MENSAGEM(QStringLiteral("!"), MENSAGENS(4));
        endProgram();
    }
}

void TPDLGACESSO::EDTSENHAKeyPress(bool escape)
{
    // Reset at each key press, so that the flag tells the result of this attempt only.
    SENHA_ACEITA = false;
    if (escape) {
        password_->clear();
        password_->setEnabled(false);
        code_->clear();
        code_->setEnabled(true);
        name_->clear();
        code_->setFocus();
        return;
    }
    // An empty entry is neither compared nor counted: it cannot match an empty LStrSenha, and it
    // gives the code edit back.
    if (password_->text().isEmpty()) {
        code_->setEnabled(true);
        return;
    }
    if (MTENTATIVA_SENHA < 4) {
        // An exact comparison, upper and lower case included, with the text the code step loaded.
        if (password_->text() != LStrSenha) {
            MENSAGEM(QStringLiteral("!"), MENSAGENS(9));
            password_->clear();
            password_->setFocus();
            if (!globals().TROCA_USUARIO)
                ++MTENTATIVA_SENHA;
        } else {
            SENHA_ACEITA = true;
        }
    }
    // Works like the code counter, but the two are separate: three wrong codes leave the password
    // attempts untouched.
    if (MTENTATIVA_SENHA == 4) {
        MENSAGEM(QStringLiteral("!"), MENSAGENS(4));
        endProgram();
        return;
    }
    if (SENHA_ACEITA)
        afterGoodPassword();
}

// ---------------------------------------------------------------- after the password

void TPDLGACESSO::afterGoodPassword()
{
    LoginGlobals& g = globals();
    db::Connection& c = *db_;
    // Current and previous user are both the one who has just logged in from here on.
    g.USUARIO_ANTERIOR = g.USUARIO_ATUAL.str();
    g.NOME_USUARIO_ANTERIOR = LStrNome_Usuario;
    main_.setItemEnabled(QStringLiteral("SBMUDAUSUARIO"), true);
    // Wrong entries count again at the next login unless the flag is set anew.
    g.TROCA_USUARIO = false;
    main_.setPanelText(0, QStringLiteral("Usuário: ") + name_->text());
    g.NOME_USUARIO_ATUAL = LStrNome_Usuario;

    if (loginServices().cashDesk) {
        ui::WaitCursor hourglass;
        try {
            desk_ = loginServices().cashDesk(main_);
        } catch (const db::DbError& e) {
            // Gives the normal cursor back before the message box waits for an answer.
            hourglass.release();
            db::writeFailed(e, QStringLiteral("Caixa"));
            closeAfterFailure();
            return;
        }
    }
    // With operatorOpen set, two automatic settings are turned off for the session and the
    // inactivation is passed over, its pending flag left as it was.
    if (desk_.operatorOpen) {
        g.CONTROLE2_GALAXINTAUTO = QStringLiteral("Não");
        g.CONTROLE2_MARKETING_AUTOMATICO = QStringLiteral("Não");
    } else {
        // The cheap tests on the globals stand first, so other workstations never send the query.
        if (g.NUMERO_PDR == 1 && g.INATIVACAO_PENDENTE
            && isSim(c.scalar(QStringLiteral("SELECT INATIVA_AUTOMATICAMENTE FROM Sacvar2")).toString())
            && shell::inactivationDue(desk_.newestDay) && loginServices().inactivation)
            loginServices().inactivation(this);
        // Cleared even when a condition failed, so the question is not put again at the next login
        // unless the flag is set once more.
        g.INATIVACAO_PENDENTE = false;
    }
    if (loginServices().paymentJournal)
        loginServices().paymentJournal(this);

    // What follows is done at the first login only; a later one ends here.
    if (!g.PRIMEIRO_ACESSO) {
        finish();
        return;
    }
    // Cleared before the printer checks, so a failed check is not repeated at the next login.
    g.PRIMEIRO_ACESSO = false;
    // On false the dialog has already been closed by fiscalChecks, and the menu steps and finish()
    // must not follow.
    if (g.CONTROLE_TIPO_IMPRESSORA == 1 && !fiscalChecks())
        return;
    // Covers each type but 0, so it also applies to type 1 after its checks. menuItem can return
    // null, hence the test.
    if (g.CONTROLE_TIPO_IMPRESSORA != 0) {
        for (const char* hidden : { "MNSHOP", "MNESTORNOSHOP", "MNBAIXAPENDENCIA" })
            if (QAction* a = main_.menuItem(QString::fromLatin1(hidden)))
                a->setVisible(false);
    }
    setStockCountMenus();
    finish();
}

void TPDLGACESSO::setStockCountMenus()
{
    shop::applyStockCountMenus(main_, *db_);
}

bool TPDLGACESSO::fiscalChecks()
{
    // Goes through the printer's four checks, turning one panel green for each that passes. A
    // false result means that the dialog is already closed.
    LoginGlobals& g = globals();
    // Over the whole dialog: nothing of the login below shows through cut.
    status_->setGeometry(rect());
    status_->setVisible(true);
    status_->raise();
    auto pass = [this](int i) {
        statusOk_[i]->setVisible(true);
        statusPanels_[i]->setStyleSheet(QStringLiteral("background: green;"));
    };
    // Ends a failed check: movement is disabled in the menu and the login closes. It returns false
    // so that a caller can write it as its own return.
    auto stop = [this, &g] {
        g.JANELAS_ABERTAS = 0;
        main_.setItemEnabled(QStringLiteral("MNMOVIMENTACAO"), false);
        closeAfterFailure();
        return false;
    };
    // A port that does not open is no reason to stop by itself: the first panel stays red and the
    // next check decides.
    if (ABRE_PORTA_FISCAL(g.CONTROLE_PORTA, g.CONTROLE_TIPO_IMPRESSORA)) {
        pass(0);
        pause();
    }
    if (!FECHA_CUPOM_ABERTO(g.CONTROLE_TIPO_IMPRESSORA, g.NOME_IMPRESSORA, g.CONTROLE_STATUS_IMPRESSORA))
        return stop();
    pass(1);
    pause();
    QStringList rates;
    if (!LE_ALIQUOTAS(rates, g.CONTROLE_TIPO_IMPRESSORA))
        return stop();
    pass(2);
    pause();
    // Six blanks give the call room for its answer; the date is then read as ddMMyy.
    LStrDataReducao = QString(6, u' ');
    LStrHoraReducao = QString(6, u' ');
    if (!DATA_HORA_REDUCAO(LStrDataReducao, LStrHoraReducao, g.CONTROLE_TIPO_IMPRESSORA))
        return stop();
    // The century is added as QDate reads two digits as 19yy: "150324" becomes 15/03/2024. An
    // invalid date stays invalid, gives an empty text and fails the test below.
    const QDate reduction = QDate::fromString(LStrDataReducao.trimmed(), QStringLiteral("ddMMyy")).addYears(100);
    LStrDataReducao = reduction.toString(QStringLiteral("dd/MM/yyyy"));

    // Concerns a register opened on a day before the last reduction. With termino unset, ativo
    // decides between action 1 and action 2; with termino set, ACAO_POS_ACESSO keeps its value.
    if (desk_.registerExists && reduction.isValid() && desk_.opening < reduction) {
        if (!desk_.termino && desk_.ativo)
            g.ACAO_POS_ACESSO = 1;
        else if (!desk_.termino && !desk_.ativo)
            g.ACAO_POS_ACESSO = 2;
    }
    pass(3);
    return true;
}

void TPDLGACESSO::pause()
{
    if (fiscalPauseMs <= 0)
        return;
    // A local event loop instead of a sleep, so the panel that has just turned green is painted
    // during the wait.
    QEventLoop loop;
    QTimer::singleShot(fiscalPauseMs, &loop, &QEventLoop::quit);
    loop.exec();
}

// ---------------------------------------------------------------- closing

void TPDLGACESSO::finish()
{
    // Must come before done(), because closeEvent looks at it.
    closing_ = true;
    done(QDialog::Accepted);
}

void TPDLGACESSO::closeAfterFailure()
{
    // The result is still Accepted, as after a good login; a caller that wants to restrict the
    // session does so beforehand, as stop() in fiscalChecks does with the menu.
    finish();
}

void TPDLGACESSO::endProgram()
{
    ended_ = true;
    // Set first, so that closeEvent does not hold the dialog back; the dialog is then finished
    // before the main window is told to close.
    closing_ = true;
    shell::endProgram(1);
    done(QDialog::Rejected);
    main_.close();
}

void runLoginDialog(TFRMSAPRINCIPAL& main)
{
    TPDLGACESSO dialog(main);
    // Started before FormShow, so that message boxes raised while the tables are opened can
    // receive keys too.
    typeScriptedKeys(dialog);
    // endProgram has already run in this case, so the dialog is dropped without being shown.
    if (!dialog.FormShow())
        return;
    dialog.exec();
}

} // namespace qv::frame
