#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>

// The one way the program writes a file, whatever gave its name (typed,
// picked, fixed, a setting, derived). The name is resolved as the system
// does, every link followed; its folder is opened and the file in it opened
// once without following a link there; what is checked is that descriptor
// (a plain file, not a database's nor its companion by identity, one name
// only, not beginning like any SQLite file) and only then is it truncated or
// written. Nothing of the open database is ever opened: its names and
// identities are known without it.

namespace qv::files {

// Why a write did not go on. The windows tell it; the logic returns it.
enum class Refusal {
    None,
    Database, // a database's file or companion, ours or another academy's, or a file with another name too
    OtherKind, // a file of another kind, a link put at the name, something not a plain file
    Folder,
    Failed, // the system's error: no such folder, no right, a full disk, a write cut short
};

// What a writer may write over besides an empty file: a file beginning with
// header, or any text (no NUL among its first bytes) when header is empty.
struct FileKind {
    QByteArray header;
};
FileKind textKind();
FileKind pdfKind();
FileKind jpegKind();

enum class WriteWay {
    Replace, // written to a scratch beside it, renamed over the file only when whole
    Append, // written at its end; made when missing
    New, // made; never over anything there
    Port, // a printer's port: a device, or a file written over only when it is
          // empty or one this port wrote; any other file is written at its end
};

// What a write came to, naming the file as the system resolved it.
struct Written {
    Refusal refusal = Refusal::None;
    QString file;
    explicit operator bool() const { return refusal == Refusal::None; }
};

class FileWriter {
public:
    FileWriter(const QString& path, WriteWay way, FileKind kind = textKind());
    ~FileWriter(); // a scratch not committed is removed, the file left as it was
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // mayCreate false: only a file already there (a port's device).
    Refusal open(bool mayCreate = true);
    bool isOpen() const;
    // Writes through the opened descriptor.
    QFile& device();
    bool write(const QByteArray& bytes);
    // Every byte on disk, then (Replace) the scratch renamed over the file,
    // once the file there is checked again. None when all was written.
    Refusal commit();
    Written result() const { return { refusal_, file_ }; }
    QString file() const { return file_; }
    QString errorString() const;

private:
    struct Open;
    QString path_;
    WriteWay way_;
    FileKind kind_;
    QString file_;
    Refusal refusal_ = Refusal::None;
    int error_ = 0;
    std::unique_ptr<Open> open_;
};

// All of bytes written to path the given way, or why not.
Written writeFile(const QString& path, const QByteArray& bytes, WriteWay way = WriteWay::Replace, FileKind kind = textKind());

// The words that tell a refusal: the database's for its files, otherKind for
// a file of another kind or a folder (Dado INCORRETO when empty), failed for
// the system's error.
QString refusalWords(Refusal refusal, const QString& otherKind = QString(), const QString& failed = QString());
// Tells it naming the file; nothing when there was none.
void tellRefusal(const Written& written, const QString& otherKind = QString(), const QString& failed = QString());

// Whether bytes begin as an SQLite database, its log (-wal), its rollback
// journal or the log's shared memory (-shm) do.
bool beginsAsSqliteFile(const QByteArray& bytes);

} // namespace qv::files
