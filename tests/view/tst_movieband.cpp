// Where the animation controls stand in the view: full width along the bottom, a fifth of the
// height or the controls' minimum, whichever is taller, in whole pixels.
#include "view/MovieBand.h"

#include <QtTest/QtTest>

class TestMovieBand : public QObject
{
    Q_OBJECT

private slots:
    void band_data();
    void band();
};

void TestMovieBand::band_data()
{
    QTest::addColumn<QSizeF>("view");
    QTest::addColumn<qreal>("minimum");
    QTest::addColumn<QRectF>("expected");

    QTest::newRow("a low window gives the controls their minimum")
        << QSizeF(400, 300) << qreal(80) << QRectF(0, 220, 400, 80);
    QTest::newRow("a tall window gives a fifth of its height")
        << QSizeF(400, 600) << qreal(80) << QRectF(0, 480, 400, 120);
    QTest::newRow("a fifth with a fraction is cut to whole pixels")
        << QSizeF(500, 699) << qreal(80) << QRectF(0, 560, 500, 139);
    QTest::newRow("a minimum with a fraction is cut to whole pixels")
        << QSizeF(300, 200) << qreal(64.9) << QRectF(0, 136, 300, 64);
    QTest::newRow("equal shares take either") << QSizeF(800, 500) << qreal(100) << QRectF(0, 400, 800, 100);
}

void TestMovieBand::band()
{
    QFETCH(QSizeF, view);
    QFETCH(qreal, minimum);
    QFETCH(QRectF, expected);
    QCOMPARE(movieControlsBand(view, minimum), expected);
}

QTEST_APPLESS_MAIN(TestMovieBand)
#include "tst_movieband.moc"
