#pragma once
#include "platform/db/connection.h"
#include "platform/db/schema.h"

#include <QDate>
#include <optional>

namespace qv::shell {

// The workstation number: the first line of PDR.txt in the folder, or, when
// the file is missing, the next free number, registered in ControlePDR and
// then written to PDR.txt. Two workstations that start at the same moment
// never get the same number. Throws db::DbError when the number cannot be
// registered and std::runtime_error for a PDR.txt that holds no number or
// cannot be written.
int workstationNumber(db::Connection& c, const QString& folder);

// The receipt-printer line of config.txt: name "*" port(4) "|" copies(2) "/" address.
struct PrinterConfig {
    QString name;
    QString port;
    int copies = 0;
    QString address;
};
// None when config.txt is missing; throws std::runtime_error when its copies
// are not a number.
std::optional<PrinterConfig> readPrinterConfig(const QString& folder);
PrinterConfig parsePrinterConfig(const QString& line);
// The folder's config.txt made the receipt printer this workstation prints
// on; false, nothing changed, when there is none. Throws as readPrinterConfig.
bool usePrinterConfig(const QString& folder);

// The monthly automatic inactivation is due when the next working day after
// the last cash opening lies in a later month (weekends are skipped), and
// when no register was ever opened (an invalid date).
bool inactivationDue(const QDate& lastOpening);

// ControlePDR, the register of workstation numbers.
void registerWorkstationSchema(db::SchemaRegistry& registry);

} // namespace qv::shell
