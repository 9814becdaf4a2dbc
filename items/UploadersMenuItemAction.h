#pragma once
// The Share row of the file menus: its submenu lists the loaded upload services, filled on the
// pool, and its main part shares at once through the one used last ("uploaderName", its icon
// cached under the data location). The main window makes one for the current file. GUI thread
// only, except the row's loadMenuItems.
#include "items/AbstractMenuItemWithSubmenu.h"
#include "share/Uploader.h"

class UploadersMenuItemAction : public AbstractActionForAbstractMenuItemWithSubmenu
{
    Q_OBJECT

public:
    // file: a name in the current folder; empty means the current file.
    UploadersMenuItemAction(const QString &file, const QPalette &palette, QObject *parent);

    QString fileName() const;
    // The file in the current folder that a share sends.
    QString targetFile() const;
    // An action for the service used last, without parent; null when none is remembered.
    QAction *lastUploaderAction() const;

    // Makes a service's controller on the first share to it; empty: the plain controller. Tests
    // set one whose controller asks no thumbnail database.
    Network::UploaderFactory makeUploader;

protected:
    AbstractMenuItemWithSubmenu *createMenuItem(QWidget *parent) override;
    void activateAction(QAction *action) override;

private:
    const QString file;
};

// The row: its submenu lists the upload services by name and icon.
class UploadersMenuItem : public AbstractMenuItemWithSubmenu
{
    Q_OBJECT

public:
    UploadersMenuItem(QWidget *parent, const QPalette &palette);
    ~UploadersMenuItem() override;

protected:
    QList<ActionWithImage> loadMenuItems() override;
};
