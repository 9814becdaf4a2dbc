// The size of the copy drawn for a picture above the texture budget: the shape is kept and the
// copy fits.
#include "gl/TextureBudget.h"

#include <QtTest/QtTest>

class TestTextureBudget : public QObject
{
    Q_OBJECT

private slots:
    void fittingSize_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<qint64>("budget");
        QTest::addColumn<QSize>("fitting");
        QTest::newRow("a picture within the budget is kept")
            << QSize(4000, 3000) << TextureBudget::defaultBytes << QSize(4000, 3000);
        QTest::newRow("exactly the budget is kept")
            << QSize(300, 200) << TextureBudget::bytesFor(QSize(300, 200)) << QSize(300, 200);
        QTest::newRow("four times the budget halves each side")
            << QSize(800, 600) << TextureBudget::bytesFor(QSize(400, 300)) << QSize(400, 300);
        QTest::newRow("a huge photo fits the default budget")
            << QSize(22500, 33300) << TextureBudget::defaultBytes << QSize(8247, 12205);
        QTest::newRow("a thin strip keeps its shape") << QSize(300000, 2) << qint64(1) << QSize(1, 1);
        QTest::newRow("a tall strip keeps a pixel of width")
            << QSize(2, 300000) << TextureBudget::bytesFor(QSize(1, 10000)) << QSize(1, 10000);
    }
    void fittingSize()
    {
        QFETCH(QSize, picture);
        QFETCH(qint64, budget);
        QFETCH(QSize, fitting);
        const QSize got = TextureBudget::fittingSize(picture, budget);
        QCOMPARE(got, fitting);
        QVERIFY(TextureBudget::bytesFor(got) <= budget || got == QSize(1, 1));
    }
};

QTEST_MAIN(TestTextureBudget)
#include "tst_texturebudget.moc"
