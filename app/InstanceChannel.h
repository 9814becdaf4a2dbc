#pragma once
// The local channel through which starts of the program find the running one and hand it a
// path. The socket lives in the user's runtime folder under a name with the user id, is
// readable by the user only, and answers only peers of the same user. A message counts as
// delivered once the receiver has acknowledged it; only an absolute, clean path without control
// characters (or no path) is acknowledged. Starts take a lock file beside the socket while they
// probe, remove a stale socket and listen, so simultaneous starts find one instance.
#include <QObject>
#include <QString>
#include <QTimer>

class QLocalServer;
class QLocalSocket;

class InstanceChannel : public QObject
{
    Q_OBJECT

public:
    // id names the channel within the user's runtime folder.
    explicit InstanceChannel(const QString &id, QObject *parent = nullptr);
    ~InstanceChannel() override;

    // The channel of this program for the current user.
    static QString defaultId();
    QString socketPath() const { return path; }
    QString lockPath() const { return path + QStringLiteral(".lock"); }

    // True when another process owns the channel; otherwise this one takes it and listens.
    bool isRunning();
    // Waits up to timeout ms for the running instance to acknowledge the message.
    bool sendMessage(const QString &message, int timeout);

    // Whether a message names a path this channel accepts.
    static bool isAcceptable(const QString &message);

    // A peer that has not sent a whole message after this long is dropped.
    static constexpr int messageTimeoutMs = 5000;
    // Beyond this many open peers the oldest is dropped.
    static constexpr int maxConnections = 64;

signals:
    void messageReceived(const QString &message);

private:
    bool listen();
    // Listens again after the server closed itself (an accept that failed, its socket removed).
    void checkListening();
    void onNewConnection();
    void onReadyRead(QLocalSocket *socket);
    void drop(QLocalSocket *socket);

    QString path;
    QLocalServer *server = nullptr;
    QList<QLocalSocket *> connections; // oldest first
    QTimer watchdog{this};             // a child, so it moves with the channel to another thread
};
