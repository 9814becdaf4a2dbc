#pragma once
// The viewer's menu: a frameless, translucent QMenu styled from a palette. Placed AlignTop or
// AlignBottom it opens as a speech bubble whose arrow points at its control, also when QMenu
// moves it to fit the screen; AlignLeft opens it on a given action. It shows its actions' rich
// tooltips, drives menu rows with submenus (at most one open), and opens the extra actions of
// an ExtendedData action on a right click. GUI thread only.
#include <QBasicTimer>
#include <QMenu>
#include <QPalette>
#include <QPointer>
#include <QPolygon>

class AbstractMenuItemWithSubmenu;
class QGraphicsItem;

class PopupMenu : public QMenu
{
    Q_OBJECT

public:
    explicit PopupMenu(Qt::Alignment placement, QWidget *parent = nullptr);
    PopupMenu(const QPalette &palette, Qt::Alignment placement, QWidget *parent = nullptr);

    // Builds the style sheet from the palette, whose Button colour gets alpha 200.
    void applyPalette(QPalette palette, bool large);
    // The menu this one was opened from; other widgets than PopupMenus are ignored.
    void setParentMenu(QWidget *parent);
    // Modal; pos in widget coordinates. Afterwards the widget receives a left release, so a
    // control that opened the menu on a press leaves its pressed state.
    void execAt(QPoint pos, QWidget *widget, QAction *action);
    // Modal; pos in item coordinates, mapped through the first view of the item's scene; the
    // viewport receives the release. Returns the triggered action; null, opening nothing, when
    // the item is in no scene with a view.
    QAction *execAt(QPointF pos, QGraphicsItem *item, QAction *action);
    // The same placement without waiting: the menu opens and this returns at once.
    void popupAt(QPointF pos, QGraphicsItem *item);

    // A temporary menu of the actions, centred below globalPos; returns the triggered action.
    static QAction *execActions(const QList<QAction *> &actions, const QPalette &palette, QPoint globalPos);
    // A temporary menu of the actions run by the item form of execAt; callers react to the
    // actions' own signals.
    static void execActionsAt(const QPointF &pos, QGraphicsItem *item, const QList<QAction *> &actions,
                              const QPalette &palette, Qt::Alignment placement, QAction *action);

    // The outline of a menu of that size: corners cut by 2 at the top and 3 at the bottom, and
    // for AlignTop and AlignBottom an arrow 7 high toward the anchor (in menu coordinates).
    static QPolygon maskPolygon(QSize size, Qt::Alignment placement, QPoint anchor);

signals:
    void closed();

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void timerEvent(QTimerEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void leaveEvent(QEvent *e) override;

private:
    bool isPlaced() const;
    // Places the menu for pos in the item's coordinates; the global point, or none without a view.
    bool placeAt(QPointF pos, QGraphicsItem *item, QPoint &at);
    void updateMask();
    // The row widget of the active action when it is a row with a submenu.
    AbstractMenuItemWithSubmenu *activeRow() const;
    // Closes another row's open submenu and opens this row's.
    void openSubmenuOf(AbstractMenuItemWithSubmenu *row);
    void closeOpenRow();
    void runChildMenu(const QList<QAction *> &actions, QPoint pos);

    QPalette menuPalette;
    Qt::Alignment placement;
    QPoint anchor; // global point the arrow touches, set by the exec operations
    QPointer<PopupMenu> parentMenu;
    QPointer<AbstractMenuItemWithSubmenu> hoveredRow;
    QPointer<AbstractMenuItemWithSubmenu> openRow;
    QBasicTimer submenuTimer;
    bool childMenuOpen = false;
};
