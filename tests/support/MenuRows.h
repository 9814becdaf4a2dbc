#pragma once
// A popup menu row with a submenu for the menu tests, standing in for the Open With and Share
// rows: split or all arrow part, its submenu listing two actions of its own.
#include "items/AbstractMenuItemWithSubmenu.h"

#include <QAction>

namespace TestSupport {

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
        row->setSplit(split);
        row->addActions(sub);
        return row;
    }

private:
    bool split;
};

} // namespace TestSupport
