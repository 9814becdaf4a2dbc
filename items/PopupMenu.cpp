#include "items/PopupMenu.h"

#include <QEvent>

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

void PopupMenu::applyPalette(QPalette palette, bool)
{
    QColor button = palette.color(QPalette::Current, QPalette::Button);
    button.setAlpha(200);
    palette.setBrush(QPalette::All, QPalette::Button, button);
    const QColor text = palette.color(QPalette::Current, QPalette::ButtonText);
    setStyleSheet(QStringLiteral("QMenu {color:%1;background-color: rgba(%2,%3,%4,%5);}")
                      .arg(text.name())
                      .arg(button.red())
                      .arg(button.green())
                      .arg(button.blue())
                      .arg(button.alpha()));
    menuPalette = palette;
}

void PopupMenu::execAt(QPoint pos, QWidget *widget, QAction *action)
{
    exec(widget ? widget->mapToGlobal(pos) : pos, action);
}

bool PopupMenu::event(QEvent *e)
{
    if (e->type() == QEvent::Close)
        emit closed();
    return QMenu::event(e);
}
