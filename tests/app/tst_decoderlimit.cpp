// The decoder pool under a site's address-space hard limit (3.5 GB, below what a decoder asks
// for): the decoders start, sandboxed, under that limit, and a decoder that dies costs a null
// answer, never a decode in this process. Decoders give a decode's memory back once it is
// answered, and those idle beyond the two a start needs end. Built without the sanitizers, whose
// reservations no such limit lets start and whose allocator keeps what is freed.
#include "app/DecoderPool.h"
#include "app/FreeImageCB.h"
#include "tests/support/DecoderSeams.h"
#include "tests/support/ProcFile.h"

#include <FreeImage.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QtTest>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

QString writePicture(const QString &path, int width = 64, int height = 48)
{
    FIBITMAP *dib = FreeImage_Allocate(width, height, 24);
    const bool saved = FreeImage_Save(FIF_PNG, dib, QFile::encodeName(path).constData(), 0);
    FreeImage_Unload(dib);
    return saved ? path : QString();
}

} // namespace

class TestDecoderLimit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void decodersStartSandboxedUnderTheLimit();
    void deadDecoderIsNoInProcessDecode();
    void decodesGiveTheirMemoryBack();
    void idleDecodersEnd();

private:
    QTemporaryDir m_dir;
    QString m_picture;
    QString m_crashing;
    QString m_large;
};

void TestDecoderLimit::initTestCase()
{
    rlimit limit = {};
    QVERIFY(getrlimit(RLIMIT_AS, &limit) == 0);
    QVERIFY2(limit.rlim_max != RLIM_INFINITY && limit.rlim_max <= 3500000000ull, "run under prlimit --as");
    m_picture = writePicture(m_dir.filePath(QStringLiteral("picture.png")));
    m_crashing = writePicture(m_dir.filePath(QStringLiteral("crashing.png")));
    m_large = writePicture(m_dir.filePath(QStringLiteral("large.png")), 3000, 2000);
    QVERIFY(!m_picture.isEmpty() && !m_crashing.isEmpty() && !m_large.isEmpty());
    TestSupport::DecoderSeams seams;
    seams.abortOn = m_crashing;
    seams.idleTimeSeconds = 1;
    seams.apply();
}

void TestDecoderLimit::decodersStartSandboxedUnderTheLimit()
{
    QVERIFY(DecoderPool::instance().available());
    FIBITMAP *image = FreeImage_LoadCBU(FIF_PNG, m_picture, nullptr, 0);
    QVERIFY(image);
    FreeImage_Unload(image);
    const QList<qint64> decoders = DecoderPool::instance().processIds();
    QVERIFY(!decoders.isEmpty());
    for (qint64 pid : decoders) {
        const QList<QByteArray> fields = TestSupport::procLine(pid, "limits", "Max address space").split(' ');
        QVERIFY2(
            fields.size() >= 2 && fields[0].toULongLong() <= 3500000000ull &&
                fields[1].toULongLong() <= 3500000000ull,
            qPrintable(
                QStringLiteral("decoder %1 limits: %2").arg(pid).arg(QString::fromLatin1(fields.join(' ')))));
        QCOMPARE(TestSupport::procLine(pid, "status", "Seccomp:"), QByteArray("2")); // under its filter
    }
}

void TestDecoderLimit::deadDecoderIsNoInProcessDecode()
{
    TestSupport::DecodeMessages messages;
    FreeImageCB cb = messages.record();
    QTest::ignoreMessage(
        QtWarningMsg,
        qPrintable(QStringLiteral("Cannot decode %1: the decoder stopped (SIGABRT)").arg(m_crashing)));
    QVERIFY(!FreeImage_LoadCBU(FIF_PNG, m_crashing, &cb, 0));
    QVERIFY2(messages.killedDecoder(), qPrintable(messages.texts.join('|')));
    FIBITMAP *next = FreeImage_LoadCBU(FIF_PNG, m_picture, nullptr, 0);
    QVERIFY(next);
    FreeImage_Unload(next);
}

// A 3000 x 2000 picture's block, once freed, lies below the allocator's thresholds, which the
// first such block raised: without a trim every later one would stay with its decoder.
void TestDecoderLimit::decodesGiveTheirMemoryBack()
{
    FIBITMAP *warm = FreeImage_LoadCBU(FIF_PNG, m_picture, nullptr, 0);
    QVERIFY(warm);
    FreeImage_Unload(warm);
    // One at a time, the same decoder serves them: the one used last.
    for (int i = 0; i < 3; ++i) {
        FIBITMAP *dib = FreeImage_LoadCBU(FIF_PNG, m_large, nullptr, 0);
        QVERIFY(dib);
        FreeImage_Unload(dib);
    }
    const auto mostHeld = [&] {
        qint64 most = 0;
        for (qint64 pid : DecoderPool::instance().processIds())
            most = qMax(most, TestSupport::statusKb(pid, "VmRSS:"));
        return most;
    };
    // The picture is 18 MB; a decoder holds a few without it.
    QTRY_VERIFY2(mostHeld() < 12 * 1024, qPrintable(QStringLiteral("%1 kB held").arg(mostHeld())));
}

void TestDecoderLimit::idleDecodersEnd()
{
    std::vector<std::thread> threads;
    for (int i = 0; i < 6; ++i)
        threads.emplace_back([this] { FreeImage_Unload(FreeImage_LoadCBU(FIF_PNG, m_large, nullptr, 0)); });
    for (std::thread &thread : threads)
        thread.join();
    QVERIFY(DecoderPool::instance().processIds().size() > 2);
    QTRY_COMPARE_WITH_TIMEOUT(DecoderPool::instance().processIds().size(), 2, 10000);
    FIBITMAP *next = FreeImage_LoadCBU(FIF_PNG, m_picture, nullptr, 0);
    QVERIFY(next);
    FreeImage_Unload(next);
}

QTEST_GUILESS_MAIN(TestDecoderLimit)
#include "tst_decoderlimit.moc"
