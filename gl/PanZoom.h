#pragma once
// Places, pans and zooms the one content item of the main view, and paints the bounds and
// swipe indicators over it. Zoom counts device pixels: at 100 % one content pixel covers one
// pixel of the screen, whatever the view's device pixel ratio.
#include <QAbstractAnimation>
#include <QBasicTimer>
#include <QCursor>
#include <QGraphicsObject>
#include <QIcon>
#include <QPixmap>
#include <functional>

#include "app/GestureEvents.h"

class QGestureEvent;
class QGraphicsSceneMouseEvent;
class QGraphicsView;
class QMouseEvent;
class QPropertyAnimation;
class SimpleItemGL;

class PanZoom : public QGraphicsObject
{
    Q_OBJECT
    Q_PROPERTY(qreal contentX READ contentX WRITE setContentX NOTIFY contentXChanged)
    Q_PROPERTY(qreal contentY READ contentY WRITE setContentY NOTIFY contentYChanged)
    Q_PROPERTY(qreal contentScale READ contentScale WRITE setContentScale NOTIFY contentScaleChanged)
    Q_PROPERTY(qreal contentZoom READ contentZoom WRITE zooming NOTIFY contentZoomChanged)
    Q_PROPERTY(bool interactive READ isInteractive WRITE setInteractive NOTIFY interactiveChanged)
    Q_PROPERTY(qreal boundsOpacity READ boundsOpacity WRITE setBoundsOpacity)
    Q_PROPERTY(bool contentIsValid READ contentIsValid NOTIFY contentIsValidChanged)

public:
    enum Mode { ModeFree = 0, ModeFill = 1, ModeFit = 2 };
    Q_ENUM(Mode)
    enum Fit { FitNone = 0, FitWidth = 1, FitHeight = 2 };
    Q_ENUM(Fit)

    // Swipe directions of a touch scroll that began at an edge of the content.
    enum SwipeDirection { SwipeNone = 0, SwipeRight = 1, SwipeLeft = 2, SwipeUp = 32, SwipeDown = 64 };

    static constexpr qreal zoomStep = 0.25;
    static const qreal minScale; // 0.8^18
    static const qreal maxScale; // 1.25^18

    explicit PanZoom(SimpleItemGL *content, QGraphicsItem *parent = nullptr);
    ~PanZoom() override;

    // Written by the main window, the options panel and the crop editor.
    bool wheelBrowses = false;
    bool editing = false;
    bool clampZoomOrigin = true;
    bool spacePan = false;
    bool contentMouse = false;
    std::function<bool()> hasBack;
    std::function<bool()> hasForw;

    // Device pixels per scene pixel of the view, set by the main window; the content is placed
    // anew when it changes.
    void setDevicePixelRatio(qreal ratio);
    qreal devicePixelRatio() const { return m_pixelRatio; }

    // The zoom (as contentZoom counts it) a zoom step from `current` towards `requested` lands
    // on: steps stop on powers of two they cross (not at 16 and above when zooming in, not at 1/8
    // and below when zooming out), snap to 1.0 near it unless the gesture started at 1.0, and
    // stay within the limits.
    static qreal snappedScale(qreal current, qreal requested, qreal startScale);

    SimpleItemGL *content() const { return m_content; }
    void setContent(SimpleItemGL *item);

    Mode mode() const { return m_mode; }
    Fit fit() const { return m_fit; }
    Fit fitForMode(Mode m) const;
    qreal scaleForSize(const QSize &size) const;

    qreal contentX() const;
    qreal contentY() const;
    qreal contentScale() const;
    // Device pixels per content pixel: the zoom the user reads, 1 at 100 %.
    qreal contentZoom() const { return contentScale() * m_pixelRatio; }
    qreal contentWidth() const;
    qreal contentHeight() const;
    int contentSourceWidth() const;
    int contentSourceHeight() const;
    bool contentIsValid() const;
    bool isInteractive() const { return m_interactive; }
    qreal boundsOpacity() const { return m_boundsOpacity; }
    QSizeF viewSize() const { return m_viewSize; }
    // The point of the content, as fractions of its shown size, at the view centre.
    QPointF relativeCenter() const { return m_relativeCenter; }

    bool isMouseOverContent() const;
    // A drag pan runs.
    bool isPanning() const { return m_panning; }
    bool contentContains(const QPointF &p) const;
    QPointF mapToContent(const QPointF &p) const;

    // Whether the view centre lies near the content centre: horizontally within toleranceX
    // over the view width of the middle, vertically within toleranceY over the view height.
    bool isContentCentered(int toleranceX, int toleranceY) const;
    bool isCenterVisible() const;

    // Centres the content (or re-places it by the mode). When animated, `whenPlaced` runs once
    // the placement animation has stopped; at once otherwise. It never runs after this object
    // is gone, so callers need no nested event loop.
    void centerContent(bool animated, const std::function<void()> &whenPlaced = {});

    void beginPan(const QPointF &pos, bool swipeAllowed, GestureScrollEvent *event);
    void scrollByFraction(qreal fx, qreal fy);
    void changeCursor(const QCursor &k);

    // Strengths of the right (next) and left (previous) swipe indicators; 0 hides them.
    qreal nextIndicatorStrength() const { return m_nextStrength; }
    qreal prevIndicatorStrength() const { return m_prevStrength; }
    int swipeDirection() const { return m_swipeMask; }
    // The four arrows of the swipe indicators, made by the window's icon factory.
    void setSwipeIcons(const QIcon &next, const QIcon &prev, const QIcon &back, const QIcon &forward);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

public slots:
    void toggleZoomTo100();
    void zoomTo100AndCenter();
    void setMode(PanZoom::Mode m);
    void setModeFit(bool on);
    void setModeFit();
    void setModeFill(bool on);
    void setModeFill();
    void setModeFree(bool on);
    void setModeFree();
    void toggleModeFit();
    void toggleModeFill();
    void setGeometry(const QRectF &r);
    void startZoom();
    void zooming(qreal factor, const QPointF &origin);
    void zooming(qreal factor);
    void endZoom();
    void zoomIn(const QPointF &origin);
    void zoomIn();
    void zoomOut(const QPointF &origin);
    void zoomOut();

signals:
    void contentWidthChanged();
    void contentHeightChanged();
    void contentXChanged();
    void contentYChanged();
    void contentScaleChanged(qreal);
    void useSmoothChanged(bool);
    void fitChanged();
    // With the zoom (contentZoom), where contentScaleChanged has the scale.
    void contentZoomChanged(qreal);
    void interactiveChanged(bool);
    void contentIsValidChanged(bool);
    void modeChanged(PanZoom::Mode);
    void modeIsFreeChanged(bool);
    void modeIsFitChanged(bool);
    void modeIsFillChanged(bool);
    void centerVisibleChanged(bool);
    void contentClicked(QGraphicsSceneMouseEvent *);
    void clicked(QGraphicsSceneMouseEvent *);
    void doubleClicked();
    void prevNeeded(bool fromHistory);
    void nextNeeded(bool fromHistory);
    void panEnded();

protected:
    bool event(QEvent *e) override;
    // The scene may deliver gestures through the item path instead of QObject::event.
    bool sceneEvent(QEvent *e) override;
    void timerEvent(QTimerEvent *e) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent *e) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *e) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *e) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *e) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *e) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *e) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *e) override;
    void wheelEvent(QGraphicsSceneWheelEvent *e) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private slots:
    void onContentSourceSizeChanged(const QSize &);
    void onContentChanged();
    void onAnimationStateChanged(QAbstractAnimation::State newState, QAbstractAnimation::State oldState);
    void onFitChanged();

private:
    struct Target
    {
        qreal scale;
        qreal x;
        qreal y;
    };
    struct EdgeFractions
    {
        qreal left = 0, top = 0, right = 1, bottom = 1;
    };

    void setContentX(qreal x);
    void setContentY(qreal y);
    void setContentScale(qreal s);
    void setInteractive(bool on);
    void setBoundsOpacity(qreal o);

    // Model and placement.
    qreal vw() const { return m_viewSize.width(); }
    qreal vh() const { return m_viewSize.height(); }
    bool viewIsEmpty() const { return vw() <= 0 || vh() <= 0; }
    // The scale of 100 %: one content pixel per device pixel.
    qreal actualSize() const { return 1 / m_pixelRatio; }
    QPointF contentPos() const;
    QRectF contentRect() const;
    qreal fittedScale(qreal viewExtent, qreal contentExtent) const;
    bool isWider(qreal w, qreal h) const;
    void changeMode(Mode m);
    void setModeValue(Mode m);
    void setFitValue(Fit f);
    bool updateFit();
    void updateEdgeBounds();
    Target placementTarget();
    void relayout(bool animated);
    void applyAtOnce(const Target &t);
    void rememberFreeView();
    void onGeometryChanged(const QRectF &newRect, const QRectF &oldRect);
    void reanchor(const QRectF &r);
    void setRelativeCenter(const QRectF &r);
    void takeRelativeContentRect(const QRectF &r);
    bool isCentered(qreal tolerance) const;
    QPointF centerFractions() const;
    void emitCenterVisible();
    void rememberBefore100();
    // Free mode at scale 1, optionally centred: the shared end of both 100 % commands.
    void showFreeAt100(bool centred);

    // Input.
    void stepZoom(qreal r, const QPointF &origin);
    QPointF zoomOriginPos(const QPointF &origin, qreal newScale) const;
    QPointF viewCenter() const;
    void startPanHere(const QPointF &pos);
    void panTo(const QPointF &p);
    void endPan();
    bool bounceBack();
    bool forwardsToContent() const;
    bool forwardMouse(QGraphicsSceneMouseEvent *e, QEvent::Type type,
                      void (SimpleItemGL::*handler)(QMouseEvent *));
    QRect logoRect() const;
    bool hitsLogo(const QPointF &pos) const;
    bool isGestureEvent(const QEvent *e) const;
    bool gestureEvent(QEvent *e);
    bool pinchEvent(QGestureEvent *e);
    bool scrollEvent(GestureScrollEvent *e);
    bool doubleTapEvent(GestureDoubleTapEvent *e);
    bool swipeEvent(GestureSwipeEvent *e);
    void setContinueHover(bool on);
    QGraphicsView *firstView() const;
    void applyCursor(const QCursor &k);

    // Bounds indication and swipes.
    void showBounds();
    void chooseSwipe(GestureScrollEvent *e);
    void onSwipe(qreal value, GestureScrollEvent::SwipeState state);
    void paintBounds(QPainter *p);
    void paintIndicator(QPainter *p, bool right);

    SimpleItemGL *m_content = nullptr;
    QSizeF m_viewSize{-1, -1};
    qreal m_pixelRatio = 1;
    QSizeF m_sourceSize{0, 0};
    QRectF m_viewRect;
    QRectF m_edgeBounds;

    Mode m_mode = ModeFree;
    Fit m_fit = FitNone;
    Mode m_modeBefore100 = ModeFit;
    qreal m_scaleBefore100 = 1.0;
    qreal m_fillTop = 2.0;

    QPointF m_relativeCenter{0.5, 0.5};
    EdgeFractions m_relativeContentRect;
    int m_growthX = 0;
    int m_growthY = 0;

    qreal m_freeScale = 1.0;
    QPointF m_freePos;
    qreal m_zoomStartScale = 1.0;

    QPropertyAnimation *m_scaleAnimation = nullptr;
    QPropertyAnimation *m_xAnimation = nullptr;
    QPropertyAnimation *m_yAnimation = nullptr;
    QPropertyAnimation *m_boundsAnimation = nullptr;

    bool m_interactive = false;
    bool m_positionStale = false;
    bool m_recomputeFree = true;

    QPointF m_pressPos;
    QPointF m_pressContentPos;
    bool m_pressedOnContent = false;
    bool m_panning = false;
    bool m_axisLock = false;
    bool m_zoomActive = false;
    bool m_inertia = false;
    QCursor m_cursor;
    QBasicTimer m_scrollEndTimer;

    qreal m_boundsOpacity = 0;
    QBasicTimer m_boundsTimer;
    QPixmap m_centerMark;
    QIcon m_nextIcon, m_prevIcon, m_backIcon, m_forwardIcon;
    qreal m_nextStrength = 0;
    qreal m_prevStrength = 0;
    qreal m_commitStrength = 0;
    int m_swipeMask = SwipeNone;
    bool m_swipeCommitted = false;
    bool m_fromHistory = false;
};
