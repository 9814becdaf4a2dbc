#pragma once
// A menu row with a submenu of two plain actions, standing in for the Open With and Share rows.
#include "items/AbstractMenuItemWithSubmenu.h"

#include <QAction>

namespace TestSupport {

class SubmenuRow : public AbstractMenuItemWithSubmenu
{
public:
    using AbstractMenuItemWithSubmenu::AbstractMenuItemWithSubmenu;

protected:
    QList<QAction *> getMenuItems() override { return actions(); }
};

class SubmenuRowAction : public AbstractActionForAbstractMenuItemWithSubmenu
{
public:
    SubmenuRowAction(const QString &text, const QPalette &palette, QObject *parent)
        : AbstractActionForAbstractMenuItemWithSubmenu(palette, parent)
    {
        setText(text);
        sub << new QAction(QStringLiteral("Sub one"), this) << new QAction(QStringLiteral("Sub two"), this);
    }
    QList<QAction *> sub;

protected:
    AbstractMenuItemWithSubmenu *createMenuItem(QWidget *parent) override
    {
        auto *row = new SubmenuRow(parent, palette);
        row->setText(text());
        row->addActions(sub);
        return row;
    }
};

} // namespace TestSupport
