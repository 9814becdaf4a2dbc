#include "items/Thumb.h"

#include "app/ColorText.h"
#include "app/LogCategories.h"
#include "items/TooltipText.h"

#include <QGraphicsWidget>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmapCache>

namespace {

const QString smallPlayMask = QStringLiteral(":/alphas/play-small2-m.png");
const QString largePlayMask = QStringLiteral(":/alphas/play-small2-m@2x.png");

// The cell colour filling a white alpha mask.
QPixmap tintedMask(const QString &maskPath, const QColor &colour)
{
    QImage mask(maskPath);
    // The "@2x" name would halve the drawn size; the strip draws masks at their pixel size.
    mask.setDevicePixelRatio(1);
    QImage tinted(mask.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(colour);
    tinted.setAlphaChannel(mask.convertToFormat(QImage::Format_Alpha8));
    return QPixmap::fromImage(tinted);
}

} // namespace

Thumb::Thumb(QGraphicsItem *parent, uint id, const QString &name, int margin)
    : QGraphicsItem(parent)
    , id(id)
    , name(name)
    , margin(margin)
    , brush(hostPalette(this).brush(QPalette::Window))
{
    setCacheMode(ItemCoordinateCache);
    // The strip tracks hovering for all its cells.
    setAcceptHoverEvents(false);
    setFlag(ItemStacksBehindParent, true);
    setFlag(ItemUsesExtendedStyleOption, false);
    setFlag(ItemSendsScenePositionChanges, false);
    setFlag(ItemSendsGeometryChanges, false);
    dashPen.setWidthF(2);
    dashPen.setCapStyle(Qt::FlatCap);
    dashPen.setDashPattern({1, 1});
    dashPen.setDashOffset(1);
    checkAnimated();
}

Thumb::~Thumb() = default;

QPalette Thumb::hostPalette(const QGraphicsItem *item)
{
    const QGraphicsWidget *widget = item->parentWidget();
    return widget ? widget->palette() : QGuiApplication::palette();
}

int Thumb::boundingWidth() const
{
    return qRound((size - 3) * 1.333) + 2 * margin + 4;
}

QRectF Thumb::boundingRect() const
{
    return QRectF(0, 0, boundingWidth(), size);
}

bool Thumb::contains(const QPointF &p) const
{
    return boundingRect().translated(1, 1).contains(p);
}

void Thumb::setSize(int s)
{
    if (s == size)
        return;
    prepareGeometryChange();
    rendered = false;
    size = s;
    update();
    sizeFactor = (s - 32) / 63.0;
    imageRect = QRect(margin, 1, boundingWidth() - 2 * margin - 4, s - 3);
    outline = QPainterPath();
    outline.addRoundedRect(
        QRectF(imageRect.left() - 0.5, imageRect.top() + 0.5, imageRect.width(), imageRect.height()), 3, 3);
    const int m = int(8 * sizeFactor + 10);
    markerRect = QRect(imageRect.left() - 1, imageRect.bottom() + 2 - m, int(1.3 * m), m);
}

void Thumb::setImage(const FImage &img)
{
    rendered = false;
    if (img.isNull() && !image.isNull()) {
        image = FImage();
        cache = QPixmap();
    } else {
        image = img;
    }
    update();
}

void Thumb::checkAnimated()
{
    frameCount = 0;
    playIconSmall = QPixmap();
    playIconLarge = QPixmap();
    animKind = 0;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0 && name.mid(dot).toLower() == QLatin1String(".gif"))
        animKind = 2;
}

void Thumb::renderCache()
{
    if (rendered)
        return;
    const QRectF bounds = boundingRect();
    cache = QPixmap(int(bounds.width()), int(bounds.height()));
    cache.fill(Qt::transparent);
    QPainter painter(&cache);
    drawThumb(&painter, true);
    painter.end();
    rendered = true;
    update();
}

void Thumb::drawThumb(QPainter *p, bool smooth)
{
    p->setRenderHint(QPainter::Antialiasing, true);
    if (!image.isNull()) {
        QImage picture = image.qimage();
        const qreal aspect = qreal(picture.width()) / picture.height();
        const bool clipped = p->hasClipping();
        const QPainterPath oldClip = p->clipPath();
        p->setClipPath(clipped ? outline.intersected(oldClip) : outline, Qt::ReplaceClip);

        const int rw = imageRect.width();
        const int rh = imageRect.height();
        const int iw = picture.width();
        const int ih = picture.height();
        int w = iw;
        int h = ih;
        int left = 0;
        int top = 0;
        if (aspect >= 1) {
            if (iw > rh) {
                w = int(rh * aspect);
                h = rh;
            }
            left = imageRect.left() + rw / 2 - w / 2;
            top = imageRect.top() + rh / 2 - h / 2;
        } else {
            if (iw > rw) {
                w = rw;
                h = int(rw / aspect);
            }
            left = imageRect.left() + rw / 2 - w / 2;
            // A third down the picture sits at the middle of the rectangle.
            top = int((imageRect.top() + rh / 2) - 0.333 * h);
        }
        if (smooth && (w != iw || h != ih))
            picture = picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        p->drawImage(QRect(left, top, w, h), picture, picture.rect());

        if (clipped)
            p->setClipPath(oldClip, Qt::ReplaceClip);
        else
            p->setClipping(false);
    }

    if (animKind != 0 && frameCount > 1) {
        const QRect &r = markerRect;
        p->setBrush(hostPalette(this).brush(QPalette::Button));
        p->setPen(Qt::NoPen);
        QPainterPath tab;
        tab.moveTo(r.left(), r.top());
        tab.arcTo(QRectF(r.right() - 6, r.top(), 6, 6), -270, -90);
        tab.lineTo(r.right(), r.bottom());
        tab.arcTo(QRectF(r.left(), r.bottom() - 6, 6, 6), -90, -90);
        tab.closeSubpath();
        p->drawPath(tab);
        const QPixmap icon = playIcon();
        p->drawPixmap(r.left() + (r.right() - r.left() + 1) / 2 - icon.width() / 2,
                      r.top() + (r.bottom() - r.top() + 1) / 2 - icon.height() / 2, icon);
    }

    p->setPen(
        QPen(brush.color().darker(115), 1 + 0.75 * sizeFactor, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p->setBrush(Qt::NoBrush);
    p->drawPath(outline);
}

QPixmap Thumb::playIcon()
{
    const bool small = sizeFactor < 0.25;
    QPixmap &icon = small ? playIconSmall : playIconLarge;
    if (icon.isNull()) {
        const QString key = QLatin1String(small ? "plsmall" : "plsmall2x") + colorToText(brush.color());
        if (!QPixmapCache::find(key, &icon)) {
            icon = tintedMask(small ? smallPlayMask : largePlayMask, brush.color());
            QPixmapCache::insert(key, icon);
        }
    }
    return icon;
}

QString Thumb::toolTipAt(const QPointF &pos) const
{
    if (animKind != 0 && frameCount > 1 && markerRect.contains(qRound(pos.x()), qRound(pos.y())))
        return QStringLiteral("<b>Animation</b><br><small>(%1 frames)</small>").arg(frameCount);
    const QString hint = TooltipText::withHint(
        QStringLiteral(":/bulb.png"), QStringLiteral("Drag <b>upwards</b> for <b>drag-and-drop</b>"));
    QString text = name.toHtmlEscaped();
    if (imageWidth >= 1 && imageHeight >= 1)
        text += QStringLiteral(" (%1x%2)").arg(imageWidth).arg(imageHeight);
    return text + hint;
}

QRectF Thumb::innerRect() const
{
    const int w = imageRect.width();
    const int h = imageRect.height();
    return QRectF(imageRect.left() - 0.5 + w / 6, imageRect.top() + 0.5 + h / 5, w - 2 * (w / 6),
                  h - 2 * (h / 5));
}

void Thumb::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    QColor translucent = brush.color();
    if (selected) {
        translucent.setAlphaF(0.8);
        painter->setBrush(translucent);
        painter->drawPath(outline);
    }
    const QRectF bounds = boundingRect();
    if (rendered)
        painter->drawPixmap(QRectF(0, 0, int(bounds.width()), int(bounds.height())), cache,
                            QRectF(cache.rect()));
    else
        drawThumb(painter, false);

    const QColor colour = brush.color();
    if (hovered && !mirror) {
        painter->setRenderHint(QPainter::Antialiasing, true);
        QPen pen(colour, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        painter->setPen(pen);
        QPainterPath inner;
        inner.addRoundedRect(innerRect(), 3, 3);
        if (selected) {
            QColor frameColour = colour;
            frameColour.setAlphaF(0.65);
            painter->setBrush(frameColour);
            painter->drawPath(outline.subtracted(inner));
        } else {
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(inner);
            pen.setWidthF(2.25);
            painter->setPen(pen);
            painter->drawPath(outline);
        }
    }

    if (!selected)
        return;
    const qreal l = imageRect.left() - 0.5;
    const qreal t = imageRect.top() + 0.5;
    const int w = imageRect.width();
    const int h = imageRect.height();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    QPainterPath brackets;
    brackets.moveTo(l - 1, t + 4);
    brackets.lineTo(l - 4, t + 6);
    brackets.lineTo(l - 4, t + h - 6);
    brackets.lineTo(l - 1, t + h - 4);
    brackets.moveTo(l + w + 1, t + 4);
    brackets.lineTo(l + w + 4, t + 6);
    brackets.lineTo(l + w + 4, t + h - 6);
    brackets.lineTo(l + w + 1, t + h - 4);
    painter->drawPath(brackets);

    const QPen ring(colour, 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter->setPen(ring);
    painter->drawPath(outline);

    dashPen.setBrush(brush);
    painter->setPen(dashPen);
    painter->drawLine(QPointF(l - 2.5, t + 6), QPointF(l - 2.5, t + h - 6));
    painter->drawLine(QPointF(l + w + 2.5, t + 6), QPointF(l + w + 2.5, t + h - 6));

    if (sizeFactor > 0.2) {
        const qreal opacity = painter->opacity();
        painter->setOpacity((size - 44.6) / 50.4 * 0.8);
        painter->setPen(ring);
        painter->drawRect(QRectF(l + 3, t + 3, w - 6, h - 6));
        painter->setOpacity(opacity);
    }
}

void Thumb::contextMenuEvent(QGraphicsSceneContextMenuEvent *)
{
    qCDebug(lcStrip) << "Thumb::contextMenuEvent";
}

QVariant Thumb::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemEnabledHasChanged)
        setAcceptedMouseButtons(value.toBool() ? Qt::LeftButton : Qt::NoButton);
    return QGraphicsItem::itemChange(change, value);
}
