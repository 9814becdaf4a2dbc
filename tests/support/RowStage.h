#pragma once
// A popup menu holding one row with a submenu, up without a loop of its own, and the pointer
// over it: for the tests of the file menus' rows on an X display.
#include "items/AbstractMenuItemWithSubmenu.h"
#include "items/PopupMenu.h"
#include "tests/support/MenuRows.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>

namespace TestSupport {

inline void sendMouse(QWidget *w, QEvent::Type type, QPoint local, Qt::MouseButton button = Qt::NoButton,
                      Qt::MouseButtons buttons = Qt::NoButton)
{
    QMouseEvent e(type, local, w->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

struct RowStage
{
    QWidget host;
    PopupMenu menu{menuPalette(), Qt::AlignLeft};
    AbstractActionForAbstractMenuItemWithSubmenu *rowAction;

    // The action belongs to the menu, or to the host when it stands for the main window.
    explicit RowStage(AbstractActionForAbstractMenuItemWithSubmenu *action, bool ownedByHost = false)
        : rowAction(action)
    {
        rowAction->setParent(ownedByHost ? static_cast<QObject *>(&host) : &menu);
        menu.addAction("Plain");
        menu.addAction(rowAction);
        host.resize(100, 100);
        host.show();
        host.activateWindow();
        menu.popup(QPoint(200, 200));
    }
    AbstractMenuItemWithSubmenu *row() const { return rowAction->menuItem(); }
    QRect rowRect() const { return menu.actionGeometry(rowAction); }
    QPoint at(int x) const { return rowRect().topLeft() + QPoint(x, rowRect().height() / 2); }
    QPoint arrowPart() const { return at(rowRect().width() - 10); }
    QPoint mainPart() const { return at(20); }
    void hover(QPoint p)
    {
        sendMouse(&menu, QEvent::MouseMove, p + QPoint(0, -1));
        sendMouse(&menu, QEvent::MouseMove, p);
    }
    void click(QPoint p)
    {
        hover(p);
        sendMouse(&menu, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        sendMouse(&menu, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }
    QMenu *submenu() const
    {
        auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        return popup != &menu ? popup : nullptr;
    }
    int delay() { return menu.style()->styleHint(QStyle::SH_Menu_SubMenuPopupDelay, nullptr, &menu); }
};

} // namespace TestSupport
