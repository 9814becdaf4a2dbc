#include "view/WindowPlacement.h"

#include <QtTest/QtTest>

using WindowPlacement::Request;

class TestWindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    void clientSize_data();
    void clientSize();
    void position_data();
    void position();
    void firstImageCentred();
    void screenIndex_data();
    void screenIndex();
    void overWindow_data();
    void overWindow();
};

static Request request(QSize content, int margin, int pad, bool keepAspect, bool centre = false)
{
    Request r;
    r.content = content;
    r.margin = margin;
    r.pad = QSize(pad, pad);
    r.keepAspect = keepAspect;
    r.centre = centre;
    return r;
}

void TestWindowPlacement::clientSize_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("frameExtras");
    QTest::addColumn<QSize>("content");
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("pad");
    QTest::addColumn<bool>("keepAspect");
    QTest::addColumn<QSize>("expected");

    const QRect hd(0, 0, 1920, 1080);
    const QSize noFrame(0, 0);
    QTest::newRow("small with pads grows to the minimum")
        << hd << noFrame << QSize(100, 50) << 10 << 25 << false << QSize(320, 240);
    QTest::newRow("small fits, aspect not needed")
        << hd << noFrame << QSize(100, 50) << 100 << 25 << true << QSize(320, 240);
    QTest::newRow("fitting content gets its pads")
        << hd << noFrame << QSize(800, 600) << 100 << 25 << true << QSize(850, 650);
    // maxW = 1920 - 200 = 1720; H = trunc(1720 / 4) + 50
    QTest::newRow("wide keeps aspect")
        << hd << noFrame << QSize(4000, 1000) << 100 << 25 << true << QSize(1720, 480);
    QTest::newRow("wide without aspect is clipped per side")
        << hd << noFrame << QSize(4000, 1000) << 100 << 25 << false << QSize(1720, 1050);
    // H = maxH = 1080; W = trunc(0.5 * 1080) + 50
    QTest::newRow("portrait larger than the screen")
        << hd << noFrame << QSize(3000, 6000) << 100 << 25 << true << QSize(590, 1080);
    QTest::newRow("very narrow portrait keeps the minimum width")
        << hd << noFrame << QSize(100, 20000) << 100 << 25 << true << QSize(320, 1080);
    // maxW = 1920 - 200 - 10, maxH = 1080 - 30; trunc(1710 * 0.75) + 50 = 1332 > maxH
    QTest::newRow("frame extras come off the area")
        << hd << QSize(10, 30) << QSize(4000, 3000) << 100 << 25 << true << QSize(1710, 1050);
    QTest::newRow("area below the minimum wins")
        << QRect(0, 0, 300, 200) << noFrame << QSize(10, 10) << 0 << 25 << false << QSize(300, 200);
    QTest::newRow("empty content") << hd << noFrame << QSize(0, 0) << 100 << 25 << true << QSize(320, 240);
}

void TestWindowPlacement::clientSize()
{
    QFETCH(QRect, available);
    QFETCH(QSize, frameExtras);
    QFETCH(QSize, content);
    QFETCH(int, margin);
    QFETCH(int, pad);
    QFETCH(bool, keepAspect);
    QFETCH(QSize, expected);
    QCOMPARE(WindowPlacement::clientSize(available, frameExtras, request(content, margin, pad, keepAspect)),
             expected);
}

void TestWindowPlacement::position_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("oldFrame");
    QTest::addColumn<QSize>("newFrame");
    QTest::addColumn<QPoint>("windowPos");
    QTest::addColumn<bool>("centre");
    QTest::addColumn<QPoint>("expected");

    const QRect hd(0, 0, 1920, 1080);
    // A second screen to the right with a 24-pixel panel on top.
    const QRect right(1920, 24, 1280, 1000);
    const QSize f(800, 600);
    QTest::newRow("centred") << hd << f << QSize(1720, 1080) << QPoint(5, 5) << true << QPoint(100, 0);
    QTest::newRow("centred on the second screen")
        << right << f << f << QPoint(0, 0) << true << QPoint(2160, 224);
    QTest::newRow("grows around its centre")
        << hd << f << QSize(1000, 700) << QPoint(500, 300) << false << QPoint(400, 250);
    QTest::newRow("held off the right edge")
        << hd << f << f << QPoint(1500, 300) << false << QPoint(1109, 300);
    QTest::newRow("held off the left edge") << hd << f << f << QPoint(-50, 300) << false << QPoint(10, 300);
    QTest::newRow("held above the bottom") << hd << f << f << QPoint(100, 900) << false << QPoint(100, 479);
    QTest::newRow("19 below the top snaps")
        << right << f << f << QPoint(2000, 43) << false << QPoint(2000, 24);
    QTest::newRow("20 below the top stays")
        << right << f << f << QPoint(2000, 44) << false << QPoint(2000, 44);
    // y = 540 - 1042 / 2 = 19
    QTest::newRow("centred 19 below the top snaps")
        << hd << f << QSize(800, 1042) << QPoint(0, 0) << true << QPoint(560, 0);
    QTest::newRow("centred 20 below the top stays")
        << hd << f << QSize(800, 1040) << QPoint(0, 0) << true << QPoint(560, 20);
    QTest::newRow("above the area comes down")
        << right << f << f << QPoint(2000, -300) << false << QPoint(2000, 24);
}

void TestWindowPlacement::position()
{
    QFETCH(QRect, available);
    QFETCH(QSize, oldFrame);
    QFETCH(QSize, newFrame);
    QFETCH(QPoint, windowPos);
    QFETCH(bool, centre);
    QFETCH(QPoint, expected);
    const Request r = request(QSize(), 10, 0, false, centre);
    QCOMPARE(WindowPlacement::position(available, oldFrame, newFrame, windowPos, r), expected);
}

void TestWindowPlacement::firstImageCentred()
{
    // The first window for a 4000 x 3000 image on a bare 1920 x 1080 screen.
    const QRect hd(0, 0, 1920, 1080);
    const Request r = request(QSize(4000, 3000), 100, 25, true, true);
    const QSize client = WindowPlacement::clientSize(hd, QSize(0, 0), r);
    QCOMPARE(client, QSize(1720, 1080));
    const QPoint pos = WindowPlacement::position(hd, QSize(800, 600), client, QPoint(), r);
    QCOMPARE(QRect(pos, client), QRect(100, 0, 1720, 1080));
    QVERIFY(hd.contains(QRect(pos, client)));
}

void TestWindowPlacement::screenIndex_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("primary");
    QTest::addColumn<int>("expected");
    QTest::newRow("none stored") << -1 << 2 << 0 << 0;
    QTest::newRow("none stored, second primary") << -1 << 2 << 1 << 1;
    QTest::newRow("existing screen") << 1 << 2 << 0 << 1;
    QTest::newRow("screen gone") << 2 << 2 << 0 << 0;
    QTest::newRow("screen gone, second primary") << 5 << 2 << 1 << 1;
}

void TestWindowPlacement::screenIndex()
{
    QFETCH(int, stored);
    QFETCH(int, count);
    QFETCH(int, primary);
    QFETCH(int, expected);
    QCOMPARE(WindowPlacement::screenIndex(stored, count, primary), expected);
}

void TestWindowPlacement::overWindow_data()
{
    QTest::addColumn<QPoint>("windowPos");
    QTest::addColumn<QSize>("windowSize");
    QTest::addColumn<int>("panelWidth");
    QTest::addColumn<int>("panelHeight");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("even sizes, centred and 20 lower")
        << QPoint(100, 50) << QSize(800, 600) << 300 << 400 << QPoint(350, 170);
    QTest::newRow("odd sizes, halves truncated")
        << QPoint(0, 0) << QSize(801, 601) << 301 << 401 << QPoint(250, 120);
    QTest::newRow("a panel larger than the window")
        << QPoint(10, 10) << QSize(200, 100) << 400 << 300 << QPoint(-90, -70);
    QTest::newRow("a window left of and above the origin")
        << QPoint(-500, -30) << QSize(640, 480) << 250 << 350 << QPoint(-305, 55);
}

void TestWindowPlacement::overWindow()
{
    QFETCH(QPoint, windowPos);
    QFETCH(QSize, windowSize);
    QFETCH(int, panelWidth);
    QFETCH(int, panelHeight);
    QFETCH(QPoint, expected);
    QCOMPARE(WindowPlacement::overWindow(windowPos, windowSize, panelWidth, panelHeight), expected);
}

QTEST_APPLESS_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
