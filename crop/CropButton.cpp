#include "crop/CropButton.h"

#include <QAction>
#include <QPainter>

CropButton::CropButton(QGraphicsItem *parent)
    : ButtonPairBase(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CropButton::setChecked(bool checked)
{
    if (mainAction)
        mainAction->setChecked(checked);
}

QVariant CropButton::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemEnabledChange)
        return true;
    return WidgetBase::itemChange(change, value);
}

QSizeF CropButton::sizeHint(Qt::SizeHint which, const QSizeF &constraint) const
{
    switch (which) {
    case Qt::MinimumSize:
        return QSizeF(30, 30);
    case Qt::PreferredSize: {
        const QSize icon = iconSize();
        const double width = icon.width() > 0 ? icon.width() + 2 * padding : padding;
        return QSizeF(width, ButtonPairBase::sizeHint(which, constraint).height());
    }
    case Qt::MaximumSize:
        return QSizeF(-1, -1);
    default:
        return ButtonPairBase::sizeHint(which, constraint);
    }
}

void CropButton::onMainClicked()
{
    emit clicked();
}

void CropButton::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    const QPalette &pal = palette();
    const bool enabled = isMainEnabled();
    const QRectF whole(QPointF(0, 0), size());
    QIcon::Mode mode = enabled ? QIcon::Normal : QIcon::Disabled;
    if ((flags & Pressed) && enabled) {
        painter->setBrush(pal.brush(QPalette::Current, QPalette::Dark));
        mode = QIcon::Active;
    } else {
        painter->setBrush(pal.brush(QPalette::Current, QPalette::Button));
    }
    painter->drawRoundedRect(whole, 3, 3);
    if ((flags & Hovered) && (partFlags & MainHovered) && enabled)
        mode = QIcon::Active;

    const QSize iconPixels = iconSize();
    if (iconPixels.width() > 0) {
        const QPixmap pixmap = icon.pixmap(iconPixels, mode, QIcon::On);
        painter->drawPixmap(int(whole.width() / 2 - iconPixels.width() / 2.0),
                            int(whole.height() / 2 - iconPixels.height() / 2.0), pixmap);
    }
    if (mainAction && mainAction->isChecked()) {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(pal.color(QPalette::Current, QPalette::Window).darker(135));
        painter->drawRoundedRect(QRectF(2.5, 2.5, whole.width() - 5, whole.height() - 5), 2, 2);
    }
}
