#pragma once
#include "platform/db/dberror.h"
#include "shell/functionwindows.h"

#include <QWidget>

// What every report window of this folder shares as it is made and opened.

namespace qv::reports {

// A modeless child of the main window, with a title and no close box of its own.
inline constexpr Qt::WindowFlags kChildFlags = Qt::Widget | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

// The factory of a window that reads its tables as it opens (ABRE_TABELAS,
// FormShow): none when it cannot, the window having told why.
template <class W, auto open = &W::ABRE_TABELAS>
shell::WindowFactory opened()
{
    return [](shell::WindowContext& c) -> QWidget* {
        auto* w = new W(c.db);
        if (!(w->*open)()) {
            delete w;
            return nullptr;
        }
        return w;
    };
}

// A list that cannot be read as the window opens: logged, "Abertura de
// tabela !" with the table, then "Registro já alocado". Always false.
bool tableFailed(const db::DbError& e, const QString& table);

} // namespace qv::reports
