// What the window shows of each load, and the commands that browse the folder.
#include "view/SceneView.h"

#include "app/FileDialogs.h"
#include "app/LogCategories.h"
#include "app/Settings.h"
#include "crop/CropHelper.h"
#include "crop/RotButton.h"
#include "items/ButtonPair.h"
#include "items/EdgePanel.h"
#include "items/InfoItem.h"
#include "items/ZoomButton.h"
#include "gl/PanZoom.h"
#include "loading/ImageProvider.h"
#include "view/ISimpleProvider.h"
#include "view/TaskAutoRot.h"
#include "view/WindowMovie.h"
#include "view/WindowNotices.h"
#include "view/WindowSettings.h"
#include "view/WindowTitles.h"

#include <QAction>
#include <QDir>

#include <utility>

void SceneView::connectLoadStatus()
{
    if (provider->isLoading())
        onLoadStarted(provider->filename());
    connect(provider, &ImageProvider::loadStarted, this, &SceneView::onLoadStarted);
    connect(provider, &ImageProvider::canceled, this, &SceneView::onLoadCanceled);
    connect(provider, &ImageProvider::countChanged, this, &SceneView::onCountChanged);
    connect(provider, &ImageProvider::indexChanged, this, &SceneView::onIndexChanged);
}

void SceneView::onLoadStarted(const QString &filename)
{
    // The shown file loading again was rewritten on disk, most likely by another program.
    reloadingShown = !shownPath.isEmpty() && provider->filepath() == shownPath;
    movie->loadStarted();
    // The editor leaves the picture that goes, and learns the file that comes.
    if (isCropRunning()) {
        cropHelper->deactivate();
        if (panZoom)
            panZoom->setModeFit(true);
    }
    if (cropHelper)
        cropHelper->setFilePath(provider->filepath());
    // The old picture's orientation marker must not stand for the new one.
    if (rotButton)
        rotButton->setOrientationVisible(false);
    // What was said about a file belongs to the picture that goes (or is read anew).
    InfoItem::withdrawAboutFiles();
    saveFailure.clear();
    setWindowTitle(WindowTitles::loading(filename));
}

void SceneView::onLoadCanceled()
{
    setWindowTitle(WindowTitles::canceled(provider->filename()));
}

void SceneView::onLoadFinished()
{
    traceNextFrame = StartTrace::isOn();
    if (holdingForPicture)
        viewport()->update(); // the held window puts the picture on

    // A reload must not take the focus from where the user works.
    if (!reloadingShown)
        activateWindow();
    reloadingShown = false;
    shownPath = provider->filepath();

    const FImage image = provider->currentImage().image;
    setWindowTitle(WindowTitles::loaded(provider->filename(), QSize(image.width(), image.height()),
                                        simpleProvider->currentDirName()));
    if (rotButton) {
        rotButton->setOrientationVisible(true);
        rotButton->setOrientation(TaskAutoRot::orientationOf(image));
    }
    if (panZoom && alwaysFitAction->isChecked())
        panZoom->setModeFit(true);
    movie->loadFinished();
    if (firstLoadPending) {
        // At the start the rest waits for the frame that shows the picture alone, the window's
        // first or the one a window held for the picture puts: opening the left panel lays out
        // its texts for 2 ms.
        if ((!firstFramePainted || holdingForPicture) && isVisible() && !isMinimized()) {
            firstLoadAfterPaint = true;
            viewport()->update();
        } else {
            finishFirstLoad();
        }
    }
}

// The panels take their stored state at the first image; the default-viewer check begins.
void SceneView::finishFirstLoad()
{
    if (!std::exchange(firstLoadPending, false))
        return;
    SettingsClass settings;
    const WindowSettings stored = WindowSettings::read(settings);
    if (leftPanel && !stored.leftClosed)
        leftPanel->openPanel();
    if (rightPanel && !stored.rightClosed)
        rightPanel->openPanel();
    notices->startDefaultViewerCheck();
    setWindowFilePath(provider->filepath());
    if (topPanel && topPanel->isExpanded())
        notices->offerSandboxInfo();
}

void SceneView::onCountChanged(int count)
{
    // An unreadable folder keeps them enabled: pressing them is how its notice is reached.
    const bool enabled = count > 1 || !provider->isDirReadable();
    nextAction->setEnabled(enabled);
    prevAction->setEnabled(enabled);
    updateEdgeHandle();
    if (std::exchange(navHintPending, false) && count > 1 && navButtons && topPanel &&
        !topPanel->isExpanded())
        navButtons->showOverFade();
}

void SceneView::loadNext()
{
    if (provider->isDirReadable())
        provider->loadNext();
    else if (!provider->rawDirpath().isNull())
        notices->showBrowseDenied();
}

void SceneView::loadPrev()
{
    if (provider->isDirReadable())
        provider->loadPrev();
    else if (!provider->rawDirpath().isNull())
        notices->showBrowseDenied();
}

void SceneView::loadNextOrForward(bool forward)
{
    if (forward)
        provider->forw();
    else
        loadNext();
}

void SceneView::loadPrevOrBack(bool backward)
{
    if (backward)
        provider->back();
    else
        loadPrev();
}

void SceneView::gotoFirst()
{
    if (!movie->toFirstFrame())
        provider->loadPos(0);
}

void SceneView::gotoLast()
{
    if (!movie->toLastFrame())
        provider->loadPos(provider->count() - 1);
}

void SceneView::openFileOrFolder()
{
    provider->loadPath(askOpenImageOrFolder(this, QDir::toNativeSeparators(provider->dirpath())));
}

void SceneView::onContentValidChanged(bool isValid)
{
    if (zoomButton && isValid)
        zoomButton->showZoomLevel(panZoom->contentZoom());
    else if (zoomButton)
        zoomButton->clearZoomLevel();
    fitWindowAction->setEnabled(isValid);
}
