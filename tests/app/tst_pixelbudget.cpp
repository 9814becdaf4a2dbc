// The pixel budget: tiny files claiming huge pictures are refused from their headers with a
// message and without the memory, in a child process that measures its peak, and a JPEG above
// the budget is decoded reduced. Run a second time with decoder processes, where a format
// without a header read is measured by the decoder's answer.
#include "app/FreeImageCB.h"
#include "app/PixelBudget.h"
#include "tests/support/CallbackProbe.h"
#include "tests/support/HeaderBombs.h"
#include "tests/support/TestSupport.h"

#include <FreeImage.h>
#include <QtTest/QtTest>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr quint64 MiB = 1024 * 1024;
constexpr quint64 TestBudget = 64 * MiB;

bool sandboxed()
{
    return qgetenv("LUMO_DECODE_INPROCESS") != "1";
}

// What the child saw: its peak resident size, whether a bitmap came back, the first message.
struct ChildOutcome
{
    bool ran = false;
    quint64 peakBytes = 0;
    bool decoded = false;
    QString message;
};

// Loads path in a forked child under TestBudget, so that a fault costs the child only.
ChildOutcome loadInChild(const QString &path)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        PixelBudget::setBytes(TestBudget);
        TestSupport::CallbackProbe probe;
        FreeImageCB cb = probe.record();
        const QByteArray name = QFile::encodeName(path);
        FIBITMAP *dib = FreeImage_LoadCBU(FreeImage_GetFIFFromFilename(name.constData()), path, &cb);
        rusage usage = {};
        getrusage(RUSAGE_SELF, &usage);
        const QByteArray report = QByteArray::number(qint64(usage.ru_maxrss) * 1024) + '\n' +
                                  (dib ? "1" : "0") + '\n' + probe.texts.value(0).toUtf8();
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
    ChildOutcome outcome;
    const QList<QByteArray> lines = report.split('\n');
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || lines.size() < 3)
        return outcome;
    outcome.ran = true;
    outcome.peakBytes = lines[0].toULongLong();
    outcome.decoded = lines[1] == "1";
    outcome.message = QString::fromUtf8(lines[2]);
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
        QTest::newRow(qPrintable(row))
            << HeaderBombs::write(folder, bomb)
            << PixelBudget::tooLargeText(QString::fromLatin1(bomb.name), bomb.width, bomb.height);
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
