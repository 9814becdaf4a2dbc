#pragma once
// One HTTP request as a task: the subclass makes the reply and reads it when it finished; a
// failure the subclass wants to retry arms the retry timer, whose ticks send the request again.
// Built into the viewer and the upload plug-in alike. GUI thread only.
#include "interfaces/ITask.h"

#include <QBasicTimer>
#include <QNetworkReply>
#include <QPointer>
#include <QString>

#include <functional>

namespace Network {

class ReplyTask : public ITask
{
    Q_OBJECT

public:
    // Reads LUMO_RETRY_INTERVAL_MS once for the interval between retry ticks (default 5000).
    explicit ReplyTask(std::function<void(const QString &)> onError);
    ~ReplyTask() override;

    // Aborts a running reply without reporting it and stops the retry timer.
    void cancel() override;
    bool isCanceled() const override;
    // Cancels what runs, delivers the events already posted to the task, then submits anew.
    void start() override;

    // Makes a fresh reply and installs it as setReply does.
    virtual void submit();
    // Installs a reply the subclass made itself; the reply it replaces is aborted unreported.
    // A null reply ends the request silently.
    void setReply(QNetworkReply *next);
    // Sends the request again, e.g. after a login.
    void resubmit();

protected:
    // A new reply for the request, or null when it cannot be made.
    virtual QNetworkReply *createReply() = 0;
    // Reads the finished reply, hands it to deleteLater and reports or arms a retry.
    virtual void handleReply() = 0;

    // Starts the retry timer; re-arming a running timer restarts the interval and keeps the count.
    void armRetry();
    void timerEvent(QTimerEvent *event) override;

    QPointer<QNetworkReply> reply;
    bool canceled = false;
    int retryCount = -1;
    int retryLimit = 10;
    int retryInterval = 5000;
    QBasicTimer retryTimer;
    std::function<void(const QString &)> onError;

private slots:
    void onReplayFinished();

private:
    // Aborts and releases the current reply without reporting it.
    void dropReply();
};

} // namespace Network
