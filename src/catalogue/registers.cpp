#include "catalogue/registers.h"

#include "core/globals.h"
#include "platform/ui/frameservices.h"
#include "platform/ui/functionwindows.h"

namespace qv::catalogue {

QString threeDigits(const QString& code)
{
    return QStringLiteral("%1").arg(code.trimmed().toInt(), 3, 10, QLatin1Char('0'));
}

bool wholeNumberWithin(const QString& text, int low, int high)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok && n >= low && n <= high;
}

bool dynamicPricing()
{
    return isSim(globals().CONTROLE_MODALIDADE_DINAMICA);
}

namespace {

// The register and its companions, wired together.
void addRegister(ui::FunctionWindows& windows, ui::RegisterConfig (*registerConfig)(), ui::QueryConfig (*queryConfig)())
{
    const ui::RegisterConfig probe = registerConfig();
    windows.add(probe.windowClass, [registerConfig, queryConfig](ui::WindowContext& c) {
        ui::RegisterConfig config = registerConfig();
        db::Connection* db = &c.db;
        QWidget* owner = c.main.frameWidget();
        config.queryWindow
            = [db, queryConfig, owner](ui::RegisterWindow&) { return new ui::QueryWindow(*db, queryConfig(), owner); };
        return new ui::RegisterWindow(c.db, config);
    });
}

} // namespace

void registerWindows(ui::FunctionWindows& windows)
{
    for (const CatalogueRegister& r : kCatalogueRegisters)
        addRegister(windows, r.window, r.query);
}

} // namespace qv::catalogue
