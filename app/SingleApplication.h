#pragma once
// An application object that knows whether another start of the program runs for this user,
// can hand it a message, and receives the messages of later starts.
#include "app/InstanceChannel.h"

#include <QApplication>

class SingleApplication : public QApplication
{
    Q_OBJECT

public:
    SingleApplication(int &argc, char **argv);

    // True when another instance runs; otherwise this process becomes the instance.
    bool isRunning();
    // True once the running instance acknowledged the message within timeout ms.
    bool sendMessage(const QString &message, int timeout = 5000);

signals:
    void messageReceived(const QString &message);

private:
    InstanceChannel channel;
};
