// What the window's controllers ask of it, answered from its own state and from the other
// controllers: the HUD's layout, the view's size and mode, and what a load, a step or a click
// reaches beyond the controller that has it; also the window's calls that a controller answers.
#include "view/SceneView.h"

#include "app/Settings.h"
#include "app/LogCategories.h"
#include "crop/CropHelper.h"
#include "gl/PanZoom.h"
#include "items/EdgePanel.h"
#include "loading/ImageProvider.h"
#include "view/TaskAutoRot.h"
#include "view/WindowBackground.h"
#include "view/WindowMovie.h"
#include "view/WindowNavigation.h"
#include "view/WindowNotices.h"
#include "view/WindowPanels.h"
#include "view/WindowSettings.h"

#include <QAction>

void SceneView::setAssociations(Associations assoc)
{
    notices->setAssociations(std::move(assoc));
}

const Associations &SceneView::fileAssociations() const
{
    return notices->fileAssociations();
}

void SceneView::showBgOptions()
{
    background->showPanel();
}

void SceneView::hidePeekThumb()
{
    navigation->hidePeek();
}

EdgePanel *SceneView::browsePanel() const
{
    return panels->browsePanel();
}

EdgePanel *SceneView::viewPanel() const
{
    return panels->viewPanel();
}

EdgePanel *SceneView::editPanel() const
{
    return panels->editPanel();
}

void SceneView::setMovieControlsSuppressed(bool on)
{
    movie->setControlsSuppressed(on);
}

std::vector<FImage> SceneView::movieFrames() const
{
    return movie->frames();
}

void SceneView::addCommand(QAction *action)
{
    addAction(action);
}

void SceneView::layoutHud()
{
    panels->layout();
    movie->layout();
}

QSize SceneView::viewSize() const
{
    return size();
}

bool SceneView::inFullScreen() const
{
    return windowState() & Qt::WindowFullScreen;
}

void SceneView::pictureLeaving()
{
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
    panels->hideOrientation();
    saveFailure.clear();
}

void SceneView::pictureArrived(const FImage &image)
{
    traceNextFrame = StartTrace::isOn();
    if (holdingForPicture)
        viewport()->update(); // the held window puts the picture on
    panels->showOrientation(TaskAutoRot::orientationOf(image));
    if (panZoom && alwaysFitAction->isChecked())
        panZoom->setModeFit(true);
    movie->loadFinished();
}

bool SceneView::holdFirstLoad()
{
    // At the start the rest waits for the frame that shows the picture alone, the window's first
    // or the one a window held for the picture puts: opening the left panel lays out its texts
    // for 2 ms.
    if ((firstFramePainted && !holdingForPicture) || !isVisible() || isMinimized())
        return false;
    firstLoadAfterPaint = true;
    viewport()->update();
    return true;
}

void SceneView::firstLoadFinished()
{
    SettingsClass settings;
    panels->openStored(WindowSettings::read(settings));
    notices->startDefaultViewerCheck();
    if (panels->browsePanel() && panels->browsePanel()->isExpanded())
        notices->offerSandboxInfo();
}

bool SceneView::showFirstFrame()
{
    return movie->toFirstFrame();
}

bool SceneView::showLastFrame()
{
    return movie->toLastFrame();
}

void SceneView::browseDenied()
{
    notices->showBrowseDenied();
}

bool SceneView::editorTakesClicks() const
{
    return isCropRunning() && cropHelper->capturesPanClicks();
}
