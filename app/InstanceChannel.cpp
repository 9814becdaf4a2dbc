#include "app/InstanceChannel.h"

#include "app/LogCategories.h"

#include <QDebug>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace {
// A message is a 32-bit length and that many bytes of UTF-8; the receiver answers one byte.
constexpr quint32 maxMessage = 64 * 1024;
constexpr char ack = 'A';
// A start waits this long for the others' probe and listen before it goes on unlocked.
constexpr int lockWaitMs = 5000;
// How often the instance makes sure its server still listens.
constexpr int watchIntervalMs = 1000;

bool peerIsSameUser(QLocalSocket *socket)
{
    ucred cred{};
    socklen_t len = sizeof(cred);
    if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == getuid();
}

// True unless the socket is missing or refuses: a busy or hung instance still owns the path.
bool someoneListens(const QString &path)
{
    QLocalSocket probe;
    probe.connectToServer(path);
    if (probe.waitForConnected(1000))
        return true;
    const QLocalSocket::LocalSocketError error = probe.error();
    return error != QLocalSocket::ConnectionRefusedError && error != QLocalSocket::ServerNotFoundError;
}

// The exclusive lock of one start's probe, removal of a stale socket and listen: Qt's listen
// replaces whatever the path holds, so two unlocked starts could both listen, one unreachable.
class StartLock
{
public:
    explicit StartLock(const QString &path)
    {
        fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            qCWarning(lcApp) << "Instance channel: cannot open the lock" << path << strerror(errno);
            return;
        }
        const QDeadlineTimer deadline(lockWaitMs);
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired()) {
                qCWarning(lcApp) << "Instance channel: going on without the lock" << path << strerror(errno);
                ::close(fd);
                fd = -1;
                return;
            }
            QThread::msleep(5);
        }
    }
    ~StartLock()
    {
        if (fd >= 0)
            ::close(fd); // releases the lock
    }
    StartLock(const StartLock &) = delete;
    StartLock &operator=(const StartLock &) = delete;

private:
    int fd = -1;
};
} // namespace

InstanceChannel::InstanceChannel(const QString &id, QObject *parent)
    : QObject(parent)
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    path = QDir(dir).filePath(id);
    watchdog.setInterval(watchIntervalMs);
    connect(&watchdog, &QTimer::timeout, this, &InstanceChannel::checkListening);
}

InstanceChannel::~InstanceChannel() = default;

QString InstanceChannel::defaultId()
{
    return QStringLiteral("lumovira-%1.instance").arg(getuid());
}

bool InstanceChannel::isAcceptable(const QString &message)
{
    if (message.isEmpty())
        return true; // a start without a path
    if (!message.startsWith(QLatin1Char('/')) || QDir::cleanPath(message) != message)
        return false;
    for (const QChar c : message) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

bool InstanceChannel::isRunning()
{
    if (server)
        return false;
    const StartLock lock(lockPath());
    if (someoneListens(path))
        return true;
    if (listen())
        return false;
    return someoneListens(path);
}

bool InstanceChannel::listen()
{
    auto *s = new QLocalServer(this);
    s->setSocketOptions(QLocalServer::UserAccessOption);
    bool listening = s->listen(path);
    if (!listening && s->serverError() == QAbstractSocket::AddressInUseError && !someoneListens(path)) {
        // A socket file without a listener is left from a crashed instance. A fresh server, so
        // the first try's error does not look like a failure to checkListening.
        delete s;
        s = new QLocalServer(this);
        s->setSocketOptions(QLocalServer::UserAccessOption);
        listening = QLocalServer::removeServer(path) && s->listen(path);
    }
    if (!listening) {
        qCWarning(lcApp) << "Instance channel" << path << "unavailable:" << s->errorString();
        delete s;
        return false;
    }
    server = s;
    connect(server, &QLocalServer::newConnection, this, &InstanceChannel::onNewConnection);
    watchdog.start();
    return true;
}

void InstanceChannel::checkListening()
{
    // After a failed accept Qt's server stops and removes the socket, yet still says it listens.
    if (server->errorString().isEmpty() && QFileInfo::exists(path))
        return;
    qCWarning(lcApp) << "Instance channel" << path << "stopped listening:"
                     << (server->errorString().isEmpty() ? QStringLiteral("socket removed")
                                                         : server->errorString())
                     << "- listening again";
    const StartLock lock(lockPath());
    const bool taken = someoneListens(path);
    // The old server removes the path as it goes: after the probe, before the new listen. A
    // start that took the path meanwhile finds its socket gone and listens again itself.
    watchdog.stop();
    delete server;
    server = nullptr;
    if (taken)
        qCWarning(lcApp) << "Instance channel" << path << "taken by another start";
    else
        listen();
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
        // The peer outlives a server that is replaced.
        socket->setParent(this);
        // Half-sent connections must not pile up until the descriptors run out.
        if (connections.size() >= maxConnections)
            drop(connections.first());
        connections.append(socket);
        auto *deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, this, [this, socket] { drop(socket); });
        deadline->start(messageTimeoutMs);
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            connections.removeOne(socket);
            socket->deleteLater();
        });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void InstanceChannel::onReadyRead(QLocalSocket *socket)
{
    const QPointer<QLocalSocket> guard(socket);
    // One write may carry several messages.
    while (guard && socket->bytesAvailable() >= qint64(sizeof(quint32))) {
        quint32 size = 0;
        socket->peek(reinterpret_cast<char *>(&size), sizeof(size));
        if (size > maxMessage) {
            drop(socket);
            return;
        }
        if (socket->bytesAvailable() < qint64(sizeof(quint32) + size))
            return;
        socket->skip(sizeof(quint32));
        const QByteArray bytes = socket->read(size);
        const QString message = QString::fromUtf8(bytes);
        if (message.toUtf8() != bytes || !isAcceptable(message)) {
            qCWarning(lcApp) << "Instance channel: refused a message that is not an absolute, clean path";
            drop(socket);
            return;
        }
        socket->write(&ack, 1);
        socket->flush();
        if (auto *deadline = socket->findChild<QTimer *>())
            deadline->start(messageTimeoutMs);
        emit messageReceived(message);
    }
}

void InstanceChannel::drop(QLocalSocket *socket)
{
    connections.removeOne(socket);
    socket->abort();
    socket->deleteLater();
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
