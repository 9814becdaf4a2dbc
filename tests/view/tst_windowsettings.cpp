#include "app/Settings.h"
#include "view/WindowSettings.h"
#include "view/WindowTitles.h"

#include <QFile>
#include <QtTest/QtTest>

class TestWindowSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void defaults();
    void writeReadBack();
    void malformedScreen_data();
    void malformedScreen();
    void autoplayOnlyWhenChanged();
    void titles_data();
    void titles();
};

void TestWindowSettings::init()
{
    QFile::remove(settingsFilePath());
}

void TestWindowSettings::defaults()
{
    const WindowSettings s = WindowSettings::read();
    QCOMPARE(s.screenId, -1);
    QVERIFY(!s.fullscreen);
    QVERIFY(!s.leftClosed);
    QVERIFY(!s.rightClosed);
    QVERIFY(!s.alwaysFit);
}

void TestWindowSettings::writeReadBack()
{
    {
        SettingsClass settings;
        WindowSettings s;
        s.screenId = 1;
        s.fullscreen = true;
        s.leftClosed = true;
        s.rightClosed = false;
        s.alwaysFit = true;
        s.write(settings);
    }
    // The keys as another run finds them in the file.
    QSettings raw(settingsFilePath(), settingsFormat());
    QCOMPARE(raw.value("screenId").toInt(), 1);
    QCOMPARE(raw.value("fullscreen").toBool(), true);
    QCOMPARE(raw.value("leftClosed").toBool(), true);
    QCOMPARE(raw.value("rightClosed").toBool(), false);
    QCOMPARE(raw.value("doAwaysFit").toBool(), true);

    const WindowSettings back = WindowSettings::read();
    QCOMPARE(back.screenId, 1);
    QVERIFY(back.fullscreen && back.leftClosed && !back.rightClosed && back.alwaysFit);
}

void TestWindowSettings::malformedScreen_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("expected");
    QTest::newRow("text") << QVariant("left") << -1;
    QTest::newRow("negative") << QVariant(-7) << -1;
    QTest::newRow("number as text") << QVariant("2") << 2;
}

void TestWindowSettings::malformedScreen()
{
    QFETCH(QVariant, stored);
    QFETCH(int, expected);
    QSettings(settingsFilePath(), settingsFormat()).setValue("screenId", stored);
    QCOMPARE(WindowSettings::read().screenId, expected);
}

void TestWindowSettings::autoplayOnlyWhenChanged()
{
    {
        SettingsClass settings;
        QVERIFY(!storeAutoplay(settings, false));
        QVERIFY(!settings.contains("doAutoplay"));
        QVERIFY(storeAutoplay(settings, true));
        QVERIFY(!storeAutoplay(settings, true));
    }
    QSettings raw(settingsFilePath(), settingsFormat());
    QCOMPARE(raw.value("doAutoplay").toBool(), true);
}

void TestWindowSettings::titles_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("expected");
    QTest::newRow("loading") << WindowTitles::loading("a.jpg") << "Loading: a.jpg";
    QTest::newRow("canceled") << WindowTitles::canceled("a.jpg") << "Canceled: a.jpg";
    QTest::newRow("loaded") << WindowTitles::loaded("a.jpg", QSize(1920, 1080), "Photos")
                            << "a.jpg (1920x1080) in Photos";
    QTest::newRow("failed decode") << WindowTitles::loaded("a.jpg", QSize(0, 0), "Photos") << "a.jpg";
    QTest::newRow("zero height") << WindowTitles::loaded("a.jpg", QSize(10, 0), "Photos") << "a.jpg";
    QTest::newRow("percent in names")
        << WindowTitles::loaded("100%1.png", QSize(2, 3), "%2 set") << "100%1.png (2x3) in %2 set";
}

void TestWindowSettings::titles()
{
    QFETCH(QString, title);
    QFETCH(QString, expected);
    QCOMPARE(title, expected);
}

QTEST_GUILESS_MAIN(TestWindowSettings)
#include "tst_windowsettings.moc"
