#pragma once
// The Auto-crop row of the crop overlay's presets menu: checked while automatic crop is on, its
// submenu lists the four modes and its main part carries out the chosen one. Picking another
// mode stores it in "CropPreset"/"autocrop". The overlay's control bar makes one for each menu
// it opens. GUI thread only.
#include "crop/Autocrop.h"
#include "items/AbstractMenuItemWithSubmenu.h"

#include <functional>

class AutocropMenuItemAction : public AbstractActionForAbstractMenuItemWithSubmenu
{
    Q_OBJECT

public:
    // checked: automatic crop is on.
    AutocropMenuItemAction(Autocrop mode, bool checked, const QPalette &palette, QObject *parent);

    // The mode entries in menu order, children of this action.
    QList<QAction *> modeActions() const { return entries; }

    // Called when the user picks a mode other than the selected one.
    std::function<void(Autocrop)> modeSelected;
    // Called with the checked state of the picked or toggled mode entry.
    std::function<void(bool)> autocropToggled;
    int mode;

protected:
    AbstractMenuItemWithSubmenu *createMenuItem(QWidget *parent) override;
    void activateAction(QAction *action) override;

private:
    QList<QAction *> entries;
};
