// A decoder taken over by its file lies, played by a stand-in that speaks the decoder protocol
// (tests/app/DecoderLies.cpp) behind the real pool: every lie gives a failure or a stop at once,
// the viewer allocates nothing for it, and the next decode works.
#include "app/DecoderPool.h"
#include "app/FImage.h"
#include "app/FreeImageCB.h"
#include "tests/support/ProcFile.h"
#include "tests/support/TestSupport.h"

#include <FreeImage.h>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest/QtTest>
#include <fcntl.h>
#include <unistd.h>

class TestDecoderLies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void lieIsCaughtAndCostsNothing_data();
    void lieIsCaughtAndCostsNothing();

private:
    QString m_dir;
    QString m_picture;
};

void TestDecoderLies::initTestCase()
{
    m_dir = TestSupport::makeTempDir();
    m_picture = TestSupport::writeImage(m_dir, QStringLiteral("picture.png"), 64, 48);
    QVERIFY(!m_picture.isEmpty());
    QVERIFY(DecoderPool::instance().available());
    FImage warm(FreeImage_LoadCBU(FIF_PNG, m_picture, nullptr, 0)); // the first decoder is up
    QVERIFY2(warm.bitmap(), "the stand-in decodes real files as the decoder does");
}

void TestDecoderLies::lieIsCaughtAndCostsNothing_data()
{
    QTest::addColumn<QByteArray>("lie");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("reason");
    const QString nonsense = QStringLiteral("the decoder answered nonsense");
    QTest::newRow("a 2^20 x 4096 header said to be 4 KiB of pixels")
        << QByteArray("wide-header") << int(DecoderPool::Failed) << nonsense;
    QTest::newRow("a 30000 x 30000 header said to be one byte")
        << QByteArray("square-header") << int(DecoderPool::Failed) << nonsense;
    QTest::newRow("a pitch FreeImage would not choose")
        << QByteArray("odd-pitch") << int(DecoderPool::Failed) << nonsense;
    QTest::newRow("a 12 GiB header on a sparse memfd")
        << QByteArray("huge-blob") << int(DecoderPool::Failed) << nonsense;
    QTest::newRow("a 10-byte record and then silence")
        << QByteArray("short-record") << int(DecoderPool::Failed) << nonsense;
    QTest::newRow("progress that never moves")
        << QByteArray("progress-stuck") << int(DecoderPool::Failed) << nonsense;
    QTest::newRow("a flood of progress, stopped by the caller")
        << QByteArray("progress-flood") << int(DecoderPool::Stopped) << QString();
}

void TestDecoderLies::lieIsCaughtAndCostsNothing()
{
    QFETCH(QByteArray, lie);
    QFETCH(int, outcome);
    QFETCH(QString, reason);
    const QString path = TestSupport::writeFile(m_dir + QLatin1Char('/') + QString::fromLatin1(lie),
                                                "lie:" + lie + "\n" + QByteArray(1024, 'x'));
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);

    const qint64 before = TestSupport::residentKb();
    QElapsedTimer clock;
    clock.start();
    // The caller stops after a fifth of a second, as a newer request would.
    const DecoderPool::Answer answer = DecoderPool::instance().decode(
        fd, QFileInfo(path).size(), FIF_PNG, 0, [&clock](qint64, bool) { return clock.elapsed() < 200; });
    const qint64 elapsed = clock.elapsed();
    const qint64 grown = TestSupport::residentKb() - before;
    ::close(fd);

    QCOMPARE(int(answer.outcome), outcome);
    QCOMPARE(answer.reason, reason);
    QVERIFY(!answer.bitmap);
    QVERIFY2(elapsed < 1000, qPrintable(QStringLiteral("took %1 ms").arg(elapsed)));
    QVERIFY2(grown < 16 * 1024, qPrintable(QStringLiteral("grew by %1 kB").arg(grown)));

    FImage next(FreeImage_LoadCBU(FIF_PNG, m_picture, nullptr, 0));
    QVERIFY(next.bitmap());
    QCOMPARE(FreeImage_GetWidth(next.bitmap()), 64u);
}

QTEST_GUILESS_MAIN(TestDecoderLies)
#include "tst_decoderlies.moc"
