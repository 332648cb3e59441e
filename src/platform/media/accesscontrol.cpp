#include "platform/media/accesscontrol.h"

#include <QLocalSocket>

namespace qv::media {
namespace {

QString& serverName()
{
    static QString name;
    return name;
}

constexpr int kWaitMs = 1000;

} // namespace

void setAccessControlServer(const QString& name)
{
    serverName() = name;
}

bool notifyAccessControl(int message)
{
    QLocalSocket socket;
    socket.connectToServer(serverName().isEmpty() ? kAccessControlServer : serverName());
    if (!socket.waitForConnected(kWaitMs))
        return false;
    socket.write(QByteArray::number(message) + '\n');
    const bool sent = socket.waitForBytesWritten(kWaitMs);
    // The program answers once it has handled the message, as the window
    // message returned only then; an old program that does not answer is not waited for long.
    if (sent)
        socket.waitForReadyRead(kWaitMs / 2);
    socket.disconnectFromServer();
    return sent;
}

} // namespace qv::media
