// The sandboxed decoder processes behind the FreeImage layer: a decoder that aborts, hangs,
// reads on after a stop, meets a decompression bomb or tries to open a path costs one null
// answer, and the next request decodes.
#include "app/DecoderPool.h"
#include "app/FImage.h"
#include "app/FreeImageCB.h"
#include "tests/support/CallbackProbe.h"
#include "tests/support/DecoderSeams.h"
#include "tests/support/ProcFile.h"
#include "tests/support/TestSupport.h"

#include <FreeImage.h>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest/QtTest>
#include <algorithm>
#include <array>
#include <csignal>
#include <cstring>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Probe = TestSupport::CallbackProbe;

// A 24-bit BMP header claiming width x height pixels, with no pixels behind it.
QByteArray bmpHeader(qint32 width, qint32 height)
{
    QByteArray bytes(54, '\0');
    auto put = [&bytes](int at, quint32 value, int size) {
        for (int i = 0; i < size; ++i)
            bytes[at + i] = char((value >> (8 * i)) & 0xff);
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(2, 54, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, quint32(width), 4);
    put(22, quint32(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    return bytes;
}

QByteArray linkOf(const QString &path)
{
    char target[4096];
    const ssize_t n = readlink(QFile::encodeName(path).constData(), target, sizeof target);
    return n > 0 ? QByteArray(target, int(n)) : QByteArray();
}

bool running(qint64 pid)
{
    return ::kill(pid_t(pid), 0) == 0;
}

} // namespace

class TestDecoderPool : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void decodesInADecoderProcess();
    void waitingCallsShareTheStarts();
    void abortingDecoderGivesNullAndIsReplaced();
    void hangingDecoderIsKilledAtTheTimeLimit();
    void stopKillsTheDecoderAtOnce();
    void decompressionBombStaysInTheDecoder();
    void fileSystemIsOutOfReach();
    void signalsReachTheDecoderItselfOnly();
    void decodersHaveNoTerminal();
    void embeddedBytesDecodeToo();
    void largePictureCrossesWhole();
    void cleanupTestCase();

private:
    QString m_dir;
    QString m_picture;
    QString m_crashing;
    QString m_hanging;
    QString m_secret;
    QProcess m_bystander; // another process of the user, which no decoder may signal
};

void TestDecoderPool::initTestCase()
{
    m_dir = TestSupport::makeTempDir();
    m_picture = TestSupport::writeImage(m_dir, QStringLiteral("picture.png"), 64, 48);
    m_crashing = TestSupport::writeImage(m_dir, QStringLiteral("crashing.png"), 64, 48);
    m_hanging = TestSupport::writeImage(m_dir, QStringLiteral("hanging.png"), 64, 48);
    m_secret = TestSupport::writeFile(m_dir + QStringLiteral("/secret.txt"), "not for decoders");
    QVERIFY(!m_picture.isEmpty() && !m_crashing.isEmpty() && !m_hanging.isEmpty() && !m_secret.isEmpty());
    TestSupport::DecoderSeams seams;
    seams.abortOn = m_crashing;
    seams.sleepOn = m_hanging;
    seams.tryOpen = m_secret;
    m_bystander.start(QStringLiteral("sleep"), {QStringLiteral("300")});
    QVERIFY(m_bystander.waitForStarted());
    seams.trySignal = m_bystander.processId();
    seams.timeLimitSeconds = 2;
    seams.apply();
    QVERIFY2(DecoderPool::instance().available(), "the decoder program is missing (LUMO_BIN_DIR)");
}

void TestDecoderPool::decodesInADecoderProcess()
{
    FImage image(FreeImage_LoadCBU(FIF_PNG, m_picture, nullptr, 0));
    QVERIFY(image.bitmap());
    QCOMPARE(FreeImage_GetWidth(image.bitmap()), 64u);
    QVERIFY(!DecoderPool::instance().processIds().isEmpty());
}

// Calls that come while every decoder is busy start one decoder each, not one more at every
// wake-up that finds the freed decoder taken by another.
void TestDecoderPool::waitingCallsShareTheStarts()
{
    constexpr int calls = 6;
    const int before = DecoderPool::instance().processIds().size();
    for (int round = 0; round < 3; ++round) {
        std::array<bool, calls> decoded{};
        std::vector<std::thread> threads;
        for (bool &ok : decoded) {
            threads.emplace_back([this, &ok] {
                const TestSupport::Bitmap image(FreeImage_LoadCBU(FIF_PNG, m_picture, nullptr, 0));
                ok = image != nullptr;
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        QVERIFY(std::all_of(decoded.begin(), decoded.end(), [](bool ok) { return ok; }));
    }
    QTest::qWait(500); // the starts asked meanwhile come up
    QVERIFY2(DecoderPool::instance().processIds().size() <= before + calls,
             qPrintable(QStringLiteral("%1 decoders after %2")
                            .arg(DecoderPool::instance().processIds().size())
                            .arg(before)));
}

void TestDecoderPool::abortingDecoderGivesNullAndIsReplaced()
{
    Probe probe;
    FreeImageCB cb = probe.record();
    QTest::ignoreMessage(
        QtWarningMsg,
        qPrintable(QStringLiteral("Cannot decode %1: the decoder stopped (SIGABRT)").arg(m_crashing)));
    QVERIFY(!FreeImage_LoadCBU(FIF_PNG, m_crashing, &cb, 0));
    QVERIFY2(probe.texts.contains(
                 QStringLiteral("Cannot decode %1: the decoder stopped (SIGABRT)").arg(m_crashing)),
             qPrintable(probe.texts.join('|')));

    FImage next(FreeImage_LoadCBU(FIF_PNG, m_picture, nullptr, 0));
    QVERIFY(next.bitmap());
}

void TestDecoderPool::hangingDecoderIsKilledAtTheTimeLimit()
{
    Probe probe;
    FreeImageCB cb = probe.record();
    QElapsedTimer clock;
    clock.start();
    QTest::ignoreMessage(
        QtWarningMsg,
        qPrintable(QStringLiteral("Cannot decode %1: the decoder took longer than 2 s").arg(m_hanging)));
    QVERIFY(!FreeImage_LoadCBU(FIF_PNG, m_hanging, &cb, 0));
    QVERIFY(clock.elapsed() >= 2000);
    FImage next(FreeImage_LoadCBU(FIF_PNG, m_picture, nullptr, 0));
    QVERIFY(next.bitmap());
}

void TestDecoderPool::stopKillsTheDecoderAtOnce()
{
    // Noise does not compress: a file of many 64 KiB reads.
    TestSupport::Bitmap noise = TestSupport::makeNoise(1200, 900, 24, 3);
    const QString path = m_dir + QStringLiteral("/noise.png");
    QVERIFY(TestSupport::saveBitmap(noise.get(), path));
    FImage warm(FreeImage_LoadCBU(FIF_PNG, m_picture, nullptr, 0)); // one decoder is surely up
    QVERIFY(warm.bitmap());
    const QList<qint64> before = DecoderPool::instance().processIds();

    Probe probe;
    probe.stopAt = 2; // go on before the start, stop at the first 64 KiB
    FreeImageCB cb = probe.record();
    QVERIFY(!FreeImage_LoadCBU(FIF_PNG, path, &cb, 0));
    QCOMPARE(probe.asked, 2);

    // The decoder that read is gone for good, and one more is there in its place.
    QTRY_VERIFY(DecoderPool::instance().processIds() != before);
    QList<qint64> gone = before;
    for (qint64 pid : DecoderPool::instance().processIds())
        gone.removeAll(pid);
    QCOMPARE(gone.size(), 1);
    QTRY_VERIFY(!running(gone.first()));
    QTRY_COMPARE(DecoderPool::instance().processIds().size(), before.size());
    FImage next(FreeImage_LoadCBU(FIF_PNG, path, nullptr, 0));
    QVERIFY(TestSupport::samePixels(next.bitmap(), noise.get()));
}

void TestDecoderPool::decompressionBombStaysInTheDecoder()
{
    const QString path = TestSupport::writeFile(m_dir + QStringLiteral("/bomb.bmp"),
                                                bmpHeader(60000, 60000) + QByteArray(4096, 'x'));
    FImage header(FreeImage_LoadCBU(FIF_BMP, path, nullptr, FIF_LOAD_NOPIXELS));
    QVERIFY(header.bitmap());
    QCOMPARE(FreeImage_GetWidth(header.bitmap()), 60000u);

    const qint64 before = TestSupport::residentKb();
    QVERIFY(!FreeImage_LoadCBU(FIF_BMP, path, nullptr, 0));
    const qint64 after = TestSupport::residentKb();
    QVERIFY2(after - before < 8 * 1024, qPrintable(QStringLiteral("grew by %1 kB").arg(after - before)));
    FImage next(FreeImage_LoadCBU(FIF_PNG, m_picture, nullptr, 0));
    QVERIFY(next.bitmap());
}

void TestDecoderPool::fileSystemIsOutOfReach()
{
    Probe probe;
    FreeImageCB cb = probe.record();
    FImage image(FreeImage_LoadCBU(FIF_PNG, m_picture, &cb, 0));
    QVERIFY(image.bitmap());
    QCOMPARE(probe.texts.value(0), QStringLiteral("open %1: Operation not permitted").arg(m_secret));
}

void TestDecoderPool::signalsReachTheDecoderItselfOnly()
{
    Probe probe;
    FreeImageCB cb = probe.record();
    FImage image(FreeImage_LoadCBU(FIF_PNG, m_picture, &cb, 0));
    QVERIFY(image.bitmap());
    QVERIFY2(probe.texts.contains(
                 QStringLiteral("signal %1: Operation not permitted").arg(m_bystander.processId())),
             qPrintable(probe.texts.join('|')));
    QVERIFY2(probe.texts.contains(QStringLiteral("signal itself: allowed")),
             qPrintable(probe.texts.join('|')));
    QCOMPARE(m_bystander.state(), QProcess::Running);
}

// Started from a terminal, a decoder taken over by its file could read what the user types there
// or write to it: its standard input and output are /dev/null, its standard error a pipe.
void TestDecoderPool::decodersHaveNoTerminal()
{
    FImage image(FreeImage_LoadCBU(FIF_PNG, m_picture, nullptr, 0));
    QVERIFY(image.bitmap());
    const QList<qint64> decoders = DecoderPool::instance().processIds();
    QVERIFY(!decoders.isEmpty());
    for (qint64 pid : decoders) {
        const QString fds = QStringLiteral("/proc/%1/fd/").arg(pid);
        QCOMPARE(linkOf(fds + QLatin1Char('0')), QByteArray("/dev/null"));
        QCOMPARE(linkOf(fds + QLatin1Char('1')), QByteArray("/dev/null"));
        QVERIFY2(linkOf(fds + QLatin1Char('2')).startsWith("pipe:"),
                 linkOf(fds + QLatin1Char('2')).constData());
        for (const QString &fd : QDir(fds).entryList(QDir::System | QDir::NoDotAndDotDot)) {
            const QByteArray target = linkOf(fds + fd);
            QVERIFY2(!target.startsWith("/dev/pts") && !target.startsWith("/dev/tty"), target.constData());
        }
    }
}

void TestDecoderPool::cleanupTestCase()
{
    m_bystander.kill();
    m_bystander.waitForFinished();
}

void TestDecoderPool::embeddedBytesDecodeToo()
{
    const QByteArray bytes = TestSupport::readFile(m_picture);
    FImage inMemory(FreeImage_LoadMemoryCBU(FIF_PNG, bytes, QStringLiteral("bytes"), nullptr, 0));
    FImage fromFile(FreeImage_LoadCBU(FIF_PNG, m_picture, nullptr, 0));
    QVERIFY(TestSupport::samePixels(inMemory.bitmap(), fromFile.bitmap()));

    const QByteArray crashing = TestSupport::readFile(m_crashing);
    // The seam knows the file, not its bytes: a memory copy decodes.
    FImage copy(FreeImage_LoadMemoryCBU(FIF_PNG, crashing, QStringLiteral("crashing bytes"), nullptr, 0));
    QVERIFY(copy.bitmap());
}

QTEST_GUILESS_MAIN(TestDecoderPool)
#include "tst_decoderpool.moc"

// Larger than a huge page, with a pitch that pads: every row crosses intact, the viewer's copy
// owns its memory (it outlives the decoder's next request) and unloads cleanly.
void TestDecoderPool::largePictureCrossesWhole()
{
    FImage source(FreeImage_Allocate(1501, 1203, 24));
    for (unsigned y = 0; y < FreeImage_GetHeight(source.bitmap()); ++y) {
        BYTE *row = FreeImage_GetScanLine(source.bitmap(), int(y));
        for (unsigned x = 0; x < FreeImage_GetLine(source.bitmap()); ++x)
            row[x] = BYTE((x * 7 + y * 13) % 251);
    }
    const QString path = m_dir + QStringLiteral("/large.bmp");
    QVERIFY(FreeImage_Save(FIF_BMP, source.bitmap(), QFile::encodeName(path).constData(), 0));

    FImage decoded(FreeImage_LoadCBU(FIF_BMP, path, nullptr, 0));
    QVERIFY(decoded.bitmap());
    FImage next(FreeImage_LoadCBU(FIF_PNG, m_picture, nullptr, 0)); // the decoder moves on
    QVERIFY(next.bitmap());
    QCOMPARE(FreeImage_GetPitch(decoded.bitmap()), FreeImage_GetPitch(source.bitmap()));
    QCOMPARE(FreeImage_GetHeight(decoded.bitmap()), FreeImage_GetHeight(source.bitmap()));
    for (unsigned y = 0; y < FreeImage_GetHeight(source.bitmap()); ++y)
        QVERIFY2(std::memcmp(FreeImage_GetScanLine(decoded.bitmap(), int(y)),
                             FreeImage_GetScanLine(source.bitmap(), int(y)),
                             FreeImage_GetLine(source.bitmap())) == 0,
                 qPrintable(QStringLiteral("row %1 differs").arg(y)));
}
