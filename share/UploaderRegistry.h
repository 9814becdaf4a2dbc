#pragma once
// The upload plug-ins by service name, found in the "uploaders" plug-in folder. Libraries are
// loaded only by the GUI thread's fill; the Share menu's pool thread only reads. Once it holds a
// plug-in it never changes, and the plug-ins stay loaded for the rest of the run.
#include <QHash>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QString>

class IPhotoUpload;
class QNetworkAccessManager;

class UploaderRegistry
{
public:
    // Every plug-in found is handed manager (not owned).
    explicit UploaderRegistry(QNetworkAccessManager *manager);

    // "uploaders" in the plug-in folder (LUMO_PLUGIN_DIR/uploaders when that is set).
    static QString folder();

    // Scans the folder when the registry is empty; a folder that was empty is scanned again on
    // the next call. GUI thread only (does nothing elsewhere).
    void fill();
    // A copy of the registry; never loads.
    QHash<QString, QObject *> plugins() const;
    // The plug-in registered under name, or null; never loads.
    IPhotoUpload *byName(const QString &name) const;
    // One (16 x 16 icon, name) pair per plug-in, in the registry's order; never loads.
    QList<QPair<QImage, QString>> entries() const;

private:
    QNetworkAccessManager *const manager;
    mutable QMutex mutex;
    QHash<QString, QObject *> pluginsByName;
};
