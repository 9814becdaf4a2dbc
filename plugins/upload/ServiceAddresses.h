#pragma once
// Where the upload plug-in finds the service: five values of the settings group "Ostrevan",
// read once when the plug-in is made. A missing key, or an address that is neither https nor
// plain http to this machine, keeps the compiled-in default, so a hand-edited file cannot send
// real traffic in the clear.
#include <QString>
#include <QUrl>

class QSettings;

namespace Upload {

struct ServiceAddresses
{
    QString graphUrl; // the Graph API base, no path
    QString webUrl;   // the host of the dialogs, no path
    QString appId;    // sent as client_id and app_id
    QString appPage;  // the product's page on the service
    QString siteUrl;  // the product's web site

    QString oauthDialog() const { return webUrl + QStringLiteral("/dialog/oauth"); }
    QString feedDialog() const { return webUrl + QStringLiteral("/dialog/feed"); }
    QString redirectUrl() const { return webUrl + QStringLiteral("/connect/login_success.html"); }
    // The login-success page, whatever its query, fragment or one trailing slash.
    bool isRedirectUrl(const QUrl &url) const;

    // The compiled-in values: the service's own https hosts and the build's application id.
    static ServiceAddresses defaults();
    // The group "Ostrevan" of settings over the defaults; refused addresses log a warning.
    static ServiceAddresses read(QSettings &settings);
    // From the viewer's settings file.
    static ServiceAddresses fromSettingsFile();
};

// https, or http to a loopback host (127.0.0.0/8, ::1, localhost).
bool isSafeAddress(const QUrl &url);

} // namespace Upload
