#include "movie/PeekThumb.h"

#include "app/FImage.h"
#include "app/Names.h"
#include "app/QueuedWorker.h"
#include "db/DbEntryList.h"
#include "db/ThumbLevels.h"
#include "gl/ThumbRequests.h"
#include "items/LoaderItem.h"
#include "items/ToolTipEvent.h"

#include <QAction>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>

namespace {

constexpr int popupWidth = 139;
constexpr int popupBodyHeight = 131; // plus the gap
constexpr int imageWidth = 128;
constexpr int imageHeight = 96;
constexpr qreal cornerSize = 15; // of the body's rounded corners
constexpr int throbberDelay = 200;
constexpr int thumbLevel = 1; // the 128-pixel level
constexpr int thumbFlags = ThumbLevels::AsFImage | ThumbLevels::AsRGBTopDown;

// A rectangle whose corners are arcs in squares of the given sides (0 or less: square).
QPainterPath roundedBox(const QRectF &r, qreal topLeft, qreal topRight, qreal bottomRight, qreal bottomLeft)
{
    QPainterPath path;
    path.moveTo(r.left() + qMax<qreal>(topLeft, 0) / 2, r.top());
    if (topRight > 0) {
        path.lineTo(r.right() - topRight / 2, r.top());
        path.arcTo(QRectF(r.right() - topRight, r.top(), topRight, topRight), 90, -90);
    } else {
        path.lineTo(r.topRight());
    }
    if (bottomRight > 0) {
        path.lineTo(r.right(), r.bottom() - bottomRight / 2);
        path.arcTo(QRectF(r.right() - bottomRight, r.bottom() - bottomRight, bottomRight, bottomRight), 0,
                   -90);
    } else {
        path.lineTo(r.bottomRight());
    }
    if (bottomLeft > 0) {
        path.lineTo(r.left() + bottomLeft / 2, r.bottom());
        path.arcTo(QRectF(r.left(), r.bottom() - bottomLeft, bottomLeft, bottomLeft), 270, -90);
    } else {
        path.lineTo(r.bottomLeft());
    }
    if (topLeft > 0) {
        path.lineTo(r.left(), r.top() + topLeft / 2);
        path.arcTo(QRectF(r.left(), r.top(), topLeft, topLeft), 180, -90);
    } else {
        path.lineTo(r.topLeft());
    }
    path.closeSubpath();
    return path;
}

// The corner beside an arrow base that comes within half a corner of the body's side.
qreal cornerBeside(qreal distance)
{
    return distance < cornerSize / 2 ? 2 * distance : cornerSize;
}

} // namespace

PeekThumb::PeekThumb(QGraphicsItem *parent, int gap)
    : QGraphicsWidget(parent)
    , thumbRequests(DbThumbRequests::shared())
    , gap(gap)
{
    setFlag(ItemUsesExtendedStyleOption, false);
    setCacheMode(ItemCoordinateCache);
    setInteractive(false);
    resize(popupWidth, gap + popupBodyHeight);
}

PeekThumb::~PeekThumb()
{
    delayTimer.stop();
    if (asked && thumbRequests)
        thumbRequests->cancelRequests(this);
}

void PeekThumb::setInteractive(bool on)
{
    setAcceptedMouseButtons(on ? Qt::LeftButton : Qt::NoButton);
    setAcceptHoverEvents(on);
    setEnabled(on);
}

void PeekThumb::setAbove(bool on)
{
    isAbove = on;
}

void PeekThumb::setNumber(int n)
{
    if (n == number)
        return;
    number = n;
    update();
}

void PeekThumb::setTitle(const QString &text)
{
    if (text == title)
        return;
    title = text;
    update();
}

void PeekThumb::moveToAnchor(const QPointF &anchor, const QRectF &bounds)
{
    QGraphicsItem *parent = parentItem();
    const QSizeF s = size();
    QPointF p(anchor.x() - s.width() / 2, isAbove ? anchor.y() - s.height() : anchor.y());
    if (parent)
        p = parent->mapToScene(p);
    p.setX(qMax(bounds.left(), qMin(p.x(), bounds.left() + bounds.width() - s.width())));
    if (parent)
        p = parent->mapFromScene(p);
    setPos(qRound(p.x()), qRound(p.y()));

    const QPointF local = parent ? mapFromParent(anchor) : mapFromScene(anchor);
    QPoint newTip = local.toPoint();
    newTip.ry() += isAbove ? -gap : gap;
    if (newTip == tip)
        return;
    tip = newTip;
    update();
}

void PeekThumb::setFile(const QString &name)
{
    setTitle(name);
    pixmap = QPixmap();
    if (throbAnimation) {
        delayTimer.stop();
        throbAnimation->stop();
        isThrobbing = false;
    }
    update();
    pagesCount = 0;
    if (!delayTimer.isActive())
        delayTimer.start(throbberDelay, this);
    if (!thumbRequests)
        return;
    asked = true;
    thumbRequests->requestThumbs(this, ThumbAnswer, {name}, thumbLevel, thumbFlags);
    if (name.section(QLatin1Char('.'), -1).compare(QLatin1String("gif"), Qt::CaseInsensitive) == 0 &&
        name.contains(QLatin1Char('.')))
        thumbRequests->queueEntries(this, PagesAnswer, {name}, {EntryKeys::pages});
}

void PeekThumb::setPixmap(const QPixmap &pm)
{
    pixmap = pm;
    stopThrobber();
    update();
}

void PeekThumb::showThrobber(int delayMs)
{
    if (!pixmap.isNull())
        return;
    if (delayMs < 1)
        startThrobber();
    else if (!delayTimer.isActive())
        delayTimer.start(delayMs, this);
}

void PeekThumb::stopThrobber()
{
    if (!throbAnimation)
        return;
    delayTimer.stop();
    throbAnimation->stop();
    isThrobbing = false;
    update();
}

void PeekThumb::refresh()
{
    update();
}

QPixmap PeekThumb::playIcon()
{
    if (playIconCache.isNull())
        playIconCache =
            LoaderItem::tintedMask(QStringLiteral(":/alphas/play-small2-m@2x.png"),
                                   QStringLiteral("play-small2"), palette().color(QPalette::Window));
    return playIconCache;
}

void PeekThumb::setThrobRotation(qreal value)
{
    throbRot = value;
    update();
}

QRectF PeekThumb::bodyRect() const
{
    const qreal h = size().height() - gap - 5;
    return QRectF(0, isAbove ? 0 : gap + 5, size().width(), h);
}

QRect PeekThumb::imageRect() const
{
    return QRect(5, isAbove ? 5 : gap + 10, imageWidth, imageHeight);
}

int PeekThumb::contentBottom() const
{
    return isAbove ? 100 : gap + 105;
}

QRectF PeekThumb::titleRect() const
{
    return QRectF(QPointF(5, contentBottom()), QPointF(132, bodyRect().bottom() + 2));
}

QPainterPath PeekThumb::outline() const
{
    const QRectF body = bodyRect();
    const qreal edge = isAbove ? body.bottom() : body.top();
    const qreal arrow = qAbs(tip.y() - edge);
    const qreal w = size().width();
    const qreal left = qBound<qreal>(0, tip.x() - arrow, w);
    const qreal right = qBound<qreal>(0, tip.x() + arrow, w);
    const qreal nearLeft = cornerBeside(left - body.left());
    const qreal nearRight = cornerBeside(body.right() - right);
    const QPainterPath box = isAbove ? roundedBox(body, cornerSize, cornerSize, nearRight, nearLeft)
                                     : roundedBox(body, nearLeft, nearRight, cornerSize, cornerSize);
    QPainterPath triangle;
    triangle.moveTo(tip);
    triangle.lineTo(left, edge);
    triangle.lineTo(right, edge);
    triangle.closeSubpath();
    return box.united(triangle);
}

void PeekThumb::startThrobber()
{
    if (throbberPixmap.isNull())
        throbberPixmap = LoaderItem::tintedMask(QStringLiteral(":/alphas/throb-m.png"),
                                                QStringLiteral("throb"), palette().color(QPalette::Window));
    if (!throbAnimation) {
        throbAnimation = new QPropertyAnimation(this, "throbRot", this);
        throbAnimation->setStartValue(0.0);
        throbAnimation->setEndValue(360.0);
        throbAnimation->setDuration(1700);
        throbAnimation->setLoopCount(-1);
    }
    throbAnimation->start();
    isThrobbing = true;
    update();
}

void PeekThumb::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != delayTimer.timerId()) {
        QGraphicsWidget::timerEvent(event);
        return;
    }
    delayTimer.stop();
    if (pixmap.isNull())
        startThrobber();
}

void PeekThumb::setupSaveArea()
{
    const qreal h = size().height();
    const int top = isAbove ? 101 : gap + 106;
    const int side = isAbove ? int(h - 100 - (gap + 5)) : int(h - (gap + 105));
    saveArea.region = QRect(0, top, side, side);
    saveArea.changed = [this] { refresh(); };
    QAction *action = actions().last();
    saveArea.clicked = [action] { action->activate(QAction::Trigger); };
}

void PeekThumb::onResult(int userValue, const QVariant &value)
{
    const DbEntryList list = value.value<DbEntryList>();
    if (userValue == ThumbAnswer) {
        if (list.isEmpty()) {
            pixmap = QPixmap();
        } else {
            const FImage thumb = list.first().value(EntryKeys::thumb).value<FImage>();
            pixmap = QPixmap::fromImage(thumb.isNull() ? QImage() : thumb.qimage());
        }
        // Also before the throbber's first use: an answer without a thumbnail must not let
        // the pending delay start it.
        delayTimer.stop();
        if (throbAnimation) {
            throbAnimation->stop();
            isThrobbing = false;
        }
        update();
    } else if (userValue == PagesAnswer && !list.isEmpty()) {
        pagesCount = list.first().value(EntryKeys::pages).toInt();
        update();
    }
}

bool PeekThumb::event(QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QueuedWorker::ResultEvent::eventType()) {
        const auto *result = static_cast<QueuedWorker::ResultEvent *>(event);
        onResult(result->userValue, result->result);
        return true;
    }
    if (type == QEvent::ActionAdded) {
        setupSaveArea();
        update();
    } else if (type == QEvent::ActionChanged) {
        update();
    } else if (type == ToolTipEvent::eventType()) {
        setToolTip(saveArea.flags & ClickArea<QRect>::Hovered ? QStringLiteral("<b>Save</b> frame...")
                                                              : QString());
    }
    return QGraphicsWidget::event(event);
}

void PeekThumb::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setRenderHint(QPainter::Antialiasing);
    QFont textFont = font();
    if (textFont.pixelSize() > 0)
        textFont.setPixelSize(textFont.pixelSize() - 3);
    else
        textFont.setPointSizeF(textFont.pointSizeF() - 3);
    painter->setFont(textFont);
    const QPalette colours = palette();

    painter->setPen(Qt::NoPen);
    painter->setBrush(colours.base());
    painter->drawPath(outline());

    const QRect image = imageRect();
    const int middle = (image.top() + contentBottom()) / 2;
    if (isThrobbing && !throbberPixmap.isNull()) {
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->translate(68, middle);
        painter->rotate(throbRot);
        painter->drawPixmap(-throbberPixmap.width() / 2, -throbberPixmap.height() / 2, throbberPixmap);
        painter->restore();
    }

    QPainterPath imageArea;
    imageArea.addRoundedRect(QRectF(image), 5, 5);
    painter->setClipPath(imageArea);
    if (!pixmap.isNull())
        painter->drawPixmap(69 - pixmap.width() / 2, middle - pixmap.height() / 2 + 1, pixmap);

    const QString numberText = QString::number(number);
    const QFontMetrics metrics(textFont);
    const QRect numberBounds = metrics.boundingRect(QRect(), Qt::AlignCenter, numberText);
    const QRectF numberBox(QPointF(5, image.top()),
                           QPointF(numberBounds.width() + 12, image.top() + numberBounds.height() + 1));
    painter->setBrush(colours.button());
    painter->drawPath(roundedBox(numberBox, 0, 0, 8, 0));
    painter->setClipping(false);

    const QColor text = isEnabled() ? colours.buttonText().color() : colours.buttonText().color().darker(135);
    painter->setPen(text);
    painter->drawText(numberBox, Qt::AlignCenter, numberText);

    if (pagesCount > 1) {
        const QRectF badge(QPointF(5, image.top() + 79), QPointF(27, image.top() + 96));
        painter->setPen(Qt::NoPen);
        painter->drawPath(roundedBox(badge, 0, 8, 0, 8));
        const QPixmap play = playIcon();
        const QSizeF playSize = play.size() / play.devicePixelRatio();
        painter->drawPixmap(
            QPointF(badge.center().x() - playSize.width() / 2, badge.center().y() - playSize.height() / 2),
            play);
    }

    painter->setPen(QPen(colours.buttonText().color().darker(135), 1.5));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(imageArea.translated(0.5, 0.5));

    painter->setPen(text);
    const QRectF titleArea = titleRect();
    if (metrics.boundingRect(title).width() > imageWidth) {
        painter->save();
        painter->setClipRect(titleArea);
        painter->drawText(titleArea, Qt::AlignLeft | Qt::AlignVCenter, title);
        painter->restore();
    } else {
        painter->drawText(titleArea, Qt::AlignCenter, title);
    }

    if (!saveArea.region.isValid() || !isHovered || actions().isEmpty())
        return;
    const unsigned flags = saveArea.flags;
    const QIcon::Mode mode = flags & ClickArea<QRect>::Disabled ? QIcon::Disabled
                             : (flags & ClickArea<QRect>::Hovered) && (flags & ClickArea<QRect>::Pressed)
                                 ? QIcon::Selected
                             : flags & ClickArea<QRect>::Hovered ? QIcon::Active
                                                                 : QIcon::Normal;
    const QIcon::State state = flags & ClickArea<QRect>::Checked ? QIcon::On : QIcon::Off;
    const QPixmap icon = actions().last()->icon().pixmap(QSize(1, 1), mode, state);
    const QRect r = saveArea.region;
    painter->drawPixmap(r.left() + (r.width() - icon.width()) / 2, r.top() + (r.height() - icon.height()) / 2,
                        icon);
}

void PeekThumb::hoverEnterEvent(QGraphicsSceneHoverEvent *event)
{
    saveArea.setHovered(saveArea.contains(event->pos().toPoint()));
    isHovered = true;
    update();
}

void PeekThumb::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    saveArea.setHovered(saveArea.contains(event->pos().toPoint()));
}

void PeekThumb::hoverLeaveEvent(QGraphicsSceneHoverEvent *)
{
    saveArea.setHovered(false);
    isHovered = false;
    update();
}

void PeekThumb::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // A press anywhere but on the save button closes the popup.
    if (!saveArea.mousePress(event))
        close();
}

void PeekThumb::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    saveArea.setHovered(saveArea.contains(event->pos().toPoint()));
}

void PeekThumb::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    saveArea.mouseRelease(event->pos().toPoint());
}
