// hud-demo's page "tab" as a PNG: the tab's pill in the panel colour, the load throbber turned
// up after its delay beside the folder box, and the saving badge with its count of two.
#include "tests/hud-demo/TabPage.h"
#include "tests/support/TestSupport.h"

#include <QProcess>
#include <QtTest/QtTest>

namespace {

QString program()
{
    return qEnvironmentVariable("LUMO_BIN_DIR") + QStringLiteral("/hud-demo");
}

// How many pixels of the rectangle pass the test.
template <typename Test>
int count(const QImage &image, const QRect &rect, Test test)
{
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            n += test(QColor(image.pixel(x, y)));
    }
    return n;
}

bool light(const QColor &c)
{
    return c.red() > 150 && qAbs(c.red() - c.green()) < 12 && qAbs(c.green() - c.blue()) < 12;
}

} // namespace

class TestTabPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pieces_data();
    void pieces();

private:
    QImage shot;
};

void TestTabPage::initTestCase()
{
    const QString file = TestSupport::makeTempDir() + QStringLiteral("/tab.png");
    QProcess demo;
    demo.start(program(), {"--page", "tab", "--shot", file});
    QVERIFY2(demo.waitForFinished(60000), qPrintable(demo.errorString()));
    QCOMPARE(demo.exitStatus(), QProcess::NormalExit);
    QVERIFY2(demo.exitCode() == 0, demo.readAllStandardError().constData());
    QVERIFY(shot.load(file, "PNG"));
    QCOMPARE(shot.size(), TabPage::size);
}

void TestTabPage::pieces_data()
{
    const QRect box = TabPage::box;
    const QRect belowBox(box.left(), box.bottom() + 1, box.width(), 34);
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QString>("look");
    QTest::addColumn<int>("least");
    QTest::addColumn<int>("most");
    QTest::newRow("the pills of the pair and the tab in the panel colour")
        << box << "button" << 2000 << 100000;
    QTest::newRow("the badge's disc under the save button") << belowBox << "base" << 150 << 100000;
    QTest::newRow("its count in light text") << belowBox << "light" << 8 << 100000;
    QTest::newRow("nothing else below the box")
        << QRect(box.left(), 110, box.width(), 150) << "light" << 0 << 0;
    QTest::newRow("the turned-up throbber left of the folder box")
        << QRect(200, 280, 86, 70) << "light" << 30 << 100000;
}

void TestTabPage::pieces()
{
    QFETCH(QRect, area);
    QFETCH(QString, look);
    QFETCH(int, least);
    QFETCH(int, most);
    int n = 0;
    if (look == "button")
        n = count(shot, area, [](const QColor &c) { return c == TabPage::buttonColour; });
    else if (look == "base")
        n = count(shot, area, [](const QColor &c) { return c == QColor(40, 40, 44); });
    else
        n = count(shot, area, light);
    QVERIFY2(n >= least && n <= most, qPrintable(QString::number(n)));
}

QTEST_GUILESS_MAIN(TestTabPage)
#include "tst_tabpage.moc"
