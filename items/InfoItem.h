#pragma once
// The in-scene message box: shows the latest HTML message with links and reports a clicked
// link.
// Least form for the window's messages; the HUD panels and notices replace it.
#include <QGraphicsObject>
#include <QUrl>

class QGraphicsTextItem;

class InfoItem : public QGraphicsObject
{
    Q_OBJECT

public:
    static InfoItem *instance();
    static void showInfo(const QString &html, const QString &key = QString());

    QString html() const;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override;

signals:
    void linkActivated(const QUrl &link);

private:
    InfoItem();

    QGraphicsTextItem *textItem;
};
