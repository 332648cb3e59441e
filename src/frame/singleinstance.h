#pragma once
#include <QLocalServer>
#include <QLockFile>
#include <functional>
#include <memory>

namespace qv::frame {

// One running copy per user, SA folder and program name. The first copy holds
// a lock and listens on a local socket; a second copy finds the lock taken,
// asks the first to come to the front, and ends.
class SingleInstance {
public:
    explicit SingleInstance(const QString& key = defaultKey());
    ~SingleInstance();

    // True when another copy holds the lock; it has been asked to come forward.
    bool anotherIsRunning();
    // From now on, a second start calls activate.
    void listen(std::function<void()> activate);

    static QString defaultKey();

private:
    QString key_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer server_;
    std::function<void()> activate_;
};

// Brings a window (or the dialog it is running) to the front.
void bringToFront(QWidget* window);

} // namespace qv::frame
