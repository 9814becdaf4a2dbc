// The bar's construction, the layout of its three parts, its painting and the speed label.
#include "movie/Controls.h"

#include "items/IconFactory.h"
#include "items/PopupMenu.h"
#include "items/Sprite.h"
#include "items/ToolTipEvent.h"
#include "items/TooltipText.h"
#include "movie/PeekThumb.h"
#include "movie/Track.h"

#include <QFontMetrics>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QKeySequence>
#include <QPainter>

namespace {

constexpr int labelDelay = 250; // ms a single click waits for a double click

// "+,-" in the platform's key names, built once.
const QString &speedKeys()
{
    static const QString keys = [] {
        QString text;
        for (const char *key : {"+", "-"})
            text +=
                QKeySequence(QString::fromLatin1(key)).toString(QKeySequence::NativeText) + QLatin1Char(',');
        text.chop(1);
        return text;
    }();
    return keys;
}

} // namespace

Controls::Controls(QGraphicsItem *parent, const QPalette &palette, const QFont &font)
    : QGraphicsObject(parent)
    , menuButton(new Sprite(this, false))
    , track(new Track(this, palette))
    , palette(palette)
    , font(font)
{
    setFlag(ItemSendsGeometryChanges, false);
    setFlag(ItemUsesExtendedStyleOption, false);
    setCacheMode(DeviceCoordinateCache);
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);

    menuButton->icon = IconFactory::icon(IconKind::MenuOpt, palette.color(QPalette::Window));
    menuButton->setToolTip(tr("Show <b>Menu</b>"));
    menuButton->setSize(QSize(16, qMax(0, menuButton->size.height())));
    menuButton->invalidate();

    if (this->font.pixelSize() > 0)
        this->font.setPixelSize(this->font.pixelSize() - 4);
    else
        this->font.setPointSizeF(this->font.pointSizeF() - 4);
    labelRect = QFontMetrics(this->font)
                    .boundingRect(QRect(), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("x1/4"));
    labelRect.setWidth(labelRect.width() + 3);
    labelRect.moveTop(0);
    labelChanged = [this] { refresh(); };

    track->onHoverFrame = [this](uint frame, double x) { onTrackHover(frame, x); };
    track->onPress = [this] { hidePeekThumb(); };
    track->onLeave = [this] { hidePeekThumbLater(); };
}

Controls::~Controls()
{
    labelTimer.stop();
    peekTimer.stop();
    delete menu;
}

uint Controls::framesCount() const
{
    return track->count;
}

qreal Controls::menuButtonWidth() const
{
    return qMax(0, menuButton->iconSize().width());
}

void Controls::setSize(qreal w, qreal h)
{
    if (w == width && h == height)
        return;
    prepareGeometryChange();
    width = w;
    height = h;
}

void Controls::layoutParts()
{
    const int h = int(height);
    const int buttonWidth = qMax(0, menuButton->iconSize().width());
    if (menuButton->size.height() != h)
        menuButton->setSize(QSize(buttonWidth, h));
    track->setPos(menuButton->x() + buttonWidth, track->y());
    const qreal trackWidth = width - buttonWidth - labelRect.width();
    if (qRound(track->width) != qRound(trackWidth) || qRound(track->height) != qRound(height)) {
        track->setSize(trackWidth, height);
        track->layoutCells();
    }
    labelRect.moveLeft(int(track->x() + track->width));
    labelRect.setHeight(int(height));
}

void Controls::setSpeed(uint percent)
{
    speed = percent;
    speedChanged(speed);
    refresh();
}

void Controls::refresh()
{
    update();
}

QRectF Controls::boundingRect() const
{
    return QRectF(0, 0, width, height);
}

QString Controls::labelText() const
{
    switch (speed) {
    case 100:
        return QStringLiteral("x1");
    case 200:
        return QStringLiteral("x2");
    case 25:
        return QStringLiteral("x1/4");
    default:
        return QString();
    }
}

void Controls::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(palette.button());
    painter->drawRoundedRect(boundingRect(), height / 2, height / 2);

    QColor text = palette.color(QPalette::ButtonText);
    if (labelHovered)
        text = text.lighter(135);
    painter->setPen(text);
    painter->setFont(font);
    const Qt::Alignment alignment = speed == 25                    ? Qt::AlignLeft | Qt::AlignVCenter
                                    : speed == 100 || speed == 200 ? Qt::AlignCenter
                                                                   : Qt::AlignVCenter;
    painter->drawText(labelRect, int(alignment), labelText());
}

void Controls::setLabelHovered(bool on)
{
    if (on == labelHovered)
        return;
    labelHovered = on;
    if (labelChanged)
        labelChanged();
}

void Controls::hoverEnterEvent(QGraphicsSceneHoverEvent *event)
{
    setLabelHovered(labelRect.contains(event->pos().toPoint()));
}

void Controls::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    setLabelHovered(labelRect.contains(event->pos().toPoint()));
}

void Controls::hoverLeaveEvent(QGraphicsSceneHoverEvent *)
{
    setLabelHovered(false);
}

void Controls::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (labelHovered)
        labelTimer.start(labelDelay, this);
    // Presses on the bar never reach the picture below.
    event->accept();
}

void Controls::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    event->accept();
    if (!labelHovered || !labelTimer.isActive())
        return;
    labelTimer.stop();
    setSpeed(speed == 200 ? 100 : 200);
}

void Controls::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == labelTimer.timerId()) {
        labelTimer.stop();
        setSpeed(speed == 100 ? 25 : 100);
    } else if (event->timerId() == peekTimer.timerId()) {
        peekTimer.stop();
        if (peekFrame != 0)
            showPeekThumb();
        else
            hidePeekThumb();
    } else {
        QGraphicsObject::timerEvent(event);
    }
}

bool Controls::event(QEvent *event)
{
    // The scene's tooltip question reaches a graphics object here.
    if (event->type() == ToolTipEvent::eventType()) {
        setToolTip(labelHovered ? TooltipText::withShortcut(
                                      tr("Toggle <b>Slow motion</b><br>Double click: <b>Double speed</b>"),
                                      speedKeys(), 24)
                                : QString());
    }
    return QGraphicsObject::event(event);
}

void Controls::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    event->accept();
}

void Controls::wheelEvent(QGraphicsSceneWheelEvent *event)
{
    event->accept();
}
