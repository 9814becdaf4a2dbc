#include "app/FreeImageCB.h"
#include "utils/Resize.h"
#include "tests/support/Stopper.h"
#include "tests/support/TestSupport.h"

#include <FreeImage.h>
#include <QCoreApplication>
#include <QThread>
#include <QtTest/QtTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using TestSupport::Bitmap;
using TestSupport::pixels;

Bitmap noise(unsigned width, unsigned height, unsigned bpp, unsigned seed = 1)
{
    return TestSupport::makeNoise(int(width), int(height), int(bpp), seed);
}

Bitmap uniform(unsigned width, unsigned height, unsigned bpp, BYTE value)
{
    Bitmap dib(FreeImage_Allocate(int(width), int(height), int(bpp)));
    for (unsigned y = 0; y < height; ++y)
        memset(FreeImage_GetScanLine(dib.get(), int(y)), value, width * bpp / 8);
    return dib;
}

// A one-row 24-bit bitmap whose pixels are the given grey levels.
Bitmap row24(const QVector<int> &greys)
{
    Bitmap dib(FreeImage_Allocate(greys.size(), 1, 24));
    BYTE *p = FreeImage_GetBits(dib.get());
    for (int g : greys) {
        p[0] = p[1] = p[2] = BYTE(g);
        p += 3;
    }
    return dib;
}

QVector<int> greys(FIBITMAP *dib)
{
    QVector<int> out;
    const BYTE *p = FreeImage_GetBits(dib);
    for (unsigned x = 0; x < FreeImage_GetWidth(dib); ++x, p += 3)
        out << p[0];
    return out;
}

Bitmap copyOf(FIBITMAP *dib)
{
    return Bitmap(FreeImage_Clone(dib));
}

using TestSupport::Stopper;

const CBoxFilter box;
const CCatmullRomFilter catmullRom;

const CGenericFilter *filterNamed(const QString &name)
{
    return name == QLatin1String("box") ? static_cast<const CGenericFilter *>(&box) : &catmullRom;
}

FIBITMAP *resize(FIBITMAP *src, const CGenericFilter &filter, unsigned w, unsigned h, bool parallel,
                 bool inPlace)
{
    CResizeEngine engine(&filter, nullptr);
    return engine.rescale(src, w, h, parallel, inPlace);
}

// Noise in the padding of each scan line as well, which a pass may read but must not count.
Bitmap noiseToThePitch(unsigned width, unsigned height, unsigned bpp, unsigned seed)
{
    Bitmap dib = noise(width, height, bpp, seed);
    const unsigned line = FreeImage_GetLine(dib.get());
    for (unsigned y = 0; y < height; ++y) {
        BYTE *row = FreeImage_GetScanLine(dib.get(), int(y));
        for (unsigned i = line; i < FreeImage_GetPitch(dib.get()); ++i)
            row[i] = BYTE(0x5a + 37 * i + y);
    }
    return dib;
}

// One pass as plain loops over the fixed weights, one output byte at a time: half plus each
// contributor's weight times its byte, shifted and clamped. Bytes of to.width() x to.height()
// pixels, first scan line first.
QByteArray modelPass(FIBITMAP *src, const CGenericFilter &filter, QSize to, bool vertical)
{
    const unsigned bytes = FreeImage_GetBPP(src) / 8;
    const unsigned srcLength = vertical ? FreeImage_GetHeight(src) : FreeImage_GetWidth(src);
    const unsigned dstLength = unsigned(vertical ? to.height() : to.width());
    const std::vector<FixedContribution> weights =
        fixedContributions(ContributionTable(filter, dstLength, srcLength));
    QByteArray out;
    for (int y = 0; y < to.height(); ++y) {
        for (int x = 0; x < to.width(); ++x) {
            const FixedContribution &c = weights[size_t(vertical ? y : x)];
            for (unsigned b = 0; b < bytes; ++b) {
                int acc = FixedContribution::fixedOne / 2;
                for (int i = c.first; i < c.end; ++i) {
                    const BYTE *line = FreeImage_GetScanLine(src, vertical ? i : y);
                    acc += c.weights[size_t(i - c.first)] * line[unsigned(vertical ? x : i) * bytes + b];
                }
                out.append(char(std::clamp(acc >> FixedContribution::fixedShift, 0, 255)));
            }
        }
    }
    return out;
}

// The first size.width() pixels of the first size.height() scan lines.
QByteArray pixelsOf(FIBITMAP *dib, QSize size)
{
    const int line = size.width() * int(FreeImage_GetBPP(dib) / 8);
    QByteArray out;
    for (int y = 0; y < size.height(); ++y)
        out.append(reinterpret_cast<const char *>(FreeImage_GetScanLine(dib, y)), line);
    return out;
}

} // namespace

class TestResize : public QObject
{
    Q_OBJECT

private slots:
    void weightTable_data();
    void weightTable();
    void fixedWeightsSumToOne_data();
    void fixedWeightsSumToOne();
    void linePixels_data();
    void linePixels();
    void uniformStaysUniform_data();
    void uniformStaysUniform();
    void sameResultInEveryMode_data();
    void sameResultInEveryMode();
    void closeToDoublePrecision_data();
    void closeToDoublePrecision();
    void passMatchesModel_data();
    void passMatchesModel();
    void stopReturnsNull_data();
    void stopReturnsNull();
    void parallelStopReturnsNull_data();
    void parallelStopReturnsNull();
    void unsupportedBitmaps();
};

void TestResize::weightTable_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("dst");
    QTest::addColumn<int>("src");
    QTest::addColumn<int>("windowSize");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("end");
    QTest::addColumn<QVector<int>>("fixed"); // fixed weights of destination pixel 0

    QTest::newRow("box 4 to 2") << "box" << 2 << 4 << 2 << 0 << 2 << QVector<int>{8192, 8192};
    QTest::newRow("box 2 to 4") << "box" << 4 << 2 << 2 << 0 << 1 << QVector<int>{16384};
    QTest::newRow("catmull-rom 4 to 3") << "catmull" << 3 << 4 << 6 << 0 << 3 << QVector<int>{};
}

void TestResize::weightTable()
{
    QFETCH(QString, filter);
    QFETCH(int, dst);
    QFETCH(int, src);
    QFETCH(int, windowSize);
    QFETCH(int, first);
    QFETCH(int, end);
    QFETCH(QVector<int>, fixed);

    const ContributionTable table(*filterNamed(filter), unsigned(dst), unsigned(src));
    QCOMPARE(table.windowSize(), windowSize);
    QCOMPARE(table.lineLength(), unsigned(dst));
    QCOMPARE(table.entry(0).first, first);
    QCOMPARE(table.entry(0).end, end);
    const std::vector<FixedContribution> weights = fixedContributions(table);
    for (int i = 0; i < fixed.size(); ++i)
        QCOMPARE(int(weights[0].weights[size_t(i)]), fixed[i]);
}

void TestResize::fixedWeightsSumToOne_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("dst");
    QTest::addColumn<int>("src");

    for (const char *f : {"box", "catmull"}) {
        for (auto [d, s] : {std::pair{3, 4},
                            {2, 4},
                            {7, 3},
                            {1, 5},
                            {5, 1},
                            {1, 1},
                            {171, 4000},
                            {1000, 999},
                            {999, 1000},
                            {10, 3},
                            {4, 2}}) {
            QTest::addRow("%s %d to %d", f, s, d) << QString(f) << d << s;
        }
    }
}

// Rounding must not make any pixel darker or brighter, and weights above 1.0 near the borders
// of a Catmull-Rom enlargement must not wrap around in 16 bits.
void TestResize::fixedWeightsSumToOne()
{
    QFETCH(QString, filter);
    QFETCH(int, dst);
    QFETCH(int, src);

    const ContributionTable table(*filterNamed(filter), unsigned(dst), unsigned(src));
    const std::vector<FixedContribution> weights = fixedContributions(table);
    for (unsigned u = 0; u < table.lineLength(); ++u) {
        const ContributionTable::Entry &e = table.entry(u);
        QVERIFY(e.end > e.first);
        QVERIFY(e.end - e.first <= table.windowSize());
        int sum = 0;
        for (int i = 0; i < e.end - e.first; ++i) {
            const int w = weights[u].weights[size_t(i)];
            sum += w;
            const double exact = e.weights[size_t(i)] * FixedContribution::fixedOne;
            QVERIFY2(std::abs(w - exact) <= e.end - e.first,
                     qPrintable(QString("pixel %1 weight %2: %3 vs %4").arg(u).arg(i).arg(w).arg(exact)));
        }
        QCOMPARE(sum, FixedContribution::fixedOne);
    }
}

void TestResize::linePixels_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QVector<int>>("input");
    QTest::addColumn<int>("width");
    QTest::addColumn<QVector<int>>("output");

    QTest::newRow("box halves 255") << "box" << QVector<int>{255, 255, 255, 255} << 2
                                    << QVector<int>{255, 255};
    QTest::newRow("box averages") << "box" << QVector<int>{100, 200, 100, 200} << 2 << QVector<int>{150, 150};
    QTest::newRow("box repeats") << "box" << QVector<int>{255, 7} << 4 << QVector<int>{255, 255, 7, 7};
    QTest::newRow("equal width copies")
        << "catmull" << QVector<int>{255, 0, 3} << 3 << QVector<int>{255, 0, 3};
    QTest::newRow("catmull-rom clips")
        << "catmull" << QVector<int>{0, 0, 255, 255} << 8 << QVector<int>{0, 0, 0, 0, 255, 255, 255, 255};
}

void TestResize::linePixels()
{
    QFETCH(QString, filter);
    QFETCH(QVector<int>, input);
    QFETCH(int, width);
    QFETCH(QVector<int>, output);

    Bitmap src = row24(input);
    Bitmap dst(resize(src.get(), *filterNamed(filter), unsigned(width), 1, false, false));
    QVERIFY(dst);
    const QVector<int> got = greys(dst.get());
    if (filter == QLatin1String("catmull") && width == 8) {
        // Overshoot next to the step is clipped, never wrapped.
        QCOMPARE(got.first(), 0);
        QCOMPARE(got.last(), 255);
        QVERIFY(std::is_sorted(got.begin(), got.end()));
        return;
    }
    QCOMPARE(got, output);
}

void TestResize::uniformStaysUniform_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("bpp");
    QTest::addColumn<int>("value");
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QSize>("to");

    for (const char *f : {"box", "catmull"}) {
        for (int value : {255, 1, 128}) {
            QTest::addRow("%s %d shrink", f, value)
                << QString(f) << 24 << value << QSize(97, 61) << QSize(10, 7);
            QTest::addRow("%s %d enlarge", f, value)
                << QString(f) << 32 << value << QSize(5, 3) << QSize(33, 19);
            QTest::addRow("%s %d mixed", f, value)
                << QString(f) << 24 << value << QSize(40, 6) << QSize(13, 25);
        }
    }
}

void TestResize::uniformStaysUniform()
{
    QFETCH(QString, filter);
    QFETCH(int, bpp);
    QFETCH(int, value);
    QFETCH(QSize, from);
    QFETCH(QSize, to);

    Bitmap src = uniform(unsigned(from.width()), unsigned(from.height()), unsigned(bpp), BYTE(value));
    Bitmap dst(
        resize(src.get(), *filterNamed(filter), unsigned(to.width()), unsigned(to.height()), true, false));
    QVERIFY(dst);
    QCOMPARE(pixels(dst.get()), QByteArray(to.height() * to.width() * bpp / 8, char(value)));
}

void TestResize::sameResultInEveryMode_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("bpp");
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QSize>("to");

    const std::pair<QSize, QSize> sizes[] = {
        {QSize(37, 23), QSize(11, 7)}, {QSize(13, 9), QSize(31, 20)},   {QSize(20, 10), QSize(7, 33)},
        {QSize(9, 40), QSize(25, 11)}, {QSize(101, 77), QSize(99, 76)}, {QSize(1, 1), QSize(1, 1)},
        {QSize(1, 1), QSize(5, 3)},    {QSize(5, 3), QSize(1, 1)},      {QSize(64, 48), QSize(64, 17)},
    };
    for (const char *f : {"box", "catmull"}) {
        for (int bpp : {24, 32}) {
            for (const auto &[from, to] : sizes) {
                QTest::addRow("%s %d-bit %dx%d to %dx%d", f, bpp, from.width(), from.height(), to.width(),
                              to.height())
                    << QString(f) << bpp << from << to;
            }
        }
    }
}

// Parallel and in-place runs must give the very bytes of the plain sequential run.
void TestResize::sameResultInEveryMode()
{
    QFETCH(QString, filter);
    QFETCH(int, bpp);
    QFETCH(QSize, from);
    QFETCH(QSize, to);

    const Bitmap src = noise(unsigned(from.width()), unsigned(from.height()), unsigned(bpp));
    const CGenericFilter &kernel = *filterNamed(filter);
    const unsigned w = unsigned(to.width()), h = unsigned(to.height());
    Bitmap reference(resize(src.get(), kernel, w, h, false, false));
    QVERIFY(reference);
    QCOMPARE(FreeImage_GetWidth(reference.get()), w);
    QCOMPARE(FreeImage_GetHeight(reference.get()), h);
    QCOMPARE(FreeImage_GetBPP(reference.get()), unsigned(bpp));
    const QByteArray expected = pixels(reference.get());

    for (bool parallel : {false, true}) {
        for (bool inPlace : {false, true}) {
            Bitmap input = copyOf(src.get());
            Bitmap dst(resize(input.get(), kernel, w, h, parallel, inPlace));
            QVERIFY(dst);
            QVERIFY(dst.get() != input.get());
            QVERIFY2(pixels(dst.get()) == expected,
                     qPrintable(QString("parallel %1 in place %2").arg(parallel).arg(inPlace)));
        }
    }
}

void TestResize::closeToDoublePrecision_data()
{
    sameResultInEveryMode_data();
}

// The integer path stays within one level of the same resample done in double precision.
void TestResize::closeToDoublePrecision()
{
    QFETCH(QString, filter);
    QFETCH(int, bpp);
    QFETCH(QSize, from);
    QFETCH(QSize, to);

    const Bitmap src = noise(unsigned(from.width()), unsigned(from.height()), unsigned(bpp), 7);
    const CGenericFilter &kernel = *filterNamed(filter);
    Bitmap dst(resize(src.get(), kernel, unsigned(to.width()), unsigned(to.height()), true, false));
    QVERIFY(dst);

    const int bytes = bpp / 8;
    const ContributionTable tx(kernel, unsigned(to.width()), unsigned(from.width()));
    const ContributionTable ty(kernel, unsigned(to.height()), unsigned(from.height()));
    // Narrowing runs rows first, widening columns first; the intermediate is rounded to bytes.
    const bool rowsFirst = from.width() >= to.width();
    auto sample = [&](int x, int y, int b) {
        return double(FreeImage_GetScanLine(src.get(), y)[x * bytes + b]);
    };
    auto clampByte = [](double v) { return std::min(255.0, std::max(0.0, std::floor(v + 0.5))); };
    for (int y = 0; y < to.height(); ++y) {
        for (int x = 0; x < to.width(); ++x) {
            for (int b = 0; b < bytes; ++b) {
                const auto &ex = tx.entry(unsigned(x));
                const auto &ey = ty.entry(unsigned(y));
                double acc = 0;
                if (rowsFirst) {
                    for (int j = ey.first; j < ey.end; ++j) {
                        double row = 0;
                        for (int i = ex.first; i < ex.end; ++i)
                            row += ex.weights[size_t(i - ex.first)] * sample(i, j, b);
                        acc += ey.weights[size_t(j - ey.first)] * clampByte(row);
                    }
                } else {
                    for (int i = ex.first; i < ex.end; ++i) {
                        double column = 0;
                        for (int j = ey.first; j < ey.end; ++j)
                            column += ey.weights[size_t(j - ey.first)] * sample(i, j, b);
                        acc += ex.weights[size_t(i - ex.first)] * clampByte(column);
                    }
                }
                const int got = FreeImage_GetScanLine(dst.get(), y)[x * bytes + b];
                if (std::abs(got - clampByte(acc)) > 1.0)
                    QFAIL(qPrintable(QString("pixel %1,%2 byte %3: %4, expected %5")
                                         .arg(x)
                                         .arg(y)
                                         .arg(b)
                                         .arg(got)
                                         .arg(clampByte(acc))));
            }
        }
    }
}

void TestResize::passMatchesModel_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("bpp");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QSize>("to");
    QTest::addColumn<bool>("parallel");
    QTest::addColumn<bool>("inPlace");

    // Widths below and across sixteen bytes and bands of columns; heights that leave a few rows
    // over after whole groups of rows; windows from one contributor to hundreds.
    const std::pair<QSize, QSize> columns[] = {
        {QSize(1, 23), QSize(1, 7)},   {QSize(5, 9), QSize(5, 31)},      {QSize(7, 40), QSize(7, 39)},
        {QSize(37, 23), QSize(37, 7)}, {QSize(150, 61), QSize(150, 13)}, {QSize(40, 1000), QSize(40, 3)},
        {QSize(3, 1000), QSize(3, 2)}, {QSize(101, 2), QSize(101, 9)},   {QSize(66, 30), QSize(66, 29)},
    };
    const std::pair<QSize, QSize> rows[] = {
        {QSize(37, 3), QSize(11, 3)}, {QSize(13, 5), QSize(31, 5)},     {QSize(101, 6), QSize(99, 6)},
        {QSize(997, 2), QSize(3, 2)}, {QSize(6, 9), QSize(5, 9)},       {QSize(2, 4), QSize(7, 4)},
        {QSize(64, 1), QSize(17, 1)}, {QSize(600, 13), QSize(150, 13)}, {QSize(35, 4), QSize(8, 4)},
    };
    for (const char *f : {"box", "catmull-rom"}) {
        for (int bpp : {24, 32}) {
            for (bool vertical : {true, false}) {
                for (const auto &[from, to] : vertical ? columns : rows) {
                    for (bool parallel : {false, true}) {
                        // In place only where the pass does not grow the bitmap.
                        const bool shrinks =
                            vertical ? to.height() <= from.height() : to.width() <= from.width();
                        for (bool inPlace : {false, true}) {
                            if (inPlace && !shrinks)
                                continue;
                            QTest::addRow("%s pass, %s, %d-bit, %dx%d to %dx%d, %s%s",
                                          vertical ? "vertical" : "horizontal", f, bpp, from.width(),
                                          from.height(), to.width(), to.height(),
                                          parallel ? "on the pool" : "in order", inPlace ? ", in place" : "")
                                << QString(f) << bpp << vertical << from << to << parallel << inPlace;
                        }
                    }
                }
            }
        }
    }
}

// Each pass alone gives the very bytes of the plain loops, whatever the pixel size, the width,
// the window, the order of the work and where the output goes.
void TestResize::passMatchesModel()
{
    QFETCH(QString, filter);
    QFETCH(int, bpp);
    QFETCH(bool, vertical);
    QFETCH(QSize, from);
    QFETCH(QSize, to);
    QFETCH(bool, parallel);
    QFETCH(bool, inPlace);

    const CGenericFilter &kernel = *filterNamed(filter);
    const Bitmap src = noiseToThePitch(unsigned(from.width()), unsigned(from.height()), unsigned(bpp), 11);
    const QByteArray expected = modelPass(src.get(), kernel, to, vertical);

    Bitmap input = copyOf(src.get());
    Bitmap output(inPlace ? nullptr : FreeImage_Allocate(to.width(), to.height(), bpp));
    FIBITMAP *dst = inPlace ? input.get() : output.get();
    CResizeEngine engine(&kernel, nullptr);
    const unsigned w = unsigned(from.width()), h = unsigned(from.height());
    if (vertical)
        engine.verticalFilter(input.get(), w, h, dst, w, unsigned(to.height()), parallel, inPlace);
    else
        engine.horizontalFilter(input.get(), w, h, dst, unsigned(to.width()), h, parallel, inPlace);
    QVERIFY(dst);
    const QByteArray got = pixelsOf(dst, to);
    QCOMPARE(got.size(), expected.size());
    for (int i = 0; i < got.size(); ++i) {
        if (got[i] != expected[i]) {
            const int line = to.width() * bpp / 8;
            QFAIL(qPrintable(QString("byte %1 of line %2: %3, expected %4")
                                 .arg(i % line)
                                 .arg(i / line)
                                 .arg(uchar(got[i]))
                                 .arg(uchar(expected[i]))));
        }
    }
}

void TestResize::stopReturnsNull_data()
{
    QTest::addColumn<QSize>("to");
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<double>("stopAt");

    // The first pass reports up to 0.5, the second starts at 0.6.
    for (bool inPlace : {false, true}) {
        const char *mode = inPlace ? "in place" : "new intermediate";
        QTest::addRow("narrowing, inside first pass, %s", mode) << QSize(12, 9) << inPlace << 0.35;
        QTest::addRow("narrowing, between passes, %s", mode) << QSize(12, 9) << inPlace << 0.55;
        QTest::addRow("narrowing, inside second pass, %s", mode) << QSize(12, 9) << inPlace << 0.8;
        QTest::addRow("widening, inside first pass, %s", mode) << QSize(40, 9) << inPlace << 0.35;
        QTest::addRow("widening, between passes, %s", mode) << QSize(40, 9) << inPlace << 0.55;
        QTest::addRow("widening, inside second pass, %s", mode) << QSize(40, 9) << inPlace << 0.8;
        QTest::addRow("before any pass, %s", mode) << QSize(12, 9) << inPlace << 0.05;
    }
}

// A stop frees the intermediate and the result (the leak checker sees the rest) and leaves the
// source allocated.
void TestResize::stopReturnsNull()
{
    QFETCH(QSize, to);
    QFETCH(bool, inPlace);
    QFETCH(double, stopAt);

    const Bitmap src = noise(24, 16, 24);
    Stopper stopper;
    stopper.stopAt = stopAt;
    CallbackHelper helper(&stopper.record);
    CResizeEngine engine(&catmullRom, &helper);
    QVERIFY(!engine.rescale(src.get(), unsigned(to.width()), unsigned(to.height()), false, inPlace));
    QVERIFY(stopper.stopped.loadAcquire());
    QVERIFY(helper.isCanceled());
    QCOMPARE(FreeImage_GetWidth(src.get()), 24u);
}

void TestResize::parallelStopReturnsNull_data()
{
    QTest::addColumn<unsigned>("width");
    QTest::addColumn<double>("stopAt");

    // A parallel pass reports no steps: the passes start at 0.2 and 0.3.
    QTest::newRow("narrowing, first pass") << 130u << 0.0;
    QTest::newRow("narrowing, second pass") << 130u << 0.25;
    QTest::newRow("widening, first pass") << 1500u << 0.0;
    QTest::newRow("widening, second pass") << 1500u << 0.25;
}

// A work item that sees the stop ends the map; the engine frees what it allocated.
void TestResize::parallelStopReturnsNull()
{
    QFETCH(unsigned, width);
    QFETCH(double, stopAt);

    // Large enough that a pass outlasts the helper's throttle and pool threads get to ask.
    const Bitmap src = noise(1200, 800, 32);
    Stopper stopper;
    CallbackHelper helper(&stopper.record);
    stopper.fromPool = &helper;
    stopper.stopAt = stopAt;
    CResizeEngine engine(&box, &helper);
    Bitmap dst(engine.rescale(src.get(), width, 300, true, false));
    QVERIFY(!dst);
    QVERIFY(stopper.stopped.loadAcquire());
}

void TestResize::unsupportedBitmaps()
{
    Bitmap grey(FreeImage_Allocate(8, 8, 8));
    Bitmap deep(FreeImage_AllocateT(FIT_RGB16, 8, 8));
    Bitmap floats(FreeImage_AllocateT(FIT_RGBF, 8, 8));
    for (FIBITMAP *dib : {grey.get(), deep.get(), floats.get()})
        QVERIFY(!resize(dib, catmullRom, 4, 4, false, false));
    QVERIFY(!resize(nullptr, box, 4, 4, false, false));
    const Bitmap rgb = noise(8, 8, 24);
    QVERIFY(!resize(rgb.get(), box, 0, 4, false, false));
}

QTEST_GUILESS_MAIN(TestResize)
#include "tst_resize.moc"
