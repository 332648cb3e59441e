#pragma once
#include "core/clock.h"
#include "core/globals.h"
#include "platform/printer/parallelport.h"
#include "platform/printer/printfast.h"
#include "platform/printer/textpageprinter.h"
#include "platform/printer/virtualfiscalprinter.h"
#include "printing/bematech_fi.h"
#include "printing/documentparts.h"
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
        qv::printing::setPageDocumentWatcher([this](const QStringList& lines) { pageDocuments << lines; });
    }
    void TearDown() override
    {
        qv::printer::setParallelPortFactory({});
        qv::printing::setPageDocumentWatcher({});
    }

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
    // Every document the system printer finished, one list of lines each.
    QList<QStringList> pageDocuments;
};

inline qv::Money reais(double v)
{
    return qv::Money::fromDouble(v);
}

inline qv::printing::AcademyHeader academy()
{
    return { QStringLiteral("ACADEMIA AÇÃO"), QStringLiteral("Rua A, 1"), QStringLiteral("Centro") };
}

// The fields every document has.
template <typename Document> Document document(int type, const char* sequence)
{
    Document d;
    d.academy = academy();
    d.printer.status = QStringLiteral("Não");
    d.printer.type = type;
    d.sequence = QLatin1String(sequence);
    return d;
}

// And those of a document a desk signs.
template <typename Document>
Document signedDocument(int type, const char* sequence, const QString& footer,
    const QString& operatorText = QStringLiteral("01 - JOSE"), const QString& user = QStringLiteral("99 - MASTER"))
{
    Document d = document<Document>(type, sequence);
    d.footer = footer;
    d.operatorText = operatorText;
    d.user = user;
    return d;
}

// A document about the member whose lines pageMember() gives.
template <typename Document> Document forMember(Document d)
{
    d.memberNumber = QStringLiteral("0000001234");
    d.memberName = QStringLiteral("MARIA DA SILVA");
    return d;
}

// Lines as the port printer writes them, each ended by CR LF.
inline QByteArray portLines(const QList<QByteArray>& lines)
{
    QByteArray out;
    for (const QByteArray& l : lines)
        out += l + "\r\n";
    return out;
}
inline QByteArray portMoney(const QByteArray& label, const QByteArray& amount)
{
    return label + "    R$ " + amount.rightJustified(10, ' ');
}
inline QString pageMoney(const QString& label, const QString& amount)
{
    return label.leftJustified(32, u' ') + (QStringLiteral("R$ ") + amount).rightJustified(15, u' ');
}
inline QByteArray spaces(int n)
{
    return QByteArray(n, ' ');
}
inline QString blanks(int n)
{
    return QString(n, u' ');
}

// The academy's lines as the port prints them.
inline const QList<QByteArray> kPortAcademy { "ACADEMIA A\x80\x8EO", "Rua A, 1", "Centro" };

// Date and time, the title between rules (no title: one rule) and the
// sequence, on the port.
inline QList<QByteArray> portTitle(const QByteArray& title, int column, const QByteArray& sequence)
{
    const QByteArray rule(40, '-');
    QList<QByteArray> lines { "03/03/2021" + spaces(22) + "14:05:09", rule };
    if (!title.isEmpty())
        lines << spaces(column) + title << rule;
    return lines << spaces(28) + "Seq.: " + sequence;
}

// The same on the system printer.
inline QStringList pageTitle(const QString& title, int column, const QString& sequence)
{
    const QString rule(47, u'-');
    return { QStringLiteral("03/03/2021") + blanks(29) + QStringLiteral("14:05:09"), rule, blanks(column) + title, rule,
        QStringLiteral("PDR: 07") + blanks(28) + QStringLiteral("Seq.: ") + sequence };
}

// The academy's lines on the system printer, the blank line after them, and
// the other lines most documents there have.
inline QStringList pageAcademy()
{
    return { QStringLiteral("ACADEMIA AÇÃO"), QStringLiteral("Rua A, 1"), QStringLiteral("Centro"), QStringLiteral(" ") };
}
inline const QString kPageCnpj = QStringLiteral("CNPJ: 12.345.678/0001-90");
// The desk as signedDocument signs.
inline QStringList pageSigned()
{
    return { QStringLiteral("Operador: 01 - JOSE"), QStringLiteral("Usuario : 99 - MASTER"), QStringLiteral(" ") };
}
inline QStringList pageMember()
{
    return { QStringLiteral("Matricula : 0000001234"), QStringLiteral("Nome      : MARIA DA SILVA"), QStringLiteral(" ") };
}

// The text of the management reports sent, one entry a part.
inline QStringList reportParts(const QStringList& calls)
{
    QStringList parts;
    for (const QString& c : calls) {
        if (c.startsWith(QLatin1String("RelatorioGerencial(")))
            parts << c.mid(19).chopped(1);
    }
    return parts;
}

} // namespace qv::test
