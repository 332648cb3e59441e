#include "platform/printer/printerport.h"

#include "core/exceptionlog.h"
#include "core/paths.h"
#include "platform/files/filedoor.h"
#include "platform/printer/parallelport.h"

#include <QRegularExpression>

namespace qv::printer {
namespace {

// portas.txt: "NAME=path" lines; blank lines and lines starting with "#" are skipped.
QString lookUpPort(const QString& name)
{
    const files::ReadFile read = files::readFile(qv::saPath(QStringLiteral("portas.txt")), files::kTextBytes);
    if (!read) {
        // Anything but the file itself at its name maps no port: told in the log, never waited on.
        if (!read.missing())
            exceptionlog::append(
                read.file + QStringLiteral(": ") + files::refusalWords(read, QStringLiteral("não é um arquivo comum")));
        return QString();
    }
    for (const QByteArray& raw : read.bytes.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const int eq = line.indexOf(u'=');
        if (eq > 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return QString();
}

} // namespace

QString portDevicePath(const QString& port)
{
    const QString name = port.trimmed();
    if (name.contains(u'/'))
        return name;
    const QString configured = lookUpPort(name);
    if (!configured.isEmpty())
        return configured;
    static const QRegularExpression lpt(QStringLiteral("^LPT([1-9])$"), QRegularExpression::CaseInsensitiveOption);
    const auto m = lpt.match(name);
    if (m.hasMatch())
        return QStringLiteral("/dev/lp%1").arg(m.captured(1).toInt() - 1);
    return name;
}

bool portFileMayBeCreated(const QString& port)
{
    const QString name = port.trimmed();
    // A port given as a path is as explicit as a line of portas.txt; a device
    // is never made, whoever names it.
    const QString path = portDevicePath(name);
    if (path.startsWith(QLatin1String("/dev/")))
        return false;
    return name.contains(u'/') || !lookUpPort(name).isEmpty();
}

QString defaultPrinterPort()
{
    const QString configured = lookUpPort(QStringLiteral("PADRAO"));
    return configured.isEmpty() ? QStringLiteral("LPT1") : configured;
}

std::optional<int> firstPortStatusByte()
{
    try {
        auto driver = makeParallelPortDriver();
        driver->open();
        driver->selectLpt(driver->addLpt(0x378));
        int status = 0;
        if (!driver->busy())
            status |= 0x80;
        if (driver->acknowledge())
            status |= 0x40;
        if (driver->paperEnd())
            status |= 0x20;
        if (!driver->select())
            status |= 0x10;
        if (driver->error())
            status |= 0x08;
        driver->close();
        return status;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QByteArray toWindows1252(const QString& text)
{
    // 0x80..0x9F of the code page; the five unassigned bytes stand for the
    // control characters of the same number, as Windows maps them.
    static const char16_t high[32] = { 0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
        0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178 };
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.append(char(u));
            continue;
        }
        char byte = '?';
        for (int i = 0; i < 32; ++i) {
            if (high[i] == u) {
                byte = char(0x80 + i);
                break;
            }
        }
        out.append(byte);
    }
    return out;
}

} // namespace qv::printer
