#pragma once
// The window's notices in the info box: the default-viewer question or the lost-formats notice a
// few seconds after the first image, and the two notices about a folder the viewer may not read.
// The main window makes one in its constructor; the notices ask nothing of the window. GUI
// thread only.
#include "view/DefaultViewerCheck.h"

#include <QBasicTimer>
#include <QObject>

#include <utility>

class ImageProvider;
class QSettings;

class WindowNotices : public QObject
{
    Q_OBJECT

public:
    WindowNotices(ImageProvider *provider, QObject *parent);

    // The desktop's file associations, for the default-viewer check; tests fake them.
    void setAssociations(Associations assoc) { associations = std::move(assoc); }
    const Associations &fileAssociations() const { return associations; }
    // The check runs a few seconds from now, so that the desktop's answer does not slow the
    // first picture; checkDefaultViewer runs it at once.
    void startDefaultViewerCheck();
    void checkDefaultViewer();
    // At close: a decision the check left to it is stored.
    void storePending(QSettings &settings) const;
    // The folder's thumbnails cannot be shown: said while the folder is not readable and the
    // user has not turned the notice off.
    void offerSandboxInfo();
    // A step was asked for in a folder that cannot be listed.
    void showBrowseDenied();

protected:
    void timerEvent(QTimerEvent *e) override;

private:
    ImageProvider *const provider;
    QBasicTimer assocTimer;
    Associations associations;
};
