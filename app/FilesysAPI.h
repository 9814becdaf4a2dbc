#pragma once
// The desktop's file operations: Trash, move and copy into a folder, reveal in the file
// manager, the applications that open a file type, and starting one of them with a file.
// The operations return a null string on success, "canceled" when the user aborted, and a
// message text otherwise.
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace FilesysAPI {

struct OpenWithItem
{
    struct Data
    {
        QString command; // the application's Exec line
        QString id;      // its desktop file id, which defaultHandler resolves again
    };

    QString name;
    QImage icon; // 16 x 16 ARGB32, null when the application has none
    Data data;

    bool operator<(const OpenWithItem &other) const { return name < other.name; }
};

enum FileOperation { Move, Copy, Delete };

QString moveFiles(const QStringList &paths, const QString &destination, WId window);
QString copyFiles(const QStringList &paths, const QString &destination, WId window);
// Moves one file to the Trash after the user confirmed; never deletes it for good.
QString moveToRecycleBin(const QString &path, WId window);
// The common worker of the three; Delete ignores destination.
QString shellFileOperation(const QStringList &paths, const QString &destination, FileOperation operation,
                           WId window);

// Shows the file selected in the file manager, or opens its folder when none answers.
void revealInExplorer(const QString &path);
// Starts an Exec command line with the file (or URL), detached and without a shell.
void launchWithFile(const QString &command, const QString &file);

// The applications for the file's MIME type, one per name, sorted by name; the viewer itself
// left out. Safe on a pool thread.
QList<OpenWithItem> openWithList(const QString &path);
// The application for a key: an extension such as ".html" (its default application) or a
// desktop file id; an item with a null name when the key does not resolve.
OpenWithItem defaultHandler(const QString &key);

} // namespace FilesysAPI

Q_DECLARE_METATYPE(FilesysAPI::OpenWithItem::Data)
