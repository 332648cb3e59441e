#pragma once
#include "frame/menus.h"
#include "platform/db/connection.h"
#include "platform/ui/forward.h"
#include "platform/ui/frameservices.h"
#include "platform/ui/userstable.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class QMdiArea;
class QMenu;
class QMenuBar;
class QToolBar;

namespace qv::frame {

class FiscalPanel;
class MainDatabaseOpening;

// The frame of the whole program: the front-desk and back-office menus, the
// shortcut bar, the status bar, the heartbeat, and the contract every function
// window follows when it opens and closes.
class TFRMSAPRINCIPAL : public QMainWindow, public ui::FrameServices {
    Q_OBJECT
public:
    explicit TFRMSAPRINCIPAL(QWidget* parent = nullptr);
    ~TFRMSAPRINCIPAL() override;

    // The window being shown: resets the login state, connects the main
    // database (and the portal, when its data link exists) and loads the
    // parameter copies. False when the program ends: an unreachable database
    // has been told; unreadable parameters are told by the login.
    bool FormShow();
    // The same with the main database that the opening, begun earlier, gives.
    bool FormShow(MainDatabaseOpening& opening);
    // The same on a connection that is already open (tests, a second desk).
    bool FormShow(db::Connection* connection);

    QWidget* frameWidget() override { return this; }
    db::Connection* ADOConnectionQuorvale() const override { return db_; }
    db::Connection* ADOConnectionMirrowick() const override { return portal_.get(); }
    // Closes both connections for good (the restore replaces the database
    // under them); the program has to end afterwards.
    void releaseConnections() override;
    ui::UsersTable& TBLUSUARIOS() override { return users_; }
    QTimer* Timer1() const override { return timer_; }
    QMdiArea* frame() const { return mdi_; }

    bool ABRE_USUARIOS();
    bool ABRE_CONTROLE();
    bool VOLTA_USUARIO() override;
    void MUDA_USUARIO() override;
    void SBMUDAUSUARIOClick() override;
    void ReSetBanco();
    void Timer1Timer();
    void Sair1Click();
    // The questions of Sair; true when the program may close.
    bool exitConfirmed();
    void RetaguardaClick();
    void RetornaaomeupricipalClick();
    // The menu bar shown takes the keyboard, its first title highlighted (F10).
    void focusMenuBar();

    // The handler of any menu entry or shortcut button, by its object name
    // (what MNATIVIDADESClick and SBNOVIDADESClick do).
    void openEntry(const QString& item) override;
    // The rights check of a menu entry; true when the current user (or an
    // authorising one) may open it.
    bool checkRight(const QString& column, const QString& title);
    // Opens a counted closing window modally, as the post-login actions do.
    void openPostLoginWindow(const QString& item);
    // The companion programs of the main menu.
    void startCompanion(const QString& fileName) override;

    QAction* menuItem(const QString& name) const override;
    QToolButton* button(const QString& name) const;
    QMenu* submenu(const QString& name) const;
    // The productivity reports are per receptionist or per user, as the cash desks are controlled.
    void setProductivityCaption(bool perReceptionist) override;
    // Enables or disables an item or button; an entry whose window is not
    // built stays disabled whatever is asked.
    void setItemEnabled(const QString& name, bool enabled) override;
    bool isItemAvailable(const QString& name) const override;
    // A cash-desk or stock-count item offered (enabled and unticked) or not
    // (disabled and ticked).
    void setItemAvailable(const QString& name, bool available) override;
    // A function window that is open now, by class; null when none.
    QWidget* openWindow(const QString& windowClass) const override;
    void bringToFront(QWidget* window) override;

    QString panelText(int panel) const override;
    void setPanelText(int panel, const QString& text) override;
    bool inBackOffice() const;
    // Whether a person can pick the item now: shown and enabled in the menus
    // of the bar in front, or an enabled button of the shortcut bar (a
    // hidden one is reached by its key).
    bool canPick(const QString& name) const;
    // The right-click menu that enters the back office pops up only for
    // users with that right (the login decides).
    void setBackOfficePopupAllowed(bool allowed) { backOfficePopup_ = allowed; }
    int exitState() const { return Lint_Fecha_Janelas_Invisiveis; }
    FiscalPanel* fiscalPanel() const { return fiscal_; }
    // The progress text shown over the frame while the login upgrades the database.
    QLabel* LBLATUALIZACAO() const { return progress_; }

    // Runs the login dialog again for a user change; set by the login.
    static void setLoginRunner(std::function<void(TFRMSAPRINCIPAL&)> runner);
    // Shows the login dialog (the start-up login); nothing until the login is built.
    void runLogin();
    // Takes the keyboard once the login's last box has gone, as each box
    // takes it as it comes: with no window manager nobody gives it back.
    void takeKeyboard();

    static QString databaseHint();
    // How long the heartbeat waits for the database to answer.
    static constexpr int kHeartbeatDeadlineMs = 2500;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // FormShow once the main database is open, or failed for the reason given.
    bool FormShow(std::unique_ptr<db::Connection> opened, const QString& why);
    // Shows the upgrade's notice on the frame while an older database is upgraded.
    std::function<void()> upgradingNotice();
    void buildMenus();
    void buildShortcutBar();
    void buildStatusBar();
    QMenu* menuFor(QMenuBar* bar, const QStringList& path, QHash<QString, QMenu*>& menus);
    void showEntryWindow(const MenuEntry& e);
    void closeContract(const MenuEntry& e);
    // Once a closed window and all it held are deleted, its memory goes back to the system.
    void giveBackWindowMemory();
    void setControlled(const MenuEntry& e, bool open);
    void refreshAvailability();
    void showContextMenu(const QPoint& pos);

    db::Connection* db_ = nullptr;
    std::unique_ptr<db::Connection> ownedDb_;
    std::unique_ptr<db::Connection> portal_;
    ui::UsersTable users_;

    QStackedWidget* menuStack_ = nullptr;
    QMenuBar* principal_ = nullptr;
    QMenuBar* retaguarda_ = nullptr;
    QMenu* popup1_ = nullptr;
    QMenu* popup2_ = nullptr;
    QToolBar* shortcuts_ = nullptr;
    QMdiArea* mdi_ = nullptr;
    QTimer* timer_ = nullptr;
    QList<QLabel*> panels_;
    QString footer_;
    FiscalPanel* fiscal_ = nullptr;
    QLabel* progress_ = nullptr;

    QHash<QString, QAction*> items_;
    QHash<QString, QToolButton*> buttons_;
    QHash<QString, QMenu*> submenus_;
    QHash<QString, bool> available_;
    QHash<QString, QPointer<QWidget>> references_;
    bool backOfficePopup_ = false;
    int Lint_Fecha_Janelas_Invisiveis = 0;
};

} // namespace qv::frame
