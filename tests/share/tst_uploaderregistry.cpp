// The upload plug-in registry over a temporary plug-in folder: empty and missing folders,
// plug-ins copied in later, two with one name, files that are no plug-in, another interface,
// and pool readers while the GUI thread fills it.
#include "interfaces/IPhotoUpload.h"
#include "share/UploaderRegistry.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

#include <QtConcurrent>
#include <QtTest/QtTest>

#include <atomic>

class TestUploaderRegistry : public QObject
{
    Q_OBJECT

    QString folder;

    static bool copy(const char *library, const QString &name)
    {
        QDir().mkpath(UploaderRegistry::folder());
        return QFile::copy(QString::fromLocal8Bit(library),
                           UploaderRegistry::folder() + QLatin1Char('/') + name);
    }

private slots:
    void init()
    {
        // A fresh plug-in folder for each case; loaded copies stay loaded under their old paths.
        folder = TestSupport::makeTempDir();
        qputenv("LUMO_PLUGIN_DIR", folder.toLocal8Bit());
        QCOMPARE(UploaderRegistry::folder(), folder + QStringLiteral("/uploaders"));
    }

    void missingOrEmptyFolderIsScannedAgain_data()
    {
        QTest::addColumn<bool>("makeFolder");
        QTest::newRow("a missing folder") << false;
        QTest::newRow("an empty folder") << true;
    }
    void missingOrEmptyFolderIsScannedAgain()
    {
        QFETCH(bool, makeFolder);
        if (makeFolder)
            QVERIFY(QDir().mkpath(UploaderRegistry::folder()));
        UploaderRegistry registry(nullptr);
        TestSupport::LogCapture log;
        registry.fill();
        QVERIFY(registry.entries().isEmpty());
        QCOMPARE(log.count(QStringLiteral("No Plugins in: ") + UploaderRegistry::folder()), 1);

        QVERIFY(copy(LUMO_UPLOADER_RED, QStringLiteral("libred.so")));
        registry.fill();
        const QList<QPair<QImage, QString>> entries = registry.entries();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].second, QStringLiteral("Facebook"));
        QCOMPARE(entries[0].first.size(), QSize(16, 16));
        QCOMPARE(entries[0].first.pixel(8, 8), qRgb(255, 0, 0));
        QVERIFY(registry.byName(QStringLiteral("Facebook")));
        QCOMPARE(log.count(UploaderRegistry::folder() + QStringLiteral("/libred.so")), 1);
    }

    void laterOfTwoWithOneNameWins()
    {
        QVERIFY(copy(LUMO_UPLOADER_RED, QStringLiteral("libone.so")));
        QVERIFY(copy(LUMO_UPLOADER_BLUE, QStringLiteral("libtwo.so")));
        const QStringList listing = QDir(UploaderRegistry::folder()).entryList(QDir::Files, QDir::NoSort);
        const QRgb expected =
            listing.last() == QStringLiteral("libtwo.so") ? qRgb(0, 0, 255) : qRgb(255, 0, 0);
        UploaderRegistry registry(nullptr);
        registry.fill();
        const QList<QPair<QImage, QString>> entries = registry.entries();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].first.pixel(0, 0), expected);
    }

    void fileThatIsNoLibraryIsLoggedAndSkipped()
    {
        QVERIFY(
            !TestSupport::writeFile(UploaderRegistry::folder() + QStringLiteral("/notes.txt"), "no plug-in")
                 .isEmpty());
        QVERIFY(copy(LUMO_UPLOADER_RED, QStringLiteral("libred.so")));
        UploaderRegistry registry(nullptr);
        TestSupport::LogCapture log;
        registry.fill();
        QCOMPARE(registry.entries().size(), 1);
        QVERIFY(log.count(QStringLiteral("notes.txt")) >= 1);
    }

    void anotherInterfaceIsUnloaded()
    {
        QVERIFY(copy(LUMO_IMPOSTOR_PLUGIN, QStringLiteral("libimpostor.so")));
        UploaderRegistry registry(nullptr);
        TestSupport::LogCapture log;
        registry.fill();
        QVERIFY(registry.entries().isEmpty());
        QCOMPARE(log.count(QStringLiteral("impostor created")), 1);
        QCOMPARE(log.count(QStringLiteral("impostor destroyed")), 1);
        QCOMPARE(log.count(QStringLiteral("No Plugins in:")), 0);
    }

    void fillOffTheGuiThreadLoadsNothing()
    {
        QVERIFY(copy(LUMO_UPLOADER_RED, QStringLiteral("libred.so")));
        UploaderRegistry registry(nullptr);
        QtConcurrent::run([&registry] { registry.fill(); }).waitForFinished();
        QVERIFY(registry.plugins().isEmpty());
        registry.fill();
        QCOMPARE(registry.plugins().size(), 1);
    }

    void poolReadersDuringTheFill()
    {
        QVERIFY(copy(LUMO_UPLOADER_RED, QStringLiteral("libred.so")));
        QVERIFY(copy(LUMO_UPLOADER_BLUE, QStringLiteral("libblue.so")));
        UploaderRegistry registry(nullptr);
        std::atomic<bool> stop{false};
        std::atomic<int> seen{0};
        QList<QFuture<void>> readers;
        for (int i = 0; i < 4; ++i) {
            readers << QtConcurrent::run([&] {
                while (!stop) {
                    for (const auto &entry : registry.entries())
                        seen += entry.first.width() == 16 && registry.byName(entry.second) ? 1 : 0;
                }
            });
        }
        registry.fill();
        QTRY_VERIFY(seen > 0);
        stop = true;
        for (QFuture<void> &reader : readers)
            reader.waitForFinished();
        QCOMPARE(registry.entries().size(), 1);
    }
};

QTEST_MAIN(TestUploaderRegistry)
#include "tst_uploaderregistry.moc"
