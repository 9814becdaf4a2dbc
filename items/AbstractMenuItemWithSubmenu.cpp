#include "items/AbstractMenuItemWithSubmenu.h"

#include "items/IconFactory.h"
#include "items/PopupMenu.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace {
constexpr int leftMargin = 33;
constexpr int rightMargin = 7;
constexpr int verticalMargin = 7;
} // namespace

AbstractMenuItemWithSubmenu::AbstractMenuItemWithSubmenu(QWidget *parent, const QPalette &palette)
    : QWidget(parent)
    , arrowIcon(IconFactory::icon(IconKind::Menu, palette.color(QPalette::Current, QPalette::Window)))
{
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
    closeSubmenu();
}

void AbstractMenuItemWithSubmenu::setText(const QString &value)
{
    text = value;
    updateGeometry();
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

bool AbstractMenuItemWithSubmenu::isOverMainPart(const QPointF &pos) const
{
    return (flags & Split) && pos.x() < width() - arrowWidth;
}

void AbstractMenuItemWithSubmenu::showSubmenu()
{
    if (isSubmenuShown())
        return;
    submenu = new PopupMenu(palette(), Qt::AlignLeft, nullptr);
    submenu->setAttribute(Qt::WA_DeleteOnClose);
    submenu->addActions(getMenuItems());
    submenu->setParentMenu(parentWidget());
    connect(submenu, &PopupMenu::closed, this, QOverload<>::of(&QWidget::update));
    submenu->popup(mapToGlobal(QPoint(width() - 2, 0)));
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

QSize AbstractMenuItemWithSubmenu::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(int(leftMargin + metrics.boundingRect(text).width() + rightMargin + arrowWidth),
                 verticalMargin + metrics.height() + verticalMargin);
}

void AbstractMenuItemWithSubmenu::enterEvent(QEvent *)
{
    flags |= Hovered;
    setFlag(MainPartSelected, isOverMainPart(mapFromGlobal(QCursor::pos())));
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
}

void AbstractMenuItemWithSubmenu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int w = width();
    const int h = height();
    const int arrowLeft = int(std::trunc(w - arrowWidth));
    if (((flags & Hovered) || isSubmenuShown()) && isEnabled()) {
        QRect highlight = rect();
        if (flags & Split)
            highlight = (flags & MainPartSelected) ? QRect(0, 0, arrowLeft, h) : QRect(arrowLeft, 0, w, h);
        painter.fillRect(highlight, palette().brush(QPalette::Current, QPalette::Dark));
    }
    QColor textColor = palette().color(QPalette::Current, QPalette::ButtonText);
    if (!isEnabled())
        textColor = textColor.darker(140);
    painter.setPen(textColor);
    painter.drawText(QPoint(leftMargin, h - QFontMetrics(font()).descent() - verticalMargin), text);
    if (flags & Split) {
        painter.setPen(palette().color(QPalette::Current, QPalette::Window));
        painter.drawLine(QPointF(w - arrowWidth, 4.5), QPointF(w - arrowWidth, h - 4.5));
    }
    const bool arrowLit = (flags & Hovered) && !(flags & MainPartSelected) && isEnabled();
    const QPixmap arrow = arrowIcon.pixmap(QSize(1, 1), !isEnabled() ? QIcon::Disabled
                                                        : arrowLit   ? QIcon::Active
                                                                     : QIcon::Normal);
    painter.drawPixmap(int(std::trunc(w - arrowWidth / 2 - arrow.width() / 2)), h / 2 - arrow.height() / 2,
                       arrow);
}

AbstractActionForAbstractMenuItemWithSubmenu::AbstractActionForAbstractMenuItemWithSubmenu(
    const QPalette &palette, QObject *parent)
    : QWidgetAction(parent)
    , palette(palette)
{}

QWidget *AbstractActionForAbstractMenuItemWithSubmenu::createWidget(QWidget *parent)
{
    AbstractMenuItemWithSubmenu *row = createMenuItem(parent);
    row->setEnabled(isEnabled());
    item = row;
    return row;
}
