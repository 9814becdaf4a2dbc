#pragma once
// Background work that can be canceled, started and waited for. Plug-ins implement
// it too, so the order of the virtual operations must not change.
#include <QDebug>
#include <QLoggingCategory>
#include <QMetaType>
#include <QObject>

#include <memory>

// Header-only, as the plug-ins compile it too: the category is made where it is first used.
inline const QLoggingCategory &lcTask()
{
    static const QLoggingCategory category("lumo.interfaces");
    return category;
}

class ITask : public QObject
{
public:
    // Asks the task to stop and to drop its pending results; never blocks.
    virtual void cancel() = 0;
    virtual bool isCanceled() const = 0;
    // Starts a task that its creator did not start.
    virtual void start() {}
    virtual bool isStarted() const { return true; }
    virtual bool isFinished() const { return false; }
    // Blocks up to msecs (-1: no limit) until the task is done; true when it is done.
    virtual bool waitForFinished(int msecs)
    {
        qCDebug(lcTask, "waitForFinished unimplemented!");
        return true;
    }
};

// A reference that does not keep the task alive, e.g. to wait for a running save of a file.
using ITaskWeak = std::weak_ptr<ITask>;
Q_DECLARE_METATYPE(ITaskWeak)
