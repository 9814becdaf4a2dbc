#pragma once
// A popup menu row with a submenu of its own: a main part that triggers the row's action and
// an arrow part at the right edge that opens the submenu; a row that is not split is all arrow
// part. The row's action makes one row for each menu that shows it. The menu holds the mouse
// and drives the rows (items/PopupMenu.cpp). GUI thread only.
// Least form for the popup menu and its tests; the submenus, Open With and file actions replace it.
#include <QPalette>
#include <QPointer>
#include <QWidget>
#include <QWidgetAction>

class PopupMenu;

class AbstractMenuItemWithSubmenu : public QWidget
{
    Q_OBJECT

public:
    // parent is the popup menu, which becomes the row's event filter.
    AbstractMenuItemWithSubmenu(QWidget *parent, const QPalette &palette);
    ~AbstractMenuItemWithSubmenu() override;

    void setText(const QString &value);
    // A split row has a main part left of the arrow part.
    void setSplit(bool on);
    // The pointer is over the main part; false over the arrow part and for a row without one.
    bool isMainPartHovered() const { return flags & MainPartSelected; }

    // Pops the submenu up beside the row, with the row's menu as its parent menu.
    void showSubmenu();
    virtual void closeSubmenu();
    virtual bool isSubmenuShown() const;

    QSize sizeHint() const override;

    // The menu calls these with events it builds, positions mapped into the row.
    void enterEvent(QEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

protected:
    // The submenu's entries.
    virtual QList<QAction *> getMenuItems() { return {}; }

    void mousePressEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    enum Flag : quint8 {
        MainPartSelected = 0x1,
        Hovered = 0x2,
        Split = 0x4,
    };

    bool isOverMainPart(const QPointF &pos) const;
    void setFlag(Flag flag, bool on);

    static constexpr double arrowWidth = 29.5;
    quint8 flags = MainPartSelected;
    QString text;
    QIcon arrowIcon;
    QPointer<PopupMenu> submenu;
};

// The menu action of a row with a submenu.
class AbstractActionForAbstractMenuItemWithSubmenu : public QWidgetAction
{
    Q_OBJECT

public:
    AbstractActionForAbstractMenuItemWithSubmenu(const QPalette &palette, QObject *parent);

    // The row made for the menu that took the action last; null once it is gone.
    AbstractMenuItemWithSubmenu *menuItem() const { return item; }

protected:
    QWidget *createWidget(QWidget *parent) override;
    // A row with parent and palette, its text and split state set.
    virtual AbstractMenuItemWithSubmenu *createMenuItem(QWidget *parent) = 0;

    const QPalette palette;

private:
    QPointer<AbstractMenuItemWithSubmenu> item;
};
