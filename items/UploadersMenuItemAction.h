#pragma once
// The Share row of the file menus: its submenu lists the upload services and its main part
// shares through the one used last.
// Least form for the main window's file menus; the share menu of the uploader replaces it.
#include "items/AbstractMenuItemWithSubmenu.h"

class UploadersMenuItemAction : public AbstractActionForAbstractMenuItemWithSubmenu
{
    Q_OBJECT

public:
    // file: a name in the current folder; empty means the current file.
    UploadersMenuItemAction(const QString &file, const QPalette &palette, QObject *parent);

protected:
    AbstractMenuItemWithSubmenu *createMenuItem(QWidget *parent) override;

private:
    const QString file;
};
