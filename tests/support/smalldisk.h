#pragma once
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace qv::test {

// A folder made a small disk of its own while this lives (a tmpfs of the
// given size, seen by this process alone in a mount namespace of its own):
// a drive that fills up. Where the machine lets no process mount, mounted()
// is false and why() says so, for the test to skip visibly.
class SmallDisk {
public:
    SmallDisk(const QString& folder, qint64 bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }
    const QString& why() const { return why_; }
    // Fills it up to its last byte with a file of its own.
    bool fill();

private:
    QString folder_;
    bool mounted_ = false;
    QString why_;
};

// A folder of its own on a small disk filled to its last byte, holding one
// file written before it filled: an SA folder whose drive has no room left.
// Where no disk can be mounted, ready() is false and why() says so.
class FullFolder {
public:
    FullFolder(const QString& name, const QByteArray& bytes);
    bool ready() const { return ready_; }
    QString why() const { return disk_->why(); }
    QString path() const { return folder_; }
    // The file it holds.
    QString file() const { return file_; }

private:
    QTemporaryDir dir_;
    QString folder_, file_;
    std::unique_ptr<SmallDisk> disk_;
    bool ready_ = false;
};

} // namespace qv::test
