#pragma once
#include "core/printerfailure.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <stdexcept>

namespace qv::printer {

// A print job that cannot reach its printer: the port is not open, a write
// failed, the spooler refused the page. The printing routines let it through
// to the window, which reports "Impressora com problema !".
class PrinterIoError : public PrinterFailure {
public:
    using PrinterFailure::PrinterFailure;
};

// A page-header item whose column is not a number.
class PrinterConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file a port name is written to. A name holding a "/" is already a path
// (a device or a plain file). Other names ("LPT1", "LPT2", ...) are looked up
// in portas.txt of the SA folder, one "NAME=path" a line; without an entry,
// LPTn is the parallel-port printer device /dev/lp(n-1).
QString portDevicePath(const QString& port);
// Whether the port's file may be made when it is not there: only a file that
// portas.txt names (or a port given as a path). A device that is missing (no parallel port, a printer
// unplugged) is a printer that cannot print, never a new plain file.
bool portFileMayBeCreated(const QString& port);

// The port of the system's default printer: the entry PADRAO of portas.txt,
// else "LPT1".
QString defaultPrinterPort();

// The printer status byte of the first parallel port as the PC BIOS printer
// service gives it (bit 7 not busy, 6 acknowledge, 5 out of paper, 4 selected,
// 3 input/output error), read through the parallel-port driver; nullopt when
// it cannot be read.
std::optional<int> firstPortStatusByte();

// The Windows-1252 bytes of a text; characters outside the code page become "?".
QByteArray toWindows1252(const QString& text);

} // namespace qv::printer
