#pragma once
// The viewer's network access manager: it sends https, plain http only to this machine, and
// data: addresses; anything else gets an error reply without a connection, for every task and
// web page that uses it. Redirects are never followed on their own, so each hop passes here.
#include <QNetworkAccessManager>

namespace Network {

class AccessManager : public QNetworkAccessManager
{
    Q_OBJECT

public:
    explicit AccessManager(QObject *parent = nullptr);

    // https, http to a loopback host (127.0.0.0/8, ::1, localhost) and data:.
    static bool isAllowed(const QUrl &url);

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override;
};

} // namespace Network
