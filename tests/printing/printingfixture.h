#pragma once
#include "core/clock.h"
#include "core/globals.h"
#include "platform/printer/parallelport.h"
#include "platform/printer/printfast.h"
#include "platform/printer/textpageprinter.h"
#include "platform/printer/virtualfiscalprinter.h"
#include "printing/bematech_fi.h"
#include "printing/naofiscal.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qv::test {

// The receipt printers and the fiscal printer as the printing routines find
// them: the port printer writes to a file, the system printer keeps its page,
// the fiscal printer is a virtual one on a journal of the test's own; the
// port's address is "0000" (no readiness test) and the clock stands still.
class PrintingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        auto& g = qv::globals();
        g.PORTA_IMPRESSORA = QStringLiteral("LPT1");
        g.ENDERECO_PORTA_IMPRESSORA = QStringLiteral("0000");
        g.NUMERO_PDR = 7;
        portFast = qv::printing::createPrintFast1(&owner);
        portFast->PrinterPort = portFile();
        page = qv::printing::createVDOPrinter1(&owner);
        page->OutputFileName = pdfFile();
        auto p = std::make_unique<qv::printer::VirtualFiscalPrinter>(dir.filePath(QStringLiteral("fiscal.txt")));
        fiscal = p.get();
        fiscalInstall = std::make_unique<qv::printer::FiscalPrinterOverride>(std::move(p));
        AVISO_POUCO_PAPEL = false;
    }
    void TearDown() override { qv::printer::setParallelPortFactory({}); }

    QString portFile() const { return dir.filePath(QStringLiteral("lpt1.out")); }
    QString pdfFile() const { return dir.filePath(QStringLiteral("ticket.pdf")); }
    QByteArray portBytes() const
    {
        QFile f(portFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Driver creations answer in turn: ready or not.
    void portReadiness(QList<bool> answers)
    {
        auto log = std::make_shared<qv::printer::FakeParallelPort::Log>();
        auto queue = std::make_shared<QList<bool>>(std::move(answers));
        qv::printer::setParallelPortFactory([log, queue] {
            qv::printer::FakeParallelPort::Lines lines;
            lines.busy = !(queue->isEmpty() ? true : queue->takeFirst());
            return std::make_unique<qv::printer::FakeParallelPort>(log, lines);
        });
    }

    QTemporaryDir dir;
    qv::GlobalsOverride globals;
    qv::ClockOverride clock { QDateTime(QDate(2021, 3, 3), QTime(14, 5, 9)) };
    QObject owner;
    qv::printer::TPrintFast* portFast = nullptr;
    qv::printer::TextPagePrinter* page = nullptr;
    qv::printer::VirtualFiscalPrinter* fiscal = nullptr;
    std::unique_ptr<qv::printer::FiscalPrinterOverride> fiscalInstall;
};

} // namespace qv::test
