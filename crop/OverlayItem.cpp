#include "crop/OverlayItem.h"

#include "crop/OverlayGeometry.h"
#include "items/FadeAnimation.h"
#include "items/PopupMenu.h"
#include "items/ToolTipWidget.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QCursor>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimerEvent>
#include <QToolButton>

#include <cmath>

namespace {

constexpr double handleSide = 10;
constexpr double moveRadius = 9;
constexpr int dragThreshold = 3;
constexpr double outsideMargin = 15;
constexpr double cornerMark = 14;
constexpr double barGap = 14;
constexpr double barMargin = 4;
constexpr int barDelayMs = 100;
constexpr int flashMs = 1000;

const Qt::Alignment handlePlaces[] = {
    Qt::AlignLeft | Qt::AlignTop,     Qt::AlignTop,    Qt::AlignRight | Qt::AlignTop,   Qt::AlignRight,
    Qt::AlignRight | Qt::AlignBottom, Qt::AlignBottom, Qt::AlignLeft | Qt::AlignBottom, Qt::AlignLeft,
};

// The side or corner that stays while the handle at place is dragged.
Qt::Alignment opposite(Qt::Alignment place)
{
    Qt::Alignment result;
    if (place & Qt::AlignLeft)
        result |= Qt::AlignRight;
    if (place & Qt::AlignRight)
        result |= Qt::AlignLeft;
    if (place & Qt::AlignTop)
        result |= Qt::AlignBottom;
    if (place & Qt::AlignBottom)
        result |= Qt::AlignTop;
    return result;
}

QPoint floored(const QPointF &p)
{
    return QPoint(int(std::floor(p.x())), int(std::floor(p.y())));
}

struct AlignEntry
{
    Qt::Alignment alignment;
    const char *text;
};

const AlignEntry alignEntries[] = {
    {Qt::AlignLeft | Qt::AlignTop, "Top Left"},
    {Qt::AlignHCenter | Qt::AlignTop, "Top"},
    {Qt::AlignRight | Qt::AlignTop, "Top Right"},
    {Qt::AlignLeft | Qt::AlignVCenter, "Left"},
    {Qt::AlignCenter, "Center"},
    {Qt::AlignRight | Qt::AlignVCenter, "Right"},
    {Qt::AlignLeft | Qt::AlignBottom, "Bottom Left"},
    {Qt::AlignHCenter | Qt::AlignBottom, "Bottom"},
    {Qt::AlignRight | Qt::AlignBottom, "Bottom Right"},
};

} // namespace

// An edge or corner handle (place set) or the move handle (place empty).
class OverlayItem::Handle : public QGraphicsItem
{
public:
    Handle(Qt::Alignment place, OverlayItem *overlay)
        : QGraphicsItem(overlay)
        , place(place)
        , overlay(overlay)
    {
        setAcceptedMouseButtons(Qt::LeftButton);
        setCursor(cursorShape());
    }

    QRectF boundingRect() const override
    {
        const double half = place ? handleSide / 2 : moveRadius;
        return QRectF(-half, -half, 2 * half, 2 * half);
    }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        painter->setPen(QPen(QColor(0, 0, 0, 160), 1));
        painter->setBrush(overlay->lineColor);
        const QRectF r = boundingRect().adjusted(0.5, 0.5, -0.5, -0.5);
        if (place) {
            painter->drawRect(r);
            return;
        }
        painter->drawEllipse(r);
        painter->setPen(QPen(QColor(0, 0, 0, 200), 1.5));
        painter->drawLine(QPointF(-4, 0), QPointF(4, 0));
        painter->drawLine(QPointF(0, -4), QPointF(0, 4));
    }

    const Qt::Alignment place;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *e) override
    {
        pressPos = e->scenePos();
        e->accept();
    }
    void mouseMoveEvent(QGraphicsSceneMouseEvent *e) override
    {
        if (!overlay->dragging) {
            if ((e->scenePos() - pressPos).manhattanLength() <= dragThreshold)
                return;
            overlay->beginHandleDrag(this, pressPos, e->scenePos());
        }
        overlay->moveHandleDrag(this, e->scenePos(), e->modifiers());
    }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *) override
    {
        if (overlay->dragging)
            overlay->endHandleDrag();
    }

private:
    Qt::CursorShape cursorShape() const
    {
        if (!place)
            return Qt::SizeAllCursor;
        const bool horizontal = place & (Qt::AlignLeft | Qt::AlignRight);
        const bool vertical = place & (Qt::AlignTop | Qt::AlignBottom);
        if (horizontal && vertical)
            return place == (Qt::AlignLeft | Qt::AlignTop) || place == (Qt::AlignRight | Qt::AlignBottom)
                       ? Qt::SizeFDiagCursor
                       : Qt::SizeBDiagCursor;
        return horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
    }

    OverlayItem *overlay;
    QPointF pressPos;
};

// The thirds and centre lines over the crop; the pointer over them counts as working on the
// crop. An inactive overlay comes back on a click inside.
class OverlayItem::Guides : public QGraphicsItem
{
public:
    explicit Guides(OverlayItem *overlay)
        : QGraphicsItem(overlay)
        , overlay(overlay)
    {
        setAcceptHoverEvents(true);
        setAcceptedMouseButtons(Qt::NoButton);
    }

    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), overlay->frame); }
    // Before the frame changes size.
    void resized() { prepareGeometryChange(); }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        const double w = overlay->frame.width();
        const double h = overlay->frame.height();
        QColor thirds = overlay->lineColor;
        thirds.setAlpha(90);
        painter->setPen(QPen(thirds, 1));
        for (int k = 1; k < 3; ++k) {
            painter->drawLine(QPointF(w * k / 3, 0), QPointF(w * k / 3, h));
            painter->drawLine(QPointF(0, h * k / 3), QPointF(w, h * k / 3));
        }
        painter->setPen(QPen(overlay->lineColor, 1, Qt::DashLine));
        if (overlay->hCenterLine)
            painter->drawLine(QPointF(0, std::floor(h / 2) + 0.5), QPointF(w, std::floor(h / 2) + 0.5));
        if (overlay->vCenterLine)
            painter->drawLine(QPointF(std::floor(w / 2) + 0.5, 0), QPointF(std::floor(w / 2) + 0.5, h));
    }

    bool hovered = false;

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent *) override { hovered = true; }
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *) override { hovered = false; }
    void mousePressEvent(QGraphicsSceneMouseEvent *e) override
    {
        e->accept();
        overlay->setActivated(true);
    }

private:
    OverlayItem *overlay;
};

// The bar's proxy; the pointer over it counts as working on the crop.
class OverlayItem::BarProxy : public QGraphicsProxyWidget
{
public:
    using QGraphicsProxyWidget::QGraphicsProxyWidget;
    bool hovered = false;

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent *e) override
    {
        hovered = true;
        QGraphicsProxyWidget::hoverEnterEvent(e);
    }
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *e) override
    {
        hovered = false;
        QGraphicsProxyWidget::hoverLeaveEvent(e);
    }
};

OverlayItem::OverlayItem(const QPalette &palette, const QPalette &controlsPalette, QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , runMenu([this](PopupMenu *menu, const QPointF &pos) { menu->popupAt(pos, this); })
    , controlsPalette(controlsPalette)
    , lineColor(palette.color(QPalette::WindowText))
    , baseColor(lineColor)
    , moveHandle(nullptr)
    , guides(new Guides(this))
    , bar(new OverlayControls(controlsPalette))
    , barProxy(new BarProxy(this))
    , flash(new QPropertyAnimation(this, "color", this))
{
    setFlag(ItemIsFocusable);
    setAcceptedMouseButtons(Qt::NoButton);
    for (Qt::Alignment place : handlePlaces)
        handles << new Handle(place, this);
    moveHandle = new Handle(Qt::Alignment(), this);
    handles << moveHandle;
    barProxy->setWidget(bar);
    barProxy->setAcceptHoverEvents(true);
    flash->setDuration(flashMs);
    bar->rectEdited = [this](const QRect &r) { setCropRect(r); };
    bar->presetsRequested = [this] { execMenu(); };
    bar->alignRequested = [this] { execAlignMenu(); };
    bar->editingChanged = [this](bool editing) { onBarEdited(editing); };
    applyActivated(false);
}

OverlayItem::~OverlayItem() = default;

// ---- activation and geometry ----------------------------------------------------------------

void OverlayItem::activate(bool focus)
{
    show();
    refreshControls();
    layoutChildren();
    if (focus)
        setFocus();
    applyActivated(true);
}

void OverlayItem::deactivate()
{
    clearFocus();
    applyActivated(false);
    hide();
}

void OverlayItem::setActivated(bool on)
{
    applyActivated(on);
    if (activatedChanged)
        activatedChanged(on);
}

void OverlayItem::applyActivated(bool on)
{
    activated = on;
    for (Handle *handle : qAsConst(handles))
        handle->setVisible(on);
    barProxy->setVisible(on && !controlsHidden);
    guides->setAcceptedMouseButtons(on ? Qt::NoButton : Qt::LeftButton);
    update();
}

void OverlayItem::setCropRect(const QRect &r)
{
    if (r == cropRect())
        return;
    x1 = r.left();
    y1 = r.top();
    x2 = r.right();
    y2 = r.bottom();
    if (cropRectChanged)
        cropRectChanged(r);
    bar->setCropRect(r);
    layoutChildren();
    barTimer.start(barDelayMs, this);
}

void OverlayItem::moveCropTo(const QPoint &topLeft)
{
    setCropRect(QRect(topLeft, cropRect().size()));
}

void OverlayItem::setCropSceneRect(const QRect &r)
{
    prepareGeometryChange();
    guides->resized();
    setPos(r.topLeft());
    frame = QSizeF(r.width(), r.height());
    layoutChildren();
}

void OverlayItem::layoutChildren()
{
    const double w = frame.width();
    const double h = frame.height();
    for (Handle *handle : qAsConst(handles)) {
        const Qt::Alignment place = handle->place;
        const double x = place & Qt::AlignLeft ? 0 : place & Qt::AlignRight ? w : w / 2;
        const double y = place & Qt::AlignTop ? 0 : place & Qt::AlignBottom ? h : h / 2;
        handle->setPos(x, y);
    }
    bar->adjustSize();
    // In the window, so that its boxes can be reached wherever the crop lies.
    const QRectF window = scene() ? scene()->sceneRect() : QRectF();
    const QRectF crop(pos(), frame);
    barProxy->setPos(OverlayGeometry::barPosition(crop, bar->size(), window, barGap, barMargin) - pos());
}

QRectF OverlayItem::controlsSceneRect() const
{
    return barProxy->sceneBoundingRect();
}

bool OverlayItem::isOutside(const QPointF &p) const
{
    for (QGraphicsItem *child : childItems()) {
        if (child->isVisible() && child->contains(child->mapFromParent(p)))
            return false;
    }
    const QRectF zone =
        QRectF(QPointF(0, 0), frame).adjusted(-outsideMargin, -outsideMargin, outsideMargin, outsideMargin);
    return !zone.contains(p);
}

bool OverlayItem::isInteracting() const
{
    return bar->isEditing() || dragging || guides->hovered || barProxy->hovered;
}

// ---- drags ----------------------------------------------------------------------------------

void OverlayItem::beginHandleDrag(const Handle *handle, const QPointF &pressPos, const QPointF &pos)
{
    dragging = true;
    dragCancelled = false;
    showItemChrome();
    emit liveInteractionStarted();
    if (!handle->place) {
        const QPointF d = pos - pressPos;
        if (cropBeginPosModifyScene)
            cropBeginPosModifyScene(floored(pressPos), std::abs(d.y()) > std::abs(d.x()));
    } else if (cropBeginModifyScene) {
        cropBeginModifyScene(floored(pressPos), bar->ratio());
    }
}

void OverlayItem::moveHandleDrag(const Handle *handle, const QPointF &pos, Qt::KeyboardModifiers mods)
{
    if (dragCancelled)
        return;
    if (!handle->place) {
        if (cropPosModifiedScene)
            cropPosModifiedScene(floored(pos));
        return;
    }
    const bool shift = mods & Qt::ShiftModifier;
    bar->setShiftHeld(shift);
    if (cropModifiedScene)
        cropModifiedScene(floored(pos), opposite(handle->place), mods & Qt::ControlModifier,
                          (bar->ratio() > 0) != shift, mods & Qt::AltModifier);
}

void OverlayItem::endHandleDrag()
{
    dragging = false;
    bar->setShiftHeld(false);
    if (cropEndModifyScene)
        cropEndModifyScene();
    fadeItemChromeLater();
    emit liveInteractionFinished();
}

void OverlayItem::cancelLiveInteraction()
{
    if (dragging)
        dragCancelled = true;
    if (bar->isEditing())
        bar->endEditing();
}

void OverlayItem::onBarEdited(bool editing)
{
    if (editing)
        showItemChrome();
    else
        fadeItemChromeLater();
}

void OverlayItem::keyPressEvent(QKeyEvent *e)
{
    if (e->matches(QKeySequence::Undo) && revertCrop) {
        revertCrop();
        return;
    }
    e->ignore();
}

void OverlayItem::timerEvent(QTimerEvent *e)
{
    if (e->timerId() != barTimer.timerId()) {
        QGraphicsObject::timerEvent(e);
        return;
    }
    barTimer.stop();
    refreshControls();
    layoutChildren();
}

// ---- the control bar ------------------------------------------------------------------------

void OverlayItem::hideControls()
{
    controlsHidden = true;
    barProxy->hide();
}

void OverlayItem::showControls()
{
    controlsHidden = false;
    barProxy->setVisible(activated);
}

void OverlayItem::refreshControls()
{
    bar->refresh(needsCanvasColor && needsCanvasColor(), isCropModified && isCropModified());
}

void OverlayItem::setAutocropActive(bool on)
{
    if (autocropActive == on)
        return;
    autocropActive = on;
    bar->setAutocropActive(on);
    update();
}

void OverlayItem::unlockRatio()
{
    bar->unlockRatio();
}

void OverlayItem::setBackgroundColor(const QColor &colour)
{
    bar->setBackgroundColor(colour);
}

QColor OverlayItem::backgroundColor() const
{
    return bar->backgroundColor();
}

void OverlayItem::setBackgroundColorChanged(std::function<void(const QColor &)> callback)
{
    bar->setBackgroundColorChanged(std::move(callback));
}

void OverlayItem::openBarMenu(PopupMenu *menu, QWidget *button)
{
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The button's tip would cover the menu: it goes, and none comes while the menu is open.
    ToolTipWidget::stopShowTimer();
    ToolTipWidget::hideText();
    const QString tip = button->toolTip();
    button->setToolTip(QString());
    QPointer<QWidget> guarded(button);
    connect(menu, &PopupMenu::closed, this, [this, guarded, tip] {
        if (guarded)
            onBarMenuClosed(guarded, tip);
    });
    const QRect r = button->geometry();
    runMenu(menu, barProxy->mapToParent(QPointF(r.center().x(), r.bottom() + 1)));
}

void OverlayItem::onBarMenuClosed(QWidget *button, const QString &tip)
{
    button->setToolTip(tip);
    // The open menu had the pointer: the button never heard it leave.
    QGraphicsView *view = viewOfItem(this);
    const QPointF at = view ? view->mapToScene(view->mapFromGlobal(QCursor::pos())) : QPointF();
    const QRectF onScene = barProxy->mapRectToScene(QRectF(button->geometry()));
    if (view && onScene.contains(at))
        return;
    if (auto *tool = qobject_cast<QToolButton *>(button))
        tool->setDown(false);
    if (button->underMouse()) {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(button, &leave);
        button->setAttribute(Qt::WA_UnderMouse, false);
    }
    button->update();
}

void OverlayItem::execMenu()
{
    auto *menu = new PopupMenu(controlsPalette, Qt::AlignTop, viewOfItem(this));
    bar->fillPresetsMenu(menu);
    openBarMenu(menu, bar->presetsButton);
}

void OverlayItem::execAlignMenu()
{
    auto *menu = new PopupMenu(controlsPalette, Qt::AlignTop, viewOfItem(this));
    const Qt::Alignment current = cropAlignment ? cropAlignment() : Qt::AlignAbsolute;
    auto *group = new QActionGroup(menu);
    for (const AlignEntry &entry : alignEntries) {
        QAction *action = menu->addAction(QString::fromLatin1(entry.text));
        action->setActionGroup(group);
        action->setCheckable(true);
        action->setChecked(entry.alignment == current);
        const Qt::Alignment alignment = entry.alignment;
        connect(action, &QAction::triggered, this, [this, alignment] {
            if (alignCrop)
                alignCrop(alignment);
        });
    }
    openBarMenu(menu, bar->alignButton);
}

// ---- look -----------------------------------------------------------------------------------

void OverlayItem::flashColor()
{
    flash->stop();
    flash->setStartValue(baseColor);
    flash->setKeyValueAt(0.5, QColor(0x22, 0xff, 0x00));
    flash->setEndValue(baseColor);
    flash->start();
}

void OverlayItem::setColor(const QColor &value)
{
    if (flash->state() != QAbstractAnimation::Running)
        baseColor = value;
    lineColor = value;
    update();
    guides->update();
    for (Handle *handle : qAsConst(handles))
        handle->update();
}

void OverlayItem::setFade(double value)
{
    guides->setOpacity(value);
    barProxy->setOpacity(value);
}

void OverlayItem::showHCenterLine(bool on)
{
    if (hCenterLine == on)
        return;
    hCenterLine = on;
    guides->update();
}

void OverlayItem::showVCenterLine(bool on)
{
    if (vCenterLine == on)
        return;
    vCenterLine = on;
    guides->update();
}

QRectF OverlayItem::boundingRect() const
{
    return QRectF(QPointF(0, 0), frame).adjusted(-4, -4, 4, 4);
}

void OverlayItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QRectF r(QPointF(0, 0), frame);
    painter->setPen(QPen(QColor(0, 0, 0, 120), 3));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    painter->setPen(QPen(lineColor, 1));
    painter->drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    if (autocropActive || !activated)
        return;
    // The corner marks sit just outside the frame.
    const double m = std::min(cornerMark, std::min(r.width(), r.height()) / 2);
    const double w = r.width();
    const double h = r.height();
    painter->setPen(Qt::NoPen);
    painter->setBrush(lineColor);
    const QRectF marks[] = {
        {-3, -3, m + 3, 3}, {-3, -3, 3, m + 3},    {w - m, -3, m + 3, 3}, {w, -3, 3, m + 3},
        {-3, h, m + 3, 3},  {-3, h - m, 3, m + 3}, {w - m, h, m + 3, 3},  {w, h - m, 3, m + 3},
    };
    for (const QRectF &mark : marks)
        painter->drawRect(mark);
}
