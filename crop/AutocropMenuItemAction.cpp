#include "crop/AutocropMenuItemAction.h"

#include "app/Settings.h"
#include "items/AlphaIconEngine.h"

#include <QActionGroup>

namespace {

struct ModeEntry
{
    Autocrop mode;
    const char *text;
    const char *icon;
    const char *toolTip;
};

const ModeEntry modeEntries[] = {
    {Autocrop::MaxArea, "max area", ":/alphas/cropMax-m.png", "Auto-Crop image to <b>max area</b> possible"},
    {Autocrop::PreserveRatio, "preserve ratio", ":/alphas/cropRatio-m.png",
     "Auto-Crop image, preserving <b>original proportions</b>"},
    {Autocrop::PreserveSize, "preserve size", ":/alphas/cropSize-m.png",
     "Scale image up to hide outside pixels and preserve <b>original size</b>"},
    {Autocrop::BoundingBox, "bounding box", ":/alphas/cropBounds-m.png",
     "Auto-Extend to include the whole rotated image"},
};

} // namespace

AutocropMenuItemAction::AutocropMenuItemAction(Autocrop mode, bool checked, const QPalette &palette,
                                               QObject *parent)
    : AbstractActionForAbstractMenuItemWithSubmenu(palette, parent)
    , mode(int(mode))
{
    setText(QStringLiteral("Auto-crop"));
    setCheckable(true);
    setChecked(checked);
    const QColor tint = palette.color(palette.currentColorGroup(), QPalette::Window);
    auto *group = new QActionGroup(this);
    for (const ModeEntry &entry : modeEntries) {
        auto *action = new QAction(QIcon(AlphaIconEngine::fromPath(entry.icon, tint)),
                                   QString::fromLatin1(entry.text), this);
        action->setActionGroup(group);
        action->setCheckable(true);
        action->setChecked(int(entry.mode) == this->mode);
        action->setData(QVariant(uint(entry.mode)));
        action->setToolTip(QString::fromLatin1(entry.toolTip));
        entries << action;
        if (int(entry.mode) == this->mode) {
            setActiveAction(action);
            setText(action->text());
            setToolTip(action->toolTip());
        }
    }
}

AbstractMenuItemWithSubmenu *AutocropMenuItemAction::createMenuItem(QWidget *parent)
{
    auto *row = new SimpleMenuItemWithSubmenu(parent, QPalette(palette));
    row->addActions(entries);
    row->setChecked(isChecked());
    connect(this, &QAction::toggled, row, &AbstractMenuItemWithSubmenu::setChecked);
    row->setEnabled(isEnabled());
    row->setText(text());
    row->setToolTip(toolTip());
    return row;
}

void AutocropMenuItemAction::activateAction(QAction *action)
{
    if (autocropToggled)
        autocropToggled(action->isChecked());
    const int picked = int(action->data().toUInt());
    if (picked == mode)
        return;
    mode = picked;
    if (modeSelected)
        modeSelected(Autocrop(mode));
    SettingsClass settings;
    settings.beginGroup(QStringLiteral("CropPreset"));
    settings.setValue(QStringLiteral("autocrop"), uint(mode));
}
