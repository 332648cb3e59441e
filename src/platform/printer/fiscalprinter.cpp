/*
 * Holds the process's printer in one owning slot, filled with the virtual one when asked for while
 * empty, and swapped by the setter and the override.
 */
#include "platform/printer/fiscalprinter.h"

#include "platform/db/outside.h"
#include "platform/printer/virtualfiscalprinter.h"

namespace qv::printer {
namespace {
std::unique_ptr<FiscalPrinter>& installed()
{
    static std::unique_ptr<FiscalPrinter> printer;
    return printer;
}
} // namespace

FiscalPrinter& fiscalPrinter()
{
    db::beforeActingOutside();
    if (!installed())
        installed() = std::make_unique<VirtualFiscalPrinter>();
    return *installed();
}

std::unique_ptr<FiscalPrinter> setFiscalPrinter(std::unique_ptr<FiscalPrinter> printer)
{
    // The parameter now owns the previous printer, null if none was made; references taken earlier
    // last only as long as it does.
    installed().swap(printer);
    return printer;
}

FiscalPrinterOverride::FiscalPrinterOverride(std::unique_ptr<FiscalPrinter> printer)
    : previous_(setFiscalPrinter(std::move(printer)))
{
}

FiscalPrinterOverride::~FiscalPrinterOverride()
{
    setFiscalPrinter(std::move(previous_));
}

} // namespace qv::printer
