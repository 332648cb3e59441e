#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>
#include <functional>
#include <memory>

struct stat;

// The one way the program writes a file, and reads one from a place a person
// or a setting names, whatever gave its name (typed, picked, fixed, a
// setting, derived). The name is resolved as the system does; its folder is
// then reached again one name at a time with no link followed (a folder
// swapped for a link meanwhile is refused, one swapped for another folder is
// the one looked at), and held. What is beside the name (a database's
// companion, the open database's own names) is looked at in that folder, the
// file in it opened without following a link at its name, and what is
// checked is that descriptor (a plain file, not a database's nor its
// companion by identity, one name only, not beginning like any SQLite file)
// before a byte goes through it. What is not a plain file is refused before
// it is opened: nothing waits on a pipe. Nothing of the open database is ever
// opened: its names and identities are known without it.

namespace qv::files {

// Why a write or a read did not go on. The windows tell it; the logic returns it.
enum class [[nodiscard]] Refusal {
    None,
    Database, // a database's file or companion, ours or another academy's, or a file with another name too
    OtherKind, // a file of another kind, a link at the name, something not a plain file, too large to read
    Folder,
    Failed, // the system's error: no such file or folder, no right, a full disk, a write cut short
};

// What a write or a read came to, naming the file as the system resolved it.
struct [[nodiscard]] Written {
    Refusal refusal = Refusal::None;
    QString file;
    int error = 0; // the system's error, for Failed
    explicit operator bool() const { return refusal == Refusal::None; }
    // Nothing was at the name (a read).
    bool missing() const;
    // The drive had no room left.
    bool driveFull() const;
};

// What a writer may write over besides an empty file (unless overEmpty is
// false): a file beginning with header, or any text (no NUL among its first
// bytes) when header is empty. A header that is SQLite's own takes only a
// database in rollback mode, as every backup is: never one in write-ahead
// mode, as every desk's is.
struct FileKind {
    QByteArray header;
    bool overEmpty = true;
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

// A link at the name itself: followed as the system does (a port, a picked
// file), or refused (a file of the program's own, the error log).
enum class LinkAtName { Followed, Refused };

class FileWriter {
public:
    FileWriter(const QString& path, WriteWay way, FileKind kind = textKind(), LinkAtName link = LinkAtName::Followed);
    ~FileWriter(); // a scratch not committed is removed, the file left as it was
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // mayCreate false: only a file already there (a port's device).
    Refusal open(bool mayCreate = true);
    bool isOpen() const;
    // Writes through the opened descriptor.
    QFile& device();
    // The opened descriptor, for a writer that puts its bytes through it
    // itself (a database's pages, another program's output); it tells a
    // failure with failed().
    int descriptor() const;
    void failed(int error);
    [[nodiscard]] bool write(const QByteArray& bytes);
    // Every byte of what reader holds, written at the end.
    [[nodiscard]] bool copyFrom(class FileReader& reader);
    // Every byte on disk, then (Replace) the scratch renamed over the file,
    // once the file there is checked again and the scratch is still what is
    // at its own name. None when all was written; a failure met before (a
    // write) is given again.
    Refusal commit();
    Written result() const { return { refusal_, file_, error_ }; }
    QString file() const { return file_; }
    // Replace: the scratch beside the file, while it is written.
    QString scratch() const;
    QString errorString() const;

private:
    struct Open;
    Refusal refuse(Refusal refusal, int error = 0);
    Refusal openReplacing(Open& o);
    Refusal openNew(Open& o);
    Refusal openOrMake(Open& o, bool mayCreate, bool port, struct stat& s, bool& made);
    Refusal openAtEnd(Open& o, bool mayCreate);
    Refusal openPort(Open& o, bool mayCreate);
    Refusal putInPlace();
    QString path_;
    WriteWay way_;
    FileKind kind_;
    LinkAtName link_;
    QString file_;
    Refusal refusal_ = Refusal::None;
    int error_ = 0;
    std::unique_ptr<Open> open_;
};

// All of bytes written to path the given way, or why not.
Written writeFile(const QString& path, const QByteArray& bytes, WriteWay way = WriteWay::Replace, FileKind kind = textKind(),
    LinkAtName link = LinkAtName::Followed);

// A file read from a place a person or a setting names: no link followed at
// its name (unless asked: a look at what a link leads to), only a plain
// file, opened once and held.
class FileReader {
public:
    explicit FileReader(const QString& path, LinkAtName link = LinkAtName::Refused);
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    Refusal open();
    int descriptor() const;
    qint64 size() const;
    // How many names the file has; whether the name given was a link to it.
    int names() const { return names_; }
    bool reachedByLink() const { return linked_; }
    // Up to count bytes from its start.
    QByteArray head(int count);
    // The whole file, when it holds no more than bound bytes; otherwise
    // nothing, refused (another kind: too large).
    QByteArray readAll(qint64 bound);
    Written result() const { return { refusal_, file_, error_ }; }

private:
    Refusal refuse(Refusal refusal, int error = 0);
    QString path_;
    LinkAtName link_;
    QString file_;
    Refusal refusal_ = Refusal::None;
    int error_ = 0;
    int fd_ = -1;
    qint64 size_ = 0;
    int names_ = 0;
    bool linked_ = false;
};

// The most read whole of a text (a setting's file, a note) and of a picture.
constexpr qint64 kTextBytes = 1 << 20;
constexpr qint64 kPictureBytes = 32 << 20;

// What a read came to, and the bytes when it was whole.
struct [[nodiscard]] ReadFile : Written {
    QByteArray bytes;
};
ReadFile readFile(const QString& path, qint64 bound);

// A file of the program's own that no name reaches (nobody can put anything
// in its place), made in folder: a copy to check and use as it was taken.
// It is gone once closed.
class PrivateFile {
public:
    explicit PrivateFile(const QString& folder);
    ~PrivateFile();
    PrivateFile(const PrivateFile&) = delete;
    PrivateFile& operator=(const PrivateFile&) = delete;
    Refusal open();
    int descriptor() const { return fd_; }
    // Every byte of what reader holds.
    [[nodiscard]] bool copyFrom(FileReader& reader);
    Written result() const { return { refusal_, folder_, error_ }; }

private:
    QString folder_;
    Refusal refusal_ = Refusal::None;
    int error_ = 0;
    int fd_ = -1;
};

// For tests: called with the folder a write or a read resolved, before it is
// reached again and held (where a folder swapped meanwhile lands).
void setAfterResolving(std::function<void(const QString& folder)> hook);

// The words that tell a refusal: the database's for its files, otherKind for
// a file of another kind or a folder (Dado INCORRETO when empty); for the
// system's error, the full drive's own words, else failed (the system's
// error text when empty).
QString refusalWords(const Written& written, const QString& otherKind = QString(), const QString& failed = QString());
// The words of a drive with no room left.
QString driveFullText();
// Tells it naming the file; nothing when there was none.
void tellRefusal(const Written& written, const QString& otherKind = QString(), const QString& failed = QString());

// Whether bytes begin as an SQLite database, its log (-wal), its rollback
// journal or the log's shared memory (-shm) do.
bool beginsAsSqliteFile(const QByteArray& bytes);
// Whether bytes begin as an SQLite database in rollback mode: no desk's.
bool beginsAsRollbackDatabase(const QByteArray& bytes);

} // namespace qv::files
