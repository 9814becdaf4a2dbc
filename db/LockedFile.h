#pragma once
// Inter-process lock on a file of its own beside the database, never on the database file
// itself: POSIX record locks on the database would be dropped by SQLite closing any other
// descriptor of it. Open-file-description locks belong to this object's descriptor only, so two
// holders conflict even inside one process, and a shared lock upgrades to an exclusive one
// atomically.
#include <QString>

#include <memory>

class LockedFile
{
public:
    enum LockMode { NoLock, ReadLock, WriteLock };

    LockedFile() = default;
    ~LockedFile();
    LockedFile(const LockedFile &) = delete;
    LockedFile &operator=(const LockedFile &) = delete;

    // Opens the lock file, creating it when missing.
    bool open(const QString &path);
    // Takes or changes the lock; without block it fails at once when another holder conflicts.
    bool lock(LockMode mode, bool block = false);
    bool unlock();
    LockMode lockMode() const { return mode; }

private:
    int fd = -1;
    LockMode mode = NoLock;
};

// The lock of one database step: opened on the database path, it locks "<database>.lock".
// When no lock file can exist (in-memory database, folder that cannot be written) it grants
// every lock: SQLite's own locking still guards the file.
class LockedFileHolder
{
public:
    void open(const QString &databasePath);
    bool lock(LockedFile::LockMode mode);
    LockedFile::LockMode mode() const;
    void release();

private:
    std::unique_ptr<LockedFile> file;
    bool granting = false;
    LockedFile::LockMode grantedMode = LockedFile::NoLock;
};
