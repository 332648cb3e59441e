/*
 * Maps a port whose device is missing to a text file through a new portas.txt; the checks come
 * first, and a failed one returns before anything is written.
 */
#include "platform/printer/firstports.h"

#include "core/paths.h"
#include "platform/files/filedoor.h"
#include "platform/printer/printerport.h"

#include <QFileInfo>

namespace qv::printer {

std::optional<QString> sendAbsentPortToFile(const QString& port)
{
    const QString portas = qv::saPath(QStringLiteral("portas.txt"));
    // A slash means a path rather than a port name, and it would also end up inside the file name
    // built below.
    if (QFileInfo::exists(portas) || port.trimmed().isEmpty() || port.contains(u'/'))
        return std::nullopt;
    const QString device = portDevicePath(port);
    if (!device.startsWith(QLatin1String("/dev/")) || QFileInfo::exists(device))
        return std::nullopt;
    // One form serves as the key and in the file name: " lpt1 " gives LPT1 and
    // impressora-LPT1.txt.
    const QString name = port.trimmed().toUpper();
    const QString file = qv::saPath(QStringLiteral("impressora-%1.txt").arg(name));
    // Never over a portas.txt made meanwhile: only a new file is written.
    files::FileWriter out(portas, files::WriteWay::New);
    if (out.open() != files::Refusal::None)
        return std::nullopt;
    // All three texts go in one arg call, so a %1 inside the path is not replaced in turn.
    const bool written
        = out.write(QStringLiteral("# %1 não existe nesta máquina: o que vai para a porta %2 vai para o arquivo abaixo.\n"
                                   "# Com a impressora instalada, apague esta linha ou o arquivo.\n%2=%3\n")
                        .arg(device, name, file)
                        .toUtf8());
    // A file made and not written whole goes with the writer.
    if (!written || out.commit() != files::Refusal::None)
        return std::nullopt;
    return QStringLiteral("Porta %1 sem impressora nesta máquina (%2): a impressão vai para o arquivo %3, como diz portas.txt.")
        .arg(name, device, file);
}

} // namespace qv::printer
