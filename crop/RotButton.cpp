#include "crop/RotButton.h"

#include "items/AlphaIconEngine.h"
#include "items/PopupMenu.h"
#include "items/ToolTipEvent.h"

#include <QAction>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QPainter>
#include <QPointer>

namespace {

const int markerSize = 12;
const int buttonHeight = 30;

QString orientationText(int code)
{
    switch (code) {
    case 2:
        return QStringLiteral("Horizontal flip");
    case 3:
        return QStringLiteral("Rotate 180&#xb0");
    case 4:
        return QStringLiteral("Vertical flip");
    case 5:
        return QStringLiteral("Diagonal flip to the left");
    case 6:
        return QStringLiteral("Rotate 90&#xb0");
    case 7:
        return QStringLiteral("Diagonal flip to the right");
    case 8:
        return QStringLiteral("Rotate 90&#xb0 CCW");
    default:
        return QStringLiteral("Normal");
    }
}

QPoint rounded(QPointF p)
{
    return QPoint(qRound(p.x()), qRound(p.y()));
}

} // namespace

RotButton::RotButton(bool withMenu, int side, QGraphicsItem *parent)
    : DoubleClickButton(Qt::Alignment(side), withMenu, parent)
    , execMenu([this](PopupMenu &menu, QPointF pos) { menu.execAt(pos, this, nullptr); })
{
    setAcceptedMouseButtons(acceptedMouseButtons() | Qt::RightButton);
    setPreferredHeight(-1);
    orientationArea.flags = ClickArea<QRect>::Hidden;
    orientationArea.changed = [this] { update(); };
}

bool RotButton::isMarkerShown() const
{
    return orientationVisible && !(orientationArea.flags & ClickArea<QRect>::Hidden);
}

int RotButton::markerRoom() const
{
    return isMarkerShown() ? orientationArea.region.height() : 0;
}

QRectF RotButton::mainRect() const
{
    return QRectF(0, 0, size().width(), size().height() - markerRoom());
}

void RotButton::placeMarker()
{
    if (orientationArea.region.isNull())
        return;
    orientationArea.region.moveBottomRight(QPoint(qRound(size().width()) - 1, qRound(size().height()) - 1));
}

void RotButton::setOrientation(int code)
{
    if (code == orientation)
        return;
    orientation = code;
    const bool show = code >= 2 && code <= 8;
    const bool hidden = orientationArea.flags & ClickArea<QRect>::Hidden;
    if (show == hidden) {
        orientationArea.flags ^= ClickArea<QRect>::Hidden;
        if (orientationArea.changed)
            orientationArea.changed();
    }
    if (!show) {
        orientationArea.region = QRect();
    } else {
        orientationArea.region = QRect(0, 0, markerSize, markerSize);
        placeMarker();
        if (markerIcon.isNull())
            markerIcon =
                QIcon(AlphaIconEngine::shadedFromPath(":/alphas/orientUp-m.png", QColor(12, 200, 240, 255)));
    }
    updateGeometry();
}

void RotButton::setOrientationVisible(bool visible)
{
    if (visible == orientationVisible)
        return;
    orientationVisible = visible;
    updateGeometry();
    update();
}

void RotButton::setShiftIcon(const QIcon &value)
{
    shiftIcon = value;
    update();
}

void RotButton::setShiftHeld(bool held)
{
    if (held == shiftHeld)
        return;
    shiftHeld = held;
    update();
}

QSizeF RotButton::sizeHint(Qt::SizeHint which, const QSizeF &constraint) const
{
    QSizeF hint = DoubleClickButton::sizeHint(which, constraint);
    if (which == Qt::PreferredSize) {
        if (withMenu)
            hint.rwidth() += 4;
        hint.setHeight(isMarkerShown() ? buttonHeight + 2 + markerSize : buttonHeight);
    }
    return hint;
}

void RotButton::resizeEvent(QGraphicsSceneResizeEvent *event)
{
    DoubleClickButton::resizeEvent(event);
    placeMarker();
}

bool RotButton::event(QEvent *e)
{
    if (e->type() == ToolTipEvent::eventType()) {
        const QPointF pos = static_cast<ToolTipEvent *>(e)->pos();
        if (mainRect().contains(pos))
            setToolTip(mainToolTip);
        else if (isMarkerShown() && orientationArea.contains(rounded(pos)))
            setToolTip(QStringLiteral("Image is displayed with respect to it's <b>Orientation</b> flag<br>"
                                      "Flag says: ") +
                       orientationText(orientation));
        else
            setToolTip(QString());
    }
    return DoubleClickButton::event(e);
}

void RotButton::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    pressOnMain = mainRect().contains(event->pos());
    if (pressOnMain) {
        DoubleClickButton::mousePressEvent(event);
        // The turn's direction for the main action's handler.
        const bool other =
            (event->button() == Qt::RightButton) != bool(event->modifiers() & Qt::ShiftModifier);
        if (mainAction)
            mainAction->setData(other);
        return;
    }
    event->accept();
    if (isMarkerShown() && orientationArea.mousePress(event) &&
        (orientationArea.flags & ClickArea<QRect>::Pressed))
        showOrientationMenu();
}

void RotButton::showOrientationMenu()
{
    PopupMenu menu(palette(), Qt::AlignTop);
    auto *apply = menu.addAction(QStringLiteral("Apply Orientation"));
    apply->setToolTip(QStringLiteral("Transform image file by applying the <b>Orientation</b> flag.<br>"
                                     "The flag will be reset to normal (no transformation needed)."));
    apply->setIcon(QIcon(AlphaIconEngine::shadedFromPath(
        ":/alphas/orientFile-m.png", palette().color(QPalette::Current, QPalette::Window))));
    connect(apply, &QAction::triggered, this, &RotButton::applayOrientation);
    const QRect marker = orientationArea.region;
    QPointer<RotButton> self(this);
    execMenu(menu, QPointF(marker.center().x(), marker.bottom() + 1));
    // The window may have closed while the menu ran.
    if (!self)
        return;
    orientationArea.flags &= ~unsigned(ClickArea<QRect>::Pressed);
    update();
}

void RotButton::onRelease(QGraphicsSceneMouseEvent *event)
{
    // A press on the marker never reached the base, so it holds no click.
    DoubleClickButton::onRelease(event);
    if (dragging) {
        dragging = false;
        emit rotFinished();
        return;
    }
    if (!pressOnMain)
        orientationArea.mouseRelease(rounded(event->pos()));
}

void RotButton::onSingleClick()
{
    triggerMain();
}

void RotButton::onDoubleClick()
{
    triggerSecond();
    emit doubleClicked();
}

void RotButton::beginSlide(QGraphicsSceneMouseEvent *event)
{
    cancelClick();
    // A slide with the right button or Shift rotates nothing: no start without an end.
    dragging = isMainEnabled() && !(mainAction && mainAction->data().toBool());
    if (dragging)
        emit rotStarted();
    dragStart = event->pos();
}

void RotButton::onSlideLeft(QGraphicsSceneMouseEvent *event)
{
    if (withMenu)
        showMenu();
    else
        beginSlide(event);
}

void RotButton::onSlideRight(QGraphicsSceneMouseEvent *event)
{
    beginSlide(event);
}

void RotButton::onSlideUp(QGraphicsSceneMouseEvent *event)
{
    beginSlide(event);
}

void RotButton::onSlideDown(QGraphicsSceneMouseEvent *event)
{
    beginSlide(event);
}

void RotButton::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    DoubleClickButton::mouseMoveEvent(event);
    if (dragging) {
        emit rotChanged(qBound(-1.0, -(event->pos().y() - dragStart.y()) / 256, 1.0));
        return;
    }
    orientationArea.setHovered(orientationArea.contains(rounded(event->pos())));
}

void RotButton::wheelEvent(QGraphicsSceneWheelEvent *event)
{
    event->accept();
    if (!isMainEnabled() || !mainRect().contains(event->pos()))
        return;
    emit rotStarted();
    emit rotChanged(event->delta() < 0 ? 1.0 : -1.0);
    emit rotFinished();
}

void RotButton::onHoverEnter(QGraphicsSceneHoverEvent *event)
{
    DoubleClickButton::onHoverEnter(event);
    orientationArea.setHovered(orientationArea.contains(rounded(event->pos())));
}

void RotButton::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    if (mainRect().contains(event->pos())) {
        DoubleClickButton::hoverMoveEvent(event);
    } else if (partFlags & MainHovered) {
        DoubleClickButton::clearHoverPart();
        update();
    }
    orientationArea.setHovered(orientationArea.contains(rounded(event->pos())));
}

void RotButton::clearHoverPart()
{
    DoubleClickButton::clearHoverPart();
    orientationArea.setHovered(false);
}

void RotButton::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const bool marker = isMarkerShown();
    const QRectF frame = marker ? QRectF(0, 0, size().width(), size().height() - markerRoom() - 2)
                                : QRectF(QPointF(0, 0), size());
    QRectF content;
    QRectF menuPart;
    paintFrame(painter, frame, &content, &menuPart);

    const QIcon &shown = shiftHeld && !shiftIcon.isNull() ? shiftIcon : icon;
    const QSize iconPixels = iconSize();
    if (iconPixels.width() > 0) {
        QIcon::Mode mode = QIcon::Normal;
        if (!isMainEnabled())
            mode = QIcon::Disabled;
        else if ((flags & Hovered) && (partFlags & MainHovered))
            mode = QIcon::Active;
        const QPixmap pixmap = shown.pixmap(iconPixels, mode, QIcon::On);
        painter->drawPixmap(int(content.right() - padding - iconPixels.width()),
                            int(content.height() / 2 - iconPixels.height() / 2.0), pixmap);
    }
    if (!marker)
        return;
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(40, 77, 85, 128));
    painter->drawRect(orientationArea.region);
    const unsigned f = orientationArea.flags;
    QIcon::Mode mode = QIcon::Active;
    if (f & ClickArea<QRect>::Disabled)
        mode = QIcon::Disabled;
    else if (!(f & ClickArea<QRect>::Hovered))
        mode = QIcon::Normal;
    else if (f & ClickArea<QRect>::Pressed)
        mode = QIcon::Selected;
    painter->drawPixmap(orientationArea.region.topLeft(),
                        markerIcon.pixmap(QSize(markerSize, markerSize), mode,
                                          (f & ClickArea<QRect>::Checked) ? QIcon::On : QIcon::Off));
}
