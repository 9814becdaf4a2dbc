// The pixel budget: tiny files claiming huge pictures are refused from their headers with a
// message and without the memory (an uncompressed one as truncated), in a child process that
// measures its peak, and a JPEG above the budget is decoded reduced. Run a second time with
// decoder processes, where a format without a header read is measured by the decoder's answer,
// and where the bombs meet the default budget, its decoders' memory counted with the viewer's.
#include "app/DecoderPool.h"
#include "app/FreeImageCB.h"
#include "app/PixelBudget.h"
#include "app/Settings.h"
#include "tests/support/CallbackProbe.h"
#include "tests/support/HeaderBombs.h"
#include "tests/support/ProcFile.h"
#include "tests/support/TestSupport.h"

#include <FreeImage.h>
#include <QElapsedTimer>
#include <QtTest/QtTest>
#include <atomic>
#include <sys/resource.h>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr quint64 MiB = 1024 * 1024;
constexpr quint64 TestBudget = 64 * MiB;

bool sandboxed()
{
    return qgetenv("LUMO_DECODE_INPROCESS") != "1";
}

// This process and its decoders: what they hold now, or the most they held (the decoders that
// ended counted by the largest of them).
quint64 memoryOfAll(const QByteArray &key)
{
    quint64 bytes = quint64(TestSupport::statusKb(getpid(), key)) * 1024;
    if (qgetenv("LUMO_DECODE_INPROCESS") != "1") {
        for (qint64 pid : DecoderPool::instance().processIds())
            bytes += quint64(TestSupport::statusKb(pid, key)) * 1024;
    }
    if (key == "VmHWM:") {
        rusage ended = {};
        getrusage(RUSAGE_CHILDREN, &ended);
        bytes += quint64(ended.ru_maxrss) * 1024;
    }
    return bytes;
}

// What the child saw: the peak of its resident size (and its decoders') over what it held
// before the load, whether a bitmap came back and its size, the first message, how long it took.
struct ChildOutcome
{
    bool ran = false;
    quint64 peakBytes = 0;
    bool decoded = false;
    QSize size;
    QString message;
    qint64 elapsedMs = 0;
};

// Loads path in a forked child under budget (0: the default) and a decoder memory limit
// (0: the default), so that a fault costs the child only. A truncated JPEG is kept, as the
// window keeps it.
ChildOutcome loadInChild(const QString &path, quint64 budget = TestBudget, int decoderLimitMb = 0)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        PixelBudget::setBytes(budget);
        if (decoderLimitMb > 0)
            SettingsClass().setValue(QStringLiteral("decoderMemoryLimit"), decoderLimitMb);
        // A decoder up first, so that its start is not the load's.
        const QString warm =
            TestSupport::writeImage(TestSupport::makeTempDir(), QStringLiteral("warm.png"), 8, 8);
        FreeImage_Unload(FreeImage_LoadCBU(FIF_PNG, warm, nullptr));
        const quint64 before = memoryOfAll("VmRSS:");
        TestSupport::CallbackProbe probe;
        FreeImageCB cb = probe.record();
        cb.keepTruncatedJpeg = true;
        const QByteArray name = QFile::encodeName(path);
        QElapsedTimer clock;
        clock.start();
        FIBITMAP *dib = FreeImage_LoadCBU(FreeImage_GetFIFFromFilename(name.constData()), path, &cb);
        const qint64 elapsed = clock.elapsed();
        const quint64 peak = memoryOfAll("VmHWM:");
        const QByteArray report = QByteArray::number(peak > before ? peak - before : 0) + '\n' +
                                  (dib ? "1" : "0") + '\n' +
                                  QByteArray::number(dib ? FreeImage_GetWidth(dib) : 0) + '\n' +
                                  QByteArray::number(dib ? FreeImage_GetHeight(dib) : 0) + '\n' +
                                  QByteArray::number(elapsed) + '\n' + probe.texts.value(0).toUtf8();
        ssize_t put = write(fds[1], report.constData(), size_t(report.size()));
        _exit(put == report.size() ? 0 : 1);
    }
    close(fds[1]);
    QByteArray report;
    char buffer[4096];
    ssize_t got;
    while ((got = read(fds[0], buffer, sizeof buffer)) > 0)
        report.append(buffer, int(got));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (decoderLimitMb > 0)
        SettingsClass().remove(QStringLiteral("decoderMemoryLimit"));
    ChildOutcome outcome;
    const QList<QByteArray> lines = report.split('\n');
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || lines.size() < 6)
        return outcome;
    outcome.ran = true;
    outcome.peakBytes = lines[0].toULongLong();
    outcome.decoded = lines[1] == "1";
    outcome.size = QSize(lines[2].toInt(), lines[3].toInt());
    outcome.elapsedMs = lines[4].toLongLong();
    outcome.message = QString::fromUtf8(lines[5]);
    return outcome;
}

} // namespace

class TestPixelBudget : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void defaultIsAQuarterOfMemoryAtMostFourGiB();
    void jpegScale_data();
    void jpegScale();
    void headerBombIsRefused_data();
    void headerBombIsRefused();
    void bombAtTheDefaultBudget_data();
    void bombAtTheDefaultBudget();
    void decodesOfOneFileShareTheBudget();
    void decoderAnswerAboveBudgetIsRefused();
    void jpegAboveBudgetDecodesReduced();
    void pictureWithinBudgetDecodesWhole();
};

void TestPixelBudget::cleanup()
{
    PixelBudget::setBytes(0);
}

void TestPixelBudget::defaultIsAQuarterOfMemoryAtMostFourGiB()
{
    const quint64 physical = quint64(sysconf(_SC_PHYS_PAGES)) * quint64(sysconf(_SC_PAGESIZE));
    QCOMPARE(PixelBudget::bytes(), qMin<quint64>(physical / 4, 4096 * MiB));
    PixelBudget::setBytes(TestBudget);
    QCOMPARE(PixelBudget::bytes(), TestBudget);
}

void TestPixelBudget::jpegScale_data()
{
    QTest::addColumn<unsigned>("width");
    QTest::addColumn<unsigned>("height");
    QTest::addColumn<quint64>("budget");
    QTest::addColumn<int>("scale");
    QTest::newRow("a picture within the budget is decoded whole") << 1000u << 1000u << 4 * MiB << 1;
    QTest::newRow("a picture a little above it is halved") << 2000u << 1000u << 4 * MiB << 2;
    QTest::newRow("a large photo is reduced by four") << 20000u << 20000u << 128 * MiB << 4;
    QTest::newRow("a large photo is reduced by eight") << 20000u << 20000u << 64 * MiB << 8;
    QTest::newRow("a claimed giant does not fit even at an eighth") << 64250u << 64250u << 64 * MiB << 0;
}

void TestPixelBudget::jpegScale()
{
    QFETCH(unsigned, width);
    QFETCH(unsigned, height);
    QFETCH(quint64, budget);
    QFETCH(int, scale);
    QCOMPARE(PixelBudget::jpegScale(width, height, 24, budget), scale);
}

void TestPixelBudget::headerBombIsRefused_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    const QString folder = TestSupport::makeTempDir();
    for (const HeaderBombs::Bomb &bomb : HeaderBombs::all()) {
        const QString row = QStringLiteral("a %1 header claiming %2 x %3 is refused")
                                .arg(QFileInfo(QString::fromLatin1(bomb.name)).suffix())
                                .arg(bomb.width)
                                .arg(bomb.height);
        const QString path = HeaderBombs::write(folder, bomb);
        QTest::newRow(qPrintable(row)) << path << HeaderBombs::refusal(path, bomb);
    }
}

void TestPixelBudget::headerBombIsRefused()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QVERIFY(!path.isEmpty());
    QVERIFY2(QFileInfo(path).size() < 2048, "the bomb is a small file");
    const ChildOutcome outcome = loadInChild(path);
    QVERIFY2(outcome.ran, "the child finished its load");
    QVERIFY2(outcome.peakBytes < TestBudget + 200 * MiB,
             qPrintable(QStringLiteral("peak %1 MB").arg(outcome.peakBytes / MiB)));
    QVERIFY(!outcome.decoded);
    QCOMPARE(outcome.message, expected);
}

void TestPixelBudget::bombAtTheDefaultBudget_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("decoderLimitMb");
    QTest::addColumn<QString>("refusal"); // empty: shown, reduced
    QTest::addColumn<QSize>("shown");     // the reduced picture
    const QString folder = TestSupport::makeTempDir();
    const auto bomb = [&folder](const char *name, quint32 width, quint32 height) {
        return HeaderBombs::write(folder, {name, width, height});
    };
    const QString tiff = bomb("tall.tif", 65535, 65535);
    const QString psd = bomb("square.psd", 30000, 30000);
    const QString bmp = bomb("topdown.bmp", 30000, quint32(-30000));
    QTest::newRow("a tiny TIFF claiming 65535 x 65535")
        << tiff << 0 << PixelBudget::tooLargeText(tiff, 65535, 65535) << QSize();
    QTest::newRow("a tiny raw PSD claiming 30000 x 30000")
        << psd << 0 << QStringLiteral("The file is truncated: %1").arg(psd) << QSize();
    QTest::newRow("a tiny BMP claiming 30000 x -30000")
        << bmp << 0 << QStringLiteral("The file is truncated: %1").arg(bmp) << QSize();
    QTest::newRow("a tiny JPEG claiming 65500 x 65500 is shown a quarter")
        << bomb("giant.jpg", 65500, 65500) << 0 << QString() << QSize(16375, 16375);
    QTest::newRow("a real 20000 x 30000 JPEG above the decoders' limit is shown halved")
        << TestSupport::writeFile(folder + QStringLiteral("/large.jpg"),
                                  HeaderBombs::uniformJpeg(20000, 30000))
        << 3000 << QString() << QSize(10000, 15000);
}

void TestPixelBudget::bombAtTheDefaultBudget()
{
    if (!sandboxed())
        QSKIP("the budget counts the decoders' blocks beside the viewer's");
    QFETCH(QString, path);
    QFETCH(int, decoderLimitMb);
    QFETCH(QString, refusal);
    QFETCH(QSize, shown);
    QVERIFY(!path.isEmpty());
    QVERIFY2(QFileInfo(path).size() < 8 * 1024 * 1024, "the bomb is a small file");
    const ChildOutcome outcome = loadInChild(path, 0, decoderLimitMb);
    QVERIFY2(outcome.ran, "the child finished its load");
    const QString peak = QStringLiteral("peak %1 MB over the start").arg(outcome.peakBytes / MiB);
    if (!refusal.isEmpty()) {
        QVERIFY(!outcome.decoded);
        QCOMPARE(outcome.message, refusal);
        QVERIFY2(outcome.elapsedMs < 2000,
                 qPrintable(QStringLiteral("refused after %1 ms").arg(outcome.elapsedMs)));
        QVERIFY2(outcome.peakBytes < 1536 * MiB, qPrintable(peak));
        return;
    }
    QVERIFY2(outcome.decoded, qPrintable(outcome.message));
    QCOMPARE(outcome.size, shown);
    // The decoder's picture and the viewer's copy of it, and the rest of a decode.
    const quint64 picture = PixelBudget::pictureBytes(quint64(shown.width()), quint64(shown.height()), 24);
    QVERIFY2(outcome.peakBytes < 2 * picture + 128 * MiB, qPrintable(peak));
}

// The picture, its preview and its thumbnail decoded at once hold no more than the budget: a
// decode that does not fit beside the others of its file waits for them, asking its continue
// test; another file's does not wait.
void TestPixelBudget::decodesOfOneFileShareTheBudget()
{
    PixelBudget::setBytes(100 * MiB);
    const PixelBudget::File file{1, 42}, other{1, 43};
    PixelBudget::Hold first;
    QVERIFY(first.take(file, 60 * MiB, {}));
    PixelBudget::Hold elsewhere;
    QVERIFY(elsewhere.take(other, 60 * MiB, {}));

    std::atomic<int> asked{0};
    std::atomic<bool> taken{false};
    PixelBudget::Hold second;
    std::thread waiter([&] {
        taken = second.take(file, 60 * MiB, [&asked] {
            ++asked;
            return true;
        });
    });
    QTRY_VERIFY(asked > 2);
    QVERIFY(!taken);
    first.release();
    waiter.join();
    QVERIFY(taken);

    // A stop while it waits gives up, holding nothing.
    PixelBudget::Hold third;
    QVERIFY(!third.take(file, 60 * MiB, [] { return false; }));
    second.release();
    QVERIFY(third.take(file, 60 * MiB, {}));
    // Alone, more than the budget is held: the caller measured it and decides.
    PixelBudget::Hold huge;
    third.release();
    QVERIFY(huge.take(file, 500 * MiB, {}));
}

void TestPixelBudget::decoderAnswerAboveBudgetIsRefused()
{
    if (!sandboxed())
        QSKIP("needs the decoder processes");
    // Small enough for the reader (a call per byte) to fill quickly under the sanitizers, large
    // for a budget of 256 KiB: 2000 x 2000 at one bit.
    const HeaderBombs::Bomb bomb = {"claims.wbmp", 2000, 2000};
    const QString path = HeaderBombs::write(TestSupport::makeTempDir(), bomb);
    PixelBudget::setBytes(MiB / 4);
    TestSupport::CallbackProbe probe;
    FreeImageCB cb = probe.record();
    FIBITMAP *dib = FreeImage_LoadCBU(FIF_WBMP, path, &cb);
    QVERIFY(!dib);
    QCOMPARE(probe.texts.value(0), PixelBudget::tooLargeText(path, bomb.width, bomb.height));
}

void TestPixelBudget::jpegAboveBudgetDecodesReduced()
{
    const QString path =
        TestSupport::writeImage(TestSupport::makeTempDir(), QStringLiteral("wide.jpg"), 2000, 1000);
    PixelBudget::setBytes(4 * MiB);
    TestSupport::CallbackProbe probe;
    FreeImageCB cb = probe.record();
    FIBITMAP *dib = FreeImage_LoadCBU(FIF_JPEG, path, &cb, JPEG_EXIFROTATE);
    QVERIFY(dib);
    QCOMPARE(FreeImage_GetWidth(dib), 1000u);
    QCOMPARE(FreeImage_GetHeight(dib), 500u);
    QVERIFY2(probe.texts.isEmpty(), qPrintable(probe.texts.join('\n')));
    FreeImage_Unload(dib);
}

void TestPixelBudget::pictureWithinBudgetDecodesWhole()
{
    const QString path =
        TestSupport::writeImage(TestSupport::makeTempDir(), QStringLiteral("small.png"), 300, 200);
    PixelBudget::setBytes(4 * MiB);
    FIBITMAP *dib = FreeImage_LoadCBU(FIF_PNG, path, nullptr);
    QVERIFY(dib);
    QCOMPARE(FreeImage_GetWidth(dib), 300u);
    FreeImage_Unload(dib);
}

QTEST_GUILESS_MAIN(TestPixelBudget)
#include "tst_pixelbudget.moc"
