#include "app/InstanceChannel.h"

#include "app/LogCategories.h"

#include <QDataStream>
#include <QDebug>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace {
// A message is a 32-bit length and that many bytes of UTF-8; the receiver answers one byte.
constexpr quint32 maxMessage = 64 * 1024;
constexpr char ack = 'A';

bool peerIsSameUser(QLocalSocket *socket)
{
    ucred cred{};
    socklen_t len = sizeof(cred);
    if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == getuid();
}
} // namespace

InstanceChannel::InstanceChannel(const QString &id, QObject *parent)
    : QObject(parent)
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    path = QDir(dir).filePath(id);
}

InstanceChannel::~InstanceChannel() = default;

QString InstanceChannel::defaultId()
{
    return QStringLiteral("lumovira-%1.instance").arg(getuid());
}

bool InstanceChannel::isRunning()
{
    if (server)
        return false;
    QLocalSocket probe;
    probe.connectToServer(path);
    if (probe.waitForConnected(1000))
        return true;
    if (listen())
        return false;
    // Another start took the channel between the probe and listen.
    probe.connectToServer(path);
    return probe.waitForConnected(1000);
}

bool InstanceChannel::listen()
{
    auto *s = new QLocalServer(this);
    s->setSocketOptions(QLocalServer::UserAccessOption);
    bool listening = s->listen(path);
    if (!listening && s->serverError() == QAbstractSocket::AddressInUseError) {
        // A socket file without a listener is left from a crashed instance.
        QLocalSocket probe;
        probe.connectToServer(path);
        listening = !probe.waitForConnected(1000) && QLocalServer::removeServer(path) && s->listen(path);
    }
    if (!listening) {
        qCWarning(lcApp) << "Instance channel" << path << "unavailable:" << s->errorString();
        delete s;
        return false;
    }
    server = s;
    connect(server, &QLocalServer::newConnection, this, &InstanceChannel::onNewConnection);
    return true;
}

void InstanceChannel::onNewConnection()
{
    while (QLocalSocket *socket = server->nextPendingConnection()) {
        if (!peerIsSameUser(socket)) {
            qCWarning(lcApp) << "Instance channel: refused a peer of another user";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void InstanceChannel::onReadyRead(QLocalSocket *socket)
{
    if (socket->bytesAvailable() < qint64(sizeof(quint32)))
        return;
    quint32 size = 0;
    socket->peek(reinterpret_cast<char *>(&size), sizeof(size));
    if (size > maxMessage) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < qint64(sizeof(quint32) + size))
        return;
    socket->skip(sizeof(quint32));
    const QString message = QString::fromUtf8(socket->read(size));
    socket->write(&ack, 1);
    socket->flush();
    emit messageReceived(message);
}

bool InstanceChannel::sendMessage(const QString &message, int timeout)
{
    const QDeadlineTimer deadline(timeout);
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    const QByteArray bytes = message.toUtf8();
    if (quint32(bytes.size()) > maxMessage)
        return false;
    const quint32 size = quint32(bytes.size());
    socket.write(reinterpret_cast<const char *>(&size), sizeof(size));
    socket.write(bytes);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
            return false;
    }
    while (socket.bytesAvailable() < 1) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    char answer = 0;
    return socket.read(&answer, 1) == 1 && answer == ack;
}
