// The start's first look at its picture: the reduction chosen for the window, the reduced
// decode of a large JPEG upright with the picture's own size, and no look at all for what it
// cannot stand for (a small picture, another format, a missing or broken file).
#include "loading/EarlyLook.h"
#include "tests/support/ExifJpeg.h"
#include "tests/support/TestSupport.h"

#include <FreeImage.h>
#include <QDir>
#include <QFile>
#include <QtTest/QtTest>

#include <atomic>

class TestEarlyLook : public QObject
{
    Q_OBJECT

private slots:
    void reductionFor_data();
    void reductionFor();
    void decodes_data();
    void decodes();
    void noLook_data();
    void noLook();
    void boundReadOnTheThread_data();
    void boundReadOnTheThread();
};

namespace {

std::atomic<int> boundsAsked{0};

QSize countedBound()
{
    ++boundsAsked;
    return QSize(1000, 700);
}

} // namespace

void TestEarlyLook::reductionFor_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<int>("reduction");
    QTest::newRow("a 20 MP photo on a full HD screen: half") << QSize(6028, 3391) << QSize(1920, 1080) << 2;
    QTest::newRow("a portrait photo is measured by its long side too")
        << QSize(3391, 6028) << QSize(1920, 1080) << 2;
    QTest::newRow("a panorama reduces by its long side") << QSize(16000, 2000) << QSize(1920, 1080) << 8;
    QTest::newRow("a quarter exactly covering the window") << QSize(7680, 4320) << QSize(1920, 1080) << 4;
    QTest::newRow("rounded up, a reduced side one short of the window still covers")
        << QSize(3839, 2000) << QSize(1920, 1080) << 2;
    QTest::newRow("one pixel short of covering at half: none") << QSize(3838, 2000) << QSize(1920, 1080) << 0;
    QTest::newRow("smaller than the window: none") << QSize(1200, 800) << QSize(1920, 1080) << 0;
    QTest::newRow("no window size: none") << QSize(6000, 4000) << QSize() << 0;
}

void TestEarlyLook::reductionFor()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, window);
    QFETCH(int, reduction);
    QCOMPARE(EarlyLook::reductionFor(picture, window), reduction);
}

void TestEarlyLook::decodes_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("upright");
    QTest::newRow("no orientation") << -1 << QSize(2400, 1600);
    QTest::newRow("turned by 90 degrees: the picture's size turned too") << 6 << QSize(1600, 2400);
}

void TestEarlyLook::decodes()
{
    QFETCH(int, orientation);
    QFETCH(QSize, upright);
    const QString path = QDir(TestSupport::makeTempDir()).filePath(QStringLiteral("large.jpg"));
    QVERIFY(ExifJpeg::write(path, 2400, 1600, orientation));

    const EarlyLook look = EarlyLook::start(path, QSize(1000, 700)).result();
    QCOMPARE(look.path, path);
    QCOMPARE(look.fullSize, upright);
    QVERIFY(!look.picture.isNull());
    // Reduced by two, the least reduction whose long side (1200) covers the window's (1000).
    QCOMPARE(QSize(int(look.picture.width()), int(look.picture.height())), upright / 2);
    QCOMPARE(FreeImage_GetBPP(look.picture.bitmap()), 24u);

    // The pixels of the file's own decode, reduced by two the same way.
    const TestSupport::Bitmap reference(
        FreeImage_Load(FIF_JPEG, QFile::encodeName(path).constData(), JPEG_EXIFROTATE | (1200 << 16)));
    QVERIFY(reference);
    QVERIFY(TestSupport::samePixels(look.picture.bitmap(), reference.get()));
}

void TestEarlyLook::noLook_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a JPEG smaller than twice the window") << "small.jpg";
    QTest::newRow("a large picture in another format") << "large.png";
    QTest::newRow("a missing file") << "gone.jpg";
    QTest::newRow("a JPEG cut inside its header") << "cut.jpg";
}

void TestEarlyLook::noLook()
{
    QFETCH(QString, name);
    const QString folder = TestSupport::makeTempDir(QTest::currentDataTag());
    const QString path = QDir(folder).filePath(name);
    if (name == QLatin1String("small.jpg")) {
        QVERIFY(ExifJpeg::write(path, 1900, 1200, -1));
    } else if (name == QLatin1String("large.png")) {
        QVERIFY(!TestSupport::writeImage(folder, name, 2400, 1600).isEmpty());
    } else if (name == QLatin1String("cut.jpg")) {
        QVERIFY(ExifJpeg::write(path, 2400, 1600, -1));
        const QByteArray whole = TestSupport::readFile(path);
        QVERIFY(!TestSupport::writeFile(path, whole.left(40)).isEmpty());
    }
    const EarlyLook look = EarlyLook::start(path, QSize(1000, 700)).result();
    QVERIFY(look.picture.isNull());
    QVERIFY(look.fullSize.isEmpty());
}

// Read before the application object has screens: asked for only where a look may come, since
// reading it opens a connection to the display.
void TestEarlyLook::boundReadOnTheThread_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("asked");
    QTest::addColumn<QSize>("reduced");
    QTest::newRow("a large JPEG: asked, and reduced for it") << "large.jpg" << 1 << QSize(1200, 800);
    QTest::newRow("a large picture in another format: not asked") << "large.png" << 0 << QSize(0, 0);
    QTest::newRow("a missing file: not asked") << "gone.jpg" << 0 << QSize(0, 0);
}

void TestEarlyLook::boundReadOnTheThread()
{
    QFETCH(QString, name);
    QFETCH(int, asked);
    QFETCH(QSize, reduced);
    const QString folder = TestSupport::makeTempDir(QTest::currentDataTag());
    const QString path = QDir(folder).filePath(name);
    if (name == QLatin1String("large.jpg"))
        QVERIFY(ExifJpeg::write(path, 2400, 1600, -1));
    else if (name == QLatin1String("large.png"))
        QVERIFY(!TestSupport::writeImage(folder, name, 2400, 1600).isEmpty());
    boundsAsked = 0;
    const EarlyLook look = EarlyLook::start(path, countedBound).result();
    QCOMPARE(boundsAsked.load(), asked);
    QCOMPARE(QSize(int(look.picture.width()), int(look.picture.height())), reduced);
}

QTEST_GUILESS_MAIN(TestEarlyLook)
#include "tst_earlylook.moc"
