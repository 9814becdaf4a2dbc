#pragma once
// Records the result events a QueuedWorker posts, and so DbManager2's answers, on the thread the
// receiver lives in. Header only: for tests that link lumo_core (app/QueuedWorker).
#include "app/QueuedWorker.h"

#include <QList>
#include <QObject>
#include <QVariant>

namespace TestSupport {

class ResultReceiver : public QObject
{
public:
    struct Result
    {
        int userValue;
        QVariant value;
    };
    QList<Result> results; // in the order they came

    bool event(QEvent *e) override
    {
        if (e->type() != QueuedWorker::ResultEvent::eventType())
            return QObject::event(e);
        auto *r = static_cast<QueuedWorker::ResultEvent *>(e);
        results.append({r->userValue, r->result});
        received(r->userValue);
        return true;
    }

    // The value of the last result with this user value; invalid when none came.
    QVariant lastValue(int userValue) const
    {
        for (int i = results.size() - 1; i >= 0; --i) {
            if (results.at(i).userValue == userValue)
                return results.at(i).value;
        }
        return QVariant();
    }
    int countOf(int userValue) const
    {
        int n = 0;
        for (const Result &r : results)
            n += r.userValue == userValue;
        return n;
    }

protected:
    // Called after each result is recorded, for receivers that keep views of their own.
    virtual void received(int userValue) { Q_UNUSED(userValue) }
};

} // namespace TestSupport
