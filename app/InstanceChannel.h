#pragma once
// The local channel through which starts of the program find the running one and hand it a
// path. The socket lives in the user's runtime folder under a name with the user id, is
// readable by the user only, and answers only peers of the same user. A message counts as
// delivered once the receiver has acknowledged it.
#include <QObject>
#include <QString>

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

    // True when another process owns the channel; otherwise this one takes it and listens.
    bool isRunning();
    // Waits up to timeout ms for the running instance to acknowledge the message.
    bool sendMessage(const QString &message, int timeout);

signals:
    void messageReceived(const QString &message);

private:
    bool listen();
    void onNewConnection();
    void onReadyRead(QLocalSocket *socket);

    QString path;
    QLocalServer *server = nullptr;
};
