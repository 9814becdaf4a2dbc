#include "items/UploadersMenuItemAction.h"

#include <QCoreApplication>

UploadersMenuItemAction::UploadersMenuItemAction(const QString &file, const QPalette &palette,
                                                 QObject *parent)
    : AbstractActionForAbstractMenuItemWithSubmenu(palette, parent)
    , file(file)
{}

AbstractMenuItemWithSubmenu *UploadersMenuItemAction::createMenuItem(QWidget *parent)
{
    // No service is loaded yet: the submenu says so.
    auto *row = new SimpleMenuItemWithSubmenu(parent, palette);
    auto *none =
        new QAction(QCoreApplication::translate("AbstractMenuItemWithSubmenu", "(no upload providers)"), row);
    none->setEnabled(false);
    row->addAction(none);
    row->setText(QStringLiteral("Share"));
    row->setToolTip(QStringLiteral("Share image on the Internet"));
    return row;
}
