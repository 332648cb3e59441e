#pragma once
#include <QKeySequence>
#include <QList>
#include <QString>

namespace qv::shell {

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

// A title of a menu bar: a menu, or an action of the bar itself named by its object name.
struct TopTitle {
    const char* caption;
    const char* action; // "" for a menu
};

const QList<MenuEntry>& menuEntries();
// The titles of a menu bar from left to right.
QList<TopTitle> topTitles(MenuEntry::Bar bar);
const MenuEntry* findMenuEntry(const QString& item);
// The caption of the title, menu or item at this path
// ("Movimentação|Recebimentos" shows as "&Recebimentos"): the last name of
// the path with its Alt letter, which no other caption of its menu has.
QString menuCaption(MenuEntry::Bar bar, const QString& path);
// The key of a button of the shortcut bar (the hidden one too), empty for
// any other item.
QKeySequence shortcutKey(const QString& item);

} // namespace qv::shell
