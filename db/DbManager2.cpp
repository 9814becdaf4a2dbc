#include "db/DbManager2.h"

#include "db/DBWorker.h"
#include "db/FilesWatcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

DbManager2 *DbManager2::instance()
{
    static DbManager2 *manager = new DbManager2(QString());
    return manager;
}

DbManager2::DbManager2(const QString &dataFolder, QObject *parent)
    : QObject(parent)
    , watcher(new FilesWatcher(this))
{
    registerDbEntryList();
    worker = new DBWorker(watcher, dataFolder);
    worker->setRouter(this);
    queue = new QueuedWorker(worker, this);
    queue->start(QThread::InheritPriority);
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &DbManager2::shutDown);
    connect(watcher, &FilesWatcher::DirModified, this, &DbManager2::onFolderModified);
}

DbManager2::~DbManager2()
{
    // The queue, a child, would shut down on its own; it must be gone before the watcher that
    // its worker points at.
    delete queue;
}

void DbManager2::dropAll()
{
    queue->stop(false);
    worker->cancelBatchOf(nullptr);
}

void DbManager2::doChangeDir(const QString &path)
{
    dropAll();
    currentDir = QDir::toNativeSeparators(path);
    auto *change = new DBWorker::DirChangeWork(path);
    change->receiver = this;
    change->userValue = 1;
    queue->submitWork(change);
    submitUpdate();
    dirChangePending = true;
}

void DbManager2::updateDb()
{
    if (dirChangePending)
        return;
    dropAll();
    submitUpdate();
}

void DbManager2::onFolderModified(const QString &dir)
{
    // A burst in the folder left before can end after the change; its report is not this folder's.
    if (dir == currentDir)
        updateDb();
}

void DbManager2::submitUpdate()
{
    auto *update = new DBWorker::UpdateWork;
    update->receiver = this;
    update->userValue = 0;
    queue->submitWork(update);
}

void DbManager2::doCancelRequests(QObject *receiver)
{
    queue->cancelWorksOf(receiver);
    worker->cancelBatchOf(receiver);
}

void DbManager2::doQueueEntries(QObject *receiver, int userValue, const QVariantList &items,
                                const QStringList &columns)
{
    auto *work = new DBWorker::EntriesWork(items, columns);
    work->receiver = receiver;
    work->userValue = userValue;
    queue->submitWork(work);
}

void DbManager2::doQueueThumbs(QObject *receiver, int userValue, const QVariantList &items, unsigned level,
                               int formatFlags)
{
    auto *work = new DBWorker::ThumbsWork(items, level, formatFlags);
    work->receiver = receiver;
    work->guardedReceiver = receiver;
    work->userValue = userValue;
    queue->submitWork(work);
}

void DbManager2::doQueueScaledPreview(QObject *receiver, int userValue, const QString &path,
                                      const QSize &size)
{
    auto *work = new DBWorker::ScaledPreviewWork(path, size);
    work->receiver = receiver;
    work->userValue = userValue;
    queue->submitWork(work);
}

void DbManager2::submitFlush()
{
    auto *flush = new DBWorker::FlushWork;
    queue->submitWork(flush);
}

void DbManager2::shutDown()
{
    queue->shutDown();
}

bool DbManager2::event(QEvent *event)
{
    if (event->type() == DBWorker::RoutedEvent::eventType()) {
        auto *routed = static_cast<DBWorker::RoutedEvent *>(event);
        if (routed->isFlush) {
            if (routed->delayMs > 0)
                QTimer::singleShot(routed->delayMs, this, &DbManager2::submitFlush);
            else
                submitFlush();
        } else if (routed->receiver && routed->batch > worker->lastCanceledBatch()) {
            // Checked here, in the receiver's thread: it cannot be deleted meanwhile.
            QCoreApplication::postEvent(routed->receiver,
                                        new QueuedWorker::ResultEvent(routed->result, routed->userValue));
        }
        return true;
    }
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
