/*
 * Holds small helpers for reading codes and settings, and hands each register and query pair of
 * the table to the menu windows.
 */
#include "catalogue/registers.h"

#include "core/globals.h"
#include "platform/ui/functionwindows.h"

namespace qv::catalogue {

QString threeDigits(const QString& code)
{
    // Text that is not a number counts as 0 and gives "000"; 1234 keeps its four digits, as 3 is a
    // minimum width.
    return QStringLiteral("%1").arg(code.trimmed().toInt(), 3, 10, QLatin1Char('0'));
}

bool wholeNumberWithin(const QString& text, int low, int high)
{
    bool ok = false;
    // Empty text and "12a" leave ok false.
    const int n = text.trimmed().toInt(&ok);
    return ok && n >= low && n <= high;
}

bool dynamicPricing()
{
    return isSim(globals().CONTROLE_MODALIDADE_DINAMICA);
}

void registerWindows(ui::FunctionWindows& windows)
{
    for (const CatalogueRegister& r : kCatalogueRegisters)
        ui::addRegisterWindow(windows, r.window, r.query);
}

} // namespace qv::catalogue
