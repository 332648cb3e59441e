#pragma once
#include "platform/db/forward.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

class QWidget;

namespace qv::ui {

class FrameServices;

// What a function window gets when the main window creates it.
struct WindowContext {
    FrameServices& main;
    db::Connection& db;
};

// Creates a function window: a QWidget shown as a child window, or a QDialog
// for the entries shown modally. The main window owns it afterwards.
using WindowFactory = std::function<QWidget*(WindowContext&)>;

// One entry of the front-desk menu, the back-office menu or the shortcut bar:
// the right that guards it, the window it opens and how.
struct MenuEntry {
    enum class Bar { Principal, Retaguarda, Atalho };
    enum class Mode {
        Child, // a child window of the frame
        Modal, // shown modally
        Submenu, // opens its entries only; a rights check here would switch the
                 // user with no window to switch him back, so the entries check
        Alias, // a shortcut that disables itself and runs a menu entry
        Special, // handled by the main window itself
    };
    enum Flag : unsigned {
        KeepEnabled = 1, // its menu item stays enabled while the window is open
        NewEachTime = 2, // a new window at every click
        Hourglass = 4,
        StopsTimer = 8, // the heartbeat stops before the window opens
        NeedsAvaliacao = 16, // only with the evaluation integration
        NeedsExercicio = 32, // only with the trainer integration
        NeedsPortal = 64, // only with portal class bookings
        Invisible = 128,
        BackOfficeOnly = 256, // a button enabled only while the back-office menu shows
        ItemByWindow = 512, // the window leaves its item as the register's state says when it closes
    };

    int place; // its position among every entry of every bar: the menus are built in this order
    Bar bar;
    const char* path; // captions from the bar down, separated by '|'
    const char* item; // object name of the menu item or button
    const char* right; // column of Usuarios, "" for none
    const char* window; // class of the window it opens, "" for none
    Mode mode;
    bool counted; // counted in JANELAS_ABERTAS, calls VOLTA_USUARIO on close
    const char* title; // detail of the refusal
    unsigned flags;
    const char* alsoDisables; // further buttons, comma-separated
    const char* target; // Alias: the entry it runs; otherwise the item disabled in place of its own

    bool has(Flag f) const { return (flags & f) != 0; }
};

// One right of the users table: a 'Sim'/'Não' column guarding one function,
// with where the rights editor shows it and who gets it on creation.
struct RightDef {
    int place; // its position in the rights editor and in the table's columns
    const char* column;
    const char* caption;
    const char* menu; // "Principal" (front desk) or "Retaguarda" (back office)
    const char* page;
    const char* subpage; // "" when the page has none
    const char* group; // group box inside the page, "" for none
    const char* guards; // the function it guards
    unsigned grantedTo; // user types (administrator 1, manager 2, receptionist 4) that start with "Sim"
    bool unicode;
    // The upgrade step that adds the column to an older database ('Não',
    // then 'Sim' for administrators); 0 for a right of the oldest layout.
    int addedByUpgrade;
};

// Every function window that is built, by window class, and what the frame
// makes of it. Each folder's functions.json declares, beside the windows it
// builds, their entries in the menus and the rights that guard them; the
// frame builds its menus and shortcut bar from the entries, the users table
// and the rights editor take the rights, and the upgrade adds each right at
// its step. A window plugs into its entry with one line:
//   windows.add(QStringLiteral("TFRMATIVIDADES"), [](WindowContext& c) { return new TFRMATIVIDADES(c); });
// Menu entries whose window is not here stay disabled.
class FunctionWindows {
public:
    static FunctionWindows& global();
    void add(const QString& windowClass, WindowFactory factory) { factories_.insert(windowClass, std::move(factory)); }
    void remove(const QString& windowClass) { factories_.remove(windowClass); }
    QStringList classes() const { return factories_.keys(); }
    const WindowFactory* find(const QString& windowClass) const
    {
        const auto it = factories_.constFind(windowClass);
        return it == factories_.constEnd() ? nullptr : &it.value();
    }

    // An entry or right declared again replaces the one of its item or
    // column; two at one place are a mistake, refused at once.
    void declareEntries(const QList<MenuEntry>& entries);
    void declareRights(const QList<RightDef>& rights);
    // Every folder's declarations, built into the program as one file each
    // under this resource folder. A file refused (a key or a value of the
    // wrong kind, an item or a right declared again in any file) throws
    // std::logic_error naming it: the start stops there.
    void declareFrom(const QString& folder = QStringLiteral(":/functions"));
    // Once every registration has run: each entry's right is declared and
    // each entry's window is registered, else std::logic_error naming the
    // file of the entry.
    void checkDeclarations() const;
    // In the order of their places.
    const QList<MenuEntry>& entries() const { return entries_; }
    const QList<RightDef>& rights() const { return rights_; }

private:
    QHash<QString, WindowFactory> factories_;
    QList<MenuEntry> entries_;
    QList<RightDef> rights_;
    std::deque<QByteArray> texts_; // what the declarations read from files point into
    QHash<QString, QString> entryFiles_, rightFiles_; // the file each item and right was read from
};

} // namespace qv::ui
