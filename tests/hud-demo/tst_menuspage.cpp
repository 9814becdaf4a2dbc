// hud-demo's page "menus" as a PNG: the button pairs in their three outlines with the divider in
// the tint, the menu button's frame covering its menu part only when grown, the zoom button's
// label and the back and forward pair.
#include "tests/hud-demo/MenusPage.h"
#include "tests/support/TestSupport.h"

#include <QProcess>
#include <QtTest/QtTest>

namespace {

const QColor background(24, 24, 28); // hud-demo's scene
const QColor tint(240, 170, 60);     // the demo palette's Window colour

QString program()
{
    return qEnvironmentVariable("LUMO_BIN_DIR") + QStringLiteral("/hud-demo");
}

bool near(const QColor &a, const QColor &b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

// Pixels of the rectangle within 12 of the colour in each channel.
int countNear(const QImage &image, const QRect &rect, const QColor &color)
{
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            n += near(image.pixelColor(x, y), color, 12);
    }
    return n;
}

} // namespace

Q_DECLARE_METATYPE(QPoint)

class TestMenusPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pixels_data();
    void pixels();
    void zoomLabelInTheButtonText();

private:
    QImage shot;
};

void TestMenusPage::initTestCase()
{
    const QString file = TestSupport::makeTempDir() + QStringLiteral("/menus.png");
    QProcess demo;
    demo.start(program(), {"--page", "menus", "--shot", file});
    QVERIFY2(demo.waitForFinished(60000), qPrintable(demo.errorString()));
    QCOMPARE(demo.exitStatus(), QProcess::NormalExit);
    QVERIFY2(demo.exitCode() == 0, demo.readAllStandardError().constData());
    QVERIFY(shot.load(file, "PNG"));
    QCOMPARE(shot.size(), MenusPage::size);
}

void TestMenusPage::pixels_data()
{
    using namespace MenusPage;
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QColor>("color");
    // A pair 24 high has halves of 22; styles 1 and 2 split at 22, style 0 in the middle of its
    // gap of 5, at 25.
    const int top = pairTop;
    QTest::newRow("style 0 has round ends") << QPoint(pairLeft(0), top) << background;
    QTest::newRow("style 0 fills its middle") << QPoint(pairLeft(0) + 12, top + 2) << button;
    QTest::newRow("style 0 draws the divider in its gap") << QPoint(pairLeft(0) + 25, top + 12) << tint;
    QTest::newRow("style 1 cuts its corners") << QPoint(pairLeft(1), top) << background;
    QTest::newRow("style 1 fills inside the corner") << QPoint(pairLeft(1) + 3, top + 3) << button;
    QTest::newRow("style 1 draws the divider in the tint") << QPoint(pairLeft(1) + 22, top + 12) << tint;
    QTest::newRow("style 2 is square") << QPoint(pairLeft(2), top) << button;
    QTest::newRow("style 2 draws the divider in the tint") << QPoint(pairLeft(2) + 22, top + 12) << tint;
    const int split = int(menuButton.width() - menuPartWidth);
    QTest::newRow("a menu button at rest fills its main part")
        << menuButton.topLeft() + QPoint(split - 10, 3) << button;
    QTest::newRow("a menu button at rest leaves its menu part empty")
        << menuButton.topLeft() + QPoint(split + 8, 12) << background;
    QTest::newRow("a grown menu button fills its menu part")
        << grownMenuButton.topLeft() + QPoint(split + 8, 3) << button;
    QTest::newRow("a grown menu button draws the divider in the tint")
        << grownMenuButton.topLeft() + QPoint(split, 12) << tint;
    QTest::newRow("the history pair is shown") << historyPair + QPoint(12, 2) << button;
}

void TestMenusPage::pixels()
{
    QFETCH(QPoint, at);
    QFETCH(QColor, color);
    // Antialiased edges may leave a trace of the neighbouring colour.
    QVERIFY2(near(shot.pixelColor(at), color, 3), qPrintable(shot.pixelColor(at).name()));
}

void TestMenusPage::zoomLabelInTheButtonText()
{
    const QRect zoom = MenusPage::zoomButton;
    const int text = countNear(shot, zoom, MenusPage::buttonText);
    QVERIFY2(text >= 15, qPrintable(QString::number(text)));
    QVERIFY(countNear(shot, zoom, MenusPage::button) > zoom.width() * zoom.height() / 2);
}

QTEST_GUILESS_MAIN(TestMenusPage)
#include "tst_menuspage.moc"
