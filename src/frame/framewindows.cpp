/*
 * Registers the frame's own windows by class name, each with a function that builds the window
 * from the context it is given.
 */
#include "frame/framewindows.h"

#include "frame/about.h"
#include "frame/mainwindow.h"
#include "frame/news.h"
#include "frame/usersregister.h"
#include "frame/usersrights.h"
#include "platform/ui/functionwindows.h"

namespace qv::frame {

void registerWindows(ui::FunctionWindows& windows)
{
    // The connection is taken from the context when the window is built, not at registration.
    windows.add(QStringLiteral("TFRMSOBRE"), [](ui::WindowContext& c) { return new TFRMSOBRE(c.db, c.main.frameWidget()); });
    windows.add(QStringLiteral("TFRMNOVIDADES"), [](ui::WindowContext& c) { return new TFRMNOVIDADES(c.main.frameWidget()); });
    // Unlike the other three, this window is not given the frame widget.
    windows.add(
        QStringLiteral("TFRMRECADASTRODEUSUARIOS"), [](ui::WindowContext& c) { return new TFRMRECADASTRODEUSUARIOS(c.db); });
    windows.add(QStringLiteral("TFRMREPARAMETRIZACAODOUSUARIO"),
        [](ui::WindowContext& c) { return new TFRMREPARAMETRIZACAODOUSUARIO(c.db, c.main.frameWidget()); });
}

} // namespace qv::frame
