// Pixels put straight on a native window land as they are, and a frame the window cannot take
// exactly is refused rather than put wrong.
#include "view/WindowPut.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QtTest/QtTest>

class TestWindowPut : public QObject
{
    Q_OBJECT

private slots:
    void putsThePixelsOrRefuses();
};

void TestWindowPut::putsThePixelsOrRefuses()
{
    // A window nothing else draws on.
    QWindow window;
    window.resize(300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QImage frame(window.size(), QImage::Format_RGB32);
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x)
            frame.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x * y) % 256));
    }

    QVERIFY(WindowPut::put(window.winId(), frame));
    const QImage shown =
        window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown, frame);

    QVERIFY(!WindowPut::put(window.winId(), frame.copy(0, 0, 299, 200)));
    QVERIFY(!WindowPut::put(window.winId(), frame.convertToFormat(QImage::Format_ARGB32)));
    QVERIFY(!WindowPut::put(WId(0x7fffffff), frame)); // no such window
}

QTEST_MAIN(TestWindowPut)
#include "tst_windowput.moc"
