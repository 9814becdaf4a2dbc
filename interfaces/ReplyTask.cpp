#include "interfaces/ReplyTask.h"

#include "app/LogCategories.h"

#include <QCoreApplication>
#include <QTimerEvent>

namespace Network {

static int intervalFromEnvironment()
{
    bool ok = false;
    const int interval = qEnvironmentVariableIntValue("LUMO_RETRY_INTERVAL_MS", &ok);
    return ok && interval > 0 ? interval : 5000;
}

ReplyTask::ReplyTask(std::function<void(const QString &)> onError)
    : retryInterval(intervalFromEnvironment())
    , onError(std::move(onError))
{}

ReplyTask::~ReplyTask() = default;

void ReplyTask::cancel()
{
    canceled = true;
    retryTimer.stop();
    // The abort finishes the reply at once; onReplayFinished then only releases it.
    if (reply)
        reply->abort();
}

bool ReplyTask::isCanceled() const
{
    return canceled;
}

void ReplyTask::start()
{
    cancel();
    QCoreApplication::sendPostedEvents(this, 0);
    canceled = false;
    submit();
}

void ReplyTask::submit()
{
    setReply(createReply());
}

void ReplyTask::setReply(QNetworkReply *next)
{
    // A retry tick may replace a reply that is still waiting: only the newest one may report.
    if (reply != next)
        dropReply();
    reply = next;
    if (!next) {
        // Nothing left to retry: later ticks would only fail to submit again.
        retryTimer.stop();
        qCDebug(lcNetwork, "Faild to submit request");
        return;
    }
    connect(next, &QNetworkReply::finished, this, &ReplyTask::onReplayFinished);
}

void ReplyTask::resubmit()
{
    canceled = false;
    submit();
}

void ReplyTask::armRetry()
{
    if (!retryTimer.isActive())
        retryCount = 0;
    retryTimer.start(retryInterval, this);
}

void ReplyTask::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != retryTimer.timerId())
        return;
    if (retryCount++ < retryLimit) {
        canceled = false;
        submit();
        return;
    }
    retryTimer.stop();
    // The last resubmission may still be on its way; the time-out is the one report.
    dropReply();
    if (!isCanceled() && onError)
        onError(QStringLiteral("Request timed out"));
}

void ReplyTask::dropReply()
{
    if (!reply)
        return;
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
    reply = nullptr;
}

void ReplyTask::onReplayFinished()
{
    auto *finished = qobject_cast<QNetworkReply *>(sender());
    if (finished && finished != reply) {
        finished->deleteLater();
        return;
    }
    if (isCanceled()) {
        if (reply)
            reply->deleteLater();
        return;
    }
    handleReply();
}

} // namespace Network
