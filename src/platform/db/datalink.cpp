/*
 * Turns the text of a data-link file into the settings of a database connection and back. Reading
 * goes from bytes to text by decode, then parse takes the first connection line, splitPairs cuts
 * it into keys and values, and the provider decides which of them count. Writing goes the other
 * way: connectionLine builds a line with keys that parse knows, and write puts it under the header
 * lines that parse skips. findOrWriteDataLink joins the two, making the link for an embedded
 * SQLite file when none exists. Failures come back as an empty optional or false, with the reason
 * in *error when the caller gave one.
 */
#include "platform/db/datalink.h"

#include "core/paths.h"
#include "platform/files/databasefiles.h"
#include "platform/files/filedoor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

namespace qv::db {

QString engineName(Engine engine)
{
    return engine == Engine::SQLite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL");
}

// The name is kept as given, so a relative one stays relative: findOrWriteDataLink needs that for
// the line it writes, and makes the path absolute itself for the link it returns.
DataLink DataLink::sqlite(const QString& file)
{
    DataLink l;
    l.engine = Engine::SQLite;
    l.file = file;
    return l;
}

namespace {

QString decode(const QByteArray& bytes)
{
    // A byte-order mark settles the encoding, and is cut off so that it does not become part of
    // the first line.
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(2));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    // UTF-16 saved without its mark: the text of a data link is plain
    // letters, so every other byte is zero.
    const qsizetype n = qMin<qsizetype>(bytes.size() & ~qsizetype(1), 256);
    // Needs two whole pairs at least, and looks at 256 bytes at most. "[oledb]" in little-endian
    // UTF-16 is 7 pairs with 7 zeros in the odd places and none in the even ones: 28 >= 21, so it
    // is taken as Utf16LE. Three quarters are enough, which leaves room for some letters beyond
    // Latin-1.
    if (n >= 4) {
        qsizetype zeroEven = 0, zeroOdd = 0;
        for (qsizetype i = 0; i < n; i += 2) {
            zeroEven += bytes[i] == '\0';
            zeroOdd += bytes[i + 1] == '\0';
        }
        const qsizetype pairs = n / 2;
        if (zeroOdd * 4 >= pairs * 3 && zeroEven == 0)
            return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes);
        if (zeroEven * 4 >= pairs * 3 && zeroOdd == 0)
            return QStringDecoder(QStringDecoder::Utf16BE).decode(bytes);
    }
    return QString::fromUtf8(bytes);
}

// Splits "A=1;B=\"x;y\"" into pairs; keys lower-cased and trimmed.
QList<QPair<QString, QString>> splitPairs(const QString& line)
{
    QList<QPair<QString, QString>> pairs;
    QString key, value;
    bool inValue = false;
    QChar quote;
    // Ends the pair being read. A pair with a blank key is dropped, so ";;" or a ";" at the end of
    // the line adds nothing.
    auto flush = [&] {
        if (!key.trimmed().isEmpty())
            pairs.append({ key.trimmed().toLower(), value.trimmed() });
        key.clear();
        value.clear();
        inValue = false;
    };
    for (const QChar c : line) {
        // Inside quotes everything up to the same quote character belongs to the value, ";" and
        // "=" included. This test must come first, or the ";" in "x;y" would end the pair.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                value.append(c);
        } else if (c == u';') {
            flush();
        } else if (!inValue && c == u'=') {
            // Only the first "=" parts key from value: "Password=a=b" gives the value "a=b".
            inValue = true;
        } else if (inValue && (c == u'"' || c == u'\'') && value.trimmed().isEmpty()) {
            // A quote opens a quoted text only where the value is still blank; in ab"c it is a
            // character like the others.
            quote = c;
        } else {
            (inValue ? value : key).append(c);
        }
    }
    // The last pair has no ";" after it, so it is kept here.
    flush();
    return pairs;
}

// The connection line as an error message may show it: passwords hidden,
// a long (binary) line cut.
QString shownLine(const QString& line)
{
    static const QRegularExpression secret(
        QStringLiteral("((?:password|pwd)\\s*=)\\s*(\"[^\"]*\"|'[^']*'|[^;]*)"), QRegularExpression::CaseInsensitiveOption);
    QString shown = line;
    // Passwords are masked before the line is cut: a quoted one that lost its closing quote to the
    // cut would be matched only up to its first ";".
    shown.replace(secret, QStringLiteral("\\1***"));
    for (QChar& c : shown)
        if (!c.isPrint())
            c = u'?';
    if (shown.size() > 120)
        shown = shown.left(120) + QStringLiteral("...");
    return QStringLiteral(" (linha: %1)").arg(shown);
}

QString quoted(const QString& v)
{
    // Quotes a value that holds a separator, so that splitPairs reads "x;y" back as one value
    // instead of ending it at the ";".
    if (v.contains(u';') || v.contains(u'=') || v != v.trimmed())
        return u'"' + v + u'"';
    return v;
}

} // namespace

std::optional<DataLink> DataLink::parse(const QString& text, const QString& baseFolder, QString* error)
{
    QString line;
    // Trimming also takes the "\r" of Windows line ends. Only the first line that is neither
    // blank, a comment nor a section header is used; later ones are ignored.
    for (const QString& raw : text.split(u'\n')) {
        const QString l = raw.trimmed();
        if (l.isEmpty() || l.startsWith(u';') || l.startsWith(u'['))
            continue;
        line = l;
        break;
    }
    if (line.isEmpty()) {
        if (error)
            *error = QStringLiteral("nenhuma linha de conexão");
        return std::nullopt;
    }
    DataLink link;
    QString provider;
    QString dataSource;
    QString port;
    // Keys arrive in lower case, several spellings lead to the same setting, the last one given
    // wins, and unknown keys are passed over.
    for (const auto& [k, v] : splitPairs(line)) {
        if (k == QLatin1String("provider"))
            provider = v.toLower();
        else if (k == QLatin1String("data source") || k == QLatin1String("server") || k == QLatin1String("host"))
            dataSource = v;
        else if (k == QLatin1String("port"))
            port = v;
        else if (k == QLatin1String("initial catalog") || k == QLatin1String("database"))
            link.database = v;
        else if (k == QLatin1String("user id") || k == QLatin1String("user") || k == QLatin1String("uid"))
            link.user = v;
        else if (k == QLatin1String("password") || k == QLatin1String("pwd"))
            link.password = v;
    }
    QString why;
    if (provider.startsWith(QLatin1String("sqlite")) || provider == QLatin1String("qsqlite")) {
        link.engine = Engine::SQLite;
        if (dataSource.isEmpty())
            why = QStringLiteral("o arquivo do banco SQLite não foi informado (Data Source)");
        // A relative file name is taken from baseFolder, not from the process's current folder:
        // "Quorvale.db" with "C:/SA" gives "C:/SA/Quorvale.db". With no Data Source the result is
        // not used, as why is already set.
        link.file = QDir::isAbsolutePath(dataSource) ? dataSource : QDir(baseFolder).filePath(dataSource);
    } else if (provider.startsWith(QLatin1String("postgres")) || provider == QLatin1String("qpsql")) {
        link.engine = Engine::PostgreSQL;
        link.host = dataSource;
        bool ok = true;
        // Without a Port the default 5432 of the struct stays. "abc" fails in toInt, and "0" or
        // "70000" fall outside 1 to 65535; each of them refuses the link.
        if (!port.isEmpty())
            link.port = port.toInt(&ok);
        if (!ok || link.port <= 0 || link.port > 65535)
            why = QStringLiteral("porta inválida: ") + port;
    } else {
        why = provider.isEmpty() ? QStringLiteral("nenhum provedor informado (Provider)")
                                 : QStringLiteral("provedor desconhecido: ") + provider;
    }
    if (!why.isEmpty()) {
        if (error)
            *error = why + shownLine(line);
        return std::nullopt;
    }
    return link;
}

std::optional<DataLink> DataLink::read(const QString& path, QString* error)
{
    const files::ReadFile read = files::readFile(path, files::kTextBytes);
    if (!read) {
        if (error)
            *error = QStringLiteral("não foi possível ler %1: %2")
                         .arg(read.file, files::refusalWords(read, QStringLiteral("não é um arquivo comum")));
        return std::nullopt;
    }
    QString why;
    // The reason is gathered in why first, so that the path of the file can be put before it.
    auto link = parse(decode(read.bytes), QFileInfo(path).absolutePath(), &why);
    if (!link && error)
        *error = path + QStringLiteral(": ") + why;
    return link;
}

QString DataLink::describe() const
{
    if (engine == Engine::SQLite)
        return file;
    return QStringLiteral("banco %1 em %2:%3, usuário %4").arg(database, host).arg(port).arg(user);
}

QString DataLink::connectionLine() const
{
    // A SQLite link writes its file alone; host, user and the rest are left out even when set.
    if (engine == Engine::SQLite)
        return QStringLiteral("Provider=SQLite;Data Source=") + quoted(file);
    return QStringLiteral("Provider=PostgreSQL;Data Source=%1;Port=%2;Initial Catalog=%3;User ID=%4;Password=%5")
        .arg(quoted(host))
        .arg(port)
        .arg(quoted(database), quoted(user), quoted(password));
}

bool DataLink::write(const QString& path, QString* error) const
{
    // The result of mkpath is not looked at: success is judged by writeFile alone.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString text = QStringLiteral("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n") + connectionLine()
        + QStringLiteral("\r\n");
    const files::Written w = files::writeFile(path, text.toUtf8());
    if (w)
        return true;
    if (error)
        *error = QStringLiteral("não foi possível gravar %1: %2").arg(w.file, files::refusalWords(w));
    return false;
}

std::optional<DataLink> findOrWriteDataLink(const QString& linkPath, const QString& defaultFile, QString* error)
{
    // The full path of the embedded database, beside the link file: "C:/SA/Quorvale.udl" and
    // "Quorvale.db" give "C:/SA/Quorvale.db".
    const QString ownFile = QDir::cleanPath(QDir(QFileInfo(linkPath).absolutePath()).filePath(defaultFile));
    if (!QFileInfo::exists(linkPath)) {
        // The file gets the relative name, so folder and database can move together, while the
        // caller gets the full path.
        if (!DataLink::sqlite(defaultFile).write(linkPath, error))
            return std::nullopt;
        DataLink own = DataLink::sqlite(ownFile);
        own.embeddedDefault = true;
        return own;
    }
    auto link = DataLink::read(linkPath, error);
    // Paths are compared cleaned, so "sub/../Quorvale.db" still counts as the embedded database. A
    // link to any other file does not, and so may not have its database created when missing.
    if (link && link->engine == Engine::SQLite)
        link->embeddedDefault = QDir::cleanPath(QFileInfo(link->file).absoluteFilePath()) == ownFile;
    return link;
}

std::optional<DataLink> mainDataLink(QString* error)
{
    return findOrWriteDataLink(qv::saPath(QStringLiteral("Quorvale.udl")), QStringLiteral("Quorvale.db"), error);
}

} // namespace qv::db
