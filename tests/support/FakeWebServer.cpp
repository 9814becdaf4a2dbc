#include "tests/support/FakeWebServer.h"

#include <QFile>
#include <QHostAddress>
#include <QNetworkProxyFactory>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>

#include <functional>

namespace TestSupport {

namespace {

QByteArray readTlsFile(const char *name)
{
    QFile file(QStringLiteral(LUMO_TEST_TLS_DIR "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("test certificate %s is missing", name);
    return file.readAll();
}

bool isLoopbackHost(const QString &host)
{
    const QHostAddress address(host);
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           (!address.isNull() && address.isLoopback());
}

// Takes every connection meant for another host and closes it unanswered.
class ProxySink : public QTcpServer
{
public:
    int connections = 0;

    ProxySink()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                ++connections;
                socket->abort();
                socket->deleteLater();
            }
        });
        if (!listen(QHostAddress::LocalHost))
            qFatal("proxy sink cannot listen");
    }
};

ProxySink *sink()
{
    static ProxySink *theSink = new ProxySink();
    return theSink;
}

class LoopbackOnlyProxies : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        if (isLoopbackHost(query.peerHostName()))
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        return {QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), sink()->serverPort())};
    }
};

void installProxies()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    sink();
    QNetworkProxyFactory::setApplicationProxyFactory(new LoopbackOnlyProxies());
}

class Listener : public QTcpServer
{
public:
    std::function<void(QTcpSocket *)> accepted;
    const char *certificate = nullptr; // base name of the server's files; null for plain http

protected:
    void incomingConnection(qintptr descriptor) override
    {
        if (!certificate) {
            auto *socket = new QTcpSocket(this);
            socket->setSocketDescriptor(descriptor);
            accepted(socket);
            return;
        }
        auto *socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        socket->setLocalCertificateChain(QSslCertificate::fromData(readTlsFile(certificate)));
        socket->setPrivateKey(
            QSslKey(readTlsFile(certificate == QByteArray("trusted.pem") ? "trusted.key" : "unknown.key"),
                    QSsl::Rsa));
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        socket->startServerEncryption();
        accepted(socket);
    }
};

QByteArray headerValue(const QByteArray &line, QByteArray *name)
{
    const int colon = line.indexOf(':');
    *name = line.left(colon).trimmed().toLower();
    return colon < 0 ? QByteArray() : line.mid(colon + 1).trimmed();
}

QByteArray dispositionField(const QByteArray &disposition, const QByteArray &field)
{
    const QByteArray key = field + "=\"";
    const int start = disposition.indexOf(key);
    if (start < 0)
        return QByteArray();
    const int from = start + key.size();
    return disposition.mid(from, disposition.indexOf('"', from) - from);
}

} // namespace

FakeAnswer FakeAnswer::ok(const QByteArray &body, const QByteArray &contentType)
{
    FakeAnswer answer;
    answer.body = body;
    answer.headers << qMakePair(QByteArray("Content-Type"), contentType);
    return answer;
}

FakeAnswer FakeAnswer::error(int status, const QByteArray &reason)
{
    FakeAnswer answer;
    answer.status = status;
    answer.reason = reason;
    answer.body = reason;
    return answer;
}

FakeAnswer FakeAnswer::failing(Failure failure)
{
    FakeAnswer answer;
    answer.failure = failure;
    answer.body = QByteArray(4096, 'x');
    return answer;
}

QList<FakePart> parseMultipart(const QByteArray &contentType, const QByteArray &body)
{
    QList<FakePart> parts;
    const int at = contentType.indexOf("boundary=");
    if (at < 0)
        return parts;
    QByteArray boundary = contentType.mid(at + 9);
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
    const QByteArray delimiter = "--" + boundary;
    int from = body.indexOf(delimiter);
    while (from >= 0) {
        from += delimiter.size();
        if (body.mid(from, 2) == "--")
            break;
        from += 2; // CRLF after the delimiter
        const int next = body.indexOf("\r\n" + delimiter, from);
        if (next < 0)
            break;
        const QByteArray chunk = body.mid(from, next - from);
        const int split = chunk.indexOf("\r\n\r\n");
        FakePart part;
        for (const QByteArray &line : chunk.left(split).split('\n')) {
            QByteArray name;
            const QByteArray value = headerValue(line.trimmed(), &name);
            if (!name.isEmpty())
                part.headers.insert(name, value);
        }
        const QByteArray disposition = part.headers.value("content-disposition");
        part.name = dispositionField(disposition, "name");
        part.fileName = dispositionField(disposition, "filename");
        part.body = split < 0 ? QByteArray() : chunk.mid(split + 4);
        parts << part;
        from = next + 2;
    }
    return parts;
}

FakeWebServer::FakeWebServer(Certificate certificate, QObject *parent)
    : QObject(parent)
    , certificate(certificate)
{
    installProxies();
    auto *listener = new Listener();
    listener->setParent(this);
    if (certificate == TrustedCa)
        listener->certificate = "trusted.pem";
    else if (certificate == UnknownCa)
        listener->certificate = "unknown.pem";
    listener->accepted = [this](QTcpSocket *socket) { onConnection(socket); };
    if (!listener->listen(QHostAddress::LocalHost))
        qFatal("fake web server cannot listen");
    server = listener;
}

FakeWebServer::~FakeWebServer() = default;

quint16 FakeWebServer::port() const
{
    return server->serverPort();
}

QUrl FakeWebServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                    .arg(certificate == Plain ? QStringLiteral("http") : QStringLiteral("https"))
                    .arg(port())
                    .arg(path));
}

void FakeWebServer::script(const QString &path, const QList<FakeAnswer> &answers)
{
    scripts.insert(path, answers);
    served.remove(path);
}

int FakeWebServer::requestCount(const QString &path) const
{
    return served.value(path);
}

void FakeWebServer::trustTestCa()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setCaCertificates(QSslCertificate::fromData(readTlsFile("test-ca.pem")));
    QSslConfiguration::setDefaultConfiguration(configuration);
}

int FakeWebServer::proxyConnections()
{
    return sink()->connections;
}

void FakeWebServer::onConnection(QTcpSocket *socket)
{
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        pending.remove(socket);
        socket->deleteLater();
    });
}

void FakeWebServer::onReadyRead(QTcpSocket *socket)
{
    QByteArray &data = pending[socket];
    data += socket->readAll();
    const int headEnd = data.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    FakeRequest request;
    const QList<QByteArray> lines = data.left(headEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.target = first.value(1);
    for (int i = 1; i < lines.size(); ++i) {
        QByteArray name;
        const QByteArray value = headerValue(lines[i].trimmed(), &name);
        if (!name.isEmpty())
            request.headers.insert(name, value);
    }
    const int length = request.headers.value("content-length").toInt();
    if (data.size() < headEnd + 4 + length)
        return;
    request.body = data.mid(headEnd + 4, length);
    if (request.headers.value("content-type").startsWith("multipart/"))
        request.parts = parseMultipart(request.headers.value("content-type"), request.body);
    data.clear();
    log << request;

    const QString path = QString::fromLatin1(request.target.split('?').first());
    const QList<FakeAnswer> answers = scripts.value(path);
    const int index = served[path]++;
    FakeAnswer reply = answers.isEmpty() ? FakeAnswer::error(404, "Not Found")
                                         : answers.value(qMin(index, answers.size() - 1));
    QPointer<QTcpSocket> guarded(socket);
    QTimer::singleShot(reply.delayMs, this, [this, guarded, reply] {
        if (guarded)
            answer(guarded, reply);
    });
}

void FakeWebServer::answer(QTcpSocket *socket, const FakeAnswer &reply)
{
    if (reply.failure == FakeAnswer::CloseWithoutAnswer) {
        socket->disconnectFromHost();
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reply.reason + "\r\n";
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    head += "Connection: close\r\n";
    for (const auto &header : reply.headers)
        head += header.first + ": " + header.second + "\r\n";
    head += "\r\n";
    socket->write(head);
    socket->write(reply.failure == FakeAnswer::TruncatedBody ? reply.body.left(reply.body.size() / 2)
                                                             : reply.body);
    socket->disconnectFromHost();
}

} // namespace TestSupport
