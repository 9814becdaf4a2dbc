// The plug-in's feed dialog: the post about the viewer, prefilled by the host, in the login's
// web window, and the host's callback once the service redirects with the post's id.
#include "plugins/upload/Ostrevan.h"
#include "plugins/upload/ZTWebView.h"

#include <QUrlQuery>

// The addresses and the id are settings: as query data, so that an "&" or "#" in one of them
// cannot cut the dialog's address. The host's values arrive encoded.
static QString queryData(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

void Ostrevan::tellFriends(const QMap<QString, QString> &properties, std::function<void()> onDone)
{
    if (loginRunning)
        return;
    tellFriendsDone = std::move(onDone);
    ZTWebView *window = prepareView();
    const QString dialog = addresses.feedDialog() + QStringLiteral("?app_id=") + queryData(addresses.appId) +
                           QStringLiteral("&link=") + queryData(addresses.appPage) +
                           QStringLiteral("&picture=") + properties.value(QStringLiteral("picture")) +
                           QStringLiteral("&name=") + properties.value(QStringLiteral("name")) +
                           QStringLiteral("&caption=") + properties.value(QStringLiteral("caption")) +
                           QStringLiteral("&properties={\"More\":{text:\"") +
                           queryData(QUrl(addresses.siteUrl).host()) + QStringLiteral("\",\"href\":\"") +
                           queryData(addresses.siteUrl) + QStringLiteral("\"}}&description=") +
                           properties.value(QStringLiteral("description")) +
                           QStringLiteral("&redirect_uri=") + queryData(addresses.redirectUrl());
    connect(window, &ZTWebView::urlHasChanged, this, &Ostrevan::shouldFinishTellFriends);
    window->load(QUrl(dialog, QUrl::TolerantMode));
    window->show();
}

void Ostrevan::shouldFinishTellFriends(const QUrl &url)
{
    if (!isRedirectUrl(url))
        return;
    // The event filter saves the cookies and forgets the window.
    if (view)
        view->close();
    if (QUrlQuery(url).hasQueryItem(QStringLiteral("post_id")) && tellFriendsDone)
        tellFriendsDone();
}
