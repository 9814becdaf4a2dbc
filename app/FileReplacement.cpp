#include "app/FileReplacement.h"

#include "app/LogCategories.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A temporary is named ".<file name>.lumovira-<pid>-XXXXXX"; the saving library may add its own
// suffix to it while it writes.
const char marker[] = ".lumovira-";

bool processAlive(pid_t pid)
{
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

bool syncPath(const QByteArray &path, int flags)
{
    const int fd = ::open(path.constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

} // namespace

FileReplacement::FileReplacement(const QString &path)
{
    const QFileInfo info(path);
    // Links in the folders above do not matter to the rename; a dangling link is left to fail.
    const QString resolved = info.isSymLink() ? info.canonicalFilePath() : QString();
    file = resolved.isEmpty() ? info.absoluteFilePath() : resolved;
}

FileReplacement::~FileReplacement()
{
    if (!temp.isEmpty())
        QFile::remove(temp);
}

QString FileReplacement::temporaryPrefix(const QString &file)
{
    const QFileInfo info(file);
    return QStringLiteral(".") + info.fileName() + QLatin1String(marker);
}

bool FileReplacement::open()
{
    removeStale();
    const QFileInfo info(file);
    QByteArray name =
        QFile::encodeName(info.absolutePath() + QLatin1Char('/') + temporaryPrefix(file) +
                          QString::number(QCoreApplication::applicationPid()) + QStringLiteral("-XXXXXX"));
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        qCWarning(lcCore) << "Cannot create a temporary beside" << file << std::strerror(errno);
        return false;
    }
    ::close(fd);
    temp = QFile::decodeName(name);
    return true;
}

void FileReplacement::removeStale() const
{
    const QFileInfo info(file);
    const QString prefix = temporaryPrefix(file);
    const QDir dir = info.absoluteDir();
    // Compared by hand: the file's own name may hold wildcard characters.
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!name.startsWith(prefix))
            continue;
        // Only temporaries whose process is gone: another viewer may be rewriting the file now.
        const QString rest = name.mid(prefix.size());
        const int dash = rest.indexOf(QLatin1Char('-'));
        bool number = false;
        const qint64 pid = rest.left(dash).toLongLong(&number);
        if (dash <= 0 || !number || processAlive(pid_t(pid)))
            continue;
        if (QFile::remove(dir.filePath(name)))
            qCDebug(lcCore) << "Removed the leftover of a killed rewrite" << dir.filePath(name);
    }
}

bool FileReplacement::commit()
{
    const QByteArray from = QFile::encodeName(temp);
    const QByteArray to = QFile::encodeName(file);
    struct stat original;
    if (::stat(to.constData(), &original) == 0) {
        // Only a privileged process may give the file away; the group alone may still be allowed.
        if (::chown(from.constData(), original.st_uid, original.st_gid) != 0 &&
            ::chown(from.constData(), uid_t(-1), original.st_gid) != 0)
            qCDebug(lcCore) << "The rewrite of" << file << "keeps this process's owner and group";
        // After chown, which clears the set-id bits.
        if (::chmod(from.constData(), original.st_mode & 07777) != 0)
            qCWarning(lcCore) << "Cannot give the rewrite of" << file << "its mode" << std::strerror(errno);
    }
    // On disk before it takes the file's name, and the name in the folder before the save
    // counts as done: after a power cut the folder holds the old file or the new, never an
    // empty one.
    if (!syncPath(from, O_RDONLY)) {
        qCWarning(lcCore) << "Cannot write the rewrite of" << file << "to disk:" << std::strerror(errno);
        return false;
    }
    if (std::rename(from.constData(), to.constData()) != 0) {
        qCWarning(lcCore) << "Cannot replace" << file << std::strerror(errno);
        return false;
    }
    temp.clear();
    syncFolderOf(file);
    return true;
}

bool FileReplacement::syncFolderOf(const QString &file)
{
    if (syncPath(QFile::encodeName(QFileInfo(file).absolutePath()), O_RDONLY | O_DIRECTORY))
        return true;
    qCWarning(lcCore) << "Cannot write the folder of" << file << "to disk:" << std::strerror(errno);
    return false;
}
