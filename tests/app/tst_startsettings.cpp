// The launcher's reading of the settings, without Qt, against the viewer's own: the file's place
// as QStandardPaths finds it, and the decoder settings as QSettings reads them, for the contents
// a user or the viewer may have written.
#include "app/Settings.h"
#include "decoder/DecoderStart.h"
#include "decoder/StartSettings.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QtTest/QtTest>

namespace {

QString userDirs()
{
    return QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("user-dirs.dirs"));
}

} // namespace

class TestStartSettings : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        QFile::remove(userDirs());
        QFile::remove(settingsFilePath());
    }

    void filePath_data()
    {
        QTest::addColumn<QByteArray>("dirs");
        QTest::newRow("no user-dirs.dirs") << QByteArray();
        QTest::newRow("documents under the home folder")
            << QByteArray("# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
        QTest::newRow("documents elsewhere") << QByteArray("XDG_DOCUMENTS_DIR=\"/tmp/papers\"\n");
        QTest::newRow("the home folder itself") << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/\"\n");
        QTest::newRow("a relative path") << QByteArray("XDG_DOCUMENTS_DIR=\"papers\"\n");
    }

    void filePath()
    {
        QFETCH(QByteArray, dirs);
        if (!dirs.isEmpty())
            QVERIFY(!TestSupport::writeFile(userDirs(), dirs).isEmpty());
        QCOMPARE(QString::fromStdString(StartSettings::filePath()), settingsFilePath());
    }

    void decoderSettings_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::newRow("no settings file") << QByteArray();
        QTest::newRow("the sandbox turned off") << QByteArray("[General]\ndecodeSandbox=false\n");
        QTest::newRow("turned off before any section") << QByteArray("decodeSandbox=false\n");
        QTest::newRow("turned off in another section") << QByteArray("[Other]\ndecodeSandbox=false\n");
        QTest::newRow("turned off by a zero, with blanks") << QByteArray("[General]\n decodeSandbox = 0\n");
        QTest::newRow("left on") << QByteArray("[General]\ndecodeSandbox=true\nreuseWindow=1\n");
        QTest::newRow("another memory limit") << QByteArray("[General]\ndecoderMemoryLimit=2048\n");
        QTest::newRow("a memory limit below the bound") << QByteArray("[General]\ndecoderMemoryLimit=10\n");
        QTest::newRow("a memory limit that is no number")
            << QByteArray("[General]\ndecoderMemoryLimit=lots\n");
    }

    void decoderSettings()
    {
        QFETCH(QByteArray, ini);
        if (!ini.isEmpty())
            QVERIFY(!TestSupport::writeFile(settingsFilePath(), ini).isEmpty());
        // The rules of the viewer's decoder pool.
        SettingsClass settings;
        const bool wanted = settings.value(QStringLiteral("decodeSandbox"), true).toBool();
        const unsigned long limitMb =
            qMax(64u, settings.value(QStringLiteral("decoderMemoryLimit"), 4096).toUInt());
        QCOMPARE(StartSettings::sandboxWanted(), wanted);
        QCOMPARE(StartSettings::memoryLimitMb(), limitMb);
    }
};

QTEST_GUILESS_MAIN(TestStartSettings)
#include "tst_startsettings.moc"
