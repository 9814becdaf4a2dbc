// The top panel's track: its handle is a slider over the folder. A press loads the image under
// the grip, a drag loads where it rests, the release loads where it ends; hovering shows the
// image under the pointer in a peek.
#include "view/WindowNavigation.h"

#include "items/EdgePanel.h"
#include "loading/ImageProvider.h"
#include "movie/PeekThumb.h"
#include "view/INavigationView.h"
#include "view/PanelGeometry.h"

#include <QGraphicsScene>
#include <QTimerEvent>

namespace {
// A drag that moves on sooner than this loads nothing on the way.
constexpr int restDelay = 75;
// The peek comes after the pointer rested this long, then follows it at the second pace.
constexpr int peekDelay = 300;
constexpr int peekUpdate = 175;
} // namespace

void WindowNavigation::attachTrack(EdgePanel *panel, const QPalette &palette)
{
    browse = panel;
    peekPalette = palette;
    browse->trackPressHandler = [this](double t) { return trackPress(t); };
    browse->trackDragHandler = [this](double t) { return trackDrag(t); };
    browse->trackReleaseHandler = [this](double t) { return trackRelease(t); };
    browse->trackHoverHandler = [this](double t) { return trackHover(t); };
}

double WindowNavigation::trackPress(double t)
{
    browse->setEdgeAnimated(false);
    hidePeek();
    const int count = provider->count();
    // Files removed while the grip was reached for: nothing to load.
    if (count < 2)
        return 0;
    const int p = PanelGeometry::trackIndex(t, count);
    // The one question of the gesture: an editor with unsaved changes may keep the image.
    trackRefused = !provider->loadPos(p);
    if (trackRefused)
        return browse->edgeStrength();
    peekIndex = p;
    return PanelGeometry::trackPosition(p, count);
}

double WindowNavigation::trackDrag(double t)
{
    const int count = provider->count();
    if (count < 2)
        return 0;
    const int p = PanelGeometry::trackIndex(t, count);
    if (trackRefused || p == peekIndex)
        return browse->edgeStrength();
    peekIndex = p;
    if (!peekLoadTimer.isActive())
        peekLoadTimer.start(restDelay, this);
    return PanelGeometry::trackPosition(p, count);
}

double WindowNavigation::trackRelease(double t)
{
    const int count = provider->count();
    double position = 0;
    if (count >= 2) {
        const int p = PanelGeometry::trackIndex(t, count);
        if (!trackRefused && provider->loadPos(p)) {
            peekLoadTimer.stop();
            position = PanelGeometry::trackPosition(p, count);
        } else {
            position = browse->edgeStrength();
        }
    }
    browse->setEdgeAnimated(count > 2);
    return position;
}

double WindowNavigation::trackHover(double t)
{
    if (!peekThumb) {
        peekThumb = new PeekThumb(nullptr, 0);
        peekThumb->setPalette(peekPalette);
        peekThumb->hide();
        browse->scene()->addItem(peekThumb);
        browse->trackLeaveHandler = [this] {
            // Hidden at the next pass, unless the pointer came back by then.
            peekWanted = false;
            peekTimer.start(0, this);
        };
    }
    const int count = provider->count();
    if (count < 2)
        return 0;
    const int p = PanelGeometry::trackIndex(t, count);
    if (p != peekIndex) {
        peekIndex = p;
        peekFileChanged = true;
    }
    const QSize area = view.viewSize();
    peekThumb->moveToAnchor(browse->edgePointAt(t), QRectF(2, 0, area.width() - 4, area.height()));
    peekWanted = true;
    if (!peekTimer.isActive())
        peekTimer.start(peekThumb->isVisible() ? peekUpdate : peekDelay, this);
    return PanelGeometry::trackPosition(p, count);
}

void WindowNavigation::hidePeek()
{
    peekTimer.stop();
    if (peekThumb)
        peekThumb->hide();
}

void WindowNavigation::updatePeek()
{
    peekTimer.stop();
    if (!peekWanted || peekIndex < 0) {
        peekThumb->hide();
        return;
    }
    peekThumb->show();
    if (peekFileChanged) {
        peekThumb->setFile(provider->filenameAt(peekIndex));
        peekFileChanged = false;
    }
    if (peekThumb->shownNumber() != peekIndex + 1) {
        peekThumb->setNumber(peekIndex + 1);
        peekThumb->update();
    }
}

void WindowNavigation::timerEvent(QTimerEvent *e)
{
    if (e->timerId() == peekTimer.timerId()) {
        updatePeek();
        return;
    }
    if (e->timerId() != peekLoadTimer.timerId()) {
        QObject::timerEvent(e);
        return;
    }
    peekLoadTimer.stop();
    // A refusal here, at the gesture's first load, also keeps the rest of the gesture from asking.
    if (!trackRefused && !provider->loadPos(peekIndex))
        trackRefused = true;
}
