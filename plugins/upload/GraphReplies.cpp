#include "plugins/upload/GraphReplies.h"

#include <QFileInfo>
#include <QSet>

namespace Upload {

bool grantsPermission(const QVariant &reply, const QString &permission)
{
    const QVariantList data = reply.toMap().value(QStringLiteral("data")).toList();
    for (const QVariant &element : data) {
        const QVariantMap entry = element.toMap();
        if (entry.contains(permission) && entry.value(permission).toULongLong() == 1)
            return true;
        if (entry.value(QStringLiteral("permission")).toString() == permission &&
            entry.value(QStringLiteral("status")).toString() == QLatin1String("granted"))
            return true;
    }
    return false;
}

QList<Album> deliveredAlbums(const QVariant &reply)
{
    QList<Album> albums;
    QSet<QString> names;
    const QVariantList data = reply.toMap().value(QStringLiteral("data")).toList();
    for (const QVariant &element : data) {
        const QVariantMap entry = element.toMap();
        const QString name = entry.value(QStringLiteral("name")).toString();
        QString unique = name;
        for (int copy = 2; names.contains(unique); ++copy)
            unique = QStringLiteral("%1 (%2)").arg(name).arg(copy);
        names.insert(unique);
        albums << Album{unique, entry.value(QStringLiteral("id")).toString(),
                        entry.value(QStringLiteral("can_upload")).toBool()};
    }
    return albums;
}

QByteArray mimeTypeForFile(const QString &suffix)
{
    const QString lower = suffix.toLower();
    if (lower == QLatin1String("jpg") || lower == QLatin1String("jpeg") || lower == QLatin1String("jpe"))
        return "image/jpeg";
    if (lower == QLatin1String("png"))
        return "image/png";
    if (lower == QLatin1String("gif"))
        return "image/gif";
    if (lower == QLatin1String("bmp") || lower == QLatin1String("bm"))
        return "image/bmp";
    return QByteArray();
}

QByteArray uploadFileName(const QString &filePath)
{
    QString name = QFileInfo(filePath).fileName();
    for (QChar &c : name) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('_');
    }
    return name.toUtf8();
}

} // namespace Upload
