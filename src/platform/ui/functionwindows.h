#pragma once
#include "platform/db/forward.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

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

// Every function window that is built, by window class. A subsystem plugs a
// window into its menu entry with one line:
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

private:
    QHash<QString, WindowFactory> factories_;
};

} // namespace qv::ui
