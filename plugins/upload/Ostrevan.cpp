// The plug-in object: the interface operations, the login in the web window, the stored token
// and the two request builders; the feed dialog is in FeedDialog.cpp.
#include "plugins/upload/Ostrevan.h"

#include "app/Settings.h"
#include "interfaces/CookieJar.h"
#include "interfaces/Protect.h"
#include "interfaces/Scrub.h"
#include "plugins/upload/FacebookTask.h"
#include "plugins/upload/UploadLog.h"
#include "plugins/upload/ZTWebView.h"

#include <QEvent>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>
#include <QWebPage>

static const QString tokenKey = QStringLiteral("fbtoken");

Ostrevan::Ostrevan()
    : addresses(Upload::ServiceAddresses::fromSettingsFile())
{}

QImage Ostrevan::icon(const QSize &size)
{
    if (size == QSize(16, 16))
        return QImage(QStringLiteral(":/facebook16.png"), "PNG");
    if (size == QSize(24, 24))
        return QImage(QStringLiteral(":/facebook24.png"), "PNG");
    qCDebug(lcUpload) << "Unimplemented picture size" << size;
    return QImage();
}

QString Ostrevan::name()
{
    return QStringLiteral("Facebook");
}

QStringList Ostrevan::supportedMimeTypes()
{
    return {QStringLiteral("image/jpeg"), QStringLiteral("image/png"), QStringLiteral("image/gif"),
            QStringLiteral("image/bmp")};
}

QSize Ostrevan::maxImageSize()
{
    return QSize(2048, 2048);
}

void Ostrevan::setNetworkAccessManager(QNetworkAccessManager *manager)
{
    this->manager = manager;
}

// The caller owns the started task; the plug-in keeps no pointer to it.
template <class Task>
static ITask *started(Task *task)
{
    task->start();
    return task;
}

ITask *Ostrevan::getProfilePicture(std::function<void(const QUrl &)> onUrl,
                                   std::function<void(const QString &)> onError)
{
    return started(new ProfilePictureTask(this, std::move(onUrl), std::move(onError)));
}

ITask *Ostrevan::getUserName(std::function<void(const QString &)> onName,
                             std::function<void(const QString &)> onError)
{
    return started(new UserNameTask(this, std::move(onName), std::move(onError)));
}

ITask *Ostrevan::getAlbums(std::function<void(const QList<QPair<QString, bool>> &)> onAlbums,
                           std::function<void(const QString &)> onError)
{
    return started(new AlbumTask(this, std::move(onAlbums), std::move(onError)));
}

ITask *Ostrevan::upload(const QString &filePath, const QString &albumName, const QString &message,
                        std::function<void()> onDone, std::function<void(const QString &)> onError)
{
    return started(new UploadTask(filePath, albumName, message, this, std::move(onDone), std::move(onError)));
}

void Ostrevan::requestAuth(const QString &scope, QObject *receiver, const char *slot)
{
    connect(this, SIGNAL(authFinished(char)), receiver, slot,
            Qt::ConnectionType(Qt::AutoConnection | Qt::UniqueConnection));
    if (loginRunning) {
        if (scope != authScope)
            emit authFinished('b');
        return;
    }
    ZTWebView *window = prepareView();
    // The pieces go in unchanged; the tolerant parse encodes what must be.
    const QUrl login(addresses.oauthDialog() + QStringLiteral("?client_id=") + addresses.appId +
                         QStringLiteral("&redirect_uri=") + addresses.redirectUrl() +
                         QStringLiteral("&scope=") + scope + QStringLiteral("&response_type=token"),
                     QUrl::TolerantMode);
    connect(window, &ZTWebView::urlHasChanged, this, &Ostrevan::shouldFinishAuth);
    connect(window, &ZTWebView::loadHasFinished, this, &Ostrevan::onLoadPageFinished);
    authScope = scope;
    loginRunning = true;
    window->load(login);
    window->show();
}

QNetworkReply *Ostrevan::getRequest(const QString &path)
{
    QUrl url = QUrl::fromEncoded((addresses.graphUrl + path).toUtf8());
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("access_token"), storedToken());
    url.setQuery(query);
    return manager->get(QNetworkRequest(url));
}

QNetworkReply *Ostrevan::postMultipart(const QString &path, QHttpMultiPart *multiPart)
{
    QUrl url(addresses.graphUrl);
    url.setPath(path);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("access_token"), storedToken());
    url.setQuery(query);
    return manager->post(QNetworkRequest(url), multiPart);
}

bool Ostrevan::isRedirectUrl(const QUrl &url) const
{
    return addresses.isRedirectUrl(url);
}

void Ostrevan::shouldFinishAuth(const QUrl &url)
{
    if (!isRedirectUrl(url))
        return;
    char code = 'n';
    if (url.hasFragment()) {
        const QString token =
            QUrlQuery(url.fragment()).queryItemValue(QStringLiteral("access_token"), QUrl::FullyDecoded);
        if (token.isEmpty())
            qCWarning(lcUpload).noquote() << "Auth ui error:" << '"' + Network::scrub(url.toString()) + '"';
        else if (storeToken(token))
            code = 'y';
    }
    endLogin(code);
    if (view)
        view->close();
}

void Ostrevan::onLoadPageFinished(bool)
{
    if (view && view->isHidden() && !isRedirectUrl(view->url()))
        view->show();
}

bool Ostrevan::eventFilter(QObject *watched, QEvent *event)
{
    // The type first: a window being destroyed still sends events, and is no ZTWebView by then.
    if (event->type() == QEvent::Close && watched == view) {
        // The window is deleted later: a request that comes before must get a window of its own,
        // and the dying one must not show itself again when its page ends loading.
        view = nullptr;
        disconnect(watched, nullptr, this, nullptr);
        if (loginRunning)
            endLogin('c');
        saveCookies();
    }
    return false;
}

ZTWebView *Ostrevan::prepareView()
{
    if (view) {
        disconnect(view, nullptr, this, nullptr);
        return view;
    }
    auto *window = new ZTWebView();
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The dialogs share the host's cookies and its gate; the page does not own the manager.
    window->page()->setNetworkAccessManager(manager);
    window->installEventFilter(this);
    view = window;
    return window;
}

QString Ostrevan::storedToken() const
{
    return QString::fromUtf8(Protect::open(tokenKey, SettingsClass().value(tokenKey).toString()));
}

bool Ostrevan::storeToken(const QString &token) const
{
    const QString marker = Protect::seal(tokenKey, token.toUtf8());
    if (!marker.isEmpty()) {
        SettingsClass settings;
        settings.setValue(tokenKey, marker);
        settings.sync();
        if (settings.status() == QSettings::NoError)
            return true;
    }
    qCWarning(lcUpload, "Failed to store token");
    return false;
}

void Ostrevan::endLogin(char code)
{
    loginRunning = false;
    emit authFinished(code);
    disconnect(this, SIGNAL(authFinished(char)), nullptr, nullptr);
}

void Ostrevan::saveCookies()
{
    // The host's jar is the host's copy of the class: a qobject_cast to this copy's would fail.
    if (Network::CookieJar *jar = Network::CookieJar::of(manager))
        jar->save();
    else
        qCWarning(lcUpload, "The host's manager has no cookie jar of its own: cookies not saved");
}
