#pragma once
// A popup menu row with a submenu of its own: a main part with icon and text that carries out
// the action's active sub-action, and an arrow part at the right edge that opens the submenu;
// a row without an active sub-action is all arrow part. The submenu's entries come from a
// ready menu, a list at once, or a list computed on the global pool while "Loading..." shows.
// The menu holds the mouse and drives the rows (items/PopupMenu.cpp). GUI thread only, except
// loadMenuItems.
#include "app/TaskRunnable.h"

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QPalette>
#include <QPointer>
#include <QSharedPointer>
#include <QWidget>
#include <QWidgetAction>

class QMenu;
class MenuItemsTaskRunnable;

// One submenu entry made off the GUI thread: the action carries text, tooltip, data, separator
// and enabled flags and has no parent; whoever takes the list deletes the actions.
struct ActionWithImage
{
    QAction *action = nullptr;
    QImage image;
};
Q_DECLARE_METATYPE(QList<ActionWithImage>)

class AbstractMenuItemWithSubmenu : public QWidget
{
    Q_OBJECT

public:
    // parent is the popup menu, which becomes the row's event filter.
    AbstractMenuItemWithSubmenu(QWidget *parent, const QPalette &palette);
    ~AbstractMenuItemWithSubmenu() override;

    void setText(const QString &value);
    void setIcon(const QIcon &value);
    // A split row has a main part left of the arrow part.
    void setSplit(bool on);
    // A checked row is drawn with a frame.
    void setChecked(bool on);
    // The pointer is over the main part; false over the arrow part and for a row without one.
    bool isMainPartHovered() const { return flags & MainPartSelected; }

    // Pops the submenu up beside the row, with the row's menu as its parent menu.
    void showSubmenu();
    virtual void closeSubmenu();
    virtual bool isSubmenuShown() const;

    QSize sizeHint() const override;

    // The menu calls these with events it builds, positions mapped into the row; the same
    // events that Qt hands the row directly are ignored, so each press counts once.
    void enterEvent(QEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

signals:
    void menuItemSelected(QAction *action);

protected:
    // A ready menu to show; null builds one from the entries.
    virtual QMenu *getSubmenu() { return nullptr; }
    // The submenu's entries, at once.
    virtual QList<QAction *> getMenuItems() { return {}; }
    // The entries computed on a pool thread with the row as `this`: read only values taken in
    // the GUI thread, make only actions without parent and images.
    virtual QList<ActionWithImage> loadMenuItems() { return {}; }
    // Takes the loader back or waits for its run; a subclass overriding loadMenuItems calls
    // it first in its own destructor, before its members go.
    void stopLoading();

    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private slots:
    void onMenuItemTriggered(QAction *action);

private:
    friend class MenuItemsTaskRunnable;

    enum Flag : quint8 {
        MainPartSelected = 0x1,
        Hovered = 0x2,
        Split = 0x4,
        Checked = 0x8,
    };

    bool isOverMainPart(const QPointF &pos) const;
    void setFlag(Flag flag, bool on);
    void getMenuItemsAsync();
    void onItemsLoaded(const QVariant &result);
    QAction *placeholder(QMenu *menu) const;

    static constexpr double arrowWidth = 29.5;
    static constexpr int topMargin = 7;
    static constexpr int leftMargin = 33;
    static constexpr int bottomMargin = 7;
    static constexpr int rightMargin = 7;

    quint8 flags = MainPartSelected;
    QIcon icon;
    QIcon arrowIcon;
    QSize iconSize{-1, -1};
    QSize arrowIconSize{-1, -1};
    QString text;
    int textWidth = 10;
    QPointer<QMenu> submenu;
    QList<QAction *> items;
    QSharedPointer<MenuItemsTaskRunnable> loader;
};

// A row whose creator adds the sub-actions to it with addActions.
class SimpleMenuItemWithSubmenu : public AbstractMenuItemWithSubmenu
{
    Q_OBJECT

public:
    using AbstractMenuItemWithSubmenu::AbstractMenuItemWithSubmenu;

protected:
    QList<QAction *> getMenuItems() override { return actions(); }
};

// The menu action of a row with a submenu: it makes a row for each menu that shows it, keeps
// the active sub-action that the main part carries out and carries out chosen sub-actions.
class AbstractActionForAbstractMenuItemWithSubmenu : public QWidgetAction
{
    Q_OBJECT

public:
    AbstractActionForAbstractMenuItemWithSubmenu(const QPalette &palette, QObject *parent);

    // The row made for the menu that took the action last; null once it is gone.
    AbstractMenuItemWithSubmenu *menuItem() const { return item; }
    QAction *activeSubAction() const { return activeAction; }
    // An action without parent becomes this one's; an own one that a newer one replaces goes.
    void setActiveAction(QAction *action);

protected:
    QWidget *createWidget(QWidget *parent) override;
    // A row with parent and palette, its text, tooltip and checked state set, and the active
    // sub-action set when there is one.
    virtual AbstractMenuItemWithSubmenu *createMenuItem(QWidget *parent) = 0;
    // Carries out a chosen sub-action, as a rule from its data; rows with nothing to carry
    // out keep this one.
    virtual void activateAction(QAction *action) { Q_UNUSED(action) }

    const QPalette palette;

private slots:
    void activateActiveAction();
    void onMenuItemSelected(QAction *action);
    void toggleActiveAction(bool checked);

private:
    QPointer<QAction> activeAction;
    // The active sub-action this action took over, made without parent by createMenuItem.
    QPointer<QAction> ownedAction;
    QPointer<AbstractMenuItemWithSubmenu> item;
};
