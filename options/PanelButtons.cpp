#include "options/PanelButtons.h"

#include "items/ToolTipEvent.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QVBoxLayout>

namespace PanelColors {

QColor hovered()
{
    return box.lighter(120);
}

QColor pressed()
{
    return box.darker(120);
}

} // namespace PanelColors

namespace {

QSize firstSize(const QIcon &icon)
{
    const QList<QSize> sizes = icon.availableSizes(QIcon::Normal, QIcon::Off);
    return sizes.isEmpty() ? QSize(0, 0) : sizes.first();
}

// Normal, lit under the mouse, Selected while also held down.
QIcon::Mode hoverMode(const QAbstractButton *button)
{
    if (!button->underMouse())
        return QIcon::Normal;
    return button->isDown() ? QIcon::Selected : QIcon::Active;
}

void paintCentredIcon(QAbstractButton *button, QIcon::State state)
{
    const QPixmap pixmap = button->icon().pixmap(QSize(-1, -1), hoverMode(button), state);
    QPainter painter(button);
    painter.drawPixmap(button->width() / 2 - pixmap.width() / 2, button->height() / 2 - pixmap.height() / 2,
                       pixmap);
}

} // namespace

Group::Group(const QString &title, QWidget *parent)
    : QWidget(parent)
    , title(title)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setContentsMargins(0, titleBounds().height() + 5, 0, 5);
}

QFont Group::boldFont() const
{
    QFont bold = font();
    bold.setWeight(QFont::Bold);
    return bold;
}

QRect Group::titleBounds() const
{
    return QFontMetrics(boldFont()).boundingRect(title);
}

QSize Group::sizeHint() const
{
    const QSize base = QWidget::sizeHint();
    const QRect bounds = titleBounds();
    return QSize(qMax(base.width(), bounds.width() + 20), qMax(base.height(), bounds.height()));
}

void Group::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(PanelColors::box);
    painter.drawRoundedRect(QRectF(0, 0, width(), height()), 5, 5);
    if (title.isEmpty())
        return;
    const QFont bold = boldFont();
    painter.setFont(bold);
    painter.setPen(PanelColors::text);
    painter.drawText(QRect(10, 0, width(), QFontMetrics(bold).height() + 5), Qt::AlignLeft | Qt::AlignVCenter,
                     title);
}

OptButton::OptButton(QWidget *parent)
    : QAbstractButton(parent)
{
    QAbstractButton::setIconSize(QSize(0, 0));
}

void OptButton::setIndicator(const QIcon &icon)
{
    indicator = icon;
    indicatorSize = firstSize(icon);
    updateGeometry();
}

void OptButton::setRowIcon(const QIcon &icon)
{
    setIcon(icon);
    setIconSize(icon.isNull() ? QSize(0, 0) : firstSize(icon));
}

bool OptButton::hasIcon() const
{
    return iconSize().width() > 0 && iconSize().height() > 0;
}

QIcon::Mode OptButton::mode() const
{
    return isEnabled() ? hoverMode(this) : QIcon::Disabled;
}

bool OptButton::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::Enter:
    case QEvent::Leave:
        update();
        break;
    case QEvent::ParentChange:
        inGroup = qobject_cast<Group *>(parentWidget()) != nullptr;
        updateGeometry();
        update();
        break;
    default:
        break;
    }
    return QAbstractButton::event(e);
}

QSize OptButton::sizeHint() const
{
    const QRect bounds = fontMetrics().boundingRect(QRect(0, 0, 0, 0), Qt::AlignLeft, text());
    int width = bounds.width() + indicatorSize.width() + 44;
    if (iconSize().width() > 0)
        width += iconSize().width() + 10;
    return QSize(width, qMax(bounds.height(), iconSize().height()) + 10);
}

void OptButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QIcon::Mode m = mode();
    const QIcon::State state = isChecked() ? QIcon::On : QIcon::Off;

    QColor background = inGroup ? QColor(Qt::transparent) : PanelColors::box;
    if (m == QIcon::Active)
        background = PanelColors::hovered();
    else if (m == QIcon::Selected)
        background = PanelColors::pressed();
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    // Inside a group the group's own rounded box shows around the rows.
    if (inGroup)
        painter.drawRect(rect());
    else
        painter.drawRoundedRect(QRectF(0, 0, width(), height()), 5, 5);

    const int x0 = hasIcon() ? iconSize().width() + 20 : 10;
    painter.setPen(m == QIcon::Disabled ? PanelColors::text.darker(130) : PanelColors::text);
    painter.drawText(QRect(x0, 5, width() - 10 - x0, height() - 10), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
    if (hasIcon())
        painter.drawPixmap(10, height() / 2 - iconSize().height() / 2,
                           icon().pixmap(iconSize(), QIcon::Normal, QIcon::Off));
    painter.drawPixmap(width() - 11 - indicatorSize.width(), height() / 2 - indicatorSize.height() / 2,
                       indicator.pixmap(indicatorSize, m, state));
}

PushButton::PushButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{}

QString PushButton::doneStyleSheet()
{
    return QStringLiteral("QPushButton {color: #cccccc;background-color:") + QStringLiteral("#4d4d4d") +
           QStringLiteral(";border-radius: 5px;border-width: 0px;padding: 5px 50px 5px 50px;}"
                          "QPushButton:hover {background-color:") +
           PanelColors::hovered().name() + QStringLiteral(";}QPushButton:pressed {background-color:") +
           PanelColors::pressed().name() + QStringLiteral(";}");
}

CloseButton::CloseButton(QWidget *parent)
    : QAbstractButton(parent)
{}

void CloseButton::enterEvent(QEvent *)
{
    update();
}

void CloseButton::leaveEvent(QEvent *)
{
    update();
}

void CloseButton::paintEvent(QPaintEvent *)
{
    paintCentredIcon(this, QIcon::Off);
}

MegaphoneButton::MegaphoneButton(QWidget *parent)
    : QAbstractButton(parent)
{}

bool MegaphoneButton::event(QEvent *e)
{
    if (e->type() == ToolTipEvent::eventType())
        setToolTip(
            isChecked()
                ? QCoreApplication::translate(
                      "MegaphoneButton",
                      "Thank you for telling your friends about Lumovira, You can do it again, though!")
                : QCoreApplication::translate("MegaphoneButton", "Tell your friends about Lumovira!"));
    return QAbstractButton::event(e);
}

void MegaphoneButton::enterEvent(QEvent *)
{
    update();
}

void MegaphoneButton::leaveEvent(QEvent *)
{
    update();
}

void MegaphoneButton::paintEvent(QPaintEvent *)
{
    paintCentredIcon(this, isChecked() ? QIcon::On : QIcon::Off);
}

void MegaphoneButton::nextCheckState() {}

Label::Label(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{}

void Label::contextMenuEvent(QContextMenuEvent *) {}
