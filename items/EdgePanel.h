#pragma once
// A panel docked to the left, right or top window edge over the image: its content slides in
// from the edge and out again on command, on a click of its handle (items/Edge.h) or on a
// pointer resting on the handle (then transiently: it closes again soon after the pointer
// left). It brightens under the pointer, shows a peek plane while closed and fades a gradient
// backdrop in behind its open content. The main window makes the three panels, fills their
// planes and lays them out; the crop editor dims them. GUI thread only.
#include <QBasicTimer>
#include <QGraphicsWidget>
#include <QPolygonF>

#include <functional>

class Edge;
class FadeAnimation;
class QGraphicsRectItem;
class QPropertyAnimation;

// A plane of a panel: draws nothing and, while not interactive, swallows every event of its
// children.
class Plane : public QGraphicsWidget
{
public:
    Plane(QGraphicsItem *parent, Qt::Alignment edge);

    bool interactive = true; // written by the panel: false while the content slides

protected:
    bool sceneEventFilter(QGraphicsItem *watched, QEvent *event) override;
};

class EdgePanel : public QGraphicsWidget
{
    Q_OBJECT
    Q_PROPERTY(qreal hoverStrength READ hoverStrength WRITE setHoverStrength)
    Q_PROPERTY(qreal hoverPeekStrength READ hoverPeekStrength WRITE setHoverPeekStrength)

public:
    // Only Qt::AlignLeft, Qt::AlignRight and Qt::AlignTop.
    explicit EdgePanel(Qt::Alignment edge, QGraphicsItem *parent = nullptr);
    ~EdgePanel() override;

    // Already true while the panel slides open, already false while it slides closed.
    bool isExpanded() const { return flags & Expanded; }
    // Opened by a resting pointer: closes 1400 ms after the pointer left.
    bool isTransient() const { return flags & Transient; }
    bool isHovered() const { return flags & Hovered; }
    Qt::Alignment alignment() const { return edgeAlignment; }

    void setEdgeToolTips(const QString &textWhenOpen, const QString &textWhenClosed);
    // The grip's position over the folder, 0 to 1 (see Edge::setPosition).
    void setEdgeStrength(double p);
    double edgeStrength() const;
    QPointF edgeCenterInScene() const;
    QPointF edgePointAt(double p) const;
    // Whether the grip slides when the position wraps round.
    void setEdgeAnimated(bool animated);
    void setEdgeAcceptDrops(bool accept);
    // The track is active exactly while requested and the panel is closed.
    void setEdgeEnabled(bool enabled);
    // Dimmed: disabled at opacity 0.15, timers stopped, no peek plane.
    void setDimmed(bool dimmed);
    // The scene area the panel covers: handle, and content (with a box's first item's
    // children) while expanded or the peek plane while closed.
    QPolygonF hoverRegion() const;

    qreal hoverStrength() const { return strength; }
    void setHoverStrength(qreal s);
    qreal hoverPeekStrength() const { return peekStrength; }
    void setHoverPeekStrength(qreal s);

    // Lays out planes, handle and backdrop for the rectangle, then takes it as geometry.
    void setGeometry(const QRectF &rect) override;

    // Set by the owner. The handle calls the track handlers with a position along its track
    // and uses the position they return; an empty handler keeps the position.
    std::function<void()> trackLeaveHandler = [] {};
    std::function<void()> relayoutHandler; // called after every change of the expanded state
    std::function<double(double)> trackPressHandler;
    std::function<double(double)> trackDragHandler;
    std::function<double(double)> trackReleaseHandler;
    std::function<double(double)> trackHoverHandler;

    // Parts owned by the panel: the owner sets layouts on the planes; tests finish runs.
    Edge *const edge;
    Plane *const peekPlane;    // shown only while closed
    Plane *const contentPlane; // the sliding content
    QPropertyAnimation *const slideAnimation;
    QGraphicsRectItem *const backdrop; // behind the open content
    FadeAnimation *const backdropFade;
    QPropertyAnimation *const hoverStrengthAnimation; // Forward brightens
    QPropertyAnimation *const peekAnimation;          // Backward shows the peek plane
    const int inset = 11;                             // track line and open content from the window edge

signals:
    void expandedChanged();
    void prev();
    void next();

public slots:
    void openPanel();
    void closePanel();
    void togglePanel();
    // Ignored while expanded; hiding is ignored while hovered.
    void setPeekPlaneVisible(bool v);

protected:
    void timerEvent(QTimerEvent *event) override;
    void polishEvent() override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    bool sceneEventFilter(QGraphicsItem *watched, QEvent *event) override;

private slots:
    void OnSlideFinished();

private:
    friend class Edge;

    enum Flag : quint8 {
        Hovered = 0x1,
        Polished = 0x2,
        Expanded = 0x4,
        PeekWasVisible = 0x8,
        Transient = 0x10,
    };

    // The slides; both leave the transient flag as it is.
    void open();
    void close();
    void setExpanded(bool e);
    void setSlidePositions();
    // Before the first polish a slide stands at its end at once.
    void finishAtOnce();
    void peekForward();
    void peekBackward();
    void updateEdgeActive();
    void layoutSides(const QRectF &rect);
    void layoutTop(const QRectF &rect);

    quint8 flags = 0;
    qreal strength = 0.0;
    qreal peekStrength = 0.0;
    QBasicTimer peekTimer;
    QBasicTimer leaveTimer;
    const Qt::Alignment edgeAlignment;
    QString openToolTip;
    QString closedToolTip;
    bool edgeEnabledRequested = false;
    QBasicTimer dwellTimer;
    bool dwellArmed = true;
};
