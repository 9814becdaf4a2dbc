#include "movie/Play.h"

#include "items/AlphaIconEngine.h"
#include "items/ToolTipEvent.h"
#include "items/TooltipText.h"

#include <QPainter>

namespace {

QIcon maskIcon(const char *path, const QColor &tint)
{
    return QIcon(AlphaIconEngine::shadedFromPath(path, tint));
}

} // namespace

Play::Play(QGraphicsItem *parent, const QPalette &palette)
    : ClickItem(parent)
    , palette(palette)
    , playIcon(maskIcon(":/alphas/play-m.png", palette.window().color()))
    , playSmallIcon(maskIcon(":/alphas/play-small-m.png", palette.window().color()))
    , pauseIcon(maskIcon(":/alphas/pause-m.png", palette.window().color()))
    , stopIcon(maskIcon(":/alphas/stop-m.png", palette.window().color()))
{
    setFlag(ItemSendsGeometryChanges, false);
    setFlag(ItemUsesExtendedStyleOption, false);
    setCacheMode(DeviceCoordinateCache);
    setSize(bigWidth, bigHeight);
}

void Play::setSize(int w, int h)
{
    w -= w % 2;
    h -= h % 2;
    if (w == width && h == height)
        return;
    prepareGeometryChange();
    width = w;
    height = h;
    bigRect = QRectF(0, 0, w, h);
    smallRect = QRectF(w / 2.0 - smallWidth / 2.0, h / 2.0 - smallHeight / 2.0, smallWidth, smallHeight);
    bigPath = QPainterPath();
    smallPath = QPainterPath();
    update();
}

void Play::setLook(bool &flag, bool on)
{
    if (flag == on)
        return;
    // The shape follows showPause and small.
    prepareGeometryChange();
    flag = on;
    update();
}

void Play::setShowPause(bool on)
{
    setLook(showPause, on);
}

void Play::setStopped(bool on)
{
    setLook(stopped, on);
}

void Play::setMirrored(bool on)
{
    setLook(mirrored, on);
}

void Play::setSmall(bool on)
{
    setLook(small, on);
}

QRectF Play::boundingRect() const
{
    return bigRect;
}

QPainterPath Play::shape() const
{
    if (bigPath.isEmpty()) {
        bigPath.addEllipse(bigRect);
        smallPath.addEllipse(smallRect);
    }
    return showPause || small ? smallPath : bigPath;
}

void Play::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    const bool hovered = isHovered();
    const bool pressed = isPressed();
    painter->setBrush(pressed && hovered ? palette.dark() : palette.button());
    painter->drawPath(shape());

    const QIcon::Mode mode = !isEnabled() ? QIcon::Disabled
                             : hovered    ? QIcon::Active
                             : pressed    ? QIcon::Selected
                                          : QIcon::Normal;
    const QIcon *icon = &playIcon;
    QRectF box = bigRect;
    bool mirror = mirrored;
    const qreal halfDifference = (bigWidth - smallWidth) / 2.0;
    const qreal widthDifference = qAbs(bigRect.width() - smallRect.width());
    if (stopped) {
        icon = &stopIcon;
        box = showPause ? smallRect : bigRect;
        mirror = false;
    } else if (showPause) {
        icon = &pauseIcon;
        box = smallRect;
        mirror = false;
    } else if (small || (halfDifference == 0 ? widthDifference == 0 : widthDifference <= halfDifference)) {
        icon = &playSmallIcon;
    }
    const QPixmap pixmap = icon->pixmap(QSize(10, 10), mode, QIcon::Off);
    const int x = int(box.center().x()) - pixmap.width() / 2;
    const int y = int(box.center().y()) - pixmap.height() / 2;
    if (!mirror) {
        painter->drawPixmap(x, y, pixmap);
        return;
    }
    painter->setTransform(QTransform(painter->transform()).translate(x + pixmap.width(), y).scale(-1, 1));
    painter->drawPixmap(0, 0, pixmap);
}

bool Play::event(QEvent *event)
{
    if (event->type() == ToolTipEvent::eventType()) {
        const uint frames = framesCount ? framesCount() : 0;
        setToolTip(TooltipText::shortcutRows(tr("<b>Play Animation</b> (%1 frames)").arg(frames),
                                             QStringLiteral("Space"), tr("Play <b>backwards</b>"),
                                             QStringLiteral("Shift+Space"), tr("<b>Pause/Stop</b>"),
                                             QStringLiteral("Esc")));
    }
    return ClickItem::event(event);
}
