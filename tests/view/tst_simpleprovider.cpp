// The image model's narrow interface over a real folder of three images, the real folder
// database and watcher.
#include "db/DbManager2.h"
#include "loading/ImageProvider.h"
#include "tests/support/TestSupport.h"
#include "view/SimpleProvider.h"

#include <FreeImage.h>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

namespace {
constexpr int Patience = 30000; // ms; the sanitizers slow decodes and the database down

QString writePng(const QString &folder, const QString &name, int width)
{
    return TestSupport::writeImage(folder, name, width, 20);
}
} // namespace

class TestSimpleProvider : public QObject
{
    Q_OBJECT

    QString folder;

    // Opens b.png of the three-image folder and waits until the image and the listing are in.
    void openMiddle(ImageProvider &model)
    {
        QSignalSpy images(&model, &ImageProvider::newImage);
        SimpleProvider provider(&model);
        provider.loadPath(QDir(folder).filePath("b.png"));
        QVERIFY(provider.isLoading());
        QTRY_VERIFY_WITH_TIMEOUT(images.count() > 0, Patience);
        QTRY_COMPARE_WITH_TIMEOUT(provider.count(), 3, Patience);
    }

private slots:
    void initTestCase()
    {
        folder = TestSupport::makeTempDir("three");
        QVERIFY(!writePng(folder, "a.png", 40).isEmpty());
        QVERIFY(!writePng(folder, "b.png", 41).isEmpty());
        QVERIFY(!writePng(folder, "c.png", 42).isEmpty());
        QFile notes(QDir(folder).filePath("notes.txt"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("not an image\n");
    }

    void cleanupTestCase() { DbManager2::instance()->shutDown(); }

    void beforeAnyFolder()
    {
        ImageProvider model;
        SimpleProvider provider(&model);
        QVERIFY(!provider.hasDir());
        QCOMPARE(provider.currentDirNative(), QString());
        QCOMPARE(provider.currentDirName(), QString());
        QCOMPARE(provider.currentIndex(), -1);
        QCOMPARE(provider.count(), 0);
        QCOMPARE(provider.current().path, QString());
        QVERIFY(provider.current().image.isNull());
        QVERIFY(!provider.isLoading());
    }

    void currentFolderAndFile()
    {
        ImageProvider model;
        openMiddle(model);
        SimpleProvider provider(&model);
        QVERIFY(!provider.isLoading());
        QVERIFY(provider.hasDir());
        QVERIFY(provider.isDirReadable());
        QCOMPARE(provider.currentIndex(), 1);
        QCOMPARE(provider.currentDirNative(), QDir::toNativeSeparators(folder));
        QCOMPARE(provider.currentDirName(), QDir(folder).dirName());
        QCOMPARE(provider.currentFilePath(), folder + "/b.png");
        QCOMPARE(provider.pathInCurrentDir("c.png"), QDir::toNativeSeparators(folder + "/c.png"));
        const PathImage shown = provider.current();
        QCOMPARE(shown.path, QDir::toNativeSeparators(folder + "/b.png"));
        QCOMPARE(shown.image.width(), 41u);
    }

    void loadPathOpensAnotherFile()
    {
        ImageProvider model;
        openMiddle(model);
        SimpleProvider provider(&model);
        QSignalSpy images(&model, &ImageProvider::newImage);
        provider.loadPath(provider.pathInCurrentDir("c.png"));
        QTRY_VERIFY_WITH_TIMEOUT(images.count() > 0, Patience);
        QCOMPARE(provider.currentIndex(), 2);
        QCOMPARE(provider.current().image.width(), 42u);
    }

    void fileChangedDropsOnlyTheShownImage()
    {
        ImageProvider model;
        openMiddle(model);
        SimpleProvider provider(&model);
        provider.fileChanged(provider.pathInCurrentDir("a.png"));
        QVERIFY(!provider.current().image.isNull());
        provider.fileChanged(folder + "//b.png"); // the same file, spelled otherwise
        QVERIFY(!provider.current().image.isNull());
        provider.fileChanged(provider.current().path);
        QVERIFY(provider.current().image.isNull());
        QCOMPARE(provider.current().path, QDir::toNativeSeparators(folder + "/b.png"));
    }

    void isSupported_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("supported");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("folder") << "." << true;
        QTest::newRow("image") << "a.png" << true;
        QTest::newRow("text") << "notes.txt" << false;
        QTest::newRow("missing") << "gone.png" << false;
    }
    void isSupported()
    {
        QFETCH(QString, name);
        QFETCH(bool, supported);
        ImageProvider model;
        SimpleProvider provider(&model);
        const QString path = name.isEmpty() ? QString() : QDir(folder).filePath(name);
        QCOMPARE(provider.isSupported(path), supported);
    }

    void rootFolderIsNamedByItsPath()
    {
        ImageProvider model;
        SimpleProvider provider(&model);
        provider.loadPath("/");
        QTRY_VERIFY_WITH_TIMEOUT(provider.hasDir(), Patience);
        QCOMPARE(provider.currentDirName(), QString("/"));
        QCOMPARE(provider.currentDirNative(), QString("/"));
    }
};

QTEST_MAIN(TestSimpleProvider)
#include "tst_simpleprovider.moc"
