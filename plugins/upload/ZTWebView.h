#pragma once
// The plug-in's own web window, in which the user logs in to the service and posts the feed
// dialog. Its page loads only https addresses (plain http only on this machine) in the main
// frame, runs no plug-ins, keeps no local storage and opens no further windows. GUI thread only.
#include <QWebPage>
#include <QWebView>

class ZTWebView : public QWebView
{
    Q_OBJECT

public:
    explicit ZTWebView(QWidget *parent = nullptr);

signals:
    void urlHasChanged(const QUrl &url);
    void loadHasFinished(bool ok);
};

// The hardened page of the window; createWindow keeps QWebPage's answer, null.
class GuardedPage : public QWebPage
{
    Q_OBJECT

public:
    explicit GuardedPage(QObject *parent = nullptr);

protected:
    bool acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request,
                                 NavigationType type) override;
};
