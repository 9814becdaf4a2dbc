#include "app/SingleApplication.h"

SingleApplication::SingleApplication(int &argc, char **argv)
    : QApplication(argc, argv)
    , channel(InstanceChannel::defaultId())
{
    connect(&channel, &InstanceChannel::messageReceived, this, &SingleApplication::messageReceived);
}

bool SingleApplication::isRunning()
{
    return channel.isRunning();
}

bool SingleApplication::sendMessage(const QString &message, int timeout)
{
    return channel.sendMessage(message, timeout);
}
