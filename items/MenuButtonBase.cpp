#include "items/MenuButtonBase.h"

#include "items/PopupMenu.h"

#include <QAction>
#include <QCoreApplication>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimerEvent>
#include <cmath>

namespace {
constexpr int expandDelay = 350;    // ms after the pointer arrives
constexpr int shrinkDelay = 1000;   // ms after it leaves
constexpr int restingDelay = 1450;  // ms after a move that finds the frame small
constexpr qreal slideDistance = 10; // Manhattan; more makes a press a slide
constexpr qreal frameRadius = 3;

QPainterPath rounded(const QRectF &rect)
{
    QPainterPath path;
    path.addRoundedRect(rect, frameRadius, frameRadius);
    return path;
}
} // namespace

MenuButtonBase::MenuButtonBase(Qt::Alignment alignment, bool withMenu, QGraphicsItem *parent)
    : ButtonPairBase(parent)
    , withMenu(withMenu)
    , menuWidth(withMenu ? 15.5 : 10)
{
    this->alignment = alignment;
    setPreferredWidth(-1);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (withMenu) {
        secondAction = new QAction(this);
        secondAction->setToolTip(QCoreApplication::translate("MenuButtonBase", "Show <b>menu</b>"));
    }
}

void MenuButtonBase::setPadding(double value)
{
    if (value == padding)
        return;
    padding = value;
    updateGeometry();
}

void MenuButtonBase::pressMenuPart()
{
    menuFlags |= Expanded;
    flags |= Pressed;
    partFlags &= ~MainPressed;
    hoverTimer.stop();
    update();
}

void MenuButtonBase::pressMainPart()
{
    menuFlags &= ~Expanded;
    flags |= Pressed;
    partFlags |= MainPressed;
    hoverTimer.stop();
    update();
}

void MenuButtonBase::onSlideLeft(QGraphicsSceneMouseEvent *)
{
    if (alignment == Qt::AlignRight)
        showMenu();
}

void MenuButtonBase::onSlideRight(QGraphicsSceneMouseEvent *)
{
    if (alignment == Qt::AlignLeft)
        showMenu();
}

void MenuButtonBase::showMenu()
{
    if (menuActions.isEmpty())
        return;
    PopupMenu menu(palette(), alignment, nullptr);
    menu.addActions(menuActions);
    menu.setActiveAction(menuActions.first());
    menu.execAt(QPointF(std::trunc(size().width() + 2), 0), this, menuActions.first());
}

bool MenuButtonBase::showMenuGuarded()
{
    QPointer<MenuButtonBase> self(this);
    showMenu();
    return self;
}

void MenuButtonBase::updateHoverPart(QPointF pos)
{
    hoverTimer.start(expandDelay, this);
    ButtonPairBase::updateHoverPart(pos);
}

void MenuButtonBase::clearHoverPart()
{
    hoverTimer.start(shrinkDelay, this);
    flags &= ~Hovered;
}

void MenuButtonBase::onHoverInside(QGraphicsSceneHoverEvent *event)
{
    ButtonPairBase::onHoverInside(event);
    if (!(menuFlags & Expanded) && !hoverTimer.isActive())
        hoverTimer.start(restingDelay, this);
}

void MenuButtonBase::timerEvent(QTimerEvent *e)
{
    if (e->timerId() != hoverTimer.timerId()) {
        ButtonPairBase::timerEvent(e);
        return;
    }
    hoverTimer.stop();
    if (flags & Hovered)
        menuFlags |= Expanded;
    else
        menuFlags &= ~Expanded;
    update();
}

void MenuButtonBase::onPress(QGraphicsSceneMouseEvent *event)
{
    const bool onMain = isOnMainPart(event->pos());
    if (onMain)
        partFlags |= MainPressed;
    else
        partFlags &= ~MainPressed;
    hoverTimer.stop();
    if (!onMain) {
        menuFlags |= Expanded;
        update();
        menuDue = !(event->modifiers() & Qt::ShiftModifier);
    }
    pressPos = event->pos();
}

void MenuButtonBase::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    menuDue = false;
    ButtonPairBase::mousePressEvent(event);
    if (!menuDue)
        return;
    menuDue = false;
    // The menu runs its own loop: the window may close meanwhile.
    if (!showMenuGuarded())
        return;
    pressPos = event->pos();
}

void MenuButtonBase::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    ButtonPairBase::mouseMoveEvent(event);
    const QPointF d = event->pos() - pressPos;
    if ((menuFlags & Slid) || d.manhattanLength() <= slideDistance)
        return;
    menuFlags |= Slid;
    QPointer<MenuButtonBase> self(this);
    if (std::abs(d.x()) >= std::abs(d.y())) {
        pressMenuPart();
        if (d.x() > 0)
            onSlideRight(event);
        else
            onSlideLeft(event);
        if (!self)
            return;
    } else {
        if (d.y() < 0)
            onSlideUp(event);
        else
            onSlideDown(event);
        if (!self)
            return;
        if (withMenu)
            pressMainPart();
        else
            pressMenuPart();
    }
    update();
}

void MenuButtonBase::onRelease(QGraphicsSceneMouseEvent *event)
{
    if (menuFlags & Slid) {
        menuFlags &= ~Slid;
        return;
    }
    if ((flags & Pressed) && (flags & Hovered) && isOnMainPart(event->pos()))
        menuFlags &= ~Expanded;
    ButtonPairBase::onRelease(event);
}

void MenuButtonBase::resizeEvent(QGraphicsSceneResizeEvent *event)
{
    ButtonPairBase::resizeEvent(event);
    if (!withMenu) {
        split = -1;
        return;
    }
    split = alignment == Qt::AlignLeft ? size().width() - menuWidth : menuWidth;
    divider = QLineF(split, 4.5, split, size().height() - 4.5);
}

QSizeF MenuButtonBase::sizeHint(Qt::SizeHint which, const QSizeF &constraint) const
{
    switch (which) {
    case Qt::PreferredSize: {
        qreal width = padding;
        const QSize iconSize = this->iconSize();
        if (!icon.isNull())
            width += iconSize.width() + padding;
        if (!text.text().isEmpty())
            width += text.size().width() + padding;
        width += menuWidth;
        return QSizeF(width, ButtonPairBase::sizeHint(which, QSizeF(-1, -1)).height());
    }
    case Qt::MaximumSize:
        return QSizeF(-1, -1);
    case Qt::MinimumSize:
        return QSizeF(menuWidth, 5);
    default:
        return ButtonPairBase::sizeHint(which, constraint);
    }
}

void MenuButtonBase::paintFrame(QPainter *painter, QRectF rect, QRectF *mainRect, QRectF *menuRect)
{
    painter->setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();
    QRectF main = rect;
    QRectF menu = rect;
    if (alignment == Qt::AlignLeft) {
        main.setRight(rect.right() - menuWidth);
        menu.setLeft(rect.right() - menuWidth);
    } else if (alignment == Qt::AlignRight) {
        main.setLeft(rect.left() + menuWidth);
        menu.setRight(rect.left() + menuWidth);
    }
    *mainRect = main;
    *menuRect = menu;

    const bool expanded = menuFlags & Expanded;
    const QPainterPath whole = rounded(rect);
    const QPainterPath mainPath = rounded(main);
    QIcon::Mode mode = QIcon::Normal;
    QIcon::State state = QIcon::Off;
    painter->setPen(Qt::NoPen);
    if (!(flags & Pressed)) {
        painter->setBrush(pal.brush(QPalette::Current, QPalette::Button));
        painter->drawPath(expanded ? whole : mainPath);
    } else if (withMenu && expanded) {
        // Grown by 1 on every side but the one facing the menu part.
        const QRectF cut =
            alignment == Qt::AlignRight ? main.adjusted(0, -1, 1, 1) : main.adjusted(-1, -1, 0, 1);
        QPainterPath cutPath;
        cutPath.addRect(cut);
        const QPainterPath mainPiece = whole.intersected(cutPath);
        const QPainterPath menuPiece = whole.subtracted(cutPath);
        const bool mainPressed = partFlags & MainPressed;
        painter->setBrush(pal.brush(QPalette::Current, mainPressed ? QPalette::Dark : QPalette::Button));
        painter->drawPath(mainPiece);
        painter->setBrush(pal.brush(QPalette::Current, mainPressed ? QPalette::Button : QPalette::Dark));
        painter->drawPath(menuPiece);
        if (!mainPressed) {
            mode = QIcon::Active;
            state = QIcon::On;
        }
    } else {
        painter->setBrush(pal.brush(QPalette::Current, QPalette::Dark));
        painter->drawPath(expanded ? whole : mainPath);
        mode = QIcon::Active;
        state = QIcon::On;
    }

    painter->setPen(QPen(pal.brush(QPalette::Current, QPalette::Window), 1.5));
    painter->setBrush(Qt::NoBrush);
    if (withMenu && expanded)
        painter->drawLine(divider);
    if (!expanded || secondIcon.isNull())
        return;
    const QPixmap pixmap = secondIcon.pixmap(QSize(1, 1), mode, state);
    const int y = int(std::trunc(rect.height() * 0.5 - pixmap.height() / 2));
    int x;
    if (withMenu)
        x = int(std::trunc(menu.center().x() - pixmap.width() / 2));
    else if (alignment == Qt::AlignLeft)
        x = int(std::trunc(menu.left()));
    else
        x = int(std::trunc(menu.right() - pixmap.width()));
    painter->drawPixmap(x, y, pixmap);
}

void MenuButtonBase::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    QRectF mainRect;
    QRectF menuRect;
    paintFrame(painter, boundingRect(), &mainRect, &menuRect);
    const bool mainEnabled = isMainEnabled();
    int iconWidth = 0;
    if (!icon.isNull()) {
        QIcon::Mode mode = QIcon::Normal;
        if (!mainEnabled)
            mode = QIcon::Disabled;
        else if ((flags & Hovered) && (partFlags & MainHovered))
            mode = QIcon::Active;
        const QIcon::State state = (mainAction && mainAction->isChecked()) ? QIcon::On : QIcon::Off;
        const QPixmap pixmap = icon.pixmap(QSize(1, 1), mode, state);
        iconWidth = pixmap.width();
        painter->drawPixmap(int(std::trunc(mainRect.left() + padding)),
                            int(std::trunc(mainRect.height() * 0.5 - pixmap.height() / 2)), pixmap);
    }
    if (text.text().isEmpty())
        return;
    QColor color = palette().color(QPalette::Current, QPalette::ButtonText);
    if (!mainEnabled)
        color = color.darker(140);
    painter->setPen(color);
    painter->setClipRect(mainRect);
    const qreal x = mainRect.left() + padding + (icon.isNull() ? 0 : iconWidth + padding - 1);
    painter->drawStaticText(
        QPointF(std::trunc(x), std::trunc(mainRect.height() * 0.5 - text.size().height() * 0.5)), text);
    painter->setClipping(false);
}
