#include "db/FilesWatcher.h"

#include "db/FolderAccess.h"

#include <QDir>
#include <QFileInfo>
#include <QTimerEvent>

namespace {
constexpr int debounceMs = 500;
}

FilesWatcher::FilesWatcher(QObject *parent)
    : QFileSystemWatcher(parent)
{
    connect(this, &QFileSystemWatcher::directoryChanged, this, &FilesWatcher::dirChanged);
    connect(this, &QFileSystemWatcher::fileChanged, this, &FilesWatcher::fileHasChanged);
}

FilesWatcher::~FilesWatcher()
{
    debounceTimer.stop();
}

void FilesWatcher::dirChanged(const QString &dir)
{
    pendingFolder = dir;
    debounceTimer.start(debounceMs, this);
}

void FilesWatcher::fileHasChanged(const QString &filepath)
{
    // directoryChanged is a private signal of the base class; the folder goes the same way.
    dirChanged(QFileInfo(filepath).absolutePath());
}

void FilesWatcher::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != debounceTimer.timerId()) {
        QFileSystemWatcher::timerEvent(event);
        return;
    }
    debounceTimer.stop();
    emit DirModified(QDir::toNativeSeparators(pendingFolder));
}

void FilesWatcher::watch(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || !FolderAccess::isReadable(path))
        return;
    if (info.isDir()) {
        if (!directories().contains(path, Qt::CaseSensitive))
            addPath(path);
    } else if (!files().contains(path, Qt::CaseSensitive)) {
        addPath(path);
    }
}

void FilesWatcher::unwatch(const QString &path)
{
    if (!directories().isEmpty() || !files().isEmpty())
        removePath(path);
}
