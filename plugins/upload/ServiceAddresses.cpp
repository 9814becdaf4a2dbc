#include "plugins/upload/ServiceAddresses.h"

#include "app/Settings.h"
#include "interfaces/Scrub.h"
#include "plugins/upload/UploadLog.h"

#include <QHostAddress>

Q_LOGGING_CATEGORY(lcUpload, "lumo.upload", QtInfoMsg)

namespace Upload {

ServiceAddresses ServiceAddresses::defaults()
{
    return {QStringLiteral("https://graph.facebook.com"), QStringLiteral("https://www.facebook.com"),
            QStringLiteral(LUMO_OSTREVAN_APP_ID), QStringLiteral(LUMO_OSTREVAN_APP_PAGE),
            QStringLiteral(LUMO_OSTREVAN_SITE_URL)};
}

static void readAddress(QSettings &settings, const QString &key, QString *value)
{
    if (!settings.contains(key))
        return;
    const QString text = settings.value(key).toString();
    if (isSafeAddress(QUrl(text))) {
        *value = text;
        return;
    }
    qCWarning(lcUpload).noquote() << "Ostrevan/" + key
                                  << "is neither https nor http to this machine:" << Network::scrub(text)
                                  << "- keeping" << *value;
}

ServiceAddresses ServiceAddresses::read(QSettings &settings)
{
    ServiceAddresses addresses = defaults();
    settings.beginGroup(QStringLiteral("Ostrevan"));
    readAddress(settings, QStringLiteral("graphUrl"), &addresses.graphUrl);
    readAddress(settings, QStringLiteral("webUrl"), &addresses.webUrl);
    addresses.appId = settings.value(QStringLiteral("appId"), addresses.appId).toString();
    readAddress(settings, QStringLiteral("appPage"), &addresses.appPage);
    readAddress(settings, QStringLiteral("siteUrl"), &addresses.siteUrl);
    settings.endGroup();
    return addresses;
}

bool ServiceAddresses::isRedirectUrl(const QUrl &url) const
{
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::StripTrailingSlash) == redirectUrl();
}

ServiceAddresses ServiceAddresses::fromSettingsFile()
{
    SettingsClass settings;
    return read(settings);
}

bool isSafeAddress(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

} // namespace Upload
