/*
 * Holds the text work behind the printing page: the path and the one-line format of config.txt,
 * and the letter's tokens with their sample values. The list in tokens() serves both
 * letterTokens(), which offers the names, and sampleLetter(), which fills them in.
 * printLetterTest() replaces no tokens itself, so it has to be given lines that sampleLetter() has
 * already treated.
 */
#include "settings/printersetup.h"

#include "core/clock.h"
#include "core/globals.h"
#include "core/paths.h"
#include "core/routines.h"
#include "printing/naofiscal.h"

#include <QDir>

namespace qv::settings {
namespace {

struct Token {
    QString token;
    QString sample; // empty: the date or the time of now
};

// Built once, on the first call. Tokens are matched literally, blanks and case included.
const QList<Token>& tokens()
{
    static const QList<Token> t {
        { QStringLiteral("#NOME_ACAD#"), QStringLiteral("XXXXXXXXXX NOME DA ACADEMIA XXXXXXXXXXX ") },
        { QStringLiteral("#ENDER_ ACAD#"), QStringLiteral("XXXXXXXXXX END DA ACADEMIA XXXXXXXXXXX ") },
        { QStringLiteral("#COMPL_ACAD#"), QStringLiteral("XXXXXXXXXX COMP DA ACADEMIA XXXXXXXXXXX ") },
        { QStringLiteral("#DATA#"), QString() },
        { QStringLiteral("#HORA#"), QString() },
        { QStringLiteral("#MAT_ALUNO#"), QStringLiteral("0000000000") },
        { QStringLiteral("#NOME_ALUNO#"), QStringLiteral("XXXXXXXXXX NOME DO ALUNO XXXXXXXXX ") },
        { QStringLiteral("#MOD-PLAN#"), QStringLiteral("01-MODALIDADE") },
    };
    return t;
}

} // namespace

QString printerConfigPath()
{
    return QDir(saFolder()).filePath(QStringLiteral("config.txt"));
}

// "Deskjet 600", "LPT1", "02" and "0000" give "Deskjet 600*LPT1|02/0000".
QString printerConfigLine(const QString& name, const QString& port, const QString& copies, const QString& address)
{
    return name + u'*' + port + u'|' + copies + u'/' + address;
}

files::Written writePrinterConfig(const QString& line)
{
    // In the encoding the login reads it with.
    return files::writeFile(printerConfigPath(), line.toLocal8Bit() + "\r\n");
}

const QStringList& letterTokens()
{
    static const QStringList names = [] {
        QStringList n;
        for (const Token& t : tokens())
            n << t.token;
        return n;
    }();
    return names;
}

QStringList sampleLetter(const QStringList& lines)
{
    // Read once, so the whole letter carries the same moment.
    const QDateTime now = Clock::now();
    QStringList out;
    for (QString line : lines) {
        for (const Token& t : tokens()) {
            const int at = line.indexOf(t.token);
            if (at < 0)
                continue;
            // A copy, because the list is shared and constant. The date and the time have an empty
            // sample there and are filled in below; "#MAT_ALUNO#" simply becomes "0000000000".
            QString sample = t.sample;
            if (t.token == QLatin1String("#DATA#"))
                sample = now.toString(QStringLiteral("dd/MM/yyyy"));
            else if (t.token == QLatin1String("#HORA#"))
                sample = now.toString(QStringLiteral("hh:mm:ss"));
            line.replace(at, t.token.size(), sample);
        }
        out << line;
    }
    return out;
}

void printLetterTest(const QStringList& lines)
{
    // Status and model come from the login's globals and not from the page's controls, so a
    // printer just picked but not yet confirmed does not affect the test.
    const LoginGlobals& g = globals();
    printing::TicketJob job;
    job.copies = 1;
    job.bodyEndsEachCopy = true;
    job.status = g.CONTROLE_STATUS_IMPRESSORA;
    job.model = g.NOME_IMPRESSORA;
    printing::printTicket(job, [&lines](printing::Ticket& ticket, int) {
        for (const QString& line : lines)
            ticket.text(ticket.onPort() ? 0 : 1, RETIRA_ACENTOS(line), true);
        if (!ticket.onPort())
            for (int i = 0; i < 3; ++i)
                ticket.blankLine();
    });
}

} // namespace qv::settings
