#pragma once
// The in-scene message box: shows one HTML message with links and reports a clicked link.
// This form shows the latest message only; the queue, close button and hover look come with
// the HUD kit.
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
