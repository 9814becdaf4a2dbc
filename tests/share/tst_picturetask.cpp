// Pictures from the fake web server through Network::fetchPicture: pixels upright and in place,
// HTTP and connection failures, bytes that are no image, a certificate from an unknown CA, and
// no secret of the address in any message or log line.
#include "share/NetworkInstance.h"
#include "tests/support/FakeWebServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <QtTest/QtTest>

using TestSupport::FakeAnswer;
using TestSupport::FakeWebServer;

// Red, green, blue and white quadrants (top left, top right, bottom left, bottom right).
static const QRgb quadrants[4] = {qRgba(255, 0, 0, 255), qRgba(0, 255, 0, 255), qRgba(0, 0, 255, 255),
                                  qRgba(255, 255, 255, 128)};
static QImage quadrantImage(QImage::Format format)
{
    QImage image(64, 64, format);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            image.setPixel(x, y, quadrants[(y / 32) * 2 + x / 32]);
    return image;
}
static QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 95);
    return bytes;
}

class TestPictureTask : public QObject
{
    Q_OBJECT

    struct Outcome
    {
        int pictures = 0;
        QPixmap pixmap;
        QStringList errors;
    };
    QSharedPointer<ITask> fetch(const QUrl &url, Outcome &outcome)
    {
        return Network::fetchPicture(
            url,
            [&outcome](const QPixmap &pixmap) {
                ++outcome.pictures;
                outcome.pixmap = pixmap;
            },
            [&outcome](const QString &message) { outcome.errors << message; });
    }

private slots:
    void initTestCase() { FakeWebServer::trustTestCa(); }

    void pixelsArriveUpright_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("alpha");
        QTest::addColumn<int>("tolerance");
        QTest::newRow("a 24-bit JPEG with red and blue in place")
            << encoded(quadrantImage(QImage::Format_RGB32), "JPG") << false << 24;
        QTest::newRow("a 32-bit PNG with alpha, no channel swap")
            << encoded(quadrantImage(QImage::Format_ARGB32), "PNG") << true << 0;
    }
    void pixelsArriveUpright()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, alpha);
        QFETCH(int, tolerance);
        FakeWebServer server;
        server.script(QStringLiteral("/picture"), {FakeAnswer::ok(bytes, "image/any")});
        Outcome outcome;
        auto task = fetch(server.url(QStringLiteral("/picture")), outcome);
        QTRY_COMPARE(outcome.pictures, 1);
        QVERIFY(outcome.errors.isEmpty());
        const QImage image = outcome.pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), QSize(64, 64));
        for (int quadrant = 0; quadrant < 4; ++quadrant) {
            const QRgb actual = image.pixel(16 + 32 * (quadrant % 2), 16 + 32 * (quadrant / 2));
            const QRgb expected = quadrants[quadrant];
            QVERIFY2(TestSupport::near(actual, expected, tolerance),
                     qPrintable(TestSupport::describe(actual) + QStringLiteral(" for ") +
                                TestSupport::describe(expected)));
            QCOMPARE(qAlpha(actual), alpha ? qAlpha(expected) : 255);
        }
    }

    void failures_data()
    {
        QTest::addColumn<FakeAnswer>("answer");
        QTest::addColumn<QString>("start");
        QTest::newRow("404 gives the status, the reason and the error")
            << FakeAnswer::error(404, "Not Found") << "Http #404(Not Found). Error: ";
        QTest::newRow("a closed connection gives status 0 and no reason")
            << FakeAnswer::failing(FakeAnswer::CloseWithoutAnswer) << "Http #0(). Error: ";
    }
    void failures()
    {
        QFETCH(FakeAnswer, answer);
        QFETCH(QString, start);
        FakeWebServer server;
        server.script(QStringLiteral("/picture"), {answer});
        TestSupport::LogCapture log;
        Outcome outcome;
        QUrl url = server.url(QStringLiteral("/picture"));
        url.setQuery(QStringLiteral("access_token=token-value-123"));
        auto task = fetch(url, outcome);
        QTRY_COMPARE(outcome.errors.size(), 1);
        QVERIFY2(outcome.errors[0].startsWith(start), qPrintable(outcome.errors[0]));
        QVERIFY(outcome.errors[0].size() > start.size());
        QCOMPARE(outcome.pictures, 0);
        for (const QString &line : log.lines() + outcome.errors)
            QVERIFY2(!line.contains(QLatin1String("token-value-123")), qPrintable(line));
    }

    void bytesThatAreNoImageGiveANullPixmap()
    {
        FakeWebServer server;
        server.script(QStringLiteral("/picture"),
                      {FakeAnswer::ok("<html>surely no picture</html>", "image/png")});
        TestSupport::LogCapture log;
        Outcome outcome;
        auto task = fetch(server.url(QStringLiteral("/picture")), outcome);
        QTRY_COMPARE(outcome.pictures, 1);
        QVERIFY(outcome.pixmap.isNull());
        QVERIFY(outcome.errors.isEmpty());
        QCOMPARE(log.count(QStringLiteral("PictureTask: Failed to load image from reply data")), 1);
    }

    void unknownCertificateAuthorityIsAborted()
    {
        FakeWebServer server(FakeWebServer::UnknownCa);
        server.script(QStringLiteral("/picture"),
                      {FakeAnswer::ok(encoded(quadrantImage(QImage::Format_RGB32), "PNG"), "image/png")});
        TestSupport::LogCapture log;
        Outcome outcome;
        auto task = fetch(server.url(QStringLiteral("/picture")), outcome);
        QTRY_COMPARE(outcome.errors.size(), 1);
        QVERIFY2(outcome.errors[0].startsWith(QStringLiteral("Http #0(). Error: ")),
                 qPrintable(outcome.errors[0]));
        QCOMPARE(log.count(QStringLiteral("TLS errors, request aborted:")), 1);
        QTest::qWait(100);
        QCOMPARE(outcome.pictures, 0);
        QVERIFY(server.requests().isEmpty());
    }

    void trustedCertificatePasses()
    {
        FakeWebServer server(FakeWebServer::TrustedCa);
        server.script(QStringLiteral("/picture"),
                      {FakeAnswer::ok(encoded(quadrantImage(QImage::Format_RGB32), "PNG"), "image/png")});
        Outcome outcome;
        auto task = fetch(server.url(QStringLiteral("/picture")), outcome);
        QTRY_COMPARE(outcome.pictures, 1);
        QCOMPARE(outcome.pixmap.size(), QSize(64, 64));
    }

    void droppingTheTaskInItsCallbackIsSafe()
    {
        FakeWebServer server;
        server.script(QStringLiteral("/picture"), {FakeAnswer::error(500, "Broken")});
        QSharedPointer<ITask> task;
        int errors = 0;
        task = Network::fetchPicture(
            server.url(QStringLiteral("/picture")), [](const QPixmap &) {},
            [&](const QString &) {
                ++errors;
                task.reset();
            });
        QTRY_COMPARE(errors, 1);
        QVERIFY(task.isNull());
    }
};

QTEST_MAIN(TestPictureTask)
#include "tst_picturetask.moc"
