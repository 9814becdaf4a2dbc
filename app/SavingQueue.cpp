#include "app/SavingQueue.h"

#include "app/SimpleRunnable.h"

#include <algorithm>

SavingQueue::SavingQueue(QObject *parent)
    : QObject(parent)
{}

std::shared_ptr<ITask> SavingQueue::find(const QString &path) const
{
    const auto newest = std::find_if(entries.rbegin(), entries.rend(),
                                     [&path](const Entry &entry) { return entry.path == path; });
    return newest == entries.rend() ? nullptr : newest->task;
}

void SavingQueue::add(SimpleRunnable *task, const QString &path)
{
    if (const std::shared_ptr<ITask> running = find(path)) {
        running->cancel();
        task->setPredecessor(running);
    }
    connect(task, &SimpleRunnable::finished, this, &SavingQueue::onTaskFinished);
    entries.push_back({path, SimpleRunnable::startShared(task)});
    emit taskStarted();
}

QStringList SavingQueue::paths() const
{
    QStringList result;
    for (const Entry &entry : entries)
        result << entry.path;
    return result;
}

void SavingQueue::onTaskFinished()
{
    const QObject *task = sender();
    const auto newest = std::find_if(entries.rbegin(), entries.rend(), [task](const Entry &entry) {
        return static_cast<const QObject *>(entry.task.get()) == task;
    });
    if (newest != entries.rend())
        entries.erase(std::next(newest).base());
    emit taskFinished();
}
