// The crop editor in the window: making and starting it from the crop and rotate commands, and
// what the window offers it: its scene, the switch of its history and folder-up keys, the
// model's editing flag, and the edge panels the editor dims and orders (the movie controls'
// part is in SceneViewMovie.cpp).
#include "view/SceneView.h"

#include "crop/CropHelper.h"
#include "crop/RotButton.h"
#include "gl/GraphicsScene.h"
#include "gl/LogoItemGL.h"
#include "items/InfoItem.h"
#include "items/LoaderItem.h"
#include "loading/ImageProvider.h"
#include "view/OptsMediator.h"
#include "view/WindowPanels.h"

#include <QAction>
#include <QPointer>
#include <QShortcut>

namespace {
constexpr int failedSaveDelay = 4000;
} // namespace

bool SceneView::activateCrop(bool startInCrop)
{
    // Not before the first polish, and never during a load: the editor would take the new
    // file's path for the picture still shown, and save the old picture's edit over the new file.
    if (!panels->rotButton() || !hasImageReady())
        return false;
    if (!cropHelper) {
        cropHelper = new CropHelper(this, simpleProvider.get(), imageItem, panZoom, panels->cropButton(),
                                    panels->rotButton(), exif, edit, saveAction);
        cropHelper->setParent(this);
        cropHelper->setFilePath(provider->filepath());
        // Shown also when the throbber rests hidden, after the delay.
        connect(cropHelper, &CropHelper::saveFailed, this, [this](const QString &message) {
            saveFailure = message;
            if (LoaderItem *loader = panels->loader())
                loader->displayMessage(message, failedSaveDelay);
        });
        // The logo would show through the dimmed picture and a clear canvas: it rests while
        // editing, unless the options panel holds it hidden anyway.
        connect(cropHelper, &CropHelper::activateComplete, logo, [this] { logo->setHidden(true); });
        connect(cropHelper, &CropHelper::deactivateComplete, logo,
                [this] { logo->setHidden(optsMediator && optsMediator->optionsPanel()); });
        connect(optsMediator, &OptsMediator::optionsOpenChanged, logo, [this](bool open) {
            if (!open && isCropRunning())
                logo->setHidden(true);
        });
    }
    if (cropHelper->isRunning())
        return true;
    // Starting runs a loop of its own, in which the window may close.
    const QPointer<CropHelper> editor(cropHelper);
    cropHelper->activate(startInCrop);
    return editor;
}

bool SceneView::isCropRunning() const
{
    return cropHelper && cropHelper->isRunning();
}

void SceneView::deactivateCrop()
{
    if (cropHelper)
        cropHelper->deactivate();
}

void SceneView::onFileWritten(const QString &path)
{
    if (panels->loader() && !saveFailure.isEmpty())
        panels->loader()->withdrawMessage(saveFailure);
    saveFailure.clear();
    InfoItem::withdrawAbout(path);
}

void SceneView::rotate90()
{
    // Only the rotate action carries a direction; any other caller turns the default way.
    const auto *action = qobject_cast<const QAction *>(sender());
    const bool direction = action && action->data().toBool();
    if (!isCropRunning() && !activateCrop(false))
        return;
    cropHelper->rotate90(direction);
}

void SceneView::rotatePreciseStarted()
{
    if (isCropRunning() || !activateCrop(false))
        return;
    // The editor's item listens from now on: it gets the start it missed.
    emit panels->rotButton()->rotStarted();
}

void SceneView::crop()
{
    if (!isCropRunning())
        activateCrop(true);
}

void SceneView::addItem(QGraphicsItem *item)
{
    scene->addItem(item);
}

void SceneView::addItemGL(SimpleItemGL *item)
{
    scene->addItemGL(item);
}

void SceneView::setShortcutsEnabled(bool enabled)
{
    for (QShortcut *shortcut : shortcuts)
        shortcut->setEnabled(enabled);
}

void SceneView::setEditingFlag(bool editing)
{
    provider->editing = editing;
}

// The panels exist from the first polish on.
QPolygonF SceneView::panelSceneArea(EdgePanel *panel) const
{
    return panel ? ::panelSceneArea(panel) : QPolygonF();
}

void SceneView::setPanelDimmed(EdgePanel *panel, bool dimmed)
{
    if (panel)
        ::setPanelDimmed(panel, dimmed);
}

void SceneView::setPanelZValue(EdgePanel *panel, qreal z)
{
    if (panel)
        ::setPanelZValue(panel, z);
}

std::pair<QPalette, QPalette> SceneView::hudPalettes() const
{
    return {hudPalette, panels->sidePalette()};
}
