#include "items/HeaderThumbs.h"

#include "app/FileDialogs.h"
#include "app/GestureEvents.h"
#include "app/LogCategories.h"
#include "items/FadeAnimation.h"
#include "items/HBox.h"
#include "items/Scroll.h"
#include "items/Sprite.h"
#include "items/Thumb.h"
#include "items/ThumbsItem.h"
#include "items/ToolTipEvent.h"
#include "items/ToolTipWidget.h"
#include "view/ISimpleProvider.h"

#include <QAction>
#include <QActionEvent>
#include <QDateTime>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QGraphicsView>
#include <QPainter>
#include <QPropertyAnimation>

namespace {

QPointF eventPos(QEvent *event)
{
    switch (event->type()) {
    case QEvent::GraphicsSceneMouseMove:
    case QEvent::GraphicsSceneMousePress:
    case QEvent::GraphicsSceneMouseRelease:
        return static_cast<QGraphicsSceneMouseEvent *>(event)->pos();
    case QEvent::GraphicsSceneHoverEnter:
    case QEvent::GraphicsSceneHoverMove:
    case QEvent::GraphicsSceneHoverLeave:
        return static_cast<QGraphicsSceneHoverEvent *>(event)->pos();
    default:
        return QPointF();
    }
}

} // namespace

HeaderThumbs::HeaderThumbs(ISimpleProvider *provider, qreal sizeRatio, QGraphicsItem *parent)
    : QGraphicsWidget(parent)
    , provider(provider)
    , thumbs(new ThumbsItem(provider, this))
    , prevArrow(new ActionSprite(this))
    , nextArrow(new ActionSprite(this))
    , scroll(new Scroll(this))
    , stripFade(new QPropertyAnimation(thumbs, "opacity", this))
    , scrollFade(new FadeAnimation(scroll, this))
    , sizeRatio(qBound(0.0, sizeRatio, 1.0))
    , selectCallbackSlot(&thumbs->selectCallback)
{
    stripFade->setStartValue(1.0);
    stripFade->setEndValue(0.0);
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptHoverEvents(true);
    setFlag(ItemUsesExtendedStyleOption, false);
    setPreferredHeight(24);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    grabGesture(Qt::PinchGesture);
    setCacheMode(ItemCoordinateCache);

    const QSize old = thumbs->itemSize;
    thumbs->itemSize.setHeight(ThumbsItem::minHeight());
    thumbs->sizeChanged(old, thumbs->itemSize);
    thumbs->hide();
    thumbs->setFlag(ItemIgnoresParentOpacity, true);

    connect(thumbs, &ThumbsItem::selectionChanged, this, &HeaderThumbs::selectionChanged);
    connect(thumbs, &ThumbsItem::visibleRatioChanged, this, &HeaderThumbs::onVisibleRatioChanged);
    connect(thumbs, &ThumbsItem::scrollRangeChanged, scroll, &Scroll::setRange);
    connect(thumbs, &ThumbsItem::visibleRatioChanged, scroll, &Scroll::setVisibleRatio);
    connect(thumbs, &ThumbsItem::scrollChanged, scroll, &Scroll::setValue);
    connect(scroll, &Scroll::valueChanged, thumbs, &ThumbsItem::setScroll);
    connect(scroll, &Scroll::sliderReleased, thumbs, &ThumbsItem::scrollThumbsInView);

    stripFade->setDirection(QAbstractAnimation::Backward);
    // The bar starts faded out, and hidden until the first layout.
    scrollFade->start();
    scrollFade->setCurrentTime(scrollFade->duration());
    scrollFade->stop();
    scroll->hide();

    placeholder.setTextFormat(Qt::RichText);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    placeholder.setTextOption(option);
    placeholder.setText(tr("<i>no thumbnails</i>"));
    placeholder.prepare(QTransform(), font());
    placeholderRect.setSize(placeholder.size());
}

HeaderThumbs::~HeaderThumbs()
{
    stripFade->stop();
    scrollFade->stop();
}

void HeaderThumbs::setThumbs(const DbEntryList &entries)
{
    thumbs->setVisible(provider->isDirReadable());
    thumbs->setAcceptedMouseButtons(entries.isEmpty() ? Qt::NoButton : Qt::LeftButton);
    thumbs->setAcceptHoverEvents(!entries.isEmpty());
    thumbs->setThumbs(entries);
    if (entries.isEmpty()) {
        updatePlaceholder();
        return;
    }
    placeholder.setText(QString());
    if (QGraphicsView *view = viewOfItem(this))
        view->unsetCursor();
    update();
}

void HeaderThumbs::selectAndScrollInView(int index)
{
    thumbs->selectAndScrollInView(index);
}

void HeaderThumbs::selectIndex(int index)
{
    thumbs->selectIndex(index);
}

void HeaderThumbs::scrollSelectedTo(qreal ratio)
{
    thumbs->scrollIndexToRatio(thumbs->selectedIndex, ratio, true);
}

void HeaderThumbs::setSizeRatio(qreal ratio)
{
    ratio = qBound(0.0, ratio, 1.0);
    if (qFuzzyCompare(ratio, sizeRatio))
        return;
    sizeRatio = ratio;
    setGeometry(geometry());
    update();
}

void HeaderThumbs::saveScrollAnchor()
{
    thumbs->saveScrollAnchor();
}

void HeaderThumbs::onVisibleRatioChanged(qreal ratio)
{
    if (ratio < 1)
        scroll->showBar();
    else
        scroll->hideBar();
}

void HeaderThumbs::setStripFollowsOpacity(bool follows)
{
    thumbs->setFlag(ItemIgnoresParentOpacity, !follows);
}

int HeaderThumbs::arrowWidth(const ActionSprite *arrow) const
{
    return qMax(0, arrow->iconSize().width());
}

void HeaderThumbs::setArrowSize(ActionSprite *arrow, const QSize &size)
{
    arrow->setSize(size);
}

void HeaderThumbs::setGeometry(const QRectF &r)
{
    QGraphicsWidget::setGeometry(r);
    thumbs->setPos(5, -4);
    const int oldWidth = thumbs->itemSize.width();
    const int a1 = arrowWidth(prevArrow);
    const int a2 = arrowWidth(nextArrow);
    const int avail = int(r.width() - (a1 + a2) - 3);
    const int cw = thumbs->cellWidth();
    const bool narrow = a1 + a2 + cw > avail;

    int width = avail;
    if (narrow) {
        stripFade->setDirection(QAbstractAnimation::Forward);
        if (!animationAtEnd(stripFade))
            stripFade->start();
        width = cw - (a1 + a2);
    } else {
        stripFade->setDirection(QAbstractAnimation::Backward);
        if (!animationAtStart(stripFade))
            stripFade->start();
    }
    if (width != oldWidth) {
        const QSize old = thumbs->itemSize;
        thumbs->itemSize.setWidth(width);
        thumbs->sizeChanged(old, thumbs->itemSize);
    }
    const int height =
        int(ThumbsItem::minHeight() + (ThumbsItem::maxHeight() - ThumbsItem::minHeight()) * sizeRatio);
    if (height != thumbs->itemSize.height()) {
        const QSize old = thumbs->itemSize;
        thumbs->itemSize.setHeight(height);
        thumbs->sizeChanged(old, thumbs->itemSize);
    }

    scroll->setVisible(!narrow);
    scroll->setPos(thumbs->x() - 5, thumbs->y() + thumbs->itemSize.height());
    scroll->setBarHeight(12);
    scroll->setBarWidth(thumbs->itemSize.width() + 10);
    // The bar flashes up when the strip changed its width, and fades after 2 s.
    if (!thumbs->cells.isEmpty() && avail != oldWidth) {
        scrollFade->fadeIn(0, false);
        scrollFade->fadeOut(2000, true);
    }

    const int h = int(r.height());
    setArrowSize(prevArrow, QSize(a1, h));
    prevArrow->setPos(r.width() - a2 - a1, 0);
    setArrowSize(nextArrow, QSize(a2, h));
    nextArrow->setPos(prevArrow->x() + a1, 0);

    const qreal areaHeight = narrow ? r.height() : thumbs->y() + 1 + thumbs->itemSize.height() - 6;
    textArea = QRectF(thumbs->x(), 0, prevArrow->x(), areaHeight);
    if (!placeholder.text().isEmpty())
        placePlaceholder();
    buildShape(narrow);
}

void HeaderThumbs::placePlaceholder()
{
    const QSizeF size = placeholderRect.size();
    placeholderRect.moveTopLeft(QPointF(textArea.x() + textArea.width() / 2 - size.width() / 2,
                                        textArea.y() + textArea.height() / 2 - size.height() / 2 - 1));
}

void HeaderThumbs::buildShape(bool plain)
{
    const int W = int(size().width());
    const int H = int(size().height());
    const int B = int(thumbs->y() + 1 + thumbs->itemSize.height() - 6);
    const qreal R = thumbs->x() + thumbs->itemSize.width();
    QPainterPath path;
    path.arcTo(QRectF(0, 0, 6, 6), -180, -90);
    path.arcTo(QRectF(W - 6, 0, 6, 6), -270, -90);
    path.arcTo(QRectF(W - 6, H - 6, 6, 6), 0, -90);
    if (H >= B - 3 || plain) {
        path.arcTo(QRectF(0, H - 6, 6, 6), -90, -90);
    } else {
        // Down around the strip, which reaches below the widget.
        if (H < B - 5)
            path.arcTo(QRectF(R + 6, H, 6, 6), -270, 90);
        else
            path.lineTo(R + 6, H);
        path.arcTo(QRectF(R, B - 6, 6, 6), 0, -90);
        path.arcTo(QRectF(0, B - 6, 6, 6), -90, -90);
    }
    path.closeSubpath();
    shapePath = path;
}

void HeaderThumbs::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QPalette pal = palette();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(pal.brush(QPalette::Button));
    ActionSprite *pressed = (prevArrow->flags & Sprite::Pressed)   ? prevArrow
                            : (nextArrow->flags & Sprite::Pressed) ? nextArrow
                                                                   : nullptr;
    if (pressed) {
        QPainterPath arrowRect;
        arrowRect.addRect(QRectF(pressed->pos(), QSizeF(pressed->iconSize())));
        for (const QPolygonF &polygon : shapePath.subtracted(arrowRect).toFillPolygons())
            painter->drawPolygon(polygon, Qt::OddEvenFill);
        painter->setBrush(pal.brush(QPalette::Dark));
        for (const QPolygonF &polygon : shapePath.intersected(arrowRect).toFillPolygons())
            painter->drawPolygon(polygon, Qt::OddEvenFill);
    } else {
        painter->drawPath(shapePath);
    }

    painter->setPen(QPen(pal.brush(QPalette::Window), 1.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const qreal divider = int(nextArrow->x()) + 0.5;
    painter->drawLine(QPointF(divider, 5), QPointF(divider, size().height() - 5));

    if (placeholder.text().isEmpty())
        return;
    painter->setFont(font());
    painter->setClipRect(textArea, Qt::ReplaceClip);
    painter->setPen(pal.color(QPalette::ButtonText).lighter(110));
    const QPointF at = placeholderRect.topLeft();
    painter->drawStaticText(QPointF(int(at.x()), int(at.y())), placeholder);
    const qreal u = int(at.y() + placeholderRect.height() - 2) + 0.5;
    painter->drawLine(QPointF(int(at.x()) + 0.5, u), QPointF(int(at.x() + placeholderRect.width()) + 0.5, u));
    painter->setClipping(false);
}

QRectF HeaderThumbs::boundingRect() const
{
    QRectF r = QGraphicsWidget::boundingRect();
    r.setHeight(thumbs->y() + 1 + thumbs->itemSize.height() - 6);
    return r;
}

QPainterPath HeaderThumbs::shape() const
{
    QPainterPath path;
    path.addRect(boundingRect());
    return path;
}

void HeaderThumbs::updateGeometry()
{
    QGraphicsWidget::updateGeometry();
    QGraphicsItem *parent = parentItem();
    if (parent && parent->type() == HBox::Type)
        static_cast<HBox *>(parent)->updateGeometry();
}

void HeaderThumbs::updatePlaceholder()
{
    const bool readable = provider->isDirReadable();
    const bool known = provider->hasDir();
    // The folder's name comes to rich text.
    const QString name = provider->currentDirName().toHtmlEscaped();
    QString text;
    if (readable && provider->count() < 1)
        text = tr("<i>") + name + " has no images</i>";
    else if (readable)
        text = tr("<i>") + name + "</i>";
    else if (known)
        text = tr("<i>Open ") + name + "</i>";
    else
        text = tr("<i>no thumbnails</i>");

    const QList<QAction *> list = actions();
    if (!readable && known)
        placeholderTip = tr("Try to open <br>") + provider->currentDirNative().toHtmlEscaped();
    else
        placeholderTip = list.size() > 2 ? list.at(2)->toolTip() : QString();

    if (text == placeholder.text())
        return;
    placeholder.setText(text);
    placeholder.prepare(QTransform(), font());
    placeholderRect.setSize(placeholder.size());
    placePlaceholder();
    update();
}

void HeaderThumbs::watchChildren()
{
    if (!scene())
        return;
    // Installing twice would filter every event twice.
    for (QGraphicsItem *child :
         {static_cast<QGraphicsItem *>(thumbs), static_cast<QGraphicsItem *>(scroll)}) {
        child->removeSceneEventFilter(this);
        child->installSceneEventFilter(this);
    }
}

void HeaderThumbs::actionAdded()
{
    const QList<QAction *> list = actions();
    const int n = list.size();
    if (n == 1 || n == 2) {
        ActionSprite *arrow = n == 1 ? prevArrow : nextArrow;
        QAction *action = list.at(n - 1);
        arrow->setAction(action);
        const QList<QSize> sizes = action->icon().availableSizes();
        const int iconWidth = sizes.isEmpty() ? 0 : sizes.first().width();
        // A sprite's parent filters its events already.
        setArrowSize(arrow, QSize(iconWidth + 10, int(size().height())));
    } else if (n == 3) {
        updatePlaceholder();
    } else {
        qCDebug(lcStrip) << "items/HeaderThumbs.cpp" << __LINE__ << "unhandled action add";
    }
}

void HeaderThumbs::actionChanged(QAction *action)
{
    const QList<QAction *> list = actions();
    const bool parentEnabled = !parentItem() || parentItem()->isEnabled();
    if (list.value(0) == action) {
        prevArrow->setEnabled(action->isEnabled() && parentEnabled);
        prevArrow->invalidate();
    } else if (list.value(1) == action) {
        nextArrow->setEnabled(action->isEnabled() && parentEnabled);
        nextArrow->invalidate();
    } else {
        qCDebug(lcStrip) << "items/HeaderThumbs.cpp" << __LINE__ << "unhandled action change";
    }
}

void HeaderThumbs::pointerAt(const QPointF &pos)
{
    if (!textArea.contains(pos)) {
        scrollFade->fadeOut(2000, true);
        return;
    }
    scrollFade->fadeIn(150, false);
    if (placeholder.text().isEmpty())
        return;
    if (QGraphicsView *view = viewOfItem(this)) {
        if (placeholderRect.contains(pos))
            view->setCursor(Qt::PointingHandCursor);
        else
            view->unsetCursor();
    }
}

bool HeaderThumbs::event(QEvent *event)
{
    const QEvent::Type type = event->type();
    switch (type) {
    case QEvent::ActionAdded:
        actionAdded();
        break;
    case QEvent::ActionChanged:
        actionChanged(static_cast<QActionEvent *>(event)->action());
        break;
    case QEvent::ParentChange:
        watchChildren();
        scroll->applyPalette(parentWidget() ? parentWidget()->palette() : palette());
        break;
    case QEvent::GraphicsSceneMouseMove:
    case QEvent::GraphicsSceneHoverEnter:
    case QEvent::GraphicsSceneHoverMove:
    case QEvent::GraphicsSceneHoverLeave:
        pointerAt(eventPos(event));
        break;
    default:
        break;
    }
    if (type == ToolTipEvent::eventType() && !placeholder.text().isEmpty()) {
        auto *tip = static_cast<ToolTipEvent *>(event);
        if (placeholderRect.contains(tip->pos()))
            ToolTipWidget::showText(placeholderTip, QPoint());
        else
            ToolTipWidget::hideLater();
        event->accept();
        return true;
    }
    if (type == GestureScrollEvent::eventType() && !event->isAccepted() && scene()) {
        auto *gesture = static_cast<GestureScrollEvent *>(event);
        gesture->pos = mapToItem(thumbs, gesture->pos);
        return scene()->sendEvent(thumbs, event);
    }
    return QGraphicsWidget::event(event);
}

QVariant HeaderThumbs::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemEnabledHasChanged)
        setStripFollowsOpacity(!value.toBool());
    else if (change == ItemSceneHasChanged)
        watchChildren();
    return QGraphicsWidget::itemChange(change, value);
}

void HeaderThumbs::arrowWheel(int delta)
{
    const int steps = wheel.add(delta, QDateTime::currentMSecsSinceEpoch());
    ActionSprite *arrow = steps > 0 ? prevArrow : nextArrow;
    for (int i = 0; i < qAbs(steps); ++i) {
        if (arrow->action && arrow->action->isEnabled())
            arrow->action->activate(QAction::Trigger);
    }
}

bool HeaderThumbs::arrowEvent(ActionSprite *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress:
    case QEvent::GraphicsSceneMouseDoubleClick:
    case QEvent::GraphicsSceneHoverEnter:
    case QEvent::GraphicsSceneHoverLeave:
        update();
        return false;
    case QEvent::GraphicsSceneMouseMove:
        update();
        if (scene())
            scene()->sendEvent(thumbs, event);
        return false;
    case QEvent::GraphicsSceneMouseRelease:
        thumbs->scrollThumbsInView();
        update();
        return false;
    case QEvent::GraphicsSceneWheel:
        // Browses, never scrolls.
        arrowWheel(static_cast<QGraphicsSceneWheelEvent *>(event)->delta());
        return true;
    default:
        if (event->type() == GestureScrollEvent::eventType()) {
            event->accept();
            return true;
        }
        return false;
    }
}

bool HeaderThumbs::scrollBarEvent(QEvent *event)
{
    Sprite *grip = scroll->grip;
    const bool gripPressed = grip->flags & Sprite::Pressed;
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress: {
        const QPointF p = static_cast<QGraphicsSceneMouseEvent *>(event)->pos();
        if (grip->shape().contains(grip->mapFromParent(p))) {
            if (!gripPressed) {
                grip->flags |= Sprite::Pressed;
                grip->invalidate();
            }
            thumbs->saveScrollAnchor();
            gripPressPos = p;
        }
        return false;
    }
    case QEvent::GraphicsSceneMouseMove:
        if (gripPressed) {
            const QPointF p = mapFromItem(scroll, static_cast<QGraphicsSceneMouseEvent *>(event)->pos());
            const qreal top = thumbs->y() + ThumbsItem::minHeight();
            const qreal bottom = thumbs->y() + ThumbsItem::maxHeight();
            setSizeRatio((p.y() - gripPressPos.y() - top) / (bottom - top));
        }
        return false;
    case QEvent::GraphicsSceneMouseRelease:
        if (gripPressed) {
            grip->flags &= ~Sprite::Pressed;
            grip->invalidate();
        }
        return false;
    case QEvent::GraphicsSceneHoverEnter:
        if (scroll->opacity() > 0)
            scrollFade->fadeIn(0, false);
        return false;
    case QEvent::GraphicsSceneHoverLeave:
        scrollFade->fadeOut(2000, true);
        return false;
    case QEvent::GraphicsSceneWheel:
        return scene() && scene()->sendEvent(thumbs, event);
    default:
        if (event->type() == GestureScrollEvent::eventType() && scene()) {
            auto *gesture = static_cast<GestureScrollEvent *>(event);
            if (!grip->shape().contains(grip->mapFromParent(gesture->pos)))
                return false;
            // The position is in the bar's coordinates.
            gesture->pos = scroll->mapToItem(thumbs, gesture->pos);
            scene()->sendEvent(thumbs, event);
            return true;
        }
        return false;
    }
}

bool HeaderThumbs::sceneEventFilter(QGraphicsItem *watched, QEvent *event)
{
    if (!watched->isEnabled())
        return true;
    if (watched == prevArrow || watched == nextArrow)
        return arrowEvent(static_cast<ActionSprite *>(watched), event);
    if (watched == scroll)
        return scrollBarEvent(event);
    if (watched == thumbs) {
        if (event->type() == QEvent::GraphicsSceneHoverEnter)
            scrollFade->fadeIn(150, false);
        else if (event->type() == QEvent::GraphicsSceneHoverLeave)
            scrollFade->fadeOut(2000, true);
    }
    return false;
}

void HeaderThumbs::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    event->accept();
}

void HeaderThumbs::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Accepted, so the release comes back here.
    event->accept();
}

void HeaderThumbs::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    unsetCursor();
    if (placeholder.text().isEmpty() || !placeholderRect.contains(event->pos()))
        return;
    if (!provider->isDirReadable() && provider->hasDir()) {
        const QString start = provider->currentDirNative();
        const QString title = tr("Open ") + provider->currentDirName();
        const QString chosen = askFolder ? askFolder(this, start, title) : selectFolder(this, start, title);
        // A cancelled dialog answers nothing.
        if (!chosen.isEmpty())
            provider->loadPath(chosen);
        return;
    }
    const QList<QAction *> list = actions();
    if (list.size() > 2)
        list.at(2)->trigger();
}
