#include "selector/HeaderWidget.h"

#include <QPainter>

HeaderWidget::HeaderWidget(QWidget *parent)
    : QLabel(parent)
    , logo(QStringLiteral(":/headerLogo.png"))
{
    setMargin(10);
    setWordWrap(true);
    // The text wraps before the logo's column instead of running under it.
    setContentsMargins(0, 0, logo.width(), 0);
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
