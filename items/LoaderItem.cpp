#include "items/LoaderItem.h"

#include "items/FadeAnimation.h"

#include <QApplication>
#include <QGraphicsPixmapItem>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QPropertyAnimation>
#include <QTimerEvent>

namespace {

constexpr int throbberDelay = 400; // ms of loading before the throbber shows
constexpr int finishedFade = 2500; // ms after a load finished
constexpr int leftFade = 2000;     // ms after the pointer left
constexpr int fadeDuration = 2000; // ms
constexpr int turnDuration = 1700; // ms per turn of the throbber
constexpr int dirLoads = 5;        // loads that show the folder box after a folder change
constexpr int clearGap = 5;        // pixels kept above a rectangle to keep clear of

QSizeF sizeOf(const QStaticText &t)
{
    return t.text().isEmpty() ? QSizeF(0, 0) : t.size();
}

} // namespace

LoaderItem::LoaderItem(const QPalette &palette, QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , palette(palette)
    , fadeAnimation(new QPropertyAnimation(this, "opacity", this))
{
    text.setTextFormat(Qt::PlainText);
    dirText.setTextFormat(Qt::PlainText);
    setCacheMode(ItemCoordinateCache);
    setAcceptHoverEvents(true);
    setFiltersChildEvents(true);
    fadeAnimation->setStartValue(1.0);
    fadeAnimation->setEndValue(0.0);
    fadeAnimation->setDuration(fadeDuration);
    hideNow();
}

LoaderItem::~LoaderItem()
{
    stopTimers();
    delayTimer.stop();
}

qreal LoaderItem::throbberAngle() const
{
    return throbber ? throbber->rotation() : 0;
}

void LoaderItem::setThrobberAngle(qreal value)
{
    if (throbber)
        throbber->setRotation(value);
}

QPixmap LoaderItem::tintedMask(const QString &mask, const QString &key, const QColor &color)
{
    // Keyed with the tint: other items tint the same mask in their own colours.
    const QString cacheKey = key + QString::number(color.rgba(), 16);
    QPixmap pixmap;
    if (QPixmapCache::find(cacheKey, &pixmap))
        return pixmap;
    const QImage alpha(mask);
    QImage tinted(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(color);
    tinted.setAlphaChannel(alpha);
    pixmap = QPixmap::fromImage(tinted);
    QPixmapCache::insert(cacheKey, pixmap);
    return pixmap;
}

void LoaderItem::onLoadStarted(QString filename)
{
    if (filename.isEmpty())
        return;
    suppressed = false;
    delayTimer.start(throbberDelay, this);
    setText(QString(), true, false);
    if (dirCountdown > 0) {
        --dirCountdown;
        // A load that finds the item fading or faded drops the folder box at once.
        if (opacity() < 1)
            dirCountdown = 0;
    }
    updateLayout();
    stopTimers();
    showNow();
}

void LoaderItem::onLoadFinished()
{
    delayTimer.stop();
    throbberWanted = false;
    hideThrobber();
    if (!(flags & (ThrobberHot | Italic)))
        fadeTimer.start(finishedFade, this);
}

void LoaderItem::onLoadCanceled()
{
    fadeTimer.stop();
    delayTimer.stop();
    throbberWanted = false;
    hideThrobber();
}

void LoaderItem::onDirnameChanged(QString dirname)
{
    dirCountdown = dirLoads;
    setDirText(dirname);
    updateLayout();
    stopTimers();
    showNow();
}

void LoaderItem::displayMessage(QString msg, int delay)
{
    hideThrobber();
    text.setText(msg);
    flags = quint8((flags | Italic) & ~Large);
    if (!msg.isEmpty()) {
        text.prepare(QTransform(), textFont());
        prepareGeometryChange();
        updateLayout();
    }
    if (delay != 0) {
        messageTimer.start(delay, this);
        return;
    }
    updateLayout();
    stopTimers();
    showNow();
}

void LoaderItem::displayMessage(QString msg)
{
    displayMessage(msg, 0);
}

void LoaderItem::withdrawMessage(const QString &msg)
{
    if (!(flags & Italic) || text.text() != msg)
        return;
    messageTimer.stop();
    setText(QString(), false, false);
    prepareGeometryChange();
    updateLayout();
    if (!throbberShown())
        hideNow();
}

void LoaderItem::displayFileAndDir(QString filename, QString directory)
{
    updateLayout();
    stopTimers();
    showNow();
    setText(filename, true, false);
    dirCountdown = dirLoads;
    setDirText(directory);
    updateLayout();
    stopTimers();
    showNow();
    delayTimer.start(200, this);
}

void LoaderItem::setTargetRect(QRectF rect)
{
    targetRect = rect;
    updateLayout();
}

void LoaderItem::setClearOf(const QRectF &rect)
{
    if (rect == clearOf)
        return;
    clearOf = rect;
    updateLayout();
}

void LoaderItem::supressThrobber(bool suppress)
{
    suppressed = suppress;
    updateThrobber();
}

QRectF LoaderItem::boundingRect() const
{
    const QSizeF ts = sizeOf(text);
    const QSizeF ds = sizeOf(dirText);
    const qreal width = qMax(qMax(ts.width() + ts.height() + 6, ds.width() + ds.height() + 6), minimumWidth);
    return QRectF(0, 0, width, (ts.height() + 6) + 5 + (ds.height() + 6));
}

void LoaderItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    QColor fill = palette.color(QPalette::Button);
    fill.setAlpha(190);
    painter->setBrush(fill);
    if (throbberShown() && (flags & ThrobberHot)) {
        const QPixmap close = tintedMask(QStringLiteral(":/alphas/close.png"), QStringLiteral("close"),
                                         palette.color(QPalette::WindowText));
        const QRectF r(throbber->pos(), throbber->boundingRect().size());
        painter->drawEllipse(r);
        painter->drawPixmap(int(r.left() + r.width() * 0.5 - close.width() / 2),
                            int(r.top() + r.height() * 0.5 - close.height() / 2), close);
    }
    const bool hasText = !text.text().isEmpty();
    const bool hasDir = dirCountdown >= 1;
    if (hasText) {
        painter->drawRoundedRect(QRectF(int(textRect.left()), int(textRect.top() - 3), int(textRect.width()),
                                        int(textRect.height())),
                                 textRect.height() / 2, textRect.height() / 2);
    }
    if (hasDir) {
        painter->drawRoundedRect(
            QRectF(int(dirRect.left()), int(dirRect.top() - 3), int(dirRect.width()), int(dirRect.height())),
            3, 3);
    }
    const QRectF b = boundingRect();
    painter->setPen(palette.color(QPalette::WindowText));
    if (hasText) {
        painter->setFont(textFont());
        painter->drawStaticText(int(b.width() / 2 - text.size().width() / 2), int(textRect.top()), text);
    }
    if (hasDir) {
        painter->setFont(QApplication::font());
        painter->drawStaticText(int(dirRect.left() + dirRect.width() / 2 - dirText.size().width() / 2),
                                int(dirRect.top()), dirText);
    }
}

bool LoaderItem::sceneEventFilter(QGraphicsItem *watched, QEvent *event)
{
    if (!throbber || watched != throbber)
        return false;
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress:
    case QEvent::GraphicsSceneMouseMove:
    case QEvent::GraphicsSceneMouseRelease: {
        auto *e = static_cast<QGraphicsSceneMouseEvent *>(event);
        e->setPos(throbber->mapToParent(e->pos()));
        if (event->type() == QEvent::GraphicsSceneMousePress)
            mousePressEvent(e);
        else if (event->type() == QEvent::GraphicsSceneMouseMove)
            mouseMoveEvent(e);
        else
            mouseReleaseEvent(e);
        return true;
    }
    case QEvent::GraphicsSceneHoverMove: {
        auto *e = static_cast<QGraphicsSceneHoverEvent *>(event);
        e->setPos(throbber->mapToParent(e->pos()));
        hoverMoveEvent(e);
        return true;
    }
    default:
        return false;
    }
}

void LoaderItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if ((flags & Hovered) && !throbberShown())
        hideNow();
    // A throbber that appeared under a resting pointer had no hover to mark it.
    if (throbberShown() && overThrobber(event->pos())) {
        flags |= ThrobberHot;
        update();
    }
    // A click on a message removes it and also reaches the item under it.
    event->setAccepted(throbberShown());
}

void LoaderItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (throbberShown() && overThrobber(event->pos()))
        flags |= ThrobberHot;
    else
        flags &= ~ThrobberHot;
    update();
}

void LoaderItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *)
{
    if (!(flags & ThrobberHot))
        return;
    flags &= ~ThrobberHot;
    emit canceled();
    update();
}

void LoaderItem::hoverEnterEvent(QGraphicsSceneHoverEvent *event)
{
    flags |= Hovered;
    if (throbber && overThrobber(event->pos())) {
        flags |= ThrobberHot;
        update();
    }
}

void LoaderItem::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    if (throbber && overThrobber(event->pos()))
        flags |= ThrobberHot;
    else
        flags &= ~ThrobberHot;
    update();
}

void LoaderItem::hoverLeaveEvent(QGraphicsSceneHoverEvent *)
{
    flags &= ~Hovered;
    if (flags & ThrobberHot) {
        flags &= ~ThrobberHot;
        update();
    }
    if (throbberShown())
        return;
    if (!delayTimer.isActive() && !(flags & Italic) && !fadeTimer.isActive())
        fadeTimer.start(leftFade, this);
}

void LoaderItem::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == delayTimer.timerId()) {
        delayTimer.stop();
        throbberWanted = true;
        updateThrobber();
    } else if (event->timerId() == fadeTimer.timerId()) {
        fadeTimer.stop();
        if (throbberShown() || delayTimer.isActive())
            return;
        fadeAnimation->setDirection(QAbstractAnimation::Forward);
        if (!animationAtEnd(fadeAnimation))
            fadeAnimation->start();
    } else if (event->timerId() == messageTimer.timerId()) {
        messageTimer.stop();
        fadeAnimation->setDirection(QAbstractAnimation::Backward);
        if (!animationAtStart(fadeAnimation))
            fadeAnimation->start();
    } else {
        QGraphicsObject::timerEvent(event);
    }
}

void LoaderItem::showNow()
{
    fadeAnimation->setDirection(QAbstractAnimation::Forward);
    fadeAnimation->start();
    fadeAnimation->setCurrentTime(0);
    fadeAnimation->stop();
}

void LoaderItem::hideNow()
{
    fadeAnimation->setDirection(QAbstractAnimation::Forward);
    fadeAnimation->start();
    fadeAnimation->setCurrentTime(fadeAnimation->totalDuration());
    fadeAnimation->stop();
}

QFont LoaderItem::textFont() const
{
    QFont font = QApplication::font();
    if (flags & Large)
        font.setPixelSize(font.pixelSize() + 2);
    font.setItalic(flags & Italic);
    return font;
}

void LoaderItem::setText(const QString &s, bool large, bool italic)
{
    text.setText(s);
    flags = quint8((flags & ~(Large | Italic)) | (large ? Large : 0) | (italic ? Italic : 0));
    if (s.isEmpty())
        return;
    text.prepare(QTransform(), textFont());
    prepareGeometryChange();
    updateLayout();
}

void LoaderItem::setDirText(const QString &name)
{
    dirText.setText(QLatin1Char('[') + name + QLatin1Char(']'));
    dirText.prepare(QTransform(), QApplication::font());
    prepareGeometryChange();
    updateLayout();
}

void LoaderItem::hideThrobber()
{
    if (!throbber)
        return;
    throbber->setVisible(false);
    throbberAnimation->stop();
}

void LoaderItem::updateLayout()
{
    const QRectF b = boundingRect();
    const QSizeF ts = sizeOf(text);
    const QSizeF ds = sizeOf(dirText);
    if (!text.text().isEmpty()) {
        const qreal h = ts.height() + 6;
        const qreal w = ts.width() + h;
        textRect = QRectF(b.width() / 2 - w / 2, 0, w, h);
    } else {
        textRect = QRectF();
    }
    const qreal dirWidth = ds.width() + 12;
    dirRect = QRectF(b.width() / 2 - dirWidth / 2, textRect.height() + 5, dirWidth, ds.height() + 6);
    if (throbber) {
        const QRectF t = throbber->boundingRect();
        // Level with the folder box as painted, 3 pixels above dirRect.
        const qreal top = dirRect.top() - 3 - (t.height() - dirRect.height()) / 2;
        const qreal left = dirCountdown < 1 ? b.width() / 2 - t.width() / 2 : dirRect.left() - t.width() - 5;
        throbber->setPos(left, top);
    }
    QPointF at(int(targetRect.width() * 0.5 - b.width() * 0.5),
               int(targetRect.height() - targetRect.height() * 0.05 - b.height()));
    // The throbber stands left of the folder box, outside the item's box.
    const QRectF extent = throbber ? b | QRectF(throbber->pos(), throbber->boundingRect().size()) : b;
    if (!clearOf.isEmpty() && extent.translated(at).intersects(clearOf.adjusted(0, -clearGap, 0, 0)))
        at.setY(int(clearOf.top() - clearGap - extent.bottom()));
    setPos(at);
    update();
}

void LoaderItem::updateThrobber()
{
    if (suppressed || !throbberWanted) {
        hideThrobber();
        return;
    }
    if (!throbber) {
        const QPixmap mask = tintedMask(QStringLiteral(":/alphas/throb-m.png"), QStringLiteral("throb"),
                                        palette.color(QPalette::WindowText));
        QPixmap pixmap(mask.size());
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 150));
        p.drawEllipse(QRectF(pixmap.rect()));
        p.drawPixmap(0, 0, mask);
        p.end();
        throbber = new QGraphicsPixmapItem(pixmap, this);
        throbber->setTransformOriginPoint(throbber->boundingRect().center());
        throbber->setTransformationMode(Qt::SmoothTransformation);
        // The item's own painting (the close button) lies over it.
        throbber->setFlag(ItemStacksBehindParent);
        throbber->setAcceptHoverEvents(true);
        throbberAnimation = new QPropertyAnimation(this, "throbberAngle", this);
        throbberAnimation->setStartValue(0.0);
        throbberAnimation->setEndValue(360.0);
        throbberAnimation->setDuration(turnDuration);
        throbberAnimation->setLoopCount(-1);
    }
    updateLayout();
    throbber->setVisible(true);
    throbberAnimation->start();
}

bool LoaderItem::throbberShown() const
{
    return throbber && throbber->isVisible();
}

bool LoaderItem::overThrobber(const QPointF &pos) const
{
    return throbber->contains(throbber->mapFromParent(pos));
}

void LoaderItem::stopTimers()
{
    fadeTimer.stop();
    messageTimer.stop();
}
