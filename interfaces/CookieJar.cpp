#include "interfaces/CookieJar.h"

#include "app/LogCategories.h"
#include "interfaces/Protect.h"

#include <QDir>
#include <algorithm>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

using CookieList = QList<QNetworkCookie>;

QDataStream &operator<<(QDataStream &stream, const QList<QNetworkCookie> &cookies)
{
    stream << qint32(cookies.size());
    for (const QNetworkCookie &cookie : cookies)
        stream << cookie.toRawForm(QNetworkCookie::Full);
    return stream;
}

QDataStream &operator>>(QDataStream &stream, QList<QNetworkCookie> &cookies)
{
    cookies.clear();
    qint32 count = 0;
    stream >> count;
    for (qint32 i = 0; i < count && !stream.atEnd(); ++i) {
        QByteArray raw;
        stream >> raw;
        const QList<QNetworkCookie> parsed = QNetworkCookie::parseCookies(raw);
        // The text itself holds the cookie's value: it stays out of the log.
        if (parsed.isEmpty() && !raw.isEmpty())
            qCWarning(lcNetwork, "Faild to fetch cookies");
        cookies += parsed;
    }
    return stream;
}

namespace Network {

static const QString cookiesItem = QStringLiteral("cookies");

static int cookieListType()
{
    static const int type = [] {
        const int id = qRegisterMetaType<CookieList>("QList<QNetworkCookie>");
        qRegisterMetaTypeStreamOperators<CookieList>("CookieList");
        return id;
    }();
    return type;
}

// The protected bytes are the value's QVariant stream, as the plain form of older files held it.
static QByteArray serialise(const CookieList &cookies)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_4_0);
    stream << QVariant::fromValue(cookies);
    return bytes;
}

static CookieList fromVariant(const QVariant &value)
{
    return value.userType() == cookieListType() ? value.value<CookieList>() : CookieList();
}

static CookieList deserialise(const QByteArray &bytes)
{
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_4_0);
    QVariant value;
    stream >> value;
    return fromVariant(value);
}

static bool sameCookie(const QNetworkCookie &a, const QNetworkCookie &b)
{
    return a.name() == b.name() && a.domain() == b.domain() && a.path() == b.path();
}

CookieJar::CookieJar(QObject *parent)
    : QNetworkCookieJar(parent)
{}

QList<QNetworkCookie> CookieJar::cookiesForUrl(const QUrl &url) const
{
    const_cast<CookieJar *>(this)->load();
    return QNetworkCookieJar::cookiesForUrl(url);
}

bool CookieJar::setCookiesFromUrl(const QList<QNetworkCookie> &cookieList, const QUrl &url)
{
    return QNetworkCookieJar::setCookiesFromUrl(cookieList, url);
}

QString CookieJar::filePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .absoluteFilePath(QStringLiteral("cookies.ini"));
}

void CookieJar::load()
{
    if (loaded)
        return;
    qCDebug(lcNetwork).noquote() << "Fetch cookies from:" << filePath();
    cookieListType();
    const QVariant value = QSettings(filePath(), QSettings::IniFormat).value(cookiesItem);
    const CookieList stored = value.userType() == QMetaType::QString
                                  ? deserialise(Protect::open(cookiesItem, value.toString()))
                                  : fromVariant(value);

    CookieList cookies;
    for (const QNetworkCookie &cookie : allCookies()) {
        if (!cookie.isSessionCookie())
            cookies << cookie;
    }
    // Cookies set since the last save are newer than the file's.
    for (const QNetworkCookie &cookie : stored) {
        if (std::none_of(cookies.cbegin(), cookies.cend(),
                         [&](const QNetworkCookie &held) { return sameCookie(held, cookie); }))
            cookies << cookie;
    }
    setAllCookies(cookies);
    loaded = true;
}

void CookieJar::save()
{
    qCDebug(lcNetwork).noquote() << "Store cookies to:" << filePath();
    CookieList cookies;
    for (const QNetworkCookie &cookie : allCookies()) {
        if (!cookie.isSessionCookie())
            cookies << cookie;
    }
    cookieListType();
    QSettings settings(filePath(), QSettings::IniFormat);
    settings.setValue(cookiesItem, Protect::seal(cookiesItem, serialise(cookies)));
    settings.sync();
    loaded = false;
}

CookieJar *CookieJar::of(QNetworkAccessManager *manager)
{
    QNetworkCookieJar *jar = manager ? manager->cookieJar() : nullptr;
    return jar && jar->inherits("Network::CookieJar") ? static_cast<CookieJar *>(jar) : nullptr;
}

} // namespace Network
