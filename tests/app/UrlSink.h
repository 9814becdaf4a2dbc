#pragma once
// Records the URLs that would have gone to the desktop's URL opener; install it with
// QDesktopServices::setUrlHandler(scheme, &sink, "open").
#include <QList>
#include <QObject>
#include <QUrl>

class UrlSink : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};
