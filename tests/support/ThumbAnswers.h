#pragma once
// The thumbnail request seam scripted for HUD tests: a recorder of every request and answers
// delivered as the database thread delivers them. Header only: for tests that link lumo_gl.
#include "app/QueuedWorker.h"
#include "db/DbEntryList.h"
#include "gl/ThumbRequests.h"

#include <QCoreApplication>
#include <QStringList>

#include <utility>

namespace ThumbAnswers {

// Delivers an answer as the database thread would, by a posted event.
inline void answer(QObject *receiver, int userValue, const DbEntryList &list)
{
    QCoreApplication::postEvent(receiver,
                                new QueuedWorker::ResultEvent(QVariant::fromValue(list), userValue));
    QCoreApplication::sendPostedEvents(receiver, QueuedWorker::ResultEvent::eventType());
}

// Writes each request as one line: "request 0 [3,4] level 1 flags 48", "queue ...",
// "entries 1 [7] pages", "cancel".
class RecordingRequests : public ThumbRequests
{
public:
    void cancelRequests(QObject *) override { log << QStringLiteral("cancel"); }
    void requestThumbs(QObject *, int userValue, const QVariantList &keys, int level, int flags) override
    {
        log << QStringLiteral("request %1 %2 level %3 flags %4")
                   .arg(userValue)
                   .arg(list(keys))
                   .arg(level)
                   .arg(flags);
    }
    void queueThumbs(QObject *, int userValue, const QVariantList &keys, int level, int flags) override
    {
        log << QStringLiteral("queue %1 %2 level %3 flags %4")
                   .arg(userValue)
                   .arg(list(keys))
                   .arg(level)
                   .arg(flags);
    }
    void requestScaledPreview(QObject *, int userValue, const QString &path, QSize) override
    {
        log << QStringLiteral("scaled %1 %2").arg(userValue).arg(path);
    }
    void queueEntries(QObject *, int userValue, const QVariantList &keys, const QStringList &columns) override
    {
        log << QStringLiteral("entries %1 %2 %3").arg(userValue).arg(list(keys)).arg(columns.join(','));
    }

    QStringList take() { return std::exchange(log, QStringList()); }

    QStringList log;

private:
    static QString list(const QVariantList &keys)
    {
        QStringList ids;
        for (const QVariant &key : keys)
            ids << key.toString();
        return '[' + ids.join(',') + ']';
    }
};

} // namespace ThumbAnswers
