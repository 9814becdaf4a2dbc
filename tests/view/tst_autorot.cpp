// Applying the EXIF orientation to the file: the orientation read from the image, the rewrite
// through the save queue with the real EXIF plug-in, the file turned exactly once whatever was
// shown, a canceled rewrite that replaces nothing, and a failed rewrite that leaves the
// original untouched and is reported.
#include "app/ImageFormats.h"
#include "app/Metadata.h"
#include "app/PluginLoader.h"
#include "app/SavingQueue.h"
#include "interfaces/IExif.h"
#include "tests/support/ExifJpeg.h"
#include "tests/support/TestSupport.h"
#include "view/TaskAutoRot.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

namespace {

// Writes something to the target, then reports success or failure as told.
class FakeExif : public IExif
{
public:
    bool succeed = true;
    mutable QStringList calls;
    // Runs once the target is written.
    std::function<void()> afterWrite;

    bool rotateLossless(QString const &source, QString const &target, int orientation) const override
    {
        calls << QStringLiteral("%1>%2@%3").arg(source, target).arg(orientation);
        QFile f(target);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(succeed ? "rotated" : "half-writ");
        f.close();
        if (afterWrite)
            afterWrite();
        return succeed;
    }
    bool cropLossless(QString const &, QString const &, int &, int &, int &, int &, int) const override
    {
        return false;
    }
    bool fixupRect(QString const &, int &, int &, int &, int &, int) const override { return false; }
    ExifBlock rebuildExif(ExifBlock const &, int, int, FIBITMAP const *) const override
    {
        return ExifBlock();
    }
};

class FailureSink
{
public:
    QStringList paths;
    void onFailure(const QVariant &path) { paths << path.toString(); }
    FnVariant handler() { return FnVariant::bind<&FailureSink::onFailure>(this); }
};

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs one task through a save queue and waits for it.
bool runQueued(SavingQueue &queue, TaskAutoRot *task, const QString &path)
{
    QSignalSpy finished(&queue, &SavingQueue::taskFinished);
    queue.add(task, path);
    return finished.count() > 0 || finished.wait(30000);
}

bool realPluginBuilt()
{
    return QFile::exists(QDir(Plugins::pluginFolder()).filePath(Plugins::pluginFileName("Quillomar")));
}

} // namespace

class TestAutoRot : public QObject
{
    Q_OBJECT

private slots:
    void orientationOfImage_data()
    {
        QTest::addColumn<int>("written");
        QTest::addColumn<int>("read");
        QTest::newRow("no EXIF") << -1 << 1;
        QTest::newRow("normal") << 1 << 1;
        QTest::newRow("rotated 90") << 6 << 6;
        QTest::newRow("rotated 180") << 3 << 3;
        QTest::newRow("transverse") << 7 << 7;
        QTest::newRow("zero") << 0 << 1;
        QTest::newRow("nine") << 9 << 1;
    }
    void orientationOfImage()
    {
        QFETCH(int, written);
        QFETCH(int, read);
        const QString path = TestSupport::makeTempDir() + "/a.jpg";
        QVERIFY(ExifJpeg::write(path, 64, 32, written));
        const FImage image = loadFImage(path);
        QVERIFY(!image.isNull());
        QCOMPARE(TaskAutoRot::orientationOf(image), read);
        QCOMPARE(TaskAutoRot::orientationOf(FImage()), 1);
    }

    void rewriteReplacesTheFileAndKeepsItsRights()
    {
        const QString dir = TestSupport::makeTempDir();
        const QString path = dir + "/a.jpg";
        QVERIFY(ExifJpeg::write(path, 64, 32, 6));
        const QFile::Permissions rights = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
        QVERIFY(QFile::setPermissions(path, rights));
        const QFile::Permissions before = QFile::permissions(path);
        FakeExif exif;
        FailureSink sink;
        SavingQueue queue;
        QVERIFY(runQueued(queue, new TaskAutoRot(exif, path, 6, sink.handler()), path));
        QCOMPARE(contents(path), QByteArray("rotated"));
        QCOMPARE(QFile::permissions(path), before);
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{"a.jpg"});
        QVERIFY(sink.paths.isEmpty());
        QCOMPARE(exif.calls.size(), 1);
        QVERIFY(exif.calls.first().startsWith(path + ">" + dir + "/.a.jpg."));
        QVERIFY(exif.calls.first().endsWith("@6"));
    }

    void failureLeavesTheOriginalAndIsReported()
    {
        const QString dir = TestSupport::makeTempDir();
        const QString path = dir + "/a.jpg";
        QVERIFY(ExifJpeg::write(path, 64, 32, 8));
        const QByteArray before = contents(path);
        FakeExif exif;
        exif.succeed = false;
        FailureSink sink;
        SavingQueue queue;
        QVERIFY(runQueued(queue, new TaskAutoRot(exif, path, 8, sink.handler()), path));
        QTRY_COMPARE(sink.paths, QStringList{path});
        QCOMPARE(contents(path), before);
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{"a.jpg"});
    }

    void missingFolderIsReported()
    {
        const QString path = TestSupport::makeTempDir() + "/gone/a.jpg";
        FakeExif exif;
        FailureSink sink;
        SavingQueue queue;
        QVERIFY(runQueued(queue, new TaskAutoRot(exif, path, 6, sink.handler()), path));
        QTRY_COMPARE(sink.paths, QStringList{path});
        QVERIFY(exif.calls.isEmpty());
    }

    // The orientation comes from the file: what the viewer showed earlier may be stale.
    void fileIsTurnedExactlyOnce_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QString>("history");
        for (int o = 2; o <= 8; ++o) {
            for (const char *h : {"once", "twice", "after another program turned it"})
                QTest::addRow("orientation %d, %s", o, h) << o << QString(h);
        }
    }
    void fileIsTurnedExactlyOnce()
    {
        QFETCH(int, orientation);
        QFETCH(QString, history);
        if (!realPluginBuilt())
            QSKIP("the EXIF plug-in is not built");
        const QString dir = TestSupport::makeTempDir();
        const QString path = dir + "/photo.jpg";
        const QString reference = dir + "/reference.jpg";
        QVERIFY(ExifJpeg::write(path, 64, 32, orientation));
        Metadata exif;
        QVERIFY(exif.rotateLossless(path, reference, orientation));
        if (history == "after another program turned it")
            QVERIFY(exif.rotateLossless(path, path, orientation));
        FailureSink sink;
        SavingQueue queue;
        QSignalSpy finished(&queue, &SavingQueue::taskFinished);
        const int runs = history == "twice" ? 2 : 1;
        // Both commands saw the picture as it was first shown.
        for (int i = 0; i < runs; ++i)
            queue.add(new TaskAutoRot(exif, path, orientation, sink.handler()), path);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), runs, 30000);
        QVERIFY(sink.paths.isEmpty());
        QCOMPARE(contents(path), contents(reference));
        QCOMPARE(TaskAutoRot::orientationOf(loadFImage(path)), 1);
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"photo.jpg", "reference.jpg"}));
    }

    // 4:2:0 blocks are 16 x 16: a turn that brings a partial block column or row to the leading
    // edge would cut it, so the file is left as it was and the user told.
    void turnIsLosslessOrNothing_data()
    {
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("lossless");
        const QSize whole(1600, 1200), partialRow(1600, 1203), partialColumn(1203, 1600);
        for (int o = 2; o <= 8; ++o) {
            const bool reversesX = o == 2 || o == 3 || o == 7 || o == 8;
            const bool reversesY = o == 3 || o == 4 || o == 6 || o == 7;
            QTest::addRow("1600 x 1200, orientation %d", o) << whole << o << true;
            QTest::addRow("1600 x 1203, orientation %d", o) << partialRow << o << !reversesY;
            QTest::addRow("1203 x 1600, orientation %d", o) << partialColumn << o << !reversesX;
        }
    }
    void turnIsLosslessOrNothing()
    {
        QFETCH(QSize, stored);
        QFETCH(int, orientation);
        QFETCH(bool, lossless);
        if (!realPluginBuilt())
            QSKIP("the EXIF plug-in is not built");
        const QString dir = TestSupport::makeTempDir();
        const QString path = dir + "/photo.jpg";
        QVERIFY(ExifJpeg::write(path, stored.width(), stored.height(), orientation));
        const QByteArray before = contents(path);
        Metadata exif;
        FailureSink failed;
        FailureSink notLossless;
        SavingQueue queue;
        QVERIFY(runQueued(
            queue, new TaskAutoRot(exif, path, orientation, failed.handler(), notLossless.handler()), path));
        QTest::qWait(0);
        QVERIFY(failed.paths.isEmpty());
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{"photo.jpg"});
        if (!lossless) {
            QTRY_COMPARE(notLossless.paths, QStringList{path});
            QCOMPARE(contents(path), before);
            return;
        }
        QVERIFY(notLossless.paths.isEmpty());
        const FImage turned = loadFImage(path);
        const QSize shown = orientation >= 5 ? stored.transposed() : stored;
        QCOMPARE(QSize(int(turned.width()), int(turned.height())), shown);
        QCOMPARE(TaskAutoRot::orientationOf(turned), 1);
    }

    void canceledRewriteReplacesNothing()
    {
        const QString dir = TestSupport::makeTempDir();
        const QString path = dir + "/a.jpg";
        QVERIFY(ExifJpeg::write(path, 64, 32, 6));
        const QByteArray before = contents(path);
        FakeExif exif;
        FailureSink sink;
        SavingQueue queue;
        auto *task = new TaskAutoRot(exif, path, 6, sink.handler());
        exif.afterWrite = [task] { task->cancel(); };
        QVERIFY(runQueued(queue, task, path));
        QCOMPARE(exif.calls.size(), 1);
        QCOMPARE(contents(path), before);
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{"a.jpg"});
        QVERIFY(sink.paths.isEmpty());
    }

    void realPluginTurnsThePixels()
    {
        const QString plugin = QDir(Plugins::pluginFolder()).filePath(Plugins::pluginFileName("Quillomar"));
        if (!QFile::exists(plugin))
            QSKIP("the EXIF plug-in is not built");
        const QString path = TestSupport::makeTempDir() + "/turn.jpg";
        QVERIFY(ExifJpeg::write(path, 64, 32, 6));
        Metadata exif;
        FailureSink sink;
        SavingQueue queue;
        QVERIFY(runQueued(queue, new TaskAutoRot(exif, path, 6, sink.handler()), path));
        QVERIFY(sink.paths.isEmpty());
        const FImage turned = loadFImage(path);
        QCOMPARE(turned.width(), 32u);
        QCOMPARE(turned.height(), 64u);
        QCOMPARE(TaskAutoRot::orientationOf(turned), 1);
    }
};

QTEST_MAIN(TestAutoRot)
#include "tst_autorot.moc"
