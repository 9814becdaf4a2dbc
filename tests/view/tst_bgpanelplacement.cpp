// Where the background panel opens in the window, the fractions it keeps, and where a resize
// moves it.
#include "view/BgPanelPlacement.h"

#include <QtTest/QtTest>

using BgPanelPlacement::Placement;

class TestBgPanelPlacement : public QObject
{
    Q_OBJECT

private slots:
    void open_data();
    void open();
    void fractions();
    void follow_data();
    void follow();
};

void TestBgPanelPlacement::open_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<bool>("fromMenu");
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QPoint>("expected");
    const QSize window(1000, 700);
    QTest::newRow("from the action it stands right and low, clamped inside")
        << window << false << QPoint(-1, -1) << QPoint(690, 420);
    QTest::newRow("from the menu it is centred under the pointer")
        << window << true << QPoint(500, 300) << QPoint(350, 300);
    QTest::newRow("from the menu near the right edge it keeps 10 pixels free")
        << window << true << QPoint(980, 300) << QPoint(690, 300);
    QTest::newRow("from the menu near the bottom it keeps 10 pixels free")
        << window << true << QPoint(500, 690) << QPoint(350, 490);
    QTest::newRow("from the menu near the top left it stays 10 pixels in")
        << window << true << QPoint(20, 2) << QPoint(10, 10);
    QTest::newRow("a window smaller than the panel gets it at the top left")
        << QSize(200, 150) << false << QPoint(-1, -1) << QPoint(10, 10);
}

void TestBgPanelPlacement::open()
{
    QFETCH(QSize, window);
    QFETCH(bool, fromMenu);
    QFETCH(QPoint, pointer);
    QFETCH(QPoint, expected);
    QCOMPARE(BgPanelPlacement::open(window, QSize(300, 200), fromMenu, pointer).pos, expected);
}

void TestBgPanelPlacement::fractions()
{
    const Placement p = BgPanelPlacement::open(QSize(1000, 700), QSize(300, 200), false, QPoint(-1, -1));
    QCOMPARE(p.relPos.x(), 0.99);
    QCOMPARE(p.relPos.y(), 620.0 / 700);
    QVERIFY(p.right);
    QVERIFY(p.bottom);

    const Placement topLeft = BgPanelPlacement::at(QSize(1000, 700), QSize(300, 200), QPoint(10, 10));
    QVERIFY(!topLeft.right);
    QVERIFY(!topLeft.bottom);
    // The bottom half starts at the integer half; the right half only beyond it.
    QVERIFY(BgPanelPlacement::at(QSize(1000, 700), QSize(300, 200), QPoint(10, 150)).bottom);
    QVERIFY(!BgPanelPlacement::at(QSize(1000, 700), QSize(300, 200), QPoint(200, 10)).right);
}

void TestBgPanelPlacement::follow_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<QSize>("newSize");
    QTest::addColumn<QPointF>("expected");
    QTest::newRow("lower right keeps its right and bottom fractions")
        << QPoint(690, 420) << QSize(1200, 800) << QPointF(1200 * 0.99 - 300, 800 * (620.0 / 700) - 200);
    QTest::newRow("upper left keeps its position") << QPoint(10, 10) << QSize(1200, 800) << QPointF(10, 10);
    QTest::newRow("upper right keeps its top and its right fraction")
        << QPoint(690, 10) << QSize(800, 500) << QPointF(800 * 0.99 - 300, 10);
}

void TestBgPanelPlacement::follow()
{
    QFETCH(QPoint, pos);
    QFETCH(QSize, newSize);
    QFETCH(QPointF, expected);
    const Placement p = BgPanelPlacement::at(QSize(1000, 700), QSize(300, 200), pos);
    const QPointF moved = BgPanelPlacement::follow(p, QPointF(pos), QSizeF(300, 200), newSize);
    QVERIFY2(qAbs(moved.x() - expected.x()) < 1e-9 && qAbs(moved.y() - expected.y()) < 1e-9,
             qPrintable(QString("(%1, %2)").arg(moved.x()).arg(moved.y())));
}

QTEST_APPLESS_MAIN(TestBgPanelPlacement)
#include "tst_bgpanelplacement.moc"
