#pragma once
#include <QString>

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

} // namespace qv::test
