// The megaphone's feature notes: the rotation through the nine entries and the post, which
// checks the megaphone and remembers that the user has told friends.
#include "app/Settings.h"
#include "options/LogoWidget.h"
#include "options/PanelButtons.h"
#include "options/ProductLinks.h"
#include "options/TellFriendsEntries.h"
#include "share/NetworkInstance.h"

#include <QPointer>
#include <QUrl>

#include <cstdlib>
#include <utility>

namespace {

// The position in a panel's order that the next click uses, for the whole program.
int tellFriendsCounter = 0;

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
    const QString site = QUrl(ProductLinks::site()).toString(QUrl::StripTrailingSlash);
    return TellFriendsEntries::entry(featureOrder.at(position), site);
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
