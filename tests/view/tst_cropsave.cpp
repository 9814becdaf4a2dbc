// Saving edits from the edit mode in the real window: the targets the file dialog proposes, the
// question while a save of the chosen path runs, the Shift save over the current file, the
// unsaved-changes question and its answers, and what a failed save leaves behind.
#include "app/SavingQueue.h"
#include "db/DbManager2.h"
#include "loading/WarningWidget.h"
#include "tests/support/CropModeStage.h"
#include "tests/support/GatedSave.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest/QtTest>

namespace {

using namespace CropModeStage;

// One question the controller asked through a seam.
struct Asked
{
    QString path;
    QString filter;
};

// A window in edit mode over a generated JPEG, with both seams answering from lists.
struct SaveStage : Stage
{
    bool start(const QString &path)
    {
        if (!open(path))
            return false;
        helper->saveFileDialog = [this](QWidget *, const QString &, const QString &proposed,
                                        const QString &filter, QString *) {
            dialogs.push_back({proposed, filter});
            return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
        };
        helper->execWarning = [this](WarningWidget &) {
            ++warnings;
            return warningAnswers.isEmpty() ? 0 : warningAnswers.takeFirst();
        };
        helper->activate(true);
        return helper->isRunning() || refused("the edit mode did not start");
    }
    SavingQueue *queue() const
    {
        return qobject_cast<SavingQueue *>(action("saveAction")->data().value<QObject *>());
    }
    // A crop that is not the whole picture.
    void edit()
    {
        const QRect b = helper->item()->bounds;
        changeCrop(QRect(b.topLeft() + QPoint(64, 48), b.bottomRight() - QPoint(64, 48)));
    }
    bool saved() const
    {
        return QTest::qWaitFor([this] { return queue()->paths().isEmpty(); }, Patience);
    }

    QStringList fileAnswers;
    QList<int> warningAnswers;
    std::vector<Asked> dialogs;
    int warnings = 0;
};

QByteArray hashOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1)
                                          : QByteArray();
}

QSize sizeOf(const QString &path)
{
    FIBITMAP *dib = FreeImage_Load(FIF_JPEG, path.toLocal8Bit().constData(), 0);
    const QSize size = dib ? QSize(int(FreeImage_GetWidth(dib)), int(FreeImage_GetHeight(dib))) : QSize();
    FreeImage_Unload(dib);
    return size;
}

} // namespace

class TestCropSave : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanupTestCase() { DbManager2::instance()->shutDown(); }

    void proposals();
    void aDottedFolderKeepsItsName();
    void aCancelledDialogSavesNothing();
    void aRunningSaveAsksFirst_data();
    void aRunningSaveAsksFirst();
    void shiftSavesOverTheCurrentFile();
    void askSaveChanges_data();
    void askSaveChanges();
    void aFailedSaveStaysAndAsksAgain();
    void aSaveThatFailsAfterTheEditorEndedKeepsTheEdit();
    void anOpenQuestionIsNotAskedTwice();
    void twoSavesOfOnePathRunInOrder();

private:
    QString fresh(const QString &name) const;

    QString dir;
};

// A folder of each test's own: a listing of the folder of the test before, where its saves
// wrote, cannot reach this test's window.
void TestCropSave::init()
{
    dir = TestSupport::makeTempDir(QStringLiteral("cropsave/%1-%2")
                                       .arg(QString::fromUtf8(QTest::currentTestFunction()),
                                            QString::fromUtf8(QTest::currentDataTag())));
}

QString TestCropSave::fresh(const QString &name) const
{
    return writeJpeg(dir, name, JPEG_QUALITYGOOD | JPEG_SUBSAMPLING_420, 640, 480);
}

void TestCropSave::proposals()
{
    const QString photo = fresh(QStringLiteral("photo.jpg"));
    const QString other = TestSupport::makeTempDir(QStringLiteral("cropsave-other"));
    SaveStage s;
    QVERIFY(s.start(photo));
    s.edit();
    s.fileAnswers << QDir(other).filePath(QStringLiteral("x.png"));
    s.helper->saveAs();
    QVERIFY(s.saved());
    QVERIFY(!s.helper->saveAs());
    QCOMPARE(int(s.dialogs.size()), 2);
    QCOMPARE(s.dialogs[0].path,
             QDir::toNativeSeparators(QDir(dir).filePath(QStringLiteral("photo_edit.jpg"))));
    QCOMPARE(s.dialogs[0].filter, QStringLiteral("JPEG (*.jpg *.jif *.jpeg *.jpe);;"));
    QCOMPARE(s.dialogs[1].path, QDir(other).filePath(QStringLiteral("x.png")));
    QCOMPARE(s.dialogs[1].filter, QStringLiteral("PNG (*.png);;"));
}

void TestCropSave::aDottedFolderKeepsItsName()
{
    const QString photo = fresh(QStringLiteral("dotted.jpg"));
    const QString folder = QDir(dir).filePath(QStringLiteral("pics.old"));
    QVERIFY(QDir().mkpath(folder));
    SaveStage s;
    QVERIFY(s.start(photo));
    s.helper->setFilePath(QDir(folder).filePath(QStringLiteral("noext")));
    QVERIFY(!s.helper->saveAs());
    QCOMPARE(int(s.dialogs.size()), 1);
    QCOMPARE(s.dialogs[0].path, QDir(folder).filePath(QStringLiteral("noext_edit")));
}

void TestCropSave::aCancelledDialogSavesNothing()
{
    const QString photo = fresh(QStringLiteral("cancelled.jpg"));
    SaveStage s;
    QVERIFY(s.start(photo));
    s.edit();
    QVERIFY(!s.helper->saveAs());
    QCOMPARE(int(s.dialogs.size()), 1);
    QVERIFY(s.queue()->paths().isEmpty());
    QCOMPARE(s.warnings, 0);
}

void TestCropSave::aRunningSaveAsksFirst_data()
{
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<int>("dialogs");
    QTest::addColumn<bool>("queued");
    QTest::newRow("Confirm override queues the new save after the old one") << QList<int>{1} << 1 << true;
    QTest::newRow("Save as shows the file dialog again, whose cancel saves nothing")
        << QList<int>{-1} << 2 << false;
    QTest::newRow("Cancel queues nothing") << QList<int>{0} << 1 << false;
}

void TestCropSave::aRunningSaveAsksFirst()
{
    QFETCH(QList<int>, answers);
    QFETCH(int, dialogs);
    QFETCH(bool, queued);
    const QString photo = fresh(QStringLiteral("running.jpg"));
    const QString target = QDir::toNativeSeparators(QDir(dir).filePath(
        QStringLiteral("running_%1.jpg").arg(qHash(QString::fromUtf8(QTest::currentDataTag())))));
    SaveStage s;
    QVERIFY(s.start(photo));
    s.edit();
    TestSupport::Gate gate;
    auto *old = new TestSupport::GatedSave(gate);
    QSignalSpy finished(s.queue(), &SavingQueue::taskFinished);
    s.queue()->add(old, target);
    std::shared_ptr<ITask> oldTask = s.queue()->find(target);
    QVERIFY(gate.entered.tryAcquire(1, Patience));
    s.fileAnswers << target;
    s.warningAnswers = answers;

    QCOMPARE(s.helper->saveAs(), queued);
    QCOMPARE(s.warnings, 1);
    QCOMPARE(int(s.dialogs.size()), dialogs);
    if (dialogs == 2)
        QCOMPARE(s.dialogs[1].path, target);
    QCOMPARE(oldTask->isCanceled(), queued);
    QCOMPARE(s.queue()->paths().size(), queued ? 2 : 1);
    QVERIFY(!QFile::exists(target));
    gate.go.release();
    QVERIFY(s.saved());
    QCOMPARE(finished.count(), queued ? 2 : 1);
    QCOMPARE(QFile::exists(target), queued);
}

void TestCropSave::shiftSavesOverTheCurrentFile()
{
    const QString photo = fresh(QStringLiteral("shift.jpg"));
    SaveStage s;
    QVERIFY(s.start(photo));
    s.edit();
    const QByteArray before = hashOf(photo);
    QAction *save = s.action("saveAction");
    QObject::connect(save, &QAction::triggered, s.helper.get(), &CropHelper::saveAs);
    QSignalSpy accepted(s.helper->item(), &CropRotateItemGL::accepted);
    save->setProperty("override", true);
    save->setEnabled(true);
    save->trigger();
    save->setProperty("override", false);
    QCOMPARE(accepted.count(), 1);
    QVERIFY(s.dialogs.empty());
    QCOMPARE(s.queue()->paths(), QStringList{QDir::toNativeSeparators(photo)});
    QVERIFY(s.saved());
    QVERIFY(hashOf(photo) != before);
}

void TestCropSave::askSaveChanges_data()
{
    QTest::addColumn<bool>("edited");
    QTest::addColumn<bool>("savedFirst");
    QTest::addColumn<bool>("refuse");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<bool>("leaves");
    QTest::addColumn<int>("asked");
    QTest::addColumn<bool>("written");

    const QList<int> none;
    QTest::newRow("no edit leaves without a question")
        << false << false << false << none << true << 0 << false;
    QTest::newRow("the saved edit leaves without a question")
        << true << true << false << none << true << 0 << true;
    QTest::newRow("Save As with a cancelled file dialog asks again")
        << true << false << false << QList<int>{-1, 0} << false << 2 << false;
    QTest::newRow("Continue drops the edit")
        << true << false << false << QList<int>{-2} << true << 1 << false;
    QTest::newRow("Save Changes saves, waits and leaves")
        << true << false << false << QList<int>{1} << true << 1 << true;
    QTest::newRow("Save Changes whose lossless cut is refused saves normally")
        << true << false << true << QList<int>{1} << true << 1 << true;
    QTest::newRow("Cancel stays") << true << false << false << QList<int>{0} << false << 1 << false;
}

void TestCropSave::askSaveChanges()
{
    QFETCH(bool, edited);
    QFETCH(bool, savedFirst);
    QFETCH(bool, refuse);
    QFETCH(QList<int>, answers);
    QFETCH(bool, leaves);
    QFETCH(int, asked);
    QFETCH(bool, written);
    const QString photo = fresh(QStringLiteral("ask.jpg"));
    SaveStage s;
    QVERIFY(s.start(photo));
    QSignalSpy failed(s.helper.get(), &CropHelper::saveFailed);
    if (edited)
        s.edit();
    QVERIFY(QTest::qWaitFor([&] { return s.exif.count() > 0; }, 3000) || !edited);
    QTest::qWait(100);
    const QByteArray before = hashOf(photo);
    if (savedFirst) {
        s.helper->saveToFilepath(QDir::toNativeSeparators(photo));
        QVERIFY(s.saved());
    }
    s.exif.refuseCrops = refuse;
    s.warningAnswers = answers;

    QCOMPARE(s.helper->askSaveChanges(), leaves);
    QCOMPARE(s.warnings, asked);
    QVERIFY(s.queue()->paths().isEmpty());
    QCOMPARE(hashOf(photo) != before, written);
    QVERIFY(s.helper->isRunning());
    QCOMPARE(failed.count(), 0);
    if (written)
        QVERIFY(sizeOf(photo) != QSize(640, 480) || savedFirst);
}

void TestCropSave::aFailedSaveStaysAndAsksAgain()
{
    const QString photo = fresh(QStringLiteral("fails.jpg"));
    SaveStage s;
    QVERIFY(s.start(photo));
    QSignalSpy failed(s.helper.get(), &CropHelper::saveFailed);
    s.edit();
    // The folder's first listing is in, and none comes while a folder stands in for the file:
    // it would take the file from the window (or announce it rewritten, with a notice no one
    // answers here).
    QTRY_COMPARE_WITH_TIMEOUT(s.provider->count(), 1, Patience);
    const QSignalBlocker holdListing(DbManager2::instance());
    // Nothing can be written where the file was: a folder took its place.
    const QString kept = photo + QStringLiteral(".kept");
    QVERIFY(QFile::rename(photo, kept));
    QVERIFY(QDir().mkdir(photo));
    const QByteArray before = hashOf(kept);
    s.exif.refuseCrops = true;
    s.warningAnswers = {1};
    QVERIFY(!s.helper->askSaveChanges());
    QVERIFY(s.helper->isRunning());
    QCOMPARE(failed.count(), 1);
    QVERIFY(failed.first().first().toString().startsWith(QStringLiteral("Could not save fails.jpg: ")));
    QCOMPARE(hashOf(kept), before);
    // The edit is still unsaved: leaving asks again.
    s.warningAnswers = {0};
    QVERIFY(!s.helper->askSaveChanges());
    QCOMPARE(s.warnings, 2);
}

void TestCropSave::aSaveThatFailsAfterTheEditorEndedKeepsTheEdit()
{
    const QString photo = fresh(QStringLiteral("late.jpg"));
    SaveStage s;
    QVERIFY(s.start(photo));
    QSignalSpy failed(s.helper.get(), &CropHelper::saveFailed);
    s.edit();
    const QRect edited = s.helper->item()->crop;
    QTRY_COMPARE_WITH_TIMEOUT(s.provider->count(), 1, Patience);
    const QSignalBlocker holdListing(DbManager2::instance());
    // A running save of the file holds the editor's behind it.
    TestSupport::Gate gate;
    s.queue()->add(new TestSupport::GatedSave(gate), QDir::toNativeSeparators(photo));
    QVERIFY(gate.entered.tryAcquire(1, Patience));
    QAction *save = s.action("saveAction");
    QObject::connect(save, &QAction::triggered, s.helper.get(), &CropHelper::saveAs);
    save->setProperty("override", true);
    save->setEnabled(true);
    save->trigger();
    save->setProperty("override", false);
    QVERIFY(s.waitIn(QStringLiteral("PreviewCrop")));
    // Escape ends the editor while the save still waits.
    s.key(Qt::Key_Escape);
    QVERIFY(s.ended());
    // Nothing can be written where the file was: a folder took its place.
    const QString kept = photo + QStringLiteral(".kept");
    QVERIFY(QFile::rename(photo, kept));
    QVERIFY(QDir().mkdir(photo));
    s.exif.refuseCrops = true;
    gate.go.release();
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, Patience);
    QVERIFY(QDir().rmdir(photo));
    QVERIFY(QFile::rename(kept, photo));
    // Editing the file again brings the edit back, unsaved: leaving asks.
    s.helper->activate(true);
    QCOMPARE(s.helper->item()->crop, edited);
    s.warningAnswers = {0};
    QVERIFY(!s.helper->askSaveChanges());
    QCOMPARE(s.warnings, 1);
}

void TestCropSave::anOpenQuestionIsNotAskedTwice()
{
    const QString photo = fresh(QStringLiteral("open.jpg"));
    SaveStage s;
    QVERIFY(s.start(photo));
    s.edit();
    s.helper->warningDialog()->show();
    QVERIFY(!s.helper->askSaveChanges());
    QCOMPARE(s.warnings, 0);
    s.helper->warningDialog()->hide();
}

void TestCropSave::twoSavesOfOnePathRunInOrder()
{
    const QString photo = fresh(QStringLiteral("twice.jpg"));
    const QString target = QDir::toNativeSeparators(QDir(dir).filePath(QStringLiteral("twice_out.jpg")));
    SaveStage s;
    QVERIFY(s.start(photo));
    QSignalSpy finished(s.queue(), &SavingQueue::taskFinished);
    TestSupport::Gate gate;
    s.queue()->add(new TestSupport::GatedSave(gate), target);
    QVERIFY(gate.entered.tryAcquire(1, Patience));
    const QRect b = s.helper->item()->bounds;
    s.changeCrop(QRect(b.topLeft(), b.topLeft() + QPoint(319, 239)));
    s.helper->saveToFilepath(target);
    s.changeCrop(QRect(b.topLeft(), b.topLeft() + QPoint(159, 127)));
    s.helper->saveToFilepath(target);
    QCOMPARE(s.queue()->paths().size(), 3);
    gate.go.release();
    QVERIFY(s.saved());
    QCOMPARE(finished.count(), 3);
    QCOMPARE(sizeOf(target), QSize(160, 128));
}

QTEST_MAIN(TestCropSave)
#include "tst_cropsave.moc"
