#pragma once
// The pill-shaped file tab of the top panel: names the current file, or offers the open
// command as a "no image" link. Over it a menu arrow opens the file menu (also on a downward
// drag), a right click opens a short menu, and a rest of the pointer fades in the folder item
// below it, which opens a folder dialog. At its right end a save button mirrors the window's
// save command, with a badge under it while saves are running. The window wires it; it reads
// the folder through ISimpleProvider. GUI thread only.
#include "items/FadeAnimation.h"
#include "items/WidgetBase.h"

#include <QBasicTimer>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QStaticText>

#include <functional>

class ISimpleProvider;
class QAction;
class SavingQueue;
class SaveSprite;
class Sprite;

// The folder link below the tab. The tab, its scene event filter, handles its clicks, menus
// and hover enter.
class DirItem : public WidgetBase
{
public:
    explicit DirItem(QGraphicsItem *parent);

    // Rich text; the caller escapes names.
    void setText(const QString &s);
    QString text() const { return label.text(); }

    FadeAnimation *const fade; // 1.0 shown to 0.0 hidden

protected:
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF &constraint = QSizeF()) const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;

private:
    QRectF box() const; // the drawn box, leaving a gap of 5 under the tab

    QStaticText label;
};

// The saving badge: a disc with a pointer up to the save button, a turning image, and the
// number of running saves when there are two or more (then dimmed).
class SaveThrob : public QGraphicsItem
{
public:
    SaveThrob(QGraphicsItem *parent, const QPalette &palette);

    void setAngle(qreal a);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override;

    int count = 0; // running saves shown; written by the tab, followed by update()

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    const int margin = 5; // between the bounding rectangle and the disc
    const int ring = 5;   // of the disc around the image
    QPixmap pixmap;
    FnAnimation<double> spin;
    qreal angle = 0;
    QPalette palette;
};

class TabItem : public WidgetBase
{
    Q_OBJECT

public:
    TabItem(ISimpleProvider *provider, QGraphicsItem *parent);
    ~TabItem() override;

    void setOpenAction(QAction *action);
    // Its data may carry the window's SavingQueue, its property "override" the Shift look.
    void setSaveAction(QAction *action);
    // The file menu, in order; the separator and the open command follow while a file is shown.
    void addMenuAction(QAction *action);
    // The right-click menu; its actions are enabled exactly while a file is shown.
    void addContextAction(QAction *action);

    QList<QAction *> fileMenuActions() const { return menuActions; }
    // Where the tab's tooltip opens for a pointer at pos: below the tab or its folder item.
    QPointF toolTipPoint(const QPointF &pos) const;

    Sprite *menuArrow() const { return menuSprite; }
    Sprite *saveButton() const;
    DirItem *folderItem() const { return dirItem; }
    SaveThrob *savingThrobber() const { return saveThrob; }
    QString shownText() const { return fileText.text(); }

    void setGeometry(const QRectF &rect) override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override;
    void updateGeometry() override;

    // The folder dialog: (tab, start folder, title) to the chosen folder, empty when canceled.
    // Tests put their own in.
    std::function<QString(QGraphicsItem *, const QString &, const QString &)> folderDialog;

public slots:
    void setFilename(QString filename);
    void setDirname(QString);
    void setOpenFolderVisible(bool);

private slots:
    void onSaveStarted();
    void onSaveFinished();

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void timerEvent(QTimerEvent *e) override;
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF &constraint = QSizeF()) const override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void onPress(QGraphicsSceneMouseEvent *event) override;
    void onRelease(QGraphicsSceneMouseEvent *event) override;
    void onHoverEnter(QGraphicsSceneHoverEvent *event) override;
    void onHoverLeave(QGraphicsSceneHoverEvent *event) override;
    void onHoverInside(QGraphicsSceneHoverEvent *event) override;
    bool sceneEventFilter(QGraphicsItem *watched, QEvent *e) override;

private:
    // Modal; the tab may be gone when they return: callers check a guard.
    void showMenu(const QPointF &point);
    void showContextMenu(const QPointF &point);
    void openFolderDialog();
    void updateDirItem();
    void resetHover();
    void unsetViewCursor();
    void setMenuPressed(bool pressed);
    QString fileToolTip() const;
    QPointF textPos() const; // where fileText is drawn
    int iconWidth() const;
    void onSaveActionAdded();
    void onSaveActionChanged();
    void setSaveVisible(bool v);
    SaveThrob *ensureSaveThrob();
    void updateThrobVisibility();
    void placeSaveThrob();
    void syncSaveCount();

    QStaticText fileText;
    Sprite *const menuSprite;
    SaveSprite *saveSprite = nullptr;
    QPointF pressPos;
    QList<QAction *> menuActions;
    QList<QAction *> contextActions;
    QAction *saveAction = nullptr;
    QAction *openAction = nullptr;
    DirItem *dirItem = nullptr;
    QString filename;
    QBasicTimer dirTimer;
    ISimpleProvider *const provider;
    SaveThrob *saveThrob = nullptr;
    QPointer<SavingQueue> savingQueue; // the window's; it may go first at shut-down
    QBasicTimer saveTimer;
    bool throbDismissed = false;
};
