#pragma once
#include "platform/db/forward.h"
#include "platform/ui/forward.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace qv::ui {

class UsersTable;

// What the subsystems ask of the program's frame (the main window): its menu
// items and status panels, opening an entry, the user switch and the
// connections. The main window implements it; tests give a fake.
class FrameServices {
public:
    virtual ~FrameServices() = default;

    // The frame's own widget: the owner of the windows opened from it.
    virtual QWidget* frameWidget() = 0;

    virtual db::Connection* ADOConnectionQuorvale() const = 0;
    virtual db::Connection* ADOConnectionMirrowick() const = 0;
    // Closes both connections for good (the restore replaces the database
    // under them); the program has to end afterwards.
    virtual void releaseConnections() = 0;
    // The database heartbeat.
    virtual QTimer* Timer1() const = 0;

    // The user switch: the shared view of Usuarios, the switch dialog, the
    // way back to the user who logged in, and the full user change.
    virtual UsersTable& TBLUSUARIOS() = 0;
    virtual void MUDA_USUARIO() = 0;
    virtual bool VOLTA_USUARIO() = 0;
    virtual void SBMUDAUSUARIOClick() = 0;

    // The handler of a menu entry or shortcut button, by its object name.
    virtual void openEntry(const QString& item) = 0;
    // A function window that is open now, by class; null when none.
    virtual QWidget* openWindow(const QString& windowClass) const = 0;
    // Makes an open function window the active one.
    virtual void bringToFront(QWidget* window) = 0;
    // The companion programs of the main menu.
    virtual void startCompanion(const QString& fileName) = 0;

    virtual QAction* menuItem(const QString& name) const = 0;
    // Enables or disables an item or button; an entry whose window is not
    // built stays disabled whatever is asked.
    virtual void setItemEnabled(const QString& name, bool enabled) = 0;
    virtual bool isItemAvailable(const QString& name) const = 0;
    // A cash-desk or stock-count item offered (enabled and unticked) or not
    // (disabled and ticked).
    virtual void setItemAvailable(const QString& name, bool available) = 0;
    // The productivity reports are per receptionist or per user, as the cash desks are controlled.
    virtual void setProductivityCaption(bool perReceptionist) = 0;

    virtual QString panelText(int panel) const = 0;
    virtual void setPanelText(int panel, const QString& text) = 0;

    // The frame of this run, or null (set by the frame while it stands).
    static FrameServices* current();
    static void setCurrent(FrameServices* frame);
};

// The cash desk as the login finds it after a good password.
struct CashDeskAtLogin {
    bool operatorOpen = false; // on this workstation
    QDate newestDay; // the newest opening of any workstation; null when none
    // This workstation's current register.
    bool registerExists = false;
    QDate opening;
    bool ativo = false;
    bool termino = false;
};

// What the login runs of the subsystems; unset hooks are skipped.
struct LoginHooks {
    std::function<void(QWidget* owner)> inactivation; // the monthly automatic inactivation
    // After a good password: the cash register settles the registers left
    // active, shows the open operator and sets the cash-desk menus. Throws
    // db::DbError.
    std::function<CashDeskAtLogin(FrameServices&)> cashDesk;
    // After the cash desk: the payment service's calls left open settled.
    std::function<void(QWidget* owner)> paymentJournal;
};

// A window that takes a member handed over by another window, as the
// receipts window takes the member window's member.
class MemberDesk {
public:
    virtual ~MemberDesk() = default;
    // Starts afresh on the member with this number; a receptionist code, when
    // given, is entered first.
    virtual void takeMember(const QString& number, const std::optional<QString>& receptionist) = 0;
};

} // namespace qv::ui
