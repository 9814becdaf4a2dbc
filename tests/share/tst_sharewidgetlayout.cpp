// The share window's pill: its right column and last row stay put whatever the action text, a
// longer text grows it to the left, and the text rectangles sit inside their halves.
#include "share/ShareWidgetLayout.h"

#include <QtTest/QtTest>

class TestShareWidgetLayout : public QObject
{
    Q_OBJECT

private slots:
    void pill_data();
    void pill();
};

void TestShareWidgetLayout::pill_data()
{
    QTest::addColumn<QSize>("actionText");
    QTest::addColumn<QSize>("closeText");
    QTest::addColumn<QRect>("action"); // the halves' bounding rectangles, inclusive pixels
    QTest::addColumn<QRect>("close");
    QTest::addColumn<QRect>("actionTextRect");
    QTest::addColumn<QRect>("closeTextRect");

    // h = 17 + 6 = 23, r = 11; right 227, bottom 279, top 257.
    QTest::newRow("a short action text")
        << QSize(30, 17) << QSize(40, 17) << QRect(QPoint(124, 257), QPoint(170, 279))
        << QRect(QPoint(171, 257), QPoint(227, 279)) << QRect(135, 260, 30, 17) << QRect(177, 260, 40, 17);
    QTest::newRow("a longer text grows the pill to the left")
        << QSize(50, 17) << QSize(40, 17) << QRect(QPoint(104, 257), QPoint(170, 279))
        << QRect(QPoint(171, 257), QPoint(227, 279)) << QRect(115, 260, 50, 17) << QRect(177, 260, 40, 17);
    // h = 20 + 6 = 26, r = 13: top 254.
    QTest::newRow("the taller text sets the height")
        << QSize(30, 20) << QSize(40, 17) << QRect(QPoint(120, 254), QPoint(168, 279))
        << QRect(QPoint(169, 254), QPoint(227, 279)) << QRect(133, 257, 30, 20) << QRect(175, 257, 40, 17);
}

void TestShareWidgetLayout::pill()
{
    QFETCH(QSize, actionText);
    QFETCH(QSize, closeText);
    const ShareWidgetLayout::Pill pill =
        ShareWidgetLayout::pill(QRect(QPoint(0, -13), actionText), QRect(QPoint(0, -13), closeText));
    const auto pixels = [](const QPainterPath &path) {
        const QRectF r = path.boundingRect();
        return QRect(QPoint(int(r.left()), int(r.top())), QPoint(int(r.right()) - 1, int(r.bottom()) - 1));
    };
    QTEST(pixels(pill.action), "action");
    QTEST(pixels(pill.close), "close");
    QTEST(pill.actionText, "actionTextRect");
    QTEST(pill.closeText, "closeTextRect");
}

QTEST_APPLESS_MAIN(TestShareWidgetLayout)
#include "tst_sharewidgetlayout.moc"
