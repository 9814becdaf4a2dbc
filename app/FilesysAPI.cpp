#include "app/FilesysAPI.h"

#include "app/LogCategories.h"

#include "app/DesktopEntry.h"
#include "app/ShellPrompts.h"
#include "app/XdgApplications.h"
#include "app/XdgIcons.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QUrl>

#include <algorithm>

namespace {

const QString kCanceled = QStringLiteral("canceled");
const QString kOwnName = QStringLiteral("Lumovira Image Viewer");
const QString kOwnDesktopId = QStringLiteral("lumovira.desktop");
const QString kOwnProgram = QStringLiteral("Lumovira");

bool isRealDir(const QFileInfo &info)
{
    return info.isDir() && !info.isSymLink();
}

bool existsOrDangles(const QFileInfo &info)
{
    return info.exists() || info.isSymLink();
}

// Moves or copies one file or folder tree onto a target path, asking about every collision.
class Transfer
{
public:
    enum Outcome { Done, Canceled, Failed };

    Transfer(FilesysAPI::FileOperation operation, WId window)
        : move(operation == FilesysAPI::Move)
        , window(window)
    {}

    Outcome run(const QString &source, const QString &target)
    {
        const QFileInfo src(source);
        if (!existsOrDangles(src))
            return Failed;
        return isRealDir(src) ? folder(src, target) : file(src, target);
    }

private:
    bool place(const QFileInfo &src, const QString &target) const
    {
        // QFile::rename copies and removes when the target is on another device.
        return move ? QFile::rename(src.filePath(), target) : QFile::copy(src.filePath(), target);
    }

    // Asks about an existing target; on Replace the target is set aside until the new one is
    // in place, so a failed transfer loses nothing.
    template <typename Fn>
    Outcome overExisting(const QFileInfo &src, const QFileInfo &dst, Fn transfer)
    {
        switch (ShellPrompts::askCollision(src.filePath(), dst.filePath(), window)) {
        case ShellPrompts::Collision::Skip:
            return Done;
        case ShellPrompts::Collision::Cancel:
            return Canceled;
        case ShellPrompts::Collision::Replace:
            break;
        }
        const QString aside = asideName(dst);
        if (!QFile::rename(dst.filePath(), aside))
            return Failed;
        const Outcome outcome = transfer();
        if (outcome == Done)
            QFile::remove(aside);
        else if (!existsOrDangles(QFileInfo(dst.filePath())))
            QFile::rename(aside, dst.filePath());
        return outcome;
    }

    static QString asideName(const QFileInfo &dst)
    {
        const QString base =
            dst.dir().filePath(QLatin1Char('.') + dst.fileName() + QStringLiteral(".replaced"));
        QString name = base;
        for (int i = 1; existsOrDangles(QFileInfo(name)); ++i)
            name = base + QString::number(i);
        return name;
    }

    Outcome file(const QFileInfo &src, const QString &target)
    {
        const QFileInfo dst(target);
        auto put = [&] { return place(src, target) ? Done : Failed; };
        if (!existsOrDangles(dst))
            return put();
        if (isRealDir(dst))
            return Failed; // a file never replaces a folder
        return overExisting(src, dst, put);
    }

    Outcome folder(const QFileInfo &src, const QString &target)
    {
        const QFileInfo dst(target);
        auto fill = [&] { return intoFolder(src, target); };
        if (existsOrDangles(dst) && !isRealDir(dst))
            return overExisting(src, dst, fill);
        if (!dst.exists() && move && QDir().rename(src.filePath(), target))
            return Done;
        return fill();
    }

    // Existing folders merge: their entries collide one by one.
    Outcome intoFolder(const QFileInfo &src, const QString &target)
    {
        if (!QDir().mkpath(target))
            return Failed;
        const QFileInfoList children =
            QDir(src.filePath())
                .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
        for (const QFileInfo &child : children) {
            const Outcome outcome = run(child.filePath(), target + QLatin1Char('/') + child.fileName());
            if (outcome != Done)
                return outcome;
        }
        if (move)
            QDir().rmdir(src.filePath()); // stays when a skipped entry is left in it
        return Done;
    }

    const bool move;
    const WId window;
};

bool isOwnEntry(const DesktopEntry &entry)
{
    const QStringList args = DesktopEntry::execArguments(entry.exec, QString());
    const QString program = args.isEmpty() ? QString() : QFileInfo(args.first()).fileName();
    return entry.name == kOwnName || entry.id.compare(kOwnDesktopId, Qt::CaseInsensitive) == 0 ||
           program == kOwnProgram;
}

FilesysAPI::OpenWithItem itemFor(const DesktopEntry &entry)
{
    return {entry.name, XdgIcons::loadIcon(entry.icon, 16), {entry.exec, entry.id}};
}

QStringList typeNames(const QMimeType &type)
{
    return QStringList{type.name()} + type.aliases();
}

} // namespace

namespace FilesysAPI {

QString moveFiles(const QStringList &paths, const QString &destination, WId window)
{
    return shellFileOperation(paths, destination, Move, window);
}

QString copyFiles(const QStringList &paths, const QString &destination, WId window)
{
    return shellFileOperation(paths, destination, Copy, window);
}

namespace {

// Qt's move to the Trash, mended: it writes the Path= line unescaped, so a file manager cannot
// restore a name holding "%", and when it cannot make the home Trash it moves the file under
// the working folder and reports success.
bool trashOne(const QString &path)
{
    const QString original = QFileInfo(path).absoluteFilePath();
    // The folders Qt makes under the working folder when it finds no Trash.
    const QDir work = QDir::current();
    const bool hadFiles = work.exists(QStringLiteral("files"));
    const bool hadInfo = work.exists(QStringLiteral("info"));
    QFile file(path);
    if (!file.moveToTrash())
        return false;
    const QString inTrash = file.fileName();
    const QFileInfo moved(QDir::fromNativeSeparators(inTrash));
    const QDir filesDir = moved.absoluteDir();
    const QString info = QDir(filesDir.absoluteFilePath(QStringLiteral("../info")))
                             .absoluteFilePath(moved.fileName() + QStringLiteral(".trashinfo"));
    QDir trashDir = filesDir;
    const bool inATrash = !moved.isRelative() && filesDir.dirName() == QLatin1String("files") &&
                          trashDir.cdUp() &&
                          (trashDir.dirName() == QLatin1String("Trash") ||
                           trashDir.dirName().startsWith(QLatin1String(".Trash")) ||
                           QFileInfo(trashDir.absolutePath()).dir().dirName() == QLatin1String(".Trash"));
    if (!inATrash) {
        QFile::rename(inTrash, original);
        QFile::remove(info);
        if (!hadFiles)
            work.rmdir(QStringLiteral("files"));
        if (!hadInfo)
            work.rmdir(QStringLiteral("info"));
        qCWarning(lcShell) << "moveToRecycleBin: no Trash folder; the file stays" << original;
        return false;
    }
    QFile infoFile(info);
    if (!infoFile.open(QIODevice::ReadOnly))
        return true;
    QList<QByteArray> lines = infoFile.readAll().split('\n');
    infoFile.close();
    for (QByteArray &line : lines) {
        if (line.startsWith("Path="))
            line = "Path=" + QUrl::toPercentEncoding(original, "/");
    }
    if (infoFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        infoFile.write(lines.join('\n'));
    return true;
}

} // namespace

QString moveToRecycleBin(const QString &path, WId window)
{
    return shellFileOperation({path}, QString(), Delete, window);
}

QString shellFileOperation(const QStringList &paths, const QString &destination, FileOperation operation,
                           WId window)
{
    if (paths.isEmpty())
        return QString();

    if (operation == Delete) {
        const QString failure = paths.first() + QStringLiteral(": Move to Recycle Bin failed");
        for (const QString &path : paths) {
            if (!ShellPrompts::confirmTrash(path, window))
                return kCanceled;
        }
        for (const QString &path : paths) {
            if (!trashOne(path))
                return failure;
        }
        return QString();
    }

    const QString failure = paths.first() + (operation == Move ? QStringLiteral(": Move to %1 failed")
                                                               : QStringLiteral(": Copy to %1 failed"))
                                                .arg(destination);
    const QDir dest(destination);
    const QString destPath = dest.canonicalPath();
    if (destPath.isEmpty())
        return failure;

    Transfer transfer(operation, window);
    for (const QString &path : paths) {
        const QFileInfo src(path);
        if (src.absoluteDir().canonicalPath() == destPath)
            continue; // already there
        if (isRealDir(src) &&
            (destPath + QLatin1Char('/')).startsWith(src.canonicalFilePath() + QLatin1Char('/')))
            return failure; // into itself
        switch (transfer.run(path, dest.filePath(src.fileName()))) {
        case Transfer::Done:
            break;
        case Transfer::Canceled:
            return kCanceled;
        case Transfer::Failed:
            return failure;
        }
    }
    return QString();
}

void revealInExplorer(const QString &path)
{
    const QFileInfo info(path);
    const QUrl folder = QUrl::fromLocalFile(info.absolutePath());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !QCoreApplication::instance()) {
        QDesktopServices::openUrl(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QString::fromLatin1(QUrl::fromLocalFile(info.absoluteFilePath()).toEncoded())}
         << QString();
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [folder](QDBusPendingCallWatcher *w) {
        if (w->isError())
            QDesktopServices::openUrl(folder);
        w->deleteLater();
    });
}

void launchWithFile(const QString &command, const QString &file)
{
    QStringList args = DesktopEntry::execArguments(command, file);
    if (args.isEmpty()) {
        qCDebug(lcShell) << "launchWithFile: bad command line" << command;
        return;
    }
    const QString program = args.takeFirst();
    if (!QProcess::startDetached(program, args))
        qCDebug(lcShell) << "launchWithFile: cannot start" << program;
}

QList<OpenWithItem> openWithList(const QString &path)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    if (!type.isValid() || type.isDefault())
        return {};

    QList<OpenWithItem> items;
    QStringList names;
    for (const DesktopEntry &entry : XdgApplications::forMimeType(typeNames(type))) {
        if (isOwnEntry(entry) || names.contains(entry.name))
            continue;
        names << entry.name;
        items << itemFor(entry);
    }
    std::sort(items.begin(), items.end());
    return items;
}

OpenWithItem defaultHandler(const QString &key)
{
    if (key.endsWith(QLatin1String(".desktop"))) {
        const DesktopEntry entry = XdgApplications::byId(key);
        return entry.isValid() ? itemFor(entry) : OpenWithItem();
    }
    if (!key.startsWith(QLatin1Char('.')))
        return OpenWithItem();
    const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(QLatin1Char('x') + key);
    if (types.isEmpty())
        return OpenWithItem();
    const QList<DesktopEntry> entries = XdgApplications::forMimeType(typeNames(types.first()));
    return entries.isEmpty() ? OpenWithItem() : itemFor(entries.first());
}

} // namespace FilesysAPI
