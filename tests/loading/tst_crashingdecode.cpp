// The image model over a folder whose first file makes its decoder process abort: that file
// shows as a failed decode with the decoder's reason, and browsing goes on to the next one.
#include "db/DbManager2.h"
#include "loading/ImageProvider.h"
#include "tests/support/DecoderSeams.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QtTest/QtTest>

namespace {

constexpr int Patience = 30000; // ms; the sanitizers slow decodes and the database down

} // namespace

class TestCrashingDecode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { DbManager2::instance()->shutDown(); }
    void nextImageShowsAfterACrashingOne();

private:
    QString m_folder;
};

void TestCrashingDecode::initTestCase()
{
    m_folder = TestSupport::makeTempDir();
    // Image i is 40 + i pixels wide.
    for (int i = 1; i <= 3; ++i)
        QVERIFY(!TestSupport::writeImage(m_folder, QStringLiteral("a%1.png").arg(i), 40 + i).isEmpty());
    TestSupport::DecoderSeams seams;
    seams.abortOn = QDir(m_folder).filePath(QStringLiteral("a1.png"));
    seams.apply();
}

void TestCrashingDecode::nextImageShowsAfterACrashingOne()
{
    ImageProvider provider;
    QStringList images;
    QStringList messages;
    connect(&provider, &ImageProvider::newImage, [&images](const FImage &img) {
        images << (img.isNull() ? QStringLiteral("null") : QString::number(img.width()));
    });
    connect(&provider, &ImageProvider::infoMessage, [&messages](const QString &text) { messages << text; });

    const QString crashing = QDir(m_folder).filePath(QStringLiteral("a1.png"));
    QTest::ignoreMessage(
        QtWarningMsg,
        qPrintable(QStringLiteral("Cannot decode %1: the decoder stopped (SIGABRT)").arg(crashing)));
    provider.loadPath(crashing);
    QTRY_VERIFY_WITH_TIMEOUT(images.contains(QStringLiteral("null")) && !provider.isLoading(), Patience);
    QCOMPARE(provider.filename(), QStringLiteral("a1.png"));
    QVERIFY2(
        messages.contains(QStringLiteral("Cannot decode %1: the decoder stopped (SIGABRT)\n").arg(crashing)),
        qPrintable(messages.join('|')));

    // The next file is known once the folder's listing came.
    images.clear();
    QTRY_VERIFY_WITH_TIMEOUT(provider.count() == 3 && !provider.isLoading(), Patience);
    provider.loadNext();
    QTRY_VERIFY_WITH_TIMEOUT(images.contains(QStringLiteral("42")), Patience);
    QCOMPARE(provider.filename(), QStringLiteral("a2.png"));
}

QTEST_MAIN(TestCrashingDecode)
#include "tst_crashingdecode.moc"
