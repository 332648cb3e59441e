#include "shell/workstation.h"

#include "core/globals.h"
#include "platform/db/schema.h"
#include "platform/db/transaction.h"
#include "platform/files/filedoor.h"
#include "platform/printer/printfast.h"
#include "printing/naofiscal.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace qv::shell {

namespace {

// The first line of a file of the workstation's own; none when there is no
// file. Anything else at its name (a pipe, a link, a folder, too much) is
// refused as unreadable, never waited on.
std::optional<QString> firstLine(const QString& path)
{
    const files::ReadFile read = files::readFile(path, files::kTextBytes);
    if (read.missing())
        return std::nullopt;
    if (!read)
        throw std::runtime_error(
            ("não foi possível ler " + read.file + ": " + files::refusalWords(read, QStringLiteral("não é um arquivo comum")))
                .toStdString());
    const QByteArray line = read.bytes.left(read.bytes.indexOf('\n'));
    return QString::fromLocal8Bit(line).trimmed();
}

} // namespace

int workstationNumber(db::Connection& c, const QString& folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("PDR.txt"));
    if (const std::optional<QString> line = firstLine(path)) {
        bool ok = false;
        const int n = line->toInt(&ok);
        if (!ok)
            throw std::runtime_error(("'" + *line + "' não é um número de PDR válido").toStdString());
        return n;
    }
    // The number is unique in ControlePDR: a workstation that loses the race
    // to another simply takes the next one. It is kept only once PDR.txt
    // holds it, so that a folder that cannot take the file does not use up a
    // number at every start.
    for (int attempt = 0;; ++attempt) {
        db::Transaction tx(c);
        const int number = c.scalar(QStringLiteral("SELECT MAX(PDR) FROM ControlePDR")).toInt() + 1;
        QString error;
        const bool registered = db::attempt(
            c,
            [&] {
                c.exec(QStringLiteral("INSERT INTO ControlePDR (PDR) VALUES (:P)"), { { QStringLiteral(":P"), number } });
            },
            &error);
        if (!registered) {
            tx.rollback();
            if (attempt >= 20)
                throw db::DbError(error);
            continue;
        }
        if (const files::Written w = files::writeFile(path, QByteArray::number(number) + "\r\n"); !w)
            throw std::runtime_error(("não foi possível gravar " + w.file + ": " + files::refusalWords(w)).toStdString());
        try {
            tx.commit();
        } catch (...) {
            QFile::remove(path);
            throw;
        }
        return number;
    }
}

PrinterConfig parsePrinterConfig(const QString& line)
{
    PrinterConfig p;
    const int star = line.indexOf(u'*');
    p.name = line.left(star < 0 ? 0 : star);
    p.port = line.mid(star + 1, 4);
    const int bar = line.indexOf(u'|');
    const QString copies = line.mid(bar + 1, 2);
    bool ok = false;
    p.copies = copies.toInt(&ok);
    if (bar < 0 || !ok)
        throw std::runtime_error(("'" + copies + "' não é um número de vias válido").toStdString());
    const int slash = line.indexOf(u'/');
    p.address = slash < 0 ? QString() : line.mid(slash + 1);
    return p;
}

std::optional<PrinterConfig> readPrinterConfig(const QString& folder)
{
    const std::optional<QString> line = firstLine(QDir(folder).filePath(QStringLiteral("config.txt")));
    if (!line)
        return std::nullopt;
    return parsePrinterConfig(*line);
}

bool usePrinterConfig(const QString& folder)
{
    const auto config = readPrinterConfig(folder);
    if (!config)
        return false;
    LoginGlobals& g = globals();
    g.NOME_IMPRESSORA = config->name;
    g.PORTA_IMPRESSORA = config->port;
    printing::PrintFast1().PrinterPort = config->port;
    g.CONTROLE_NUMEROVIAS = qint16(config->copies);
    g.ENDERECO_PORTA_IMPRESSORA = config->address;
    return true;
}

bool inactivationDue(const QDate& lastOpening)
{
    // Without any register the month has never been closed.
    if (!lastOpening.isValid())
        return true;
    QDate d = lastOpening.addDays(1);
    while (d.dayOfWeek() == Qt::Saturday || d.dayOfWeek() == Qt::Sunday)
        d = d.addDays(1);
    return d.year() * 100 + d.month() > lastOpening.year() * 100 + lastOpening.month();
}

void registerWorkstationSchema(db::SchemaRegistry& registry)
{
    registry.add(db::TableDef(QStringLiteral("ControlePDR"))
                     .col(QStringLiteral("PDR"), QStringLiteral("smallint"), true)
                     .index(QStringLiteral("IX_CONTROLEPDR_PDR"), { QStringLiteral("PDR") }, true));
}

} // namespace qv::shell
