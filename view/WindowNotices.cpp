// The window's notices in the info box and the default-viewer check a few seconds after the
// first image.
#include "view/WindowNotices.h"

#include "app/Settings.h"
#include "items/InfoItem.h"
#include "loading/ImageProvider.h"
#include "view/Notices.h"

#include <QTimerEvent>

namespace {
// After the first image: the desktop's answer must not slow the first picture.
constexpr int assocCheckDelay = 3000;
} // namespace

WindowNotices::WindowNotices(ImageProvider *provider, QObject *parent)
    : QObject(parent)
    , provider(provider)
{}

void WindowNotices::startDefaultViewerCheck()
{
    assocTimer.start(assocCheckDelay, Qt::PreciseTimer, this);
}

void WindowNotices::checkDefaultViewer()
{
    SettingsClass settings;
    switch (DefaultViewerCheck::run(settings, associations)) {
    case DefaultViewerCheck::Outcome::AskDefault:
        InfoItem::showInfo(Notices::askDefault());
        break;
    case DefaultViewerCheck::Outcome::AskAssocLost:
        InfoItem::showInfo(Notices::assocLost());
        break;
    case DefaultViewerCheck::Outcome::Nothing:
    case DefaultViewerCheck::Outcome::Stored:
        break;
    }
}

void WindowNotices::storePending(QSettings &settings) const
{
    DefaultViewerCheck::storePending(settings, associations);
}

void WindowNotices::offerSandboxInfo()
{
    SettingsClass settings;
    if (!provider->isDirReadable() && !provider->rawDirpath().isNull() &&
        !settings.contains(QStringLiteral("sandboxInfo")))
        InfoItem::showInfo(Notices::sandboxInfo(provider->dirname()));
}

void WindowNotices::showBrowseDenied()
{
    InfoItem::showInfo(Notices::browseDenied(provider->dirname()));
}

void WindowNotices::timerEvent(QTimerEvent *e)
{
    if (e->timerId() != assocTimer.timerId()) {
        QObject::timerEvent(e);
        return;
    }
    assocTimer.stop();
    checkDefaultViewer();
}
