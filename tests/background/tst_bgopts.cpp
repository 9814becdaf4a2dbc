// The background setting pair in the settings file: defaults, a round trip, damaged values.
#include "background/BgOpts.h"

#include "tests/support/TestSupport.h"

#include <QSettings>
#include <QtTest/QtTest>

class TestBgOpts : public QObject
{
    Q_OBJECT

private slots:
    void defaultsMatchTheScene();
    void missingGroupsGiveDefaults();
    void pairRoundTrips();
    void damagedValuesFallBack();
    void transparencyOutsideTheRangeFallsBack_data();
    void transparencyOutsideTheRangeFallsBack();
    void travelsInVariants();
};

void TestBgOpts::defaultsMatchTheScene()
{
    const BgOpts o;
    QCOMPARE(o.name, QStringLiteral("default"));
    QCOMPARE(o.bgcol, QColor(48, 48, 48, 255));
    QCOMPARE(o.logotype, LogoLarge);
    QVERIFY(o.imagepath.isEmpty());
    QCOMPARE(o.trasp, 0.8);
    QCOMPARE(o.isgray, false);
    QCOMPARE(o.tileopts, TileRepeat);
    QCOMPARE(int(o.anchor), 0x84);
}

void TestBgOpts::missingGroupsGiveDefaults()
{
    QSettings settings(TestSupport::makeTempDir() + "/empty.ini", QSettings::IniFormat);
    const BgOptsPair pair = loadBgOpts(settings);
    QVERIFY(pair.first == BgOpts());
    QVERIFY(pair.second == BgOpts());
}

void TestBgOpts::pairRoundTrips()
{
    const QString path = TestSupport::makeTempDir() + "/bg.ini";
    BgOpts window;
    window.name = QStringLiteral("Tiles ä");
    window.bgcol = QColor(10, 20, 30, 40);
    window.logotype = LogoSmall;
    window.imagepath = QStringLiteral("/pictures/a b/ü.png");
    window.trasp = 0.35;
    window.isgray = true;
    window.tileopts = TileView;
    window.anchor = Qt::AlignBottom | Qt::AlignRight;
    BgOpts full;
    full.tileopts = TileNone;
    full.anchor = Qt::AlignTop;
    {
        QSettings settings(path, QSettings::IniFormat);
        saveBgOpts(settings, window, full);
    }
    QSettings settings(path, QSettings::IniFormat);
    QVERIFY(settings.childGroups().contains("background"));
    settings.beginGroup("background");
    QCOMPARE(settings.childGroups(), QStringList({"fullscreen", "window"}));
    settings.endGroup();
    const BgOptsPair pair = loadBgOpts(settings);
    QVERIFY(pair.first == window);
    QVERIFY(pair.second == full);
}

void TestBgOpts::damagedValuesFallBack()
{
    const QString path = TestSupport::makeTempDir() + "/damaged.ini";
    {
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue("background/window/tileopts", 17);
        settings.setValue("background/window/logotype", -2);
        settings.setValue("background/window/trasp", "lots");
        settings.setValue("background/window/bgcol", "not a colour");
        settings.setValue("background/fullscreen/anchor", "left");
    }
    QSettings settings(path, QSettings::IniFormat);
    const BgOptsPair pair = loadBgOpts(settings);
    QCOMPARE(pair.first.tileopts, TileRepeat);
    QCOMPARE(pair.first.logotype, LogoLarge);
    QCOMPARE(pair.first.trasp, 0.8);
    QCOMPARE(pair.first.bgcol, QColor(48, 48, 48));
    QCOMPARE(int(pair.second.anchor), 0x84);
}

void TestBgOpts::transparencyOutsideTheRangeFallsBack_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<double>("read");
    QTest::newRow("five is above opaque") << QVariant(5) << 0.8;
    QTest::newRow("minus one is below invisible") << QVariant(-1) << 0.8;
    QTest::newRow("a hand-written nan is no opacity") << QVariant("nan") << 0.8;
    QTest::newRow("one, opaque, stays") << QVariant(1) << 1.0;
    QTest::newRow("zero, invisible, stays") << QVariant(0) << 0.0;
    QTest::newRow("a value inside stays") << QVariant(0.35) << 0.35;
}

void TestBgOpts::transparencyOutsideTheRangeFallsBack()
{
    QFETCH(QVariant, stored);
    QFETCH(double, read);
    const QString path = TestSupport::makeTempDir() + "/trasp.ini";
    {
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue("background/window/trasp", stored);
        settings.setValue("background/fullscreen/trasp", stored);
    }
    QSettings settings(path, QSettings::IniFormat);
    const BgOptsPair pair = loadBgOpts(settings);
    QCOMPARE(pair.first.trasp, read);
    QCOMPARE(pair.second.trasp, read);
}

void TestBgOpts::travelsInVariants()
{
    BgOpts o;
    o.name = QStringLiteral("x");
    const QVariant v = QVariant::fromValue(o);
    QVERIFY(v.value<BgOpts>() == o);
    QVERIFY(QVariant::fromValue(TileStretch).value<TileOpts>() == TileStretch);
    QVERIFY(QVariant::fromValue(LogoNone).value<LogoType>() == LogoNone);
}

QTEST_GUILESS_MAIN(TestBgOpts)
#include "tst_bgopts.moc"
