#include "items/PopupMenu.h"

#include "app/LogCategories.h"
#include "items/AbstractMenuItemWithSubmenu.h"
#include "items/ExtendedData.h"
#include "items/FadeAnimation.h"
#include "items/ToolTipEvent.h"
#include "items/ToolTipWidget.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>

namespace {

constexpr int arrowHeight = 7;

QString rgba(const QColor &c)
{
    const QColor rgb = c.toRgb();
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(rgb.red())
        .arg(rgb.green())
        .arg(rgb.blue())
        .arg(rgb.alpha());
}

// The large check box takes no more room before the text than an icon does (20 px; the negative
// margin leaves the box where its padding puts it), so that every row's text starts at one column.
const char *largeIndicators =
    "QMenu::indicator {padding: 5px 5px 5px 5px;width: 20px;height: 20px;margin-right: -10px;}"
    "QMenu::indicator:non-exclusive:unchecked {image: url(:/states/bool_off.png);}"
    "QMenu::indicator:non-exclusive:unchecked:selected {image: url(:/states/bool_off_h.png);}"
    "QMenu::indicator:non-exclusive:checked {image: url(:/states/bool_on.png);}"
    "QMenu::indicator:non-exclusive:checked:selected {image: url(:/states/bool_on_h.png);}"
    "QMenu::indicator:non-exclusive:disabled {image: url(:/states/bool_d.png);}"
    "QMenu::indicator:non-exclusive:disabled:selected {image: url(:/states/bool_d.png);}";

const char *smallIndicators =
    "QMenu::indicator {padding-left: 4px;width: 6px;height: 6px;}"
    "QMenu::indicator:non-exclusive:unchecked {image: url(:/states/bool-s_off.png);}"
    "QMenu::indicator:non-exclusive:unchecked:selected {image: url(:/states/bool-s_off_h.png);}"
    "QMenu::indicator:non-exclusive:checked {image: url(:/states/bool-s_on.png);}"
    "QMenu::indicator:non-exclusive:checked:selected {image: url(:/states/bool-s_on_h.png);}"
    "QMenu::indicator:non-exclusive:disabled {image: url(:/states/bool-s_d.png);}"
    "QMenu::indicator:exclusive {image: url(:/states/empty6.png);}";

// A copy of a mouse event at another position of the receiver.
QMouseEvent mapped(const QMouseEvent *e, const QPoint &pos)
{
    return QMouseEvent(e->type(), pos, e->globalPos(), e->button(), e->buttons(), e->modifiers());
}

void sendLeave(AbstractMenuItemWithSubmenu *row)
{
    QEvent leave(QEvent::Leave);
    row->leaveEvent(&leave);
}

void postRelease(QWidget *widget)
{
    const QPoint global = QCursor::pos();
    QCoreApplication::postEvent(widget,
                                new QMouseEvent(QEvent::MouseButtonRelease, widget->mapFromGlobal(global),
                                                global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

} // namespace

PopupMenu::PopupMenu(Qt::Alignment placement, QWidget *parent)
    : QMenu(parent)
    , placement(placement)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_MacNoShadow);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
}

PopupMenu::PopupMenu(const QPalette &palette, Qt::Alignment placement, QWidget *parent)
    : PopupMenu(placement, parent)
{
    applyPalette(palette, true);
}

bool PopupMenu::isPlaced() const
{
    return placement == Qt::AlignTop || placement == Qt::AlignBottom;
}

void PopupMenu::applyPalette(QPalette palette, bool large)
{
    QColor button = palette.color(QPalette::Current, QPalette::Button);
    button.setAlpha(200);
    palette.setBrush(QPalette::All, QPalette::Button, QBrush(button));
    const QColor text = palette.color(QPalette::Current, QPalette::ButtonText);
    const QColor dark = palette.color(QPalette::Current, QPalette::Dark);
    const QString vertical = isPlaced() ? QStringLiteral("10") : QStringLiteral("0");

    QString sheet =
        QStringLiteral("QMenu {color:") + text.name() + QStringLiteral(";background-color: ") +
        rgba(palette.color(QPalette::Current, QPalette::Button)) + QStringLiteral(";font-size:") +
        (large ? QStringLiteral("14") : QStringLiteral("13")) +
        QStringLiteral("px;padding-left: 0px;padding-top:") + vertical +
        QStringLiteral("px;padding-right: 0px;padding-bottom:") + vertical +
        QStringLiteral("px;}QMenu::item {padding:") +
        (large ? QStringLiteral("4px 20px 4px 30px;") : QStringLiteral("1px 20px 1px 20px;")) +
        QStringLiteral("border: 3px solid transparent;margin: 0px;}QMenu::item:disabled {color:") +
        text.darker(140).name() + QStringLiteral(";}QMenu::item:selected {background-color:") + rgba(dark) +
        QStringLiteral(";}QMenu::item:disabled:selected {background-color: transparent;}"
                       "QMenu::item:exclusive:checked{border-color: ") +
        dark.name() +
        QStringLiteral(";border-radius: 3px;border-width: 1px;background-color: transparent;margin:") +
        // Margin and frame add up to the 3 px border of the other rows; the large margin's extra
        // pixel comes off the padding, so the text keeps its column.
        (large ? QStringLiteral("3px;padding-left: 29") : QStringLiteral("2")) + QStringLiteral("px;}") +
        (large ? QStringLiteral("QMenu::item::non-exclusive{}") : QString()) +
        QStringLiteral("QMenu::icon {padding: 5px 5px 5px 5px;}QMenu::separator {background-color:") +
        text.name() +
        QStringLiteral(";height: 1px;margin-left: 20px;margin-top: 3px;margin-right: 20px;"
                       "margin-bottom:") +
        (large ? QStringLiteral("0px") : QStringLiteral("3px")) + QStringLiteral("}") +
        QLatin1String(large ? largeIndicators : smallIndicators);
    setStyleSheet(sheet);
    menuPalette = palette;
}

void PopupMenu::setParentMenu(QWidget *parent)
{
    parentMenu = qobject_cast<PopupMenu *>(parent);
}

void PopupMenu::execAt(QPoint pos, QWidget *widget, QAction *action)
{
    anchor = widget ? widget->mapToGlobal(pos) : pos;
    if (isPlaced()) {
        const QSize hint = sizeHint();
        pos.rx() -= hint.width() / 2;
        if (placement == Qt::AlignBottom)
            pos.ry() -= hint.height();
    }
    QPointer<QWidget> target(widget);
    exec(widget ? widget->mapToGlobal(pos) : pos, placement == Qt::AlignLeft ? action : nullptr);
    if (target)
        postRelease(target);
}

bool PopupMenu::placeAt(QPointF pos, QGraphicsItem *item, QPoint &at)
{
    QGraphicsView *view = item ? viewOfItem(item) : nullptr;
    if (!view) {
        qCWarning(lcItems) << "PopupMenu::execAt: the item is in no scene with a view; no menu";
        return false;
    }
    QWidget *viewport = view->viewport();
    const auto toGlobal = [item, view, viewport](const QPointF &p) {
        return viewport->mapToGlobal(view->mapFromScene(item->mapToScene(p)));
    };
    anchor = toGlobal(pos);
    if (isPlaced()) {
        const QSize hint = sizeHint();
        pos.rx() -= hint.width() / 2;
        if (placement == Qt::AlignBottom)
            pos.ry() -= hint.height();
    }
    at = toGlobal(pos);
    move(at);
    updateMask();
    return true;
}

QAction *PopupMenu::execAt(QPointF pos, QGraphicsItem *item, QAction *action)
{
    QPoint at;
    if (!placeAt(pos, item, at))
        return nullptr;
    QPointer<QWidget> target(viewOfItem(item)->viewport());
    QAction *chosen = exec(at, placement == Qt::AlignLeft ? action : nullptr);
    if (target)
        postRelease(target);
    return chosen;
}

void PopupMenu::popupAt(QPointF pos, QGraphicsItem *item)
{
    QPoint at;
    if (placeAt(pos, item, at))
        popup(at);
}

QAction *PopupMenu::execActions(const QList<QAction *> &actions, const QPalette &palette, QPoint globalPos)
{
    PopupMenu menu(Qt::AlignTop, nullptr);
    menu.applyPalette(palette, true);
    menu.addActions(actions);
    menu.anchor = globalPos;
    return menu.exec(globalPos - QPoint(menu.sizeHint().width() / 2, 0));
}

void PopupMenu::execActionsAt(const QPointF &pos, QGraphicsItem *item, const QList<QAction *> &actions,
                              const QPalette &palette, Qt::Alignment placement, QAction *action)
{
    PopupMenu menu(placement, nullptr);
    menu.applyPalette(palette, true);
    menu.addActions(actions);
    menu.execAt(pos, item, action);
}

QPolygon PopupMenu::maskPolygon(QSize size, Qt::Alignment placement, QPoint anchor)
{
    const int w = size.width();
    const int h = size.height();
    const bool top = placement == Qt::AlignTop;
    const bool bottom = placement == Qt::AlignBottom;
    const int t = (top || bottom) ? arrowHeight : 0;
    bool hugsLeft = false;
    bool hugsRight = false;
    QPoint tip;
    QPoint leftBase;
    QPoint rightBase;
    if (top || bottom) {
        const int ax = anchor.x();
        const int ay = anchor.y();
        tip = QPoint(ax, top ? qMin(ay, t) : qMax(ay, h - t));
        int left = ax - t;
        int right = ax + t;
        if (ax - t < 2) {
            hugsLeft = true;
            if (ax < 0) {
                tip.setX(0);
                left = -t;
                right = t;
            }
        } else if (ax + t >= w - 1) {
            hugsRight = true;
            if (ax > w) {
                tip.setX(w);
                left = w - t;
                right = w + t;
            }
        }
        left = qMax(left, 0);
        right = qMin(right, w);
        const int baseY = top ? qMin(t, tip.y() + t) : qMax(tip.y() - t, h - t);
        leftBase = QPoint(left, baseY);
        rightBase = QPoint(right, baseY);
    }
    QPolygon polygon;
    polygon << QPoint(2, t);
    if (top)
        polygon << leftBase << tip << rightBase;
    polygon << (hugsRight ? QPoint(w, t) : QPoint(w - 2, t)) << QPoint(w, t + 2) << QPoint(w, h - t - 3)
            << QPoint(w - 3, h - t);
    if (bottom)
        polygon << rightBase << tip << leftBase;
    polygon << QPoint(3, h - t) << QPoint(0, h - t - 3) << QPoint(0, t + 2)
            << (hugsLeft ? QPoint(0, t) : QPoint(2, t));
    return polygon;
}

void PopupMenu::updateMask()
{
    setMask(QRegion(maskPolygon(size(), placement, mapFromGlobal(anchor)), Qt::OddEvenFill));
}

bool PopupMenu::event(QEvent *e)
{
    if (e->type() == QEvent::Resize) {
        const bool result = QMenu::event(e);
        updateMask();
        return result;
    }
    if (e->type() == QEvent::Close)
        emit closed();
    if (e->type() == ToolTipEvent::eventType()) {
        const QAction *a = actionAt(static_cast<ToolTipEvent *>(e)->pos());
        if (a && !a->toolTip().isEmpty() && a->toolTip() != QLatin1String(" ")) {
            ToolTipWidget::showText(a->toolTip());
            e->accept();
            return true;
        }
    }
    return QMenu::event(e);
}

AbstractMenuItemWithSubmenu *PopupMenu::activeRow() const
{
    auto *action = qobject_cast<AbstractActionForAbstractMenuItemWithSubmenu *>(activeAction());
    return action ? action->menuItem() : nullptr;
}

void PopupMenu::openSubmenuOf(AbstractMenuItemWithSubmenu *row)
{
    if (openRow && openRow != row)
        openRow->closeSubmenu();
    row->showSubmenu();
    openRow = row;
}

void PopupMenu::closeOpenRow()
{
    if (openRow)
        openRow->closeSubmenu();
    openRow = nullptr;
}

void PopupMenu::mouseMoveEvent(QMouseEvent *e)
{
    QMenu::mouseMoveEvent(e);
    if (rect().contains(e->pos())) {
        AbstractMenuItemWithSubmenu *row = activeRow();
        if (!row) {
            if (hoveredRow)
                sendLeave(hoveredRow);
            hoveredRow = nullptr;
            closeOpenRow();
            return;
        }
        if (hoveredRow != row) {
            if (hoveredRow)
                sendLeave(hoveredRow);
            QEvent enter(QEvent::Enter);
            row->enterEvent(&enter);
            closeOpenRow();
        }
        // Also the move that enters the row: a pointer that stops there opens the submenu.
        QMouseEvent move = mapped(e, row->mapFrom(this, e->pos()));
        row->mouseMoveEvent(&move);
        if (row->isMainPartHovered())
            submenuTimer.stop();
        else
            submenuTimer.start(style()->styleHint(QStyle::SH_Menu_SubMenuPopupDelay, nullptr, this), this);
        hoveredRow = row;
    } else if (parentMenu) {
        // The parent keeps following the pointer while this submenu is up.
        QMouseEvent move = mapped(e, parentMenu->mapFromGlobal(e->globalPos()));
        parentMenu->mouseMoveEvent(&move);
    }
}

void PopupMenu::mousePressEvent(QMouseEvent *e)
{
    submenuTimer.stop();
    if (!rect().contains(e->pos())) {
        if (!parentMenu) {
            QMenu::mousePressEvent(e);
            return;
        }
        const QPoint inParent = parentMenu->mapFromGlobal(e->globalPos());
        if (parentMenu->rect().contains(inParent)) {
            QMouseEvent press = mapped(e, inParent);
            parentMenu->mousePressEvent(&press);
        } else {
            QPointer<PopupMenu> parent = parentMenu;
            QMenu::mousePressEvent(e);
            if (parent)
                parent->close();
        }
        return;
    }
    if (e->button() != Qt::RightButton) {
        if (AbstractMenuItemWithSubmenu *row = activeRow()) {
            QMouseEvent press = mapped(e, row->mapFrom(this, e->pos()));
            row->mousePressEvent(&press);
            if (!row->isMainPartHovered()) {
                openSubmenuOf(row);
                return;
            }
            closeOpenRow();
        }
        QMenu::mousePressEvent(e);
        return;
    }
    const QAction *action = activeAction();
    if (action && action->data().canConvert<ExtendedData>()) {
        const QList<QAction *> extra = action->data().value<ExtendedData>().actions;
        if (!extra.isEmpty())
            runChildMenu(extra, e->pos());
    }
}

void PopupMenu::runChildMenu(const QList<QAction *> &actions, QPoint pos)
{
    // Deleted after its run: a child kept until this menu dies would pile up one per click.
    QPointer<PopupMenu> self(this);
    QPointer<PopupMenu> child = new PopupMenu(Qt::AlignTop, this);
    child->applyPalette(menuPalette, true);
    child->addActions(actions);
    childMenuOpen = true;
    child->execAt(pos, this, nullptr);
    delete child.data();
    if (self)
        childMenuOpen = false;
}

void PopupMenu::mouseReleaseEvent(QMouseEvent *e)
{
    submenuTimer.stop();
    if (!rect().contains(e->pos()) || e->button() == Qt::NoButton) {
        // A release outside does not close the menu while a row's submenu is up.
        if (!(openRow && openRow->isSubmenuShown()))
            QMenu::mouseReleaseEvent(e);
        return;
    }
    if (e->button() == Qt::RightButton)
        return;
    if (AbstractMenuItemWithSubmenu *row = activeRow()) {
        QMouseEvent release = mapped(e, row->mapFrom(this, e->pos()));
        row->mouseReleaseEvent(&release);
        if (row->isMainPartHovered()) {
            closeOpenRow();
            QAction *action = activeAction();
            if (action && action->isEnabled())
                action->activate(QAction::Trigger);
            close();
        } else {
            openSubmenuOf(row);
        }
        return;
    }
    const QAction *action = activeAction();
    if (!action || action->isSeparator()) {
        QMenu::mouseReleaseEvent(e);
        return;
    }
    const bool ownMenu = action->menu();
    QList<QPointer<PopupMenu>> ancestors;
    for (PopupMenu *p = parentMenu; p; p = p->parentMenu)
        ancestors << p;
    QMenu::mouseReleaseEvent(e);
    if (ownMenu)
        return;
    for (const QPointer<PopupMenu> &p : ancestors) {
        if (p)
            p->close();
    }
}

void PopupMenu::keyPressEvent(QKeyEvent *e)
{
    const int key = e->key();
    if (key == Qt::Key_Left && parentMenu) {
        close();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Left) {
        AbstractMenuItemWithSubmenu *row = activeRow();
        if (row && !row->isMainPartHovered()) {
            openSubmenuOf(row);
            return;
        }
    }
    QMenu::keyPressEvent(e);
}

bool PopupMenu::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Right) {
        if (auto *row = qobject_cast<AbstractMenuItemWithSubmenu *>(watched))
            openSubmenuOf(row);
    }
    return QMenu::eventFilter(watched, e);
}

void PopupMenu::timerEvent(QTimerEvent *e)
{
    if (e->timerId() != submenuTimer.timerId()) {
        QMenu::timerEvent(e);
        return;
    }
    submenuTimer.stop();
    AbstractMenuItemWithSubmenu *row = activeRow();
    if (row && !row->isMainPartHovered())
        openSubmenuOf(row);
}

void PopupMenu::leaveEvent(QEvent *e)
{
    submenuTimer.stop();
    if (!childMenuOpen)
        QMenu::leaveEvent(e);
    if (hoveredRow && hoveredRow != openRow) {
        sendLeave(hoveredRow);
        hoveredRow = nullptr;
    }
}
