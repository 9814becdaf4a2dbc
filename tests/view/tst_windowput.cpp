// Pixels put straight on a native window land as they are, from a plain image and from a frame in
// memory shared with the server alike (warmed first or not), a frame the window cannot take
// exactly is refused rather than put wrong, the warm-up's write and a put left pending are over
// once waited for, and a picture put over a colour leaves nothing of the window's old pixels.
#include "view/WindowPut.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QtTest/QtTest>

#include <functional>
#include <memory>

using MakeFrame = std::function<QImage(QSize)>;
Q_DECLARE_METATYPE(MakeFrame)

class TestWindowPut : public QObject
{
    Q_OBJECT

    // A window nothing else draws on, shown for each test.
    std::unique_ptr<QWindow> shown;

private slots:
    void init();
    void cleanup() { shown.reset(); }
    void putsThePixelsOrRefuses_data();
    void putsThePixelsOrRefuses();
    void putOverFillsAround_data();
    void putOverFillsAround();
    void warmWritesTheScreenIntoTheFrame();
};

namespace {

void paint(QImage &frame, int seed)
{
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x)
            frame.setPixel(x, y, qRgb((x * 7 + seed) % 256, y * 13 % 256, (x * y + seed) % 256));
    }
}

// The whole frame put, as the window puts a frame that is all picture.
bool putWhole(WId window, const QImage &frame, unsigned *pending = nullptr)
{
    return WindowPut::putOver(window, frame, frame.rect(), 0, pending);
}

QImage shownOn(QWindow &window)
{
    return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

void TestWindowPut::init()
{
    shown = std::make_unique<QWindow>();
    shown->resize(300, 200);
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
}

void TestWindowPut::putsThePixelsOrRefuses_data()
{
    QTest::addColumn<MakeFrame>("make");
    QTest::addColumn<bool>("shared");
    QTest::newRow("a plain image") << MakeFrame([](QSize size) { return QImage(size, QImage::Format_RGB32); })
                                   << false;
    QTest::newRow("a frame shared with the server") << MakeFrame(&WindowPut::frame) << true;
}

void TestWindowPut::putsThePixelsOrRefuses()
{
    QFETCH(MakeFrame, make);
    QFETCH(bool, shared);
    QWindow &window = *shown;
    QImage frame = make(window.size());
    QCOMPARE(frame.size(), window.size());
    QCOMPARE(frame.format(), QImage::Format_RGB32);

    // Warmed before its first put, as the window does while it is built: the server writes the
    // frame, nothing reaches the window, and once wait() returns nothing the server does
    // overwrites what is painted into the frame (the puts below would show the screen's pixels).
    const QImage before = shownOn(window);
    const unsigned warming = WindowPut::warm(frame);
    QCOMPARE(warming != 0, shared);
    WindowPut::wait(warming);
    QCOMPARE(shownOn(window), before);
    // The same frame filled again and put again: the first put was read in full before it returned.
    for (int seed = 0; seed < 2; ++seed) {
        paint(frame, seed * 101);
        QVERIFY(putWhole(window.winId(), frame));
        QCOMPARE(shownOn(window), frame);
    }
    // Left pending, as the window's frame is while the picture decodes: once waited for, the
    // server has read all of it, and painting the frame again does not reach the window.
    paint(frame, 7);
    unsigned pending = 0;
    QVERIFY(putWhole(window.winId(), frame, &pending));
    QCOMPARE(pending != 0, shared);
    WindowPut::wait(pending);
    const QImage put = frame.copy();
    paint(frame, 55);
    QCOMPARE(shownOn(window), put);
    // A copy that was written to has pixels of its own.
    QImage copy = frame;
    copy.setPixel(0, 0, qRgb(1, 2, 3));
    QVERIFY(putWhole(window.winId(), copy));
    QCOMPARE(shownOn(window), copy);

    QVERIFY(!putWhole(window.winId(), frame.copy(0, 0, 299, 200)));
    QVERIFY(!putWhole(window.winId(), frame.convertToFormat(QImage::Format_ARGB32)));
    QVERIFY(!putWhole(WId(0x7fffffff), frame)); // no such window
}

void TestWindowPut::putOverFillsAround_data()
{
    QTest::addColumn<MakeFrame>("make");
    QTest::addColumn<QRect>("picture");
    QTest::addColumn<bool>("pending");
    const MakeFrame plain = [](QSize size) { return QImage(size, QImage::Format_RGB32); };
    const MakeFrame shared = &WindowPut::frame;
    QTest::newRow("inside") << shared << QRect(40, 30, 121, 77) << false;
    QTest::newRow("inside, left pending") << shared << QRect(40, 30, 121, 77) << true;
    QTest::newRow("over the top left") << shared << QRect(-20, -10, 100, 60) << false;
    QTest::newRow("over the bottom right") << shared << QRect(250, 150, 100, 90) << true;
    QTest::newRow("touching every side") << shared << QRect(0, 0, 300, 200) << false;
    QTest::newRow("no picture: the colour alone") << shared << QRect() << false;
    QTest::newRow("no picture, left pending") << shared << QRect() << true;
    QTest::newRow("a plain image, inside") << plain << QRect(40, 30, 121, 77) << false;
}

// The window shows the frame: its picture and the colour around it, none of what it showed before.
void TestWindowPut::putOverFillsAround()
{
    QFETCH(MakeFrame, make);
    QFETCH(QRect, picture);
    QFETCH(bool, pending);
    QWindow &window = *shown;
    QImage frame = make(window.size());
    paint(frame, 3);
    QVERIFY(putWhole(window.winId(), frame));

    const QRgb around = qRgb(20, 90, 200);
    QImage pattern(frame.size(), QImage::Format_RGB32);
    paint(pattern, 77);
    frame.fill(around);
    const QRect inside = picture & frame.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            frame.setPixel(x, y, pattern.pixel(x, y));
    }
    unsigned waitFor = 0;
    QVERIFY(WindowPut::putOver(window.winId(), frame, picture, around, pending ? &waitFor : nullptr));
    WindowPut::wait(waitFor);
    QCOMPARE(shownOn(window), frame);
}

// The warm-up reads the screen into the frame (the server's write maps the frame's pages on its
// side before the first put reads them): a frame larger than the screen is left as it is.
void TestWindowPut::warmWritesTheScreenIntoTheFrame()
{
    const QSize screen =
        QGuiApplication::primaryScreen()->size() * QGuiApplication::primaryScreen()->devicePixelRatio();
    QImage frame = WindowPut::frame(screen + QSize(1, 0));
    frame.fill(qRgb(9, 8, 7));
    QCOMPARE(WindowPut::warm(frame), 0u);
    QCOMPARE(frame.pixel(0, 0), qRgb(9, 8, 7));
    QImage fits = WindowPut::frame(screen);
    fits.fill(qRgb(9, 8, 7));
    const QImage shown =
        QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    const unsigned warming = WindowPut::warm(fits);
    QVERIFY(warming != 0);
    WindowPut::wait(warming);
    QCOMPARE(fits, shown);
}

QTEST_MAIN(TestWindowPut)
#include "tst_windowput.moc"
