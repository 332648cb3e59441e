#pragma once
#include "platform/files/filedoor.h"

#include <QString>
#include <QStringList>

namespace qv::settings {

// config.txt, this workstation's receipt printer, where the login reads it.
QString printerConfigPath();
// The one line of config.txt: name "*" port "|" copies "/" address.
QString printerConfigLine(const QString& name, const QString& port, const QString& copies, const QString& address);
// Writes the line, ended by CR LF, over the file through the file door.
files::Written writePrinterConfig(const QString& line);

// The tokens of the presentation letter, in the order they are replaced.
const QStringList& letterTokens();
// The letter with the first occurrence of each token in each line replaced
// by its sample, as the test print shows it.
QStringList sampleLetter(const QStringList& lines);
// Prints the lines, without accents, on the receipt printer of the login's
// settings; a printer on a port that is not ready prints nothing.
void printLetterTest(const QStringList& lines);

} // namespace qv::settings
