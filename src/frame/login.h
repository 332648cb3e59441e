#pragma once
#include "platform/db/forward.h"
#include "platform/ui/forward.h"
#include "platform/ui/frameservices.h"

#include <QDate>
#include <QDialog>
#include <functional>

namespace qv::frame {

class TFRMSAPRINCIPAL;
class TPDLGACESSO;

using ui::CashDeskAtLogin;

// What the login runs of other parts of the system, each time it is shown or
// becomes active; unset services are skipped.
struct LoginServices : ui::LoginHooks {
    std::function<void(TPDLGACESSO&)> atualizaVersao; // the schema upgrade
    std::function<void(TPDLGACESSO&)> backupSistema; // the daily backup
    std::function<void(TPDLGACESSO&)> verificaTamanhoBanco; // the database-size check
};
LoginServices& loginServices();

// "Acesso": identifies the workstation and its receipt printer, asks for the
// user's code and password, and sets the cash-desk menus after a good one.
class TPDLGACESSO : public QDialog {
    Q_OBJECT
public:
    explicit TPDLGACESSO(TFRMSAPRINCIPAL& main);

    // The steps run each time the dialog is shown. False when the program
    // must end; the user has been told.
    bool FormShow();
    // The steps run when the dialog becomes active (shown, or back from
    // another window of the program): the client number, the daily backup
    // and the size check.
    void FormActivate();
    bool ABRE_TABELAS();

    // The attempts are exhausted (or the start failed): the program ends.
    bool programEnded() const { return ended_; }
    // Closes the dialog on a failure path after the password was accepted.
    void closeAfterFailure();

    TFRMSAPRINCIPAL& main() { return main_; }
    QLabel* LBLATUALIZACAO() const { return progress_; }

    int MTENTATIVA_CODIGO = 1;
    int MTENTATIVA_SENHA = 1;
    QString LStrDataReducao;
    QString LStrHoraReducao;

    // Pause after each fiscal check so the user sees its panel turn green.
    static int fiscalPauseMs;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void EDTCODIGOUSUARIOKeyPress();
    void EDTSENHAKeyPress(bool escape);
    void afterGoodPassword();
    bool fiscalChecks();
    void setStockCountMenus();
    void endProgram();
    void finish();
    void pause();

    TFRMSAPRINCIPAL& main_;
    db::Connection* db_;
    QLineEdit* code_;
    QLineEdit* password_;
    QLabel* name_;
    QLabel* client_;
    QLabel* progress_;
    QFrame* status_;
    QList<QFrame*> statusPanels_;
    QList<QLabel*> statusOk_;
    QString LStrSenha;
    QString LStrNome_Usuario;
    bool SENHA_ACEITA = false;
    bool ended_ = false;
    bool closing_ = false;
    bool activated_ = false;
    bool backFromWindow_ = false;
    CashDeskAtLogin desk_;
};

// Shows the login modally: at start-up and for a user change.
void runLoginDialog(TFRMSAPRINCIPAL& main);

} // namespace qv::frame
