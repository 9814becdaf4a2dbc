#include "share/UploaderRegistry.h"

#include "app/LogCategories.h"
#include "app/PluginLoader.h"
#include "interfaces/IPhotoUpload.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutexLocker>
#include <QThread>

UploaderRegistry::UploaderRegistry(QNetworkAccessManager *manager)
    : manager(manager)
{}

QString UploaderRegistry::folder()
{
    return QDir(Plugins::pluginFolder()).absoluteFilePath(QStringLiteral("uploaders"));
}

void UploaderRegistry::fill()
{
    // Plug-in objects take the loading thread, and they belong to the GUI thread.
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
        return;
    {
        QMutexLocker lock(&mutex);
        if (!pluginsByName.isEmpty())
            return;
    }
    const QDir dir(folder());
    const QStringList files = dir.entryList(QDir::Files, QDir::NoSort);
    if (files.isEmpty()) {
        qCDebug(lcShare).noquote() << "No Plugins in:" << dir.absolutePath();
        return;
    }
    // Plug-in code runs outside the lock, which readers only take for a copy.
    QHash<QString, QObject *> found;
    for (const QString &file : files) {
        const QString path = dir.absoluteFilePath(file);
        IPhotoUpload *uploader = Plugins::loadPlugin<IPhotoUpload>(path);
        if (!uploader)
            continue;
        uploader->setNetworkAccessManager(manager);
        const QString name = uploader->name();
        qCDebug(lcShare).noquote() << "Loaded upload plug-in" << name << "from" << path;
        found.insert(name, dynamic_cast<QObject *>(uploader));
    }
    qCDebug(lcShare) << "using plugins:" << found;
    QMutexLocker lock(&mutex);
    pluginsByName = found;
}

QHash<QString, QObject *> UploaderRegistry::plugins() const
{
    QMutexLocker lock(&mutex);
    return pluginsByName;
}

IPhotoUpload *UploaderRegistry::byName(const QString &name) const
{
    QMutexLocker lock(&mutex);
    return qobject_cast<IPhotoUpload *>(pluginsByName.value(name));
}

QList<QPair<QImage, QString>> UploaderRegistry::entries() const
{
    QList<QPair<QImage, QString>> result;
    const QHash<QString, QObject *> registered = plugins();
    for (QObject *object : registered) {
        IPhotoUpload *uploader = qobject_cast<IPhotoUpload *>(object);
        result << qMakePair(uploader->icon(QSize(16, 16)), uploader->name());
    }
    return result;
}
