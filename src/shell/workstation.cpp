#include "shell/workstation.h"

#include "core/globals.h"
#include "platform/db/schema.h"
#include "platform/db/transaction.h"
#include "platform/files/databasefiles.h"
#include "platform/files/filedoor.h"
#include "platform/printer/printfast.h"
#include "printing/naofiscal.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace qv::shell {

namespace {

QString firstLine(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error(("não foi possível ler " + path).toStdString());
    return QString::fromLocal8Bit(f.readLine()).trimmed();
}

} // namespace

int workstationNumber(db::Connection& c, const QString& folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("PDR.txt"));
    if (QFile::exists(path)) {
        bool ok = false;
        const QString line = firstLine(path);
        const int n = line.toInt(&ok);
        if (!ok)
            throw std::runtime_error(("'" + line + "' não é um número de PDR válido").toStdString());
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
        files::FileWriter f(path, files::WriteWay::Replace);
        if (f.open() != files::Refusal::None || !f.write(QByteArray::number(number) + "\r\n")
            || f.commit() != files::Refusal::None)
            throw std::runtime_error(("não foi possível gravar " + f.file() + ": "
                + (f.result().refusal == files::Refusal::Database ? files::databaseFileText() : f.errorString()))
                                         .toStdString());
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
    const QString path = QDir(folder).filePath(QStringLiteral("config.txt"));
    if (!QFile::exists(path))
        return std::nullopt;
    return parsePrinterConfig(firstLine(path));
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
