#pragma once
// The upload plug-in as the viewer loads it, pointed at a fake web server: the five service
// addresses written before the load, the login dialog page the fake serves, and the plug-in's
// web window. GUI thread; for tests that link lumo_share, lumo_fakeweb and Qt5::WebKitWidgets.
#include "app/Settings.h"
#include "interfaces/CookieJar.h"
#include "share/NetworkInstance.h"
#include "tests/support/FakeWebServer.h"

#include <QApplication>
#include <QNetworkCookie>
#include <QWebView>

namespace TestSupport {

class OstrevanStage
{
public:
    // Writes the addresses for server, the product's site at sitePath on it, then loads the
    // plug-ins; plugin stays null when it fails.
    explicit OstrevanStage(FakeWebServer *server, const QString &sitePath = QStringLiteral("/site"))
        : server(server)
        , site(server->url(QString()).toString() + sitePath)
    {
        const QString base = server->url(QString()).toString();
        SettingsClass settings;
        settings.beginGroup(QStringLiteral("Ostrevan"));
        settings.setValue(QStringLiteral("graphUrl"), base);
        settings.setValue(QStringLiteral("webUrl"), base);
        settings.setValue(QStringLiteral("appId"), QStringLiteral("123456789012345"));
        settings.setValue(QStringLiteral("appPage"), base + QStringLiteral("/lumovira"));
        settings.setValue(QStringLiteral("siteUrl"), site);
        settings.endGroup();
        settings.sync();
        server->script(QStringLiteral("/connect/login_success.html"),
                       {FakeAnswer::ok("<html><body>Success</body></html>", "text/html")});
        plugin = NetworkInstance::instance()->loadUploaderPlugins().value(QStringLiteral("Facebook"));
        uploader = qobject_cast<IPhotoUpload *>(plugin);
    }

    QString redirect() const { return server->url(QStringLiteral("/connect/login_success.html")).toString(); }

    // The dialog page (the login's, or the feed dialog at "/dialog/feed"): it sets a persistent
    // and a session cookie, then runs script.
    void scriptDialog(const QString &script, const QString &path = QStringLiteral("/dialog/oauth"))
    {
        FakeAnswer page = FakeAnswer::ok(
            "<html><body><p>Log in</p><script>" + script.toUtf8() + "</script></body></html>", "text/html");
        page.headers << qMakePair(QByteArray("Set-Cookie"),
                                  QByteArray("keep=persist-77; Max-Age=86400; Path=/"))
                     << qMakePair(QByteArray("Set-Cookie"), QByteArray("tmp=session-88; Path=/"));
        server->script(path, {page});
    }
    // The dialog sends the browser on to the redirect page with suffix.
    void scriptRedirect(const QString &suffix, const QString &path = QStringLiteral("/dialog/oauth"))
    {
        scriptDialog(QStringLiteral("location.replace('%1%2');").arg(redirect(), suffix), path);
    }

    // The plug-in's visible web window, or null.
    static QWebView *loginWindow()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->inherits("ZTWebView") && widget->isVisible())
                return qobject_cast<QWebView *>(widget);
        }
        return nullptr;
    }
    static int loginWindowCount()
    {
        int count = 0;
        for (QWidget *widget : QApplication::topLevelWidgets())
            count += widget->inherits("ZTWebView") && widget->isVisible();
        return count;
    }

    // The names of the cookies the jar file holds.
    static QStringList storedCookieNames()
    {
        struct OpenJar : Network::CookieJar
        {
            using QNetworkCookieJar::allCookies;
        } jar;
        jar.load();
        QStringList names;
        for (const QNetworkCookie &cookie : jar.allCookies())
            names << QString::fromLatin1(cookie.name());
        return names;
    }

    FakeWebServer *const server;
    const QString site;
    QObject *plugin = nullptr;
    IPhotoUpload *uploader = nullptr;
};

} // namespace TestSupport
