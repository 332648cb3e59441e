#pragma once
#include <QString>
#include <optional>

namespace qv::db {

enum class Engine { SQLite, PostgreSQL };

QString engineName(Engine engine);

// What a data-link file (Quorvale.udl and its siblings) says: the provider and
// its settings. The file keeps the OLE DB layout: an "[oledb]" line, comment
// lines, and one connection line of Key=Value pairs separated by ";", e.g.
//   Provider=SQLite;Data Source=Quorvale.db
//   Provider=PostgreSQL;Data Source=dbhost;Port=5432;Initial Catalog=quorvale;User ID=desk;Password=secret
struct DataLink {
    Engine engine = Engine::SQLite;
    QString file; // SQLite: the database file (relative names lie beside the link file)
    QString host; // PostgreSQL: host name, or a socket folder
    int port = 5432;
    QString database;
    QString user;
    QString password;
    // The program's own embedded database: the link it writes at its first
    // start, or reads back as it wrote it. Only this database may be created
    // when its file is missing (see CreateIfMissing).
    bool embeddedDefault = false;

    static DataLink sqlite(const QString& file);

    // Reads a link file in UTF-16 (with its byte-order mark) or UTF-8. On a
    // missing or unreadable file, an unknown provider or a line it cannot
    // use, returns none and says why in *error: the file, the cause and the
    // offending line (passwords hidden).
    static std::optional<DataLink> read(const QString& path, QString* error = nullptr);
    static std::optional<DataLink> parse(const QString& text, const QString& baseFolder, QString* error = nullptr);
    // Writes the link file (UTF-8); false (and why) when it cannot be written.
    bool write(const QString& path, QString* error = nullptr) const;
    QString connectionLine() const;
    // Where the database is, for messages: the file, or database, server and user.
    QString describe() const;
};

// The main data link of this workstation: Quorvale.udl of the SA folder. When
// the file is missing it is written for the embedded SQLite database
// Quorvale.db beside it. Returns none (with the reason) when the file exists
// but cannot be used, or cannot be written.
std::optional<DataLink> mainDataLink(QString* error = nullptr);
// The same for any link file, written for SQLite database defaultFile when missing.
std::optional<DataLink> findOrWriteDataLink(const QString& linkPath, const QString& defaultFile, QString* error = nullptr);

} // namespace qv::db
