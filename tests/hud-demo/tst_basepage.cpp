// hud-demo's page "base" as a PNG: the sprites and the resizable box's handle carry the tints
// of the HUD palette in their looks; an unknown page is refused.
#include "tests/hud-demo/BasePage.h"
#include "tests/support/TestSupport.h"

#include <QProcess>
#include <QtTest/QtTest>

namespace {

QString program()
{
    return qEnvironmentVariable("LUMO_BIN_DIR") + QStringLiteral("/hud-demo");
}

// How many pixels of the rectangle have exactly this colour.
int count(const QImage &image, const QRect &rect, const QColor &color)
{
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            n += image.pixel(x, y) == color.rgb();
    }
    return n;
}

QRect spriteRect(int look)
{
    return QRect(QPoint(BasePage::spriteLeft(look), BasePage::spriteTop), BasePage::spriteSize);
}

} // namespace

class TestBasePage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void spritesInTheirLooks_data();
    void spritesInTheirLooks();
    void handleCarriesTheTint();
    void unknownPage();

private:
    QImage shot;
};

void TestBasePage::initTestCase()
{
    const QString file = TestSupport::makeTempDir() + QStringLiteral("/base.png");
    QProcess demo;
    demo.start(program(), {"--page", "base", "--shot", file});
    QVERIFY2(demo.waitForFinished(60000), qPrintable(demo.errorString()));
    QCOMPARE(demo.exitStatus(), QProcess::NormalExit);
    QVERIFY2(demo.exitCode() == 0, demo.readAllStandardError().constData());
    QVERIFY(shot.load(file, "PNG"));
    QCOMPARE(shot.size(), BasePage::size);
}

void TestBasePage::spritesInTheirLooks_data()
{
    const QColor tint = BasePage::tint;
    QTest::addColumn<int>("look");
    QTest::addColumn<QColor>("shown");
    QTest::addColumn<QColor>("absent");
    QTest::newRow("normal in the tint") << 0 << tint << tint.darker(135);
    QTest::newRow("hovered lighter") << 1 << tint.lighter(135) << tint;
    QTest::newRow("pressed lighter still") << 2 << tint.lighter(140) << tint;
    QTest::newRow("disabled darker") << 3 << tint.darker(135) << tint;
    QTest::newRow("checked in the tint") << 4 << tint << tint.darker(135);
}

void TestBasePage::spritesInTheirLooks()
{
    QFETCH(int, look);
    QFETCH(QColor, shown);
    QFETCH(QColor, absent);
    const QRect rect = spriteRect(look);
    QVERIFY2(count(shot, rect, shown) >= 20, qPrintable(QString::number(count(shot, rect, shown))));
    QCOMPARE(count(shot, rect, absent), 0);
}

void TestBasePage::handleCarriesTheTint()
{
    const QRect box = BasePage::resizableBox;
    const QRect handle(BasePage::resizableHandleLeft, box.top(), 10, box.height());
    // Two grip lines, 12 pixels long.
    const int tinted = count(shot, handle, BasePage::tint);
    QVERIFY2(tinted >= 20, qPrintable(QString::number(tinted)));
    const QRect left(box.left(), box.top(), BasePage::resizableHandleLeft - box.left(), box.height());
    QCOMPARE(count(shot, left, BasePage::tint), 0);
}

void TestBasePage::unknownPage()
{
    QProcess demo;
    demo.start(program(), {"--page", "nothing", "--shot", TestSupport::makeTempDir() + "/x.png"});
    QVERIFY(demo.waitForFinished(60000));
    QCOMPARE(demo.exitCode(), 2);
    QVERIFY(demo.readAllStandardError().contains("base"));
}

QTEST_GUILESS_MAIN(TestBasePage)
#include "tst_basepage.moc"
