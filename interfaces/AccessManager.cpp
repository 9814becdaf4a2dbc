#include "interfaces/AccessManager.h"

#include "app/LogCategories.h"
#include "interfaces/Scrub.h"

#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslSocket>
#include <QTimer>

namespace Network {

namespace {

// Finishes with an error on the next turn of the event loop, as a failed connection would.
class RefusedReply : public QNetworkReply
{
public:
    RefusedReply(QNetworkAccessManager::Operation operation, const QNetworkRequest &request, QObject *parent)
        : QNetworkReply(parent)
    {
        setOperation(operation);
        setRequest(request);
        setUrl(request.url());
        open(QIODevice::ReadOnly);
        setError(
            ProtocolUnknownError,
            QStringLiteral("Refused to fetch %1: only https goes out").arg(scrub(request.url().toString())));
        QTimer::singleShot(0, this, [this] {
            setFinished(true);
            emit errorOccurred(error());
            emit finished();
        });
    }

    void abort() override {}
    qint64 bytesAvailable() const override { return 0; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
};

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

AccessManager::AccessManager(QObject *parent)
    : QNetworkAccessManager(parent)
{
    if (QSslSocket::supportsSsl())
        qCDebug(lcNetwork).noquote() << "TLS library:" << QSslSocket::sslLibraryVersionString();
    else
        qCWarning(lcNetwork).noquote() << "No TLS library: secure requests will fail; built with"
                                       << QSslSocket::sslLibraryBuildVersionString();
}

bool AccessManager::isAllowed(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https") || scheme == QLatin1String("data"))
        return true;
    return scheme == QLatin1String("http") && isLoopbackHost(url.host());
}

QNetworkReply *AccessManager::createRequest(Operation operation, const QNetworkRequest &request,
                                            QIODevice *outgoingData)
{
    if (!isAllowed(request.url())) {
        qCWarning(lcNetwork).noquote() << "Refused:" << scrub(request.url().toString());
        return new RefusedReply(operation, request, this);
    }
    QNetworkRequest manual(request);
    manual.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return QNetworkAccessManager::createRequest(operation, manual, outgoingData);
}

} // namespace Network
