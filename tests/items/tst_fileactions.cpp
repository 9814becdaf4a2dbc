// The file commands in a real folder: the path each acts on at trigger time, the clipboard,
// leaving full screen before the file manager, and the Trash with its restore information.
#include "app/FilesysAPI.h"
#include "app/ShellPrompts.h"
#include "items/FileActions.h"
#include "items/InfoItem.h"
#include "tests/support/FakeCurrentFile.h"
#include "tests/support/HudTest.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

class TestFileActions : public QObject
{
    Q_OBJECT

    QString dir;
    QString other;
    TestSupport::FakeCurrentFile current;

    QString trashFolder() const
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
               QStringLiteral("/Trash");
    }

private slots:
    void initTestCase()
    {
        dir = QDir::toNativeSeparators(TestSupport::makeTempDir(QStringLiteral("shown")));
        other = QDir::toNativeSeparators(TestSupport::makeTempDir(QStringLiteral("other")));
        ShellPrompts::setConfirmTrash([](const QString &, WId) { return true; });
    }

    void cleanupTestCase() { ShellPrompts::setConfirmTrash(nullptr); }

    void init()
    {
        current.dir = dir;
        current.name = QStringLiteral("shown.jpg");
        current.deleted.clear();
    }

    void targetPath_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected");
        QTest::newRow("an empty name follows the image current at the trigger") << QString() << "now.jpg";
        QTest::newRow("a bare name joins the current folder") << "cell.jpg"
                                                              << "cell.jpg";
        QTest::newRow("a full path stays") << "/elsewhere/full.jpg"
                                           << "/elsewhere/full.jpg";
    }

    void targetPath()
    {
        QFETCH(QString, file);
        QFETCH(QString, expected);
        CopyPathAction copy(file, Qt::white, nullptr);
        // What is current when it was made does not count.
        current.name = QStringLiteral("now.jpg");
        const QString path = expected.startsWith('/') ? expected : dir + QDir::separator() + expected;
        QCOMPARE(copy.targetPath(), path);
        copy.action->trigger();
        QCOMPARE(QApplication::clipboard()->text(QClipboard::Clipboard), path);
    }

    void tooltipsShowTheNameOnly_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reveal");
        QTest::addColumn<QString>("remove");
        QTest::newRow("an empty name gives the fallback words")
            << QString() << "Show image in the file manager"
            << "<b>Delete</b> image file";
        QTest::newRow("a full path shows its name, not its folder") << "/some/where/pic.jpg"
                                                                    << "Show pic.jpg in the file manager"
                                                                    << "<b>Delete</b> pic.jpg";
        QTest::newRow("markup in a name stays text") << "a<b>.jpg"
                                                     << "Show a&lt;b&gt;.jpg in the file manager"
                                                     << "<b>Delete</b> a&lt;b&gt;.jpg";
    }

    void tooltipsShowTheNameOnly()
    {
        QFETCH(QString, file);
        QFETCH(QString, reveal);
        QFETCH(QString, remove);
        RevealAction show(nullptr, file, Qt::white, nullptr);
        DeleteAction del(file, Qt::white, nullptr, false);
        CopyPathAction copy(file, Qt::white, nullptr);
        QCOMPARE(show.action->toolTip(), reveal);
        QCOMPARE(del.action->toolTip(), remove);
        QCOMPARE(copy.action->toolTip(), QStringLiteral("Copy file path to clipboard"));
        QCOMPARE(show.action->text(), QStringLiteral("Show in File Manager"));
        QCOMPARE(del.action->text(), QStringLiteral("Delete"));
        QCOMPARE(copy.action->text(), QStringLiteral("Copy file path"));
    }

    void onlyTheWindowsDeleteHasTheKey()
    {
        DeleteAction window(QString(), Qt::white, nullptr, true);
        DeleteAction cell(QStringLiteral("cell.jpg"), Qt::white, nullptr, false);
        QCOMPARE(window.action->shortcut(), QKeySequence(QKeySequence::Delete));
        QVERIFY(cell.action->shortcut().isEmpty());
    }

    void deletingTheShownFileGoesThroughTheModel()
    {
        QVERIFY(!TestSupport::writeFile(dir + "/shown.jpg", "x").isEmpty());
        DeleteAction del(QString(), Qt::white, nullptr, true);
        del.action->trigger();
        QCOMPARE(current.deleted, QStringList{dir + QDir::separator() + "shown.jpg"});
        QVERIFY(QFile::exists(dir + "/shown.jpg"));
    }

    void anotherFileGoesToTheTrashRestorable()
    {
        const QString path = other + QStringLiteral("/a b%.jpg");
        QVERIFY(!TestSupport::writeFile(path, "x").isEmpty());
        DeleteAction del(path, Qt::white, nullptr, false);
        del.action->trigger();
        QVERIFY(current.deleted.isEmpty());
        QVERIFY(!QFile::exists(path));
        QVERIFY(QFile::exists(trashFolder() + QStringLiteral("/files/a b%.jpg")));
        QFile info(trashFolder() + QStringLiteral("/info/a b%.jpg.trashinfo"));
        QVERIFY(info.open(QIODevice::ReadOnly));
        const QByteArray text = info.readAll();
        QVERIFY2(text.contains("\nPath=" + QUrl::toPercentEncoding(other, "/") + "/a%20b%25.jpg"),
                 text.constData());
    }

    void aMissingPathDoesNothing()
    {
        QWidget host;
        DeleteAction del(other + QStringLiteral("/missing.jpg"), Qt::white, nullptr, false);
        del.action->trigger();
        QVERIFY(current.deleted.isEmpty());
        QVERIFY(InfoItem::instance()->html().isEmpty());
    }

    void withoutATrashTheFileStaysAndTheInfoBoxSays()
    {
        const QString trash = trashFolder();
        QDir(trash).removeRecursively();
        QVERIFY(!TestSupport::writeFile(trash, "a plain file").isEmpty());
        const QString work = TestSupport::makeTempDir(QStringLiteral("work"));
        const QString before = QDir::currentPath();
        QDir::setCurrent(work);
        const QString path = other + QStringLiteral("/stays.jpg");
        QVERIFY(!TestSupport::writeFile(path, "x").isEmpty());
        DeleteAction del(path, Qt::white, nullptr, false);
        del.action->trigger();
        QDir::setCurrent(before);
        QVERIFY(QFile::exists(path));
        QVERIFY(QDir(work).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
        QTRY_VERIFY(InfoItem::instance()->html().contains(QStringLiteral("stays.jpg")));
        QFile::remove(trash);
    }
};

LUMO_HUD_TEST_MAIN(TestFileActions)
#include "tst_fileactions.moc"
