#pragma once
// The Open With row of the file menus: its submenu lists the desktop's applications for the
// file's type, filled on the pool, and its main part opens the file at once with the
// application chosen last for that extension ("OpenWithHash"). The main window makes one for
// the current file, a thumbnail cell's menu one for the cell's file. GUI thread only.
#include "app/FilesysAPI.h"
#include "items/AbstractMenuItemWithSubmenu.h"

class OpenWithMenuItemAction : public AbstractActionForAbstractMenuItemWithSubmenu
{
    Q_OBJECT

public:
    // file: a name in the current folder; empty means the current file.
    OpenWithMenuItemAction(const QString &file, const QPalette &palette, QObject *parent);

    QString fileName() const;
    // The file in the current folder that a launch opens.
    QString targetFile() const;
    // The application key remembered for the file's extension, or empty.
    QString lastApplication() const;
    void rememberApplication(const QString &key);
    // An action for one application, without parent; null for an empty key.
    QAction *actionForApplication(const QString &key) const;
    void openWith(const FilesysAPI::OpenWithItem::Data &data);

protected:
    AbstractMenuItemWithSubmenu *createMenuItem(QWidget *parent) override;
    void activateAction(QAction *action) override;

private:
    const QString file;
    QString storedExtension;
    QString storedApplication;
    // The pair above holds the last choice written.
    bool stored = false;
};

// The row: its submenu lists the applications for the path taken when it was made.
class OpenWithMenuItem : public AbstractMenuItemWithSubmenu
{
    Q_OBJECT

public:
    OpenWithMenuItem(QWidget *parent, const QPalette &palette, const QString &path);
    ~OpenWithMenuItem() override;

protected:
    QList<ActionWithImage> loadMenuItems() override;

private:
    const QString path;
};
