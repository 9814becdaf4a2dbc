#include "plugins/upload/ZTWebView.h"

#include "interfaces/Scrub.h"
#include "plugins/upload/ServiceAddresses.h"
#include "plugins/upload/UploadLog.h"

#include <QNetworkRequest>
#include <QWebFrame>
#include <QWebSettings>

ZTWebView::ZTWebView(QWidget *parent)
    : QWebView(parent)
{
    setPage(new GuardedPage(this));
    // By name: the page still signals while QWebView's destructor runs, when a typed relay would
    // reach an object that is no ZTWebView any more.
    connect(this, SIGNAL(urlChanged(QUrl)), SIGNAL(urlHasChanged(QUrl)));
    connect(this, SIGNAL(loadFinished(bool)), SIGNAL(loadHasFinished(bool)));
}

GuardedPage::GuardedPage(QObject *parent)
    : QWebPage(parent)
{
    // Favicons would go to a database on disk that outlives the login.
    QWebSettings::setIconDatabasePath(QString());
    QWebSettings *web = settings();
    web->setAttribute(QWebSettings::PluginsEnabled, false);
    web->setAttribute(QWebSettings::JavaEnabled, false);
    web->setAttribute(QWebSettings::LocalStorageEnabled, false);
    web->setAttribute(QWebSettings::OfflineStorageDatabaseEnabled, false);
    web->setAttribute(QWebSettings::OfflineWebApplicationCacheEnabled, false);
    web->setAttribute(QWebSettings::JavascriptCanOpenWindows, false);
    web->setAttribute(QWebSettings::LocalContentCanAccessRemoteUrls, false);
    web->setAttribute(QWebSettings::AcceleratedCompositingEnabled, false);
}

bool GuardedPage::acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request,
                                          NavigationType type)
{
    // Sub-frames still pass the manager's gate.
    if (frame && frame != mainFrame())
        return QWebPage::acceptNavigationRequest(frame, request, type);
    if (frame && Upload::isSafeAddress(request.url()))
        return QWebPage::acceptNavigationRequest(frame, request, type);
    // The address of a data: page is its whole content: only where it pointed is logged.
    qCWarning(lcUpload).noquote() << "Refused navigation to" << request.url().scheme() + QLatin1Char(':')
                                  << Network::scrub(request.url().host());
    return false;
}
