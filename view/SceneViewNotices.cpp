// The window's notices in the info box, the default-viewer check a few seconds after the first
// image, and the options and About panel that the application asks for by name.
#include "view/SceneView.h"

#include "app/Settings.h"
#include "items/InfoItem.h"
#include "view/Notices.h"
#include "view/OptsMediator.h"

void SceneView::showOptions()
{
    optsMediator->openOptions();
}

void SceneView::showAbout()
{
    optsMediator->openAbout();
}

void SceneView::askDefault()
{
    InfoItem::showInfo(Notices::askDefault());
}

void SceneView::askAssocLost()
{
    InfoItem::showInfo(Notices::assocLost());
}

void SceneView::showSandboxInfo()
{
    InfoItem::showInfo(Notices::sandboxInfo(simpleProvider->currentDirName()));
}

void SceneView::showBrowseDeniedInfo()
{
    InfoItem::showInfo(Notices::browseDenied(simpleProvider->currentDirName()));
}

void SceneView::checkDefaultViewer()
{
    SettingsClass settings;
    switch (DefaultViewerCheck::run(settings, associations)) {
    case DefaultViewerCheck::Outcome::AskDefault:
        askDefault();
        break;
    case DefaultViewerCheck::Outcome::AskAssocLost:
        askAssocLost();
        break;
    case DefaultViewerCheck::Outcome::Nothing:
    case DefaultViewerCheck::Outcome::Stored:
        break;
    }
}
