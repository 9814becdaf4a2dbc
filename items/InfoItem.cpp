#include "items/InfoItem.h"

#include "items/AlphaIconEngine.h"
#include "items/FadeAnimation.h"
#include "items/Sprite.h"

#include <QGraphicsSceneHoverEvent>
#include <QGraphicsView>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QStyleOptionGraphicsItem>
#include <QTimerEvent>

#include <algorithm>

namespace {

constexpr int hoverFadeDelay = 10000; // ms after the pointer left

} // namespace

TextItem::TextItem(QGraphicsItem *parent)
    : QGraphicsTextItem(parent)
{}

void TextItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    QStyleOptionGraphicsItem plain(*option);
    plain.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    QGraphicsTextItem::paint(painter, &plain, widget);
}

void TextItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsTextItem::mousePressEvent(event);
    event->accept();
}

bool TextItem::sceneEvent(QEvent *event)
{
    if (event->type() == QEvent::GraphicsSceneContextMenu) {
        event->accept();
        return true;
    }
    return QGraphicsTextItem::sceneEvent(event);
}

InfoItem::InfoItem()
    : textItem(new TextItem(this))
    , closeSprite(new ClickSprite<InfoItem>(this))
    , hoverAnimation(new QPropertyAnimation(this, "hoverStr", this))
{
    textItem->setFlag(ItemIsFocusable, false);
    closeSprite->target = this;
    closeSprite->method = &InfoItem::closeClicked;
    hoverAnimation->setStartValue(0.0);
    hoverAnimation->setEndValue(1.0);
    setAcceptHoverEvents(true);
    setVisible(false);
    setCacheMode(ItemCoordinateCache);
}

InfoItem *InfoItem::instance()
{
    // The scene owns the box once it is added; a scene deleted with it leaves no dangling box.
    static QPointer<InfoItem> item;
    if (!item)
        item = new InfoItem;
    return item;
}

void InfoItem::showInfo(const QString &html, const QString &key, const QString &file)
{
    InfoItem *item = instance();
    const Message message{html, key, file};
    if (!item->isVisible()) {
        item->showMessage(message);
        return;
    }
    const auto samePair = [&](const Message &m) { return m.html == html && m.key == key; };
    if ((item->shownHtml == html && item->messageKey == key) ||
        std::any_of(item->queue.begin(), item->queue.end(), samePair))
        return;
    item->queue.append(message);
}

void InfoItem::withdrawAbout(const QString &file)
{
    if (!file.isEmpty())
        instance()->withdraw([&file](const QString &about) { return about == file; });
}

void InfoItem::withdrawAboutFiles()
{
    instance()->withdraw([](const QString &about) { return !about.isEmpty(); });
}

void InfoItem::withdraw(const std::function<bool(const QString &file)> &about)
{
    queue.erase(std::remove_if(queue.begin(), queue.end(), [&](const Message &m) { return about(m.file); }),
                queue.end());
    if (state == Shown && about(messageFile)) {
        unsetViewCursor();
        showNext();
    }
}

void InfoItem::setHoverStr(qreal value)
{
    hoverLevel = value;
    update();
}

QRectF InfoItem::boundingRect() const
{
    const QRectF text = textItem->boundingRect();
    const QRectF textBox(text.x(), text.y(), text.width() + 2 * margin, text.height() + margin);
    const QRectF close = closeSprite->boundingRect();
    const QRectF closeBox(close.x() + textBox.right(), close.y(), close.width() + margin,
                          close.height() + 2 * margin);
    return textBox.united(closeBox);
}

void InfoItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const qreal h = hoverLevel;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(int(90 - 15 * h), int(180 - 30 * h), int(180 - 30 * h), int(100 + 80 * h)));
    painter->drawRoundedRect(boundingRect(), 5, 5);
}

void InfoItem::onLinkHovered(const QString &link)
{
    if (link.isEmpty()) {
        unsetViewCursor();
        return;
    }
    QGraphicsView *view = viewOfItem(this);
    if (view && view->cursor().shape() != Qt::PointingHandCursor)
        view->setCursor(Qt::PointingHandCursor);
}

void InfoItem::onLinkActivated(const QString &link)
{
    // The receiver decides what a link does; the box opens nothing itself.
    emit linkActivated(QUrl(link, QUrl::TolerantMode));
    unsetViewCursor();
    showNext();
}

void InfoItem::closeClicked()
{
    if (!messageKey.isEmpty()) {
        emit linkActivated(QUrl(messageKey, QUrl::TolerantMode));
        unsetViewCursor();
    }
    showNext();
}

void InfoItem::hoverEnterEvent(QGraphicsSceneHoverEvent *)
{
    hovered = true;
    hoverAnimation->setDirection(QAbstractAnimation::Forward);
    if (!animationAtEnd(hoverAnimation))
        hoverAnimation->start();
}

void InfoItem::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    if (!textItem->contains(textItem->mapFromItem(this, event->pos())))
        unsetViewCursor();
}

void InfoItem::hoverLeaveEvent(QGraphicsSceneHoverEvent *)
{
    hovered = false;
    hoverTimer.start(hoverFadeDelay, this);
    unsetViewCursor();
}

void InfoItem::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != hoverTimer.timerId()) {
        QGraphicsObject::timerEvent(event);
        return;
    }
    hoverTimer.stop();
    if (hovered)
        return;
    hoverAnimation->setDirection(QAbstractAnimation::Backward);
    if (!animationAtStart(hoverAnimation))
        hoverAnimation->start();
}

void InfoItem::prepare()
{
    textItem->setDefaultTextColor(QColor(250, 250, 250));
    textItem->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    auto *engine = new AlphaIconEngine;
    const QString mask = QStringLiteral(":/alphas/close.png");
    engine->addMask(mask, QColor(235, 235, 235), QIcon::Normal, QIcon::Off);
    engine->addMask(mask, QColor(255, 255, 255), QIcon::Active, QIcon::Off);
    engine->addMask(mask, QColor(55, 55, 55), QIcon::Selected, QIcon::Off);
    closeSprite->icon = QIcon(engine);
    closeSprite->invalidate();
    closeSprite->setSize(QSize(15, 15));
    connect(textItem, &QGraphicsTextItem::linkHovered, this, &InfoItem::onLinkHovered);
    connect(textItem, &QGraphicsTextItem::linkActivated, this, &InfoItem::onLinkActivated);
    prepared = true;
}

void InfoItem::showMessage(const Message &message)
{
    if (!prepared)
        prepare();
    prepareGeometryChange();
    textItem->setHtml(message.html);
    shownHtml = message.html;
    messageKey = message.key;
    messageFile = message.file;
    textItem->setPos(margin, margin / 2);
    closeSprite->setPos(textItem->x() + textItem->boundingRect().right() + margin, margin / 2);
    setState(Shown);
}

void InfoItem::showNext()
{
    if (!queue.isEmpty()) {
        showMessage(queue.takeLast());
        return;
    }
    setState(Closed);
}

void InfoItem::setState(int value)
{
    state = value;
    if (stateChanged)
        stateChanged();
}

void InfoItem::unsetViewCursor()
{
    if (QGraphicsView *view = viewOfItem(this))
        view->unsetCursor();
}
