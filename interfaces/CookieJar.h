#pragma once
// The cookie jar of the viewer's network access manager: the persistent cookies of the web login
// are kept between runs in "cookies.ini" in the data folder, whose "cookies" key holds only the
// credential store's marker. The upload plug-in calls save on the viewer's jar when its web view
// closes. Built into the viewer and the upload plug-in alike; GUI thread only.
#include <QDataStream>
#include <QList>
#include <QNetworkCookie>
#include <QNetworkCookieJar>

class QNetworkAccessManager;

namespace Network {

class CookieJar : public QNetworkCookieJar
{
    Q_OBJECT

public:
    explicit CookieJar(QObject *parent = nullptr);

    // Reads the file first when it has not been read since the jar was made or saved.
    QList<QNetworkCookie> cookiesForUrl(const QUrl &url) const override;
    bool setCookiesFromUrl(const QList<QNetworkCookie> &cookieList, const QUrl &url) override;

    // Reads the file into the jar once: session cookies leave the jar, the stored cookies it
    // lacks join it, and the jar's own persistent cookies stay.
    void load();
    // Writes the jar's cookies that have an expiry date, in the jar's order.
    void save();

    // The manager's jar when it is one of these. The plug-in's copy of this class has a
    // meta-object of its own, so a qobject_cast across the two copies would fail.
    static CookieJar *of(QNetworkAccessManager *manager);
    // "cookies.ini" in the data folder.
    static QString filePath();

private:
    bool loaded = false;
};

} // namespace Network

// The stored form of the list: the count, then each cookie's full Set-Cookie text as a byte array.
QDataStream &operator<<(QDataStream &stream, const QList<QNetworkCookie> &cookies);
QDataStream &operator>>(QDataStream &stream, QList<QNetworkCookie> &cookies);
