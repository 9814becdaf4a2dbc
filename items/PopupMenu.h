#pragma once
// The viewer's menu: a frameless QMenu styled from a palette, run at a point.
// Least form for the window's context menu; the HUD menus and buttons replace it.
#include <QMenu>
#include <QPalette>

class QAction;

class PopupMenu : public QMenu
{
    Q_OBJECT

public:
    explicit PopupMenu(Qt::Alignment placement, QWidget *parent = nullptr);
    PopupMenu(const QPalette &palette, Qt::Alignment placement, QWidget *parent = nullptr);

    void applyPalette(QPalette palette, bool large);
    // pos in widget coordinates.
    void execAt(QPoint pos, QWidget *widget, QAction *action);

signals:
    void closed();

protected:
    bool event(QEvent *e) override;

private:
    QPalette menuPalette;
    Qt::Alignment placement;
};
