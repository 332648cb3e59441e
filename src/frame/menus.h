#pragma once
#include "platform/ui/functionwindows.h"

#include <QKeySequence>
#include <QList>
#include <QString>

namespace qv::frame {

// The entries are declared by the windows' registrations (ui::FunctionWindows).
using MenuEntry = ui::MenuEntry;

// A title of a menu bar: a menu, or an action of the bar itself named by its object name.
struct TopTitle {
    const char* caption;
    const char* action; // "" for a menu
};

// Every entry, declared by the registrations, in the order of their places.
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

} // namespace qv::frame
