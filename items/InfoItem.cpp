#include "items/InfoItem.h"

#include <QGraphicsTextItem>
#include <QPainter>

namespace {
constexpr qreal margin = 8;
}

InfoItem::InfoItem()
    : textItem(new QGraphicsTextItem(this))
{
    textItem->setDefaultTextColor(Qt::white);
    textItem->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    textItem->setOpenExternalLinks(false);
    textItem->setPos(margin, margin / 2);
    connect(textItem, &QGraphicsTextItem::linkActivated, this,
            [this](const QString &link) { emit linkActivated(QUrl(link, QUrl::TolerantMode)); });
    setVisible(false);
}

InfoItem *InfoItem::instance()
{
    // Kept for the run; the scene that shows it removes it before it is destroyed.
    static InfoItem *item = new InfoItem;
    return item;
}

void InfoItem::showInfo(const QString &html, const QString &)
{
    InfoItem *item = instance();
    item->prepareGeometryChange();
    item->textItem->setHtml(html);
    item->setVisible(true);
    item->update();
}

QString InfoItem::html() const
{
    return textItem->toHtml();
}

QRectF InfoItem::boundingRect() const
{
    const QRectF text = textItem->boundingRect();
    return QRectF(0, 0, text.width() + 2 * margin, text.height() + margin);
}

void InfoItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(90, 180, 180, 100));
    painter->drawRoundedRect(boundingRect(), 5, 5);
}
