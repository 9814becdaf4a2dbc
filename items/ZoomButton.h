#pragma once
// The zoom control of the view panel: a menu button without a menu part whose label shows the
// zoom level in per cent. Dragging on it, the wheel and two-finger scrolls over it zoom; a
// click runs the main action once the double-click interval has passed without a second
// click, a double click runs the second action instead. The window connects the signals to the
// pan-and-zoom controller, which reports the level back through showZoomLevel. GUI thread only.
#include "items/DoubleClickButton.h"

#include <QObject>

class ZoomButton : public DoubleClickButton
{
    Q_OBJECT

public:
    explicit ZoomButton(Qt::Alignment alignment, QGraphicsItem *parent = nullptr);

    void clearZoomLevel();
    // The level shown in per cent; -1 while none is.
    int zoomLevel() const { return shownLevel; }

signals:
    void zoomStarted();
    // A factor relative to the zoom at zoomStarted.
    void zoomChanged(qreal val);
    void zoomFinished();

public slots:
    // Flashes the button over its faded panel when the shown percentage changes.
    void showZoomLevel(qreal zoom);
    void setInteractive(bool enabled);

protected:
    void onMainClicked() override {}
    void showMainToolTip() override {}
    void showSecondToolTip() override {}
    void onSlideLeft(QGraphicsSceneMouseEvent *event) override;
    void onSlideRight(QGraphicsSceneMouseEvent *event) override;
    void onSlideUp(QGraphicsSceneMouseEvent *event) override;
    void onSlideDown(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void onRelease(QGraphicsSceneMouseEvent *event) override;
    void onSingleClick() override;
    void onDoubleClick() override;
    void wheelEvent(QGraphicsSceneWheelEvent *event) override;
    bool event(QEvent *e) override;

private:
    void beginDrag(QGraphicsSceneMouseEvent *event);

    QPointF dragStart;
    bool interactive = true;
    int shownLevel = -1; // -1: no level shown
};
