#pragma once
// What the Graph API tasks read from the service's replies and put into the upload, kept apart
// from the network so that tables can pin it: permission lists, album lists, the photo's type
// and the file name the service is told. Any thread.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

namespace Upload {

struct Album
{
    QString name; // unique among the delivered ones
    QString id;
    bool canUpload = false;
};

// A reply of "/me/permissions" grants permission when an element of "data" holds a member of
// that name with the value 1, or names it with the status "granted".
bool grantsPermission(const QVariant &reply, const QString &permission);
// The albums of "data" in their order; a name already delivered gets " (2)", " (3)", ... so that
// each name maps to its own album.
QList<Album> deliveredAlbums(const QVariant &reply);
// The content type of an image suffix (any case), empty for a type the service does not take.
QByteArray mimeTypeForFile(const QString &suffix);
// The file's name without its folder, as UTF-8, with quotes, backslashes and control characters
// replaced by "_" so that it cannot break its header.
QByteArray uploadFileName(const QString &filePath);

} // namespace Upload
