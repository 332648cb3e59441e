#pragma once
#include <QString>
#include <optional>

namespace qv::printer {

// A workstation's first start (a fresh SA folder, or no login there yet) on
// a machine without the receipt printer's device (LPT1 is /dev/lp0, which a
// machine without a parallel printer lacks): portas.txt is written to send
// that port to a file of the SA folder, so that the desk prints its receipts
// and vouchers there. An existing portas.txt is never touched, nor a port
// whose device is there. What to tell the person, once; nothing when nothing was written.
std::optional<QString> sendAbsentPortToFile(const QString& port);

} // namespace qv::printer
