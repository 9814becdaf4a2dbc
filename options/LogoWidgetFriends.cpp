// The megaphone's feature notes: the rotation through the nine entries and the post, which
// checks the megaphone and remembers that the user has told friends.
#include "app/Settings.h"
#include "options/LogoWidget.h"
#include "options/PanelButtons.h"
#include "options/TellFriendsEntries.h"
#include "plugins/upload/ServiceAddresses.h"
#include "share/NetworkInstance.h"

#include <QPointer>

#include <cstdlib>
#include <utility>

namespace {

// The position in a panel's order that the next click uses, for the whole program.
int tellFriendsCounter = 0;

// The pictures lie on the site that the feed dialog names: the upload plug-in's setting, read as
// the plug-in reads it.
QString pictureSite()
{
    QString site = Upload::ServiceAddresses::fromSettingsFile().siteUrl;
    if (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    return site;
}

} // namespace

QMap<QString, QString> LogoWidget::genTellFriendsProperties()
{
    if (featureOrder.isEmpty()) {
        for (int i = 0; i < TellFriendsEntries::count; ++i)
            featureOrder << i;
        for (int i = 1; i < TellFriendsEntries::count; ++i)
            std::swap(featureOrder[i], featureOrder[std::rand() % (i + 1)]);
    }
    const int position = tellFriendsCounter;
    if (++tellFriendsCounter >= TellFriendsEntries::count)
        tellFriendsCounter = 0;
    return TellFriendsEntries::entry(featureOrder.at(position), pictureSite());
}

void LogoWidget::tellFriends()
{
    // The user may post long after this panel was closed.
    QPointer<LogoWidget> panel(this);
    auto done = [panel] {
        if (panel)
            panel->megaphone->setChecked(true);
        SettingsClass().setValue(QStringLiteral("toldFriends"), true);
    };
    Network::tellFriends(genTellFriendsProperties(), done);
}
