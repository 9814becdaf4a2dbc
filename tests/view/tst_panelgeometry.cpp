// The Browse panel's arithmetic: the strip's scale by window height, where the selected
// thumbnail goes under the handle, and the top track's positions over a folder.
#include "view/PanelGeometry.h"

#include <QtTest/QtTest>

class TestPanelGeometry : public QObject
{
    Q_OBJECT

private slots:
    void stripScale_data();
    void stripScale();
    void selectionPlace_data();
    void selectionPlace();
    void track_data();
    void track();
};

void TestPanelGeometry::stripScale_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("scale");
    QTest::newRow("600 pixels high gives the smallest strip") << 600 << 0.0;
    QTest::newRow("1068 pixels high gives half") << 1068 << 0.5;
    QTest::newRow("1536 pixels high gives the full strip") << 1536 << 1.0;
    QTest::newRow("below 600 it stays at 0, never negative") << 400 << 0.0;
    QTest::newRow("above 1536 it stays at 1") << 2160 << 1.0;
}

void TestPanelGeometry::stripScale()
{
    QFETCH(int, height);
    QFETCH(double, scale);
    QCOMPARE(PanelGeometry::stripScale(height), scale);
}

void TestPanelGeometry::selectionPlace_data()
{
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("right");
    QTest::addColumn<double>("grip");
    QTest::addColumn<double>("place");
    const double span = 0.925 - 0.075;
    QTest::newRow("a grip left of the strip puts it at the left inset") << 100.0 << 900.0 << 40.0 << 0.075;
    QTest::newRow("a grip right of the strip puts it at the right inset") << 100.0 << 900.0 << 960.0 << 0.925;
    QTest::newRow("within 50 pixels of the left end it is pulled inward")
        << 100.0 << 900.0 << 120.0 << 0.075 + span * (20.0 / 800);
    QTest::newRow("within 50 pixels of the right end it is pulled inward")
        << 100.0 << 900.0 << 880.0 << 0.075 + span * (780.0 / 800);
    QTest::newRow("inside the strip it sits right under the grip") << 100.0 << 900.0 << 500.0 << 0.5;
    QTest::newRow("a strip with no width yet puts it at the left inset") << 300.0 << 300.0 << 300.0 << 0.075;
    QTest::newRow("a strip of negative width puts it at the left inset") << 300.0 << 200.0 << 250.0 << 0.075;
}

void TestPanelGeometry::selectionPlace()
{
    QFETCH(double, left);
    QFETCH(double, right);
    QFETCH(double, grip);
    QFETCH(double, place);
    QCOMPARE(PanelGeometry::selectionPlace(left, right, grip), place);
}

void TestPanelGeometry::track_data()
{
    QTest::addColumn<double>("t");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("position");
    QTest::newRow("the middle of 50 images is image 25") << 0.5 << 50 << 25 << 25.0 / 49;
    QTest::newRow("the start is the first image") << 0.0 << 50 << 0 << 0.0;
    QTest::newRow("the end is the last image") << 1.0 << 50 << 49 << 1.0;
    QTest::newRow("before the start clamps to the first image") << -0.3 << 5 << 0 << 0.0;
    QTest::newRow("past the end clamps to the last image") << 1.4 << 5 << 4 << 1.0;
    QTest::newRow("one image: position 0, never a division by 0") << 0.7 << 1 << 0 << 0.0;
    QTest::newRow("no images: position 0") << 0.7 << 0 << 0 << 0.0;
}

void TestPanelGeometry::track()
{
    QFETCH(double, t);
    QFETCH(int, count);
    QFETCH(int, index);
    QFETCH(double, position);
    const int p = count > 0 ? PanelGeometry::trackIndex(t, count) : 0;
    QCOMPARE(p, index);
    QCOMPARE(PanelGeometry::trackPosition(p, count), position);
}

QTEST_MAIN(TestPanelGeometry)
#include "tst_panelgeometry.moc"
