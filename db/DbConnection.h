#pragma once
// The database thread's SQLite connection. It is registered and opened on the thread that
// uses it, as Qt requires; a file that cannot be opened falls back to a database in memory for
// the rest of the run.
#include <QSqlDatabase>
#include <QString>

class QThread;

class DbConnectionGuard
{
public:
    explicit DbConnectionGuard(const QString &name)
        : name(name)
    {}

    // Opens path, or ":memory:" when path cannot be opened; false when even that fails.
    bool open(const QString &path);
    // Leaves a file that cannot be written for ":memory:"; isOpenFor the file's path stays true.
    bool openInMemory();
    // Counts the successful opens, so a caller can tell a reopened file from the one it checked.
    int openCount() const { return opens; }
    // Open on this thread for path (also when path fell back to memory).
    bool isOpenFor(const QString &path) const;
    bool isInMemory() const;
    QSqlDatabase database() const;
    void close();
    void closeAndForget();
    // Closes and unregisters the connection; call on the thread that opened it.
    void remove();

private:
    bool openName(const QString &databaseName);

    QString name;
    QString requestedPath;
    QThread *openedBy = nullptr;
    int opens = 0;
};
