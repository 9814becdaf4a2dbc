#include "share/UploadFolder.h"

#include "app/LogCategories.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>

namespace {

QString makeFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    const QString path = base + QStringLiteral("/upload");
    const QByteArray name = QFile::encodeName(path);
    // Made owner-only from the start: the copies are the user's photos.
    if (!QDir().mkpath(base) || (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)) {
        qCWarning(lcShare).noquote() << "cannot make the upload folder" << path;
        return QString();
    }
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isDir() || ::chmod(name.constData(), 0700) != 0) {
        qCWarning(lcShare).noquote() << "the upload folder" << path << "is no private folder";
        return QString();
    }

    const QDateTime dayAgo = QDateTime::currentDateTime().addDays(-1);
    const QFileInfoList entries = QDir(path).entryInfoList(QDir::Files | QDir::System | QDir::Hidden);
    for (const QFileInfo &entry : entries) {
        if (entry.lastModified() < dayAgo && !QFile::remove(entry.absoluteFilePath()))
            qCWarning(lcShare).noquote() << "cannot remove the old upload copy" << entry.absoluteFilePath();
    }
    return path;
}

} // namespace

QString Upload::tempFolder()
{
    static const QString folder = makeFolder();
    return folder;
}
