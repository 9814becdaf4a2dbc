// The album card's overlay layout: the say button, the file-name label and its pill or plain
// rectangle, the album label cut to its room and kept clear of the say button, the album button,
// the editor's place and the outline.
#include "share/ShareItemLayout.h"

#include <QtTest/QtTest>

namespace {
const QRect picture(0, 17, 262, 196); // the share window's picture: x2 261, y2 212
const qreal margin = 5;
QRect edges(int x1, int y1, int x2, int y2)
{
    return QRect(QPoint(x1, y1), QPoint(x2, y2));
}
} // namespace

class TestShareItemLayout : public QObject
{
    Q_OBJECT

private slots:
    void sayButtonSitsInTheBottomRightCorner();
    void fileName_data();
    void fileName();
    void album_data();
    void album();
    void editorAndOutline();
};

void TestShareItemLayout::sayButtonSitsInTheBottomRightCorner()
{
    QCOMPARE(ShareItemLayout::sayButton(picture, margin), QRect(223, 174, 35, 35));
    QCOMPARE(ShareItemLayout::sayButton(QRect(0, 17, 100, 50), 3.0), QRect(62, 29, 35, 35));
}

void TestShareItemLayout::fileName_data()
{
    QTest::addColumn<QSize>("textSize");
    QTest::addColumn<QRect>("text");
    QTest::addColumn<bool>("rounded");
    QTest::addColumn<QRectF>("pill");
    QTest::addColumn<int>("radius");

    QTest::newRow("a short name is centred in a pill")
        << QSize(100, 17) << edges(81, 154, 181, 170) << true << QRectF(73, 152, 117, 21) << 10;
    QTest::newRow("an odd width leans left of the centre")
        << QSize(101, 17) << edges(81, 154, 182, 170) << true << QRectF(73, 152, 118, 21) << 10;
    QTest::newRow("a name too wide for the card gets the plain rectangle")
        << QSize(300, 17) << edges(5, 154, 257, 170) << false << QRectF(3, 152, 257, 21) << 10;
    QTest::newRow("a pill just narrower than the picture stays a pill")
        << QSize(244, 17) << edges(9, 154, 253, 170) << true << QRectF(1, 152, 261, 21) << 10;
}

void TestShareItemLayout::fileName()
{
    QFETCH(QSize, textSize);
    const ShareItemLayout::FileName layout = ShareItemLayout::fileName(picture, margin, textSize);
    QTEST(layout.text, "text");
    QTEST(layout.rounded, "rounded");
    QTEST(layout.pill, "pill");
    QTEST(layout.radius, "radius");
}

void TestShareItemLayout::album_data()
{
    QTest::addColumn<QSize>("textSize");
    QTest::addColumn<QRect>("text");
    QTest::addColumn<QRect>("button");

    QTest::newRow("a short name is centred")
        << QSize(50, 17) << edges(106, 181, 155, 197) << edges(84, 179, 174, 199);
    QTest::newRow("a name 2 pixels from the limit stays centred")
        << QSize(148, 17) << edges(57, 181, 204, 197) << edges(35, 179, 223, 199);
    QTest::newRow("a right edge 18 pixels before the say button moves left to 20")
        << QSize(150, 17) << edges(54, 181, 203, 197) << edges(32, 179, 222, 199);
    QTest::newRow("a long name is cut to its room and moved left")
        << QSize(200, 17) << edges(27, 181, 203, 197) << edges(5, 179, 222, 199);
    QTest::newRow("a low text gets a button at least 13 high")
        << QSize(20, 10) << edges(121, 188, 140, 197) << edges(99, 185, 159, 200);
}

void TestShareItemLayout::album()
{
    QFETCH(QSize, textSize);
    const ShareItemLayout::Album layout = ShareItemLayout::album(picture, margin, textSize, 223);
    QTEST(layout.text, "text");
    QTEST(layout.button, "button");
}

void TestShareItemLayout::editorAndOutline()
{
    QCOMPARE(ShareItemLayout::editor(picture, margin), QRect(7, 17, 253, 191));
    QCOMPARE(ShareItemLayout::outline(picture, margin), QRectF(3, 20, 256, 190));
    QCOMPARE(ShareItemLayout::outline(picture, 3.0), QRectF(2, 19, 258, 192));
}

QTEST_APPLESS_MAIN(TestShareItemLayout)
#include "tst_shareitemlayout.moc"
