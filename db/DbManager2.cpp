#include "db/DbManager2.h"

#include "db/DBWorker.h"
#include "db/FilesWatcher.h"

#include <QCoreApplication>

DbManager2 *DbManager2::instance()
{
    static DbManager2 *manager = new DbManager2(QString());
    return manager;
}

DbManager2::DbManager2(const QString &dataFolder, QObject *parent)
    : QObject(parent), watcher(new FilesWatcher(this))
{
    registerDbEntryList();
    worker = new DBWorker(watcher, dataFolder);
    queue = new QueuedWorker(worker, this);
    queue->start(QThread::InheritPriority);
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &DbManager2::shutDown);
    connect(watcher, &FilesWatcher::DirModified, this, &DbManager2::updateDb);
}

DbManager2::~DbManager2()
{
    // The queue, a child, would shut down on its own; it must be gone before the watcher that
    // its worker points at.
    delete queue;
}

void DbManager2::doChangeDir(const QString &path)
{
    queue->stop(false);
    auto *change = new DBWorker::DirChangeWork(path);
    change->receiver = this;
    change->userValue = 1;
    queue->submitWork(change);
    auto *update = new DBWorker::UpdateWork;
    update->receiver = this;
    update->userValue = 0;
    queue->submitWork(update);
    dirChangePending = true;
}

void DbManager2::updateDb()
{
    if (dirChangePending)
        return;
    queue->stop(false);
    auto *update = new DBWorker::UpdateWork;
    update->receiver = this;
    update->userValue = 0;
    queue->submitWork(update);
}

void DbManager2::doCancelRequests(QObject *receiver)
{
    queue->cancelWorksOf(receiver);
}

void DbManager2::doQueueEntries(QObject *receiver, int userValue, const QVariantList &items,
                                const QStringList &columns)
{
    auto *work = new DBWorker::EntriesWork(items, columns);
    work->receiver = receiver;
    work->userValue = userValue;
    queue->submitWork(work);
}

void DbManager2::shutDown()
{
    queue->shutDown();
}

bool DbManager2::event(QEvent *event)
{
    if (event->type() != QueuedWorker::ResultEvent::eventType())
        return QObject::event(event);
    auto *result = static_cast<QueuedWorker::ResultEvent *>(event);
    if (result->userValue == 0) {
        emit updated(result->result.value<DbEntryList>());
    } else if (result->userValue == 1) {
        dirChangePending = false;
        emit dirChanged(result->result.toString());
    }
    return true;
}
