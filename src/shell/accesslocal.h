#pragma once
#include "platform/ui/forward.h"

#include <QDialog>
#include <functional>

namespace qv::ui {
class UsersTable;
}

namespace qv::shell {

// "Acesso Local": another user authorises the current action with his code
// and password. The outcome is the state of the users table: open and on the
// authorising user, or closed after three failures of either kind.
class TPDLGACESSOLOCAL : public QDialog {
    Q_OBJECT
public:
    TPDLGACESSOLOCAL(ui::UsersTable& users, std::function<void(const QString&)> setUserPanel, QWidget* parent = nullptr);

    int MTENTATIVA_CODIGO = 1;
    int MTENTATIVA_SENHA = 1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void EDTCODIGOUSUARIOKeyPress();
    void EDTSENHAKeyPress();
    void finish();

    ui::UsersTable& users_;
    std::function<void(const QString&)> setUserPanel_;
    QLineEdit* code_;
    QLineEdit* password_;
    QLabel* name_;
    bool closingAllowed_ = false;
};

} // namespace qv::shell
