#pragma once
// The menu tests' palette, the texts of a menu's entries, and a popup menu row with a submenu
// standing in for the Open With and Share rows: split or all arrow part, its submenu listing two
// actions of its own.
#include "items/AbstractMenuItemWithSubmenu.h"

#include <QAction>
#include <QPalette>
#include <QStringList>

namespace TestSupport {

inline QPalette menuPalette()
{
    QPalette p;
    p.setColor(QPalette::Button, QColor(30, 40, 50));
    p.setColor(QPalette::ButtonText, QColor(220, 210, 200));
    p.setColor(QPalette::Dark, QColor(90, 100, 110));
    p.setColor(QPalette::Window, QColor(240, 170, 60));
    return p;
}

// The texts of a menu's entries.
inline QStringList texts(const QList<QAction *> &actions)
{
    QStringList list;
    for (const QAction *a : actions)
        list << a->text();
    return list;
}

// A row whose submenu lists the actions added to it.
class TestRow : public AbstractMenuItemWithSubmenu
{
public:
    using AbstractMenuItemWithSubmenu::AbstractMenuItemWithSubmenu;

protected:
    QList<QAction *> getMenuItems() override { return actions(); }
};

class TestRowAction : public AbstractActionForAbstractMenuItemWithSubmenu
{
public:
    TestRowAction(const QPalette &palette, bool split, QObject *parent,
                  const QString &text = QStringLiteral("Row"))
        : AbstractActionForAbstractMenuItemWithSubmenu(palette, parent)
        , split(split)
    {
        setText(text);
        sub << new QAction("Sub one", this) << new QAction("Sub two", this);
    }
    QList<QAction *> sub;

protected:
    AbstractMenuItemWithSubmenu *createMenuItem(QWidget *parent) override
    {
        auto *row = new TestRow(parent, palette);
        row->setText(text());
        // A split row is one with an active sub-action.
        setActiveAction(split ? sub.first() : nullptr);
        row->addActions(sub);
        return row;
    }

private:
    bool split;
};

} // namespace TestSupport
