// Pixels put straight on a native window land as they are, from a plain image and from a frame in
// memory shared with the server alike (warmed first or not), and a frame the window cannot take
// exactly is refused rather than put wrong.
#include "view/WindowPut.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QtTest/QtTest>

#include <functional>

using MakeFrame = std::function<QImage(QSize)>;
Q_DECLARE_METATYPE(MakeFrame)

class TestWindowPut : public QObject
{
    Q_OBJECT

private slots:
    void putsThePixelsOrRefuses_data();
    void putsThePixelsOrRefuses();
};

namespace {

void paint(QImage &frame, int seed)
{
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x)
            frame.setPixel(x, y, qRgb((x * 7 + seed) % 256, y * 13 % 256, (x * y + seed) % 256));
    }
}

QImage shownOn(QWindow &window)
{
    return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

void TestWindowPut::putsThePixelsOrRefuses_data()
{
    QTest::addColumn<MakeFrame>("make");
    QTest::newRow("a plain image") << MakeFrame(
        [](QSize size) { return QImage(size, QImage::Format_RGB32); });
    QTest::newRow("a frame shared with the server") << MakeFrame(&WindowPut::frame);
}

void TestWindowPut::putsThePixelsOrRefuses()
{
    QFETCH(MakeFrame, make);
    // A window nothing else draws on.
    QWindow window;
    window.resize(300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QImage frame = make(window.size());
    QCOMPARE(frame.size(), window.size());
    QCOMPARE(frame.format(), QImage::Format_RGB32);

    // Warmed before its first put, as the window does while it is built: the server reads the
    // frame into a pixmap of its own, and nothing reaches the window.
    const QImage before = shownOn(window);
    WindowPut::warm(frame);
    QCOMPARE(shownOn(window), before);
    // The same frame filled again and put again: the first put was read in full before it returned.
    for (int seed = 0; seed < 2; ++seed) {
        paint(frame, seed * 101);
        QVERIFY(WindowPut::put(window.winId(), frame));
        QCOMPARE(shownOn(window), frame);
    }
    // A copy that was written to has pixels of its own.
    QImage copy = frame;
    copy.setPixel(0, 0, qRgb(1, 2, 3));
    QVERIFY(WindowPut::put(window.winId(), copy));
    QCOMPARE(shownOn(window), copy);

    QVERIFY(!WindowPut::put(window.winId(), frame.copy(0, 0, 299, 200)));
    QVERIFY(!WindowPut::put(window.winId(), frame.convertToFormat(QImage::Format_ARGB32)));
    QVERIFY(!WindowPut::put(WId(0x7fffffff), frame)); // no such window
}

QTEST_MAIN(TestWindowPut)
#include "tst_windowput.moc"
