/*
 * Reads the mail account from the settings, sends single messages and prepares what the composer
 * window needs. A message starts at messageFrom and goes out through sendMail, which returns the
 * reason for a failure, or sendOrTell, which shows it. Address lists travel as text separated by
 * ";": writeHandOver stores it, readHandOver gives it back, and keptAddresses splits and checks it
 * before addressGroups cuts the list up for sending.
 */
#include "shell/mailing.h"

#include "core/messages.h"
#include "core/paths.h"
#include "platform/db/outside.h"
#include "platform/printer/printerport.h"
#include "settingsdata/parameterrow.h"

#include <QFile>
#include <QStringDecoder>
#include <cmath>

namespace qv::shell {

// A database error is not caught here but left to the caller; the composer's FormShow tells it and
// closes the window.
mail::Account smtpAccount(db::Connection& db)
{
    settingsdata::ParameterRow row(db, settingsdata::ParameterTable::Sacvar2);
    row.open();
    mail::Account a;
    a.server = row.text(QStringLiteral("STMP_PROVEDOR"));
    a.senderName = row.text(QStringLiteral("NOME_PROVEDOR"));
    a.senderAddress = row.text(QStringLiteral("EMAIL_PROVEDOR")).trimmed();
    const settingsdata::Setting user = row.setting(QStringLiteral("USERNAME"));
    if (!user.isNull())
        a.user = user.text();
    a.password = row.text(QStringLiteral("PASSWORD"));
    a.tls = mail::tlsMode(row.text(QStringLiteral("IdSMTP_UseTLS")));
    return a;
}

namespace {

const QString kNoPort = QStringLiteral("Endereço de Porta");

} // namespace

std::optional<mail::Server> serverOrTell(const mail::Account& account)
{
    auto server = mail::serverOf(account.server);
    if (!server)
        MENSAGEM(kInfo, MENSAGENS(69), kNoPort);
    return server;
}

std::optional<QString> sendMail(const mail::Account& account, const mail::Message& message)
{
    // The server setting is checked before anything is done outside, so a bad one ends here
    // without a connection.
    const std::optional<mail::Server> server = mail::serverOf(account.server);
    if (!server)
        return kNoPort;
    db::beforeActingOutside();
    mail::Connection smtp(account, *server);
    try {
        smtp.connect();
        smtp.send(message);
    } catch (const mail::Error& e) {
        return e.text();
    }
    return std::nullopt;
}

bool sendOrTell(const mail::Account& account, const mail::Message& message)
{
    const std::optional<QString> why = sendMail(account, message);
    if (why)
        MENSAGEM(kInfo, MENSAGENS(69), *why);
    return !why;
}

mail::Message messageFrom(const mail::Account& account)
{
    mail::Message m;
    m.fromAddress = account.senderAddress;
    m.fromName = account.senderName;
    return m;
}

bool ValidaEMail(const QString& a)
{
    // An empty address passes, so a caller that needs one must test for it first, as keptAddresses
    // does.
    if (a.isEmpty())
        return true;
    const qsizetype at = a.indexOf(u'@');
    const qsizetype dot = a.indexOf(u'.');
    if (at < 0 || dot < 0)
        return false;
    if (a.startsWith(u'@') || a.endsWith(u'@') || a.startsWith(u'.') || a.endsWith(u'.') || a.contains(u' '))
        return false;
    // In "a@.com" the "@" is at 1 and the first dot at 2, so it is refused.
    if (qAbs(at - dot) == 1)
        return false;
    // A character the Windows code page lacks was a "?" there, which is refused.
    if (printer::toWindows1252(a).contains('?'))
        return false;
    static const QString forbidden = QStringLiteral("!#$%¨&*()+=§¬¢¹²³£´çÇ,;:<>~^?/|[]{}ºª°`");
    for (QChar c : a)
        if (forbidden.contains(c))
            return false;
    if (a.contains(QLatin1String("..")) || a.count(u'@') > 1 || a.startsWith(u'_') || a.startsWith(u'-'))
        return false;
    // The first occurrence of each may not start right beside the "@": in "a-@b.com" the "-" is at
    // 1 and the "@" at 2, so it is refused.
    for (const QString& next : { QStringLiteral("com"), QStringLiteral("-"), QStringLiteral("_") }) {
        const qsizetype p = a.indexOf(next);
        if (p >= 0 && qAbs(p - at) == 1)
            return false;
    }
    return true;
}

QStringList keptAddresses(const QString& text)
{
    QStringList kept;
    for (const QString& piece : text.split(u';')) {
        const QString a = piece.trimmed();
        if (!a.isEmpty() && ValidaEMail(a))
            kept << a;
    }
    return kept;
}

// 25 addresses give groups of 10, 10 and 5; 20 give 10, 10 and an empty one; none gives a single
// empty group. Callers must therefore skip an empty group.
QList<QStringList> addressGroups(const QStringList& addresses)
{
    QList<QStringList> groups;
    for (qsizetype i = 0; i < addresses.size(); i += 10)
        groups << addresses.mid(i, 10);
    if (addresses.size() % 10 == 0)
        groups << QStringList();
    return groups;
}

QString progressText(int group, int groups)
{
    return QStringLiteral("Enviando e-mail... %1/%2").arg(group, 5, 10, QLatin1Char('0')).arg(groups, 5, 10, QLatin1Char('0'));
}

// Counts the days since 1899-12-30 in steps of a hundred-millionth of a day (0.864 ms) and writes
// the count as 14 hex digits: 2.5 days give 250000000, or 0000000EE6B280. The same time gives the
// same text, so two ids differ only if the clock has moved on.
QString CreateUniqueID(const QDateTime& at)
{
    const double days
        = double(at.date().toJulianDay() - QDate(1899, 12, 30).toJulianDay()) + at.time().msecsSinceStartOfDay() / 86400000.0;
    const qint64 n = qint64(std::trunc(days * 100000000.0));
    return QStringLiteral("%1").arg(n, 14, 16, QLatin1Char('0')).toUpper();
}

QString composerHtml(const QStringList& lines, const QString& contentId)
{
    QStringList html { QStringLiteral("<HTML><BODY>") };
    for (const QString& line : lines)
        html << QStringLiteral("<H2>") + mail::escapeHtml(line) + QStringLiteral("</H2>");
    html << QStringLiteral("<IMG SRC=\"cid:%1\">").arg(contentId);
    return html.join(QStringLiteral("\r\n"));
}

bool attachedAsFile(const QString& path)
{
    static const QStringList pictures { QStringLiteral("GIF"), QStringLiteral("JPG"), QStringLiteral("JPEG"),
        QStringLiteral("BMP"), QStringLiteral("ICO"), QStringLiteral("EMF"), QStringLiteral("WMF") };
    const qsizetype dot = path.indexOf(u'.');
    // The test ignores case, and a path without a dot has an empty extension, which counts as a
    // file to attach.
    return !pictures.contains(dot < 0 ? QString() : path.mid(dot + 1).toUpper());
}

QString handOverPath()
{
    return saPath(QStringLiteral("email.doc"));
}

std::optional<QString> readHandOver()
{
    // Only the hand-over itself: anything else at its name is no list of addresses.
    const files::ReadFile read = files::readFile(handOverPath(), files::kTextBytes);
    if (!read)
        return std::nullopt;
    const QByteArray& bytes = read.bytes;
    // Written by this program in UTF-8; an older file is in the Windows code page.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // The decoder does its work only when the result becomes a QString, so hasError must be asked
    // after that assignment.
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    // writeHandOver ends each address with ";" and a line end; with the line ends gone, ";" is the
    // one separator left for keptAddresses.
    return text.remove(u'\r').remove(u'\n');
}

files::Written writeHandOver(const QStringList& addresses)
{
    QByteArray bytes;
    for (const QString& a : addresses)
        bytes += a.toUtf8() + ";\r\n";
    return files::writeFile(handOverPath(), bytes);
}

} // namespace qv::shell
