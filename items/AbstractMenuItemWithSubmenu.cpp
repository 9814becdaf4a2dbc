#include "items/AbstractMenuItemWithSubmenu.h"

#include "app/LogCategories.h"
#include "items/IconFactory.h"
#include "items/PopupMenu.h"
#include "items/ToolTipEvent.h"
#include "items/ToolTipWidget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

// Fills a row's entries on the global pool; the result reaches the row in the GUI thread.
class MenuItemsTaskRunnable : public TaskRunnable
{
public:
    explicit MenuItemsTaskRunnable(AbstractMenuItemWithSubmenu *row)
        : TaskRunnable([row](const QVariant &result) { row->onItemsLoaded(result); }, nullptr)
        , row(row)
    {}

protected:
    void execute() override
    {
        const QList<ActionWithImage> list = row->loadMenuItems();
        if (isCanceled()) {
            discardResult(QVariant::fromValue(list));
            return;
        }
        postResult(QVariant::fromValue(list));
    }

    void discardResult(const QVariant &result) override
    {
        for (const ActionWithImage &entry : result.value<QList<ActionWithImage>>())
            delete entry.action;
    }

private:
    AbstractMenuItemWithSubmenu *const row;
};

namespace {

QIcon iconOf(const QImage &image)
{
    QIcon icon;
    if (image.isNull())
        return icon;
    const QPixmap pixmap = QPixmap::fromImage(image);
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Active, QIcon::Disabled, QIcon::Selected})
        icon.addPixmap(pixmap, mode, QIcon::Off);
    return icon;
}

QSize firstSize(const QIcon &icon)
{
    const QList<QSize> sizes = icon.availableSizes(QIcon::Normal, QIcon::Off);
    return sizes.isEmpty() ? QSize(16, 16) : sizes.first();
}

} // namespace

AbstractMenuItemWithSubmenu::AbstractMenuItemWithSubmenu(QWidget *parent, const QPalette &palette)
    : QWidget(parent)
    , arrowIcon(IconFactory::icon(IconKind::Menu, palette.color(QPalette::Current, QPalette::Window)))
{
    qRegisterMetaType<QList<ActionWithImage>>("QList<ActionWithImage>");
    if (parent)
        installEventFilter(parent);
    QFont f = font();
    f.setPixelSize(14);
    setFont(f);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    QPalette own;
    for (QPalette::ColorRole role :
         {QPalette::Window, QPalette::WindowText, QPalette::Button, QPalette::ButtonText, QPalette::Dark})
        own.setBrush(QPalette::All, role, QBrush(palette.color(QPalette::Current, role)));
    setPalette(own);
}

AbstractMenuItemWithSubmenu::~AbstractMenuItemWithSubmenu()
{
    stopLoading();
    closeSubmenu();
}

void AbstractMenuItemWithSubmenu::stopLoading()
{
    if (!loader)
        return;
    loader->stop();
    loader.reset();
}

void AbstractMenuItemWithSubmenu::setText(const QString &value)
{
    text = value;
    const int width = QFontMetrics(font()).boundingRect(text).width();
    const bool changed = width != textWidth;
    textWidth = width;
    if (changed)
        updateGeometry();
    update();
}

void AbstractMenuItemWithSubmenu::setIcon(const QIcon &value)
{
    icon = value;
    iconSize = QSize(-1, -1);
    update();
}

void AbstractMenuItemWithSubmenu::setFlag(Flag flag, bool on)
{
    const quint8 before = flags;
    if (on)
        flags |= flag;
    else
        flags &= ~flag;
    if (flags != before)
        update();
}

void AbstractMenuItemWithSubmenu::setSplit(bool on)
{
    setFlag(Split, on);
}

void AbstractMenuItemWithSubmenu::setChecked(bool on)
{
    setFlag(Checked, on);
}

bool AbstractMenuItemWithSubmenu::isOverMainPart(const QPointF &pos) const
{
    return (flags & Split) && pos.x() < width() - arrowWidth;
}

QAction *AbstractMenuItemWithSubmenu::placeholder(QMenu *menu) const
{
    auto *loading = new QAction(QStringLiteral("Loading..."), menu);
    loading->setEnabled(false);
    return loading;
}

void AbstractMenuItemWithSubmenu::showSubmenu()
{
    if (isSubmenuShown())
        return;
    submenu = getSubmenu();
    if (!submenu) {
        auto *menu = new PopupMenu(palette(), Qt::AlignLeft, nullptr);
        submenu = menu;
        menu->setAttribute(Qt::WA_DeleteOnClose);
        connect(menu, &QMenu::triggered, this, &AbstractMenuItemWithSubmenu::onMenuItemTriggered);
        if (items.isEmpty())
            items = getMenuItems();
        if (items.isEmpty()) {
            getMenuItemsAsync();
            menu->addAction(placeholder(menu));
        } else {
            menu->addActions(items);
        }
    }
    if (auto *menu = qobject_cast<PopupMenu *>(submenu.data())) {
        menu->setParentMenu(parentWidget());
        connect(menu, &PopupMenu::closed, this, QOverload<>::of(&QWidget::update));
    }
    submenu->popup(mapToGlobal(QPoint(width() - 2, 0)));
}

void AbstractMenuItemWithSubmenu::getMenuItemsAsync()
{
    if (!loader)
        loader = TaskRunnable::makeShared(new MenuItemsTaskRunnable(this));
    loader->start();
}

void AbstractMenuItemWithSubmenu::onItemsLoaded(const QVariant &result)
{
    for (const ActionWithImage &entry : result.value<QList<ActionWithImage>>()) {
        auto *action = new QAction(iconOf(entry.image), entry.action->text(), this);
        action->setToolTip(entry.action->toolTip());
        action->setData(entry.action->data());
        action->setSeparator(entry.action->isSeparator());
        action->setEnabled(entry.action->isEnabled());
        delete entry.action;
        items << action;
    }
    if (submenu) {
        submenu->clear();
        submenu->addActions(items);
    }
}

void AbstractMenuItemWithSubmenu::closeSubmenu()
{
    if (submenu)
        submenu->close();
}

bool AbstractMenuItemWithSubmenu::isSubmenuShown() const
{
    return submenu;
}

void AbstractMenuItemWithSubmenu::onMenuItemTriggered(QAction *action)
{
    emit menuItemSelected(action);
}

QSize AbstractMenuItemWithSubmenu::sizeHint() const
{
    return QSize(int(leftMargin + textWidth + rightMargin + arrowWidth),
                 topMargin + QFontMetrics(font()).height() + bottomMargin);
}

void AbstractMenuItemWithSubmenu::enterEvent(QEvent *)
{
    flags |= Hovered;
    flags = isOverMainPart(mapFromGlobal(QCursor::pos())) ? (flags | MainPartSelected)
                                                          : (flags & ~MainPartSelected);
    update();
}

void AbstractMenuItemWithSubmenu::leaveEvent(QEvent *)
{
    setFlag(Hovered, false);
}

void AbstractMenuItemWithSubmenu::mouseMoveEvent(QMouseEvent *e)
{
    flags = rect().contains(e->pos()) ? (flags | Hovered) : (flags & ~Hovered);
    setFlag(MainPartSelected, isOverMainPart(e->localPos()));
    e->ignore();
    update();
}

void AbstractMenuItemWithSubmenu::mouseReleaseEvent(QMouseEvent *e)
{
    if (rect().contains(e->pos()))
        flags |= Hovered;
    setFlag(MainPartSelected, isOverMainPart(e->localPos()));
    e->ignore();
    update();
}

void AbstractMenuItemWithSubmenu::mousePressEvent(QMouseEvent *e)
{
    const QRect arrowPart(int(std::trunc(width() - arrowWidth)), 0, width(), height());
    if (arrowPart.contains(e->pos()) || (!(flags & Split) && rect().contains(e->pos())))
        setFlag(MainPartSelected, false);
    e->ignore();
    update();
}

bool AbstractMenuItemWithSubmenu::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        // The menu hands these over, mapped; taking Qt's own copy too would count a press twice.
        e->ignore();
        return false;
    case QEvent::FocusIn:
        flags |= Hovered | MainPartSelected;
        update();
        return true;
    case QEvent::FocusOut:
        setFlag(Hovered, false);
        return true;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Right) {
            setFlag(MainPartSelected, key == Qt::Key_Left);
            return true;
        }
        break;
    }
    default:
        if (e->type() == ToolTipEvent::eventType()) {
            const int x = static_cast<ToolTipEvent *>(e)->pos().x();
            if (((flags & Split) && x > width() - arrowWidth) || toolTip().isEmpty() ||
                toolTip() == QLatin1String(" ")) {
                ToolTipWidget::hideLater();
                e->accept();
                return true;
            }
        }
        break;
    }
    return QWidget::event(e);
}

void AbstractMenuItemWithSubmenu::paintEvent(QPaintEvent *e)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect r = e->rect();
    const int L = r.left();
    const int T = r.top();
    const int R = r.right();
    const int B = r.bottom();
    const int W = r.width();
    const int H = r.height();
    const bool checked = flags & Checked;
    const bool split = flags & Split;
    const bool mainPart = flags & MainPartSelected;
    const bool highlight = ((flags & Hovered) || isSubmenuShown()) && isEnabled();

    if (highlight) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette().brush(QPalette::Current, QPalette::Dark));
        if (!split) {
            painter.drawRect(r);
        } else if (mainPart && !checked) {
            painter.drawRect(QRectF(L, T, R - 29 - L, B - T + 1));
        } else if (mainPart) {
            QPainterPath path(QPointF(L + 2.5, T + 4.5));
            path.arcTo(QRectF(L + 2.5, T + 2.5, 4, 4), 180, -90);
            path.lineTo(R - 29, T + 2.5);
            path.lineTo(R - 29, B - 1.5);
            path.arcTo(QRectF(L + 2.5, B - 5.5, 4, 4), -90, -90);
            path.closeSubpath();
            painter.drawPath(path);
        } else if (!checked) {
            const int left = L + int(std::trunc(W - arrowWidth));
            painter.drawRect(QRectF(left, T, R - left + 1, B - T + 1));
        } else {
            QPainterPath path(QPointF(R - 29, T + 2.5));
            path.arcTo(QRectF(R - 5.5, T + 2.5, 4, 4), 90, -90);
            path.arcTo(QRectF(R - 5.5, B - 5.5, 4, 4), 0, -90);
            path.lineTo(R - 29, B - 1.5);
            path.closeSubpath();
            painter.drawPath(path);
        }
    }
    if (checked) {
        painter.setPen(palette().color(QPalette::Current, QPalette::Window).darker(135));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(L + 2.5, T + 2.5, W - 5, H - 5), 2, 2, Qt::AbsoluteSize);
    }
    if (!icon.isNull()) {
        if (!iconSize.isValid())
            iconSize = firstSize(icon);
        const QIcon::Mode mode = !isEnabled()              ? QIcon::Disabled
                                 : (highlight && mainPart) ? QIcon::Active
                                                           : QIcon::Normal;
        painter.drawPixmap(leftMargin / 2 - iconSize.width() / 2, H / 2 - iconSize.height() / 2,
                           icon.pixmap(iconSize, mode, QIcon::Off));
    }
    QColor textColor = palette().color(QPalette::Current, QPalette::ButtonText);
    if (!isEnabled())
        textColor = textColor.darker(140);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(textColor);
    painter.drawText(QPoint(leftMargin, B - QFontMetrics(font()).descent() - bottomMargin), text);
    if (split) {
        painter.setPen(palette().color(QPalette::Current, QPalette::Window));
        painter.drawLine(QPointF(W - arrowWidth, 4.5), QPointF(W - arrowWidth, H - 4.5));
    }
    if (!arrowIconSize.isValid())
        arrowIconSize = firstSize(arrowIcon);
    const QIcon::Mode arrowMode = !isEnabled()               ? QIcon::Disabled
                                  : (highlight && !mainPart) ? QIcon::Active
                                                             : QIcon::Normal;
    painter.drawPixmap(int(std::trunc(W - arrowWidth / 2 - arrowIconSize.width() / 2)),
                       H / 2 - arrowIconSize.height() / 2,
                       arrowIcon.pixmap(arrowIconSize, arrowMode, QIcon::Off));
}

AbstractActionForAbstractMenuItemWithSubmenu::AbstractActionForAbstractMenuItemWithSubmenu(
    const QPalette &palette, QObject *parent)
    : QWidgetAction(parent)
    , palette(palette)
{
    connect(this, &QAction::triggered, this,
            &AbstractActionForAbstractMenuItemWithSubmenu::activateActiveAction);
    connect(this, &QAction::toggled, this, &AbstractActionForAbstractMenuItemWithSubmenu::toggleActiveAction);
}

void AbstractActionForAbstractMenuItemWithSubmenu::setActiveAction(QAction *action)
{
    if (action == activeAction)
        return;
    // Later: the replaced one may be the action being carried out right now.
    if (ownedAction && ownedAction != action) {
        ownedAction->deleteLater();
        ownedAction = nullptr;
    }
    if (action && !action->parent()) {
        action->setParent(this);
        ownedAction = action;
    }
    activeAction = action;
}

QWidget *AbstractActionForAbstractMenuItemWithSubmenu::createWidget(QWidget *parent)
{
    AbstractMenuItemWithSubmenu *row = createMenuItem(parent);
    item = row;
    row->setEnabled(isEnabled());
    if (activeAction)
        row->setIcon(activeAction->icon());
    row->setSplit(activeAction);
    connect(row, &AbstractMenuItemWithSubmenu::menuItemSelected, this,
            &AbstractActionForAbstractMenuItemWithSubmenu::onMenuItemSelected);
    return row;
}

void AbstractActionForAbstractMenuItemWithSubmenu::activateActiveAction()
{
    if (activeAction)
        activateAction(activeAction);
    else
        qCDebug(lcItems) << "activateActiveAction: default";
}

void AbstractActionForAbstractMenuItemWithSubmenu::onMenuItemSelected(QAction *action)
{
    setActiveAction(action);
    activateActiveAction();
}

void AbstractActionForAbstractMenuItemWithSubmenu::toggleActiveAction(bool checked)
{
    if (activeAction)
        activeAction->setChecked(checked);
}
