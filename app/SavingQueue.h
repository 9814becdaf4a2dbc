#pragma once
// The running saves by target path. A new save of a path cancels the running one and starts
// its body only after that one is done; find() reports the newest save of a path.
#include "interfaces/ITask.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class SimpleRunnable;

class SavingQueue : public QObject
{
    Q_OBJECT
public:
    explicit SavingQueue(QObject *parent = nullptr);

    std::shared_ptr<ITask> find(const QString &path) const;
    // Takes ownership of task and starts it.
    void add(SimpleRunnable *task, const QString &path);
    // Paths of the running saves, oldest first.
    QStringList paths() const;

signals:
    void taskStarted();
    void taskFinished();

private slots:
    void onTaskFinished();

private:
    struct Entry
    {
        QString path;
        std::shared_ptr<ITask> task;
    };
    std::vector<Entry> entries;
};
