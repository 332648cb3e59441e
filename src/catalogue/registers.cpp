#include "catalogue/registers.h"

#include "shell/functionwindows.h"
#include "shell/mainwindow.h"

namespace qv::catalogue {

QString zeroPadded(const QString& code, int width)
{
    return code.trimmed().rightJustified(width, u'0');
}

QString threeDigits(const QString& code)
{
    return QStringLiteral("%1").arg(code.trimmed().toInt(), 3, 10, QLatin1Char('0'));
}

QString sacvar2(db::Connection& db, const QString& column)
{
    return db.scalar(QStringLiteral("SELECT %1 FROM Sacvar2").arg(column)).toString();
}

namespace {

// The register and its companions, wired together.
void addRegister(shell::FunctionWindows& windows, ui::RegisterConfig (*registerConfig)(), ui::QueryConfig (*queryConfig)())
{
    const ui::RegisterConfig probe = registerConfig();
    windows.add(probe.windowClass, [registerConfig, queryConfig](shell::WindowContext& c) {
        ui::RegisterConfig config = registerConfig();
        db::Connection* db = &c.db;
        QWidget* owner = &c.main;
        config.queryWindow
            = [db, queryConfig, owner](ui::RegisterWindow&) { return new ui::QueryWindow(*db, queryConfig(), owner); };
        return new ui::RegisterWindow(c.db, config);
    });
}

} // namespace

void registerWindows(shell::FunctionWindows& windows)
{
    addRegister(windows, operatorsRegister, operatorsQuery);
    addRegister(windows, activitiesRegister, activitiesQuery);
    addRegister(windows, feeTypesRegister, feeTypesQuery);
    addRegister(windows, plansRegister, plansQuery);
    addRegister(windows, accountsRegister, accountsQuery);
    addRegister(windows, productsRegister, productsQuery);
    addRegister(windows, eventsRegister, eventsQuery);
    addRegister(windows, groupsRegister, groupsQuery);
    addRegister(windows, cardsRegister, cardsQuery);
    addRegister(windows, suppliersRegister, suppliersQuery);
    addRegister(windows, classesRegister, classesQuery);
    addRegister(windows, agreementsRegister, agreementsQuery);
    addRegister(windows, otherItemsRegister, otherItemsQuery);
}

} // namespace qv::catalogue
