#pragma once
// A small web server on 127.0.0.1 for the network tests: per-path scripts of answers, a log of
// the requests (multipart bodies split into parts), failure modes and a TLS mode with the test
// certificates made at build time. Making one also installs the proxy factory that keeps every
// test request on this machine. Lives in the test's thread; one connection per request.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

namespace TestSupport {

struct FakeAnswer
{
    enum Failure {
        None,
        CloseWithoutAnswer, // the connection is closed once the request is in
        TruncatedBody,      // the body stops halfway, under a Content-Length of the whole
    };
    int status = 200;
    QByteArray reason = "OK";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int delayMs = 0; // before the answer goes out
    Failure failure = None;

    static FakeAnswer ok(const QByteArray &body, const QByteArray &contentType = "application/octet-stream");
    static FakeAnswer error(int status, const QByteArray &reason);
    static FakeAnswer failing(Failure failure);
};

struct FakePart
{
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray name;                       // of Content-Disposition
    QByteArray fileName;
    QByteArray body;
};

struct FakeRequest
{
    QByteArray method;
    QByteArray target;                     // path and query as sent
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    QList<FakePart> parts; // of a multipart body
};

class FakeWebServer : public QObject
{
    Q_OBJECT

public:
    enum Certificate {
        Plain,     // http
        TrustedCa, // https, signed by the CA that trustTestCa() trusts
        UnknownCa, // https, signed by a CA nobody trusts
    };

    explicit FakeWebServer(Certificate certificate = Plain, QObject *parent = nullptr);
    ~FakeWebServer() override;

    quint16 port() const;
    // http(s)://127.0.0.1:port + path.
    QUrl url(const QString &path) const;

    // Answers for path (without query), one per request; the last one repeats. Paths without
    // a script get 404.
    void script(const QString &path, const QList<FakeAnswer> &answers);
    const QList<FakeRequest> &requests() const { return log; }
    int requestCount(const QString &path) const;

    // Makes the test CA the only one the process trusts.
    static void trustTestCa();
    // Connections that reached the proxy sink: requests for any other host than this machine.
    static int proxyConnections();

private:
    void onConnection(QTcpSocket *socket);
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const FakeAnswer &answer);

    QTcpServer *server = nullptr;
    Certificate certificate;
    QHash<QString, QList<FakeAnswer>> scripts;
    QHash<QString, int> served;
    QList<FakeRequest> log;
    QHash<QTcpSocket *, QByteArray> pending;
};

// Splits a multipart body by the boundary of its Content-Type header value.
QList<FakePart> parseMultipart(const QByteArray &contentType, const QByteArray &body);

} // namespace TestSupport

Q_DECLARE_METATYPE(TestSupport::FakeAnswer)
