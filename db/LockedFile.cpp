#include "db/LockedFile.h"

#include "app/LogCategories.h"

#include <QDebug>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

LockedFile::~LockedFile()
{
    if (fd >= 0)
        ::close(fd); // closing the description releases its lock
}

bool LockedFile::open(const QString &path)
{
    if (fd >= 0)
        return true;
    fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    return fd >= 0;
}

bool LockedFile::lock(LockMode wanted, bool block)
{
    if (fd < 0)
        return false;
    if (wanted == NoLock)
        return unlock();
    if (wanted == mode)
        return true;
    struct flock fl = {};
    fl.l_type = wanted == WriteLock ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET; // start 0, length 0: the whole file
    int rc;
    do {
        rc = ::fcntl(fd, block ? F_OFD_SETLKW : F_OFD_SETLK, &fl);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0)
        return false;
    mode = wanted;
    return true;
}

bool LockedFile::unlock()
{
    if (fd < 0)
        return false;
    if (mode == NoLock)
        return true;
    struct flock fl = {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &fl) < 0)
        return false;
    mode = NoLock;
    return true;
}

void LockedFileHolder::open(const QString &databasePath)
{
    if (file || granting)
        return;
    if (databasePath.isEmpty() || databasePath == QLatin1String(":memory:")) {
        granting = true;
        return;
    }
    auto locked = std::make_unique<LockedFile>();
    if (!locked->open(databasePath + QStringLiteral(".lock"))) {
        static std::atomic<bool> logged{false};
        if (!logged.exchange(true))
            qCWarning(lcDb) << "LockedFile: Cannont open file for locking!" << databasePath + ".lock"
                            << "- relying on SQLite's own locking";
        granting = true;
        return;
    }
    file = std::move(locked);
}

bool LockedFileHolder::lock(LockedFile::LockMode mode)
{
    if (granting) {
        grantedMode = mode;
        return true;
    }
    return file && file->lock(mode, false);
}

LockedFile::LockMode LockedFileHolder::mode() const
{
    if (granting)
        return grantedMode;
    return file ? file->lockMode() : LockedFile::NoLock;
}

void LockedFileHolder::release()
{
    file.reset();
    granting = false;
    grantedMode = LockedFile::NoLock;
}
