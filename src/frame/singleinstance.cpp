/*
 * Uses a lock file to decide which copy runs and a local socket to wake it. Call
 * anotherIsRunning() first, and listen() only in the copy that got false, because listen() removes
 * an existing server name before taking it. The lock is held as long as this object keeps it, so
 * the object must live as long as the program runs.
 */
#include "frame/singleinstance.h"

#include "core/paths.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QWidget>

namespace qv::frame {

QString SingleInstance::defaultKey()
{
    const QString who = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    const QByteArray id = (who + u'|' + saFolder() + u'|' + program).toUtf8();
    return QStringLiteral("quorvale-")
        + QString::fromLatin1(QCryptographicHash::hash(id, QCryptographicHash::Sha1).toHex().left(16));
}

SingleInstance::SingleInstance(const QString& key)
    : key_(key)
{
}

SingleInstance::~SingleInstance()
{
    server_.close();
}

bool SingleInstance::anotherIsRunning()
{
    lock_ = std::make_unique<QLockFile>(QDir::temp().filePath(key_ + QStringLiteral(".lock")));
    // Zero turns off expiry by age, which would otherwise let a second copy take the lock of a
    // long-running one. A lock left by a process that has died can still be taken over.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(200))
        return false;
    lock_.reset();
    QLocalSocket socket;
    socket.connectToServer(key_);
    // The lock alone decides the result: if the first copy does not answer within a second, this
    // one still returns true.
    if (socket.waitForConnected(1000)) {
        socket.write("activate\n");
        socket.waitForBytesWritten(1000);
        socket.disconnectFromServer();
    }
    return true;
}

void SingleInstance::listen(std::function<void()> activate)
{
    activate_ = std::move(activate);
    // On Unix a crashed copy leaves its socket file behind, and listen() would fail on the name.
    QLocalServer::removeServer(key_);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    server_.listen(key_);
    QObject::connect(&server_, &QLocalServer::newConnection, &server_, [this] {
        // The connection itself is the request; the bytes sent are not read. One signal may stand
        // for several connections, hence the loop.
        while (QLocalSocket* s = server_.nextPendingConnection()) {
            QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            if (activate_)
                activate_();
        }
    });
}

void bringToFront(QWidget* window)
{
    QWidget* target = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : window;
    if (!target)
        return;
    if (target->isMinimized())
        target->showNormal();
    target->raise();
    target->activateWindow();
}

} // namespace qv::frame
