#include "selector/HeaderWidget.h"

#include <QPainter>

HeaderWidget::HeaderWidget(QWidget *parent)
    : QLabel(parent)
    , logo(QStringLiteral(":/headerLogo.png"))
{
    setMargin(10);
    setWordWrap(true);
}

void HeaderWidget::paintEvent(QPaintEvent *event)
{
    if (!logo.isNull()) {
        QPainter painter(this);
        painter.setOpacity(0.75);
        painter.drawPixmap(width() - logo.width(), height() / 2 - logo.height() / 2, logo);
    }
    QLabel::paintEvent(event);
}
