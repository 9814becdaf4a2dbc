// What the window's controllers ask of it, answered from its own state and from the other
// controllers: the HUD's layout, the view's size and mode, and the crop editor's hold on the
// clicks; also the window's calls that a controller answers.
#include "view/SceneView.h"

#include "crop/CropHelper.h"
#include "view/WindowBackground.h"
#include "view/WindowMovie.h"
#include "view/WindowNotices.h"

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

void SceneView::setMovieControlsSuppressed(bool on)
{
    movie->setControlsSuppressed(on);
}

std::vector<FImage> SceneView::movieFrames() const
{
    return movie->frames();
}

void SceneView::layoutHud()
{
    layoutPanels();
}

QSize SceneView::viewSize() const
{
    return size();
}

bool SceneView::inFullScreen() const
{
    return windowState() & Qt::WindowFullScreen;
}

bool SceneView::editorTakesClicks() const
{
    return isCropRunning() && cropHelper->capturesPanClicks();
}
