#include "app/FilesysAPI.h"
#include "app/ShellPrompts.h"
#include "tests/app/UrlSink.h"
#include "tests/support/TestSupport.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QtTest/QtTest>

Q_DECLARE_METATYPE(ShellPrompts::Collision)

namespace {

using TestSupport::readFile;
using TestSupport::writeFile;

} // namespace

class TestFilesysApi : public QObject
{
    Q_OBJECT

    QString root;
    QStringList prompts; // what the injected prompts were asked

private slots:
    void initTestCase()
    {
        // No session bus: reveal must fall back to opening the folder.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/lumo-bus");
        QVERIFY(QDir::homePath().startsWith(qEnvironmentVariable("LUMO_TEST_ROOT")));
    }

    void init()
    {
        root = TestSupport::makeTempDir();
        prompts.clear();
    }

    void cleanup()
    {
        ShellPrompts::setConfirmTrash({});
        ShellPrompts::setAskCollision({});
    }

    void trashMovesFileWithInfo()
    {
        const QString path = writeFile(root + QStringLiteral("/photo one.jpg"), "jpeg bytes");
        ShellPrompts::setConfirmTrash([this](const QString &p, WId) {
            prompts << p;
            return true;
        });

        const QString result = FilesysAPI::moveToRecycleBin(QDir::toNativeSeparators(path), 0);
        QVERIFY2(result.isNull(), qPrintable(result));
        QCOMPARE(prompts, QStringList{path});
        QVERIFY(!QFile::exists(path));

        const QString trash =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
        QCOMPARE(readFile(trash + QStringLiteral("/files/photo one.jpg")), QByteArray("jpeg bytes"));
        const QByteArray info = readFile(trash + QStringLiteral("/info/photo one.jpg.trashinfo"));
        QVERIFY(info.startsWith("[Trash Info]"));
        // The path may be written plain or percent-encoded.
        const QRegularExpression pathLine(QStringLiteral("^Path=(.*)$"), QRegularExpression::MultilineOption);
        QCOMPARE(QUrl::fromPercentEncoding(pathLine.match(QString::fromUtf8(info)).captured(1).toUtf8()),
                 path);
    }

    void trashDeclinedKeepsFile()
    {
        const QString path = writeFile(root + QStringLiteral("/keep.jpg"), "x");
        ShellPrompts::setConfirmTrash([](const QString &, WId) { return false; });
        QCOMPARE(FilesysAPI::moveToRecycleBin(path, 0), QStringLiteral("canceled"));
        QVERIFY(QFile::exists(path));
    }

    void trashFailureIsReported()
    {
        ShellPrompts::setConfirmTrash([](const QString &, WId) { return true; });
        const QString missing = root + QStringLiteral("/missing.jpg");
        QCOMPARE(FilesysAPI::moveToRecycleBin(missing, 0),
                 missing + QStringLiteral(": Move to Recycle Bin failed"));
    }

    void collision_data()
    {
        QTest::addColumn<bool>("move");
        QTest::addColumn<ShellPrompts::Collision>("answer");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QByteArray>("target"); // a.jpg in the destination afterwards
        QTest::addColumn<bool>("sourceKept");   // a.jpg still in the source folder
        QTest::addColumn<bool>("secondDone");   // b.jpg, listed after a.jpg, arrived

        using C = ShellPrompts::Collision;
        QTest::newRow("move replace")
            << true << C::Replace << QString() << QByteArray("new") << false << true;
        QTest::newRow("move skip") << true << C::Skip << QString() << QByteArray("old") << true << true;
        QTest::newRow("move cancel") << true << C::Cancel << QStringLiteral("canceled") << QByteArray("old")
                                     << true << false;
        QTest::newRow("copy replace")
            << false << C::Replace << QString() << QByteArray("new") << true << true;
        QTest::newRow("copy skip") << false << C::Skip << QString() << QByteArray("old") << true << true;
        QTest::newRow("copy cancel") << false << C::Cancel << QStringLiteral("canceled") << QByteArray("old")
                                     << true << false;
    }

    void collision()
    {
        QFETCH(bool, move);
        QFETCH(ShellPrompts::Collision, answer);
        QFETCH(QString, result);
        QFETCH(QByteArray, target);
        QFETCH(bool, sourceKept);
        QFETCH(bool, secondDone);

        const QString a = writeFile(root + QStringLiteral("/src/a.jpg"), "new");
        const QString b = writeFile(root + QStringLiteral("/src/b.jpg"), "b");
        const QString dest = root + QStringLiteral("/dest");
        writeFile(dest + QStringLiteral("/a.jpg"), "old");
        ShellPrompts::setAskCollision([&](const QString &s, const QString &t, WId) {
            prompts << s << t;
            return answer;
        });

        const QString got =
            move ? FilesysAPI::moveFiles({a, b}, dest, 0) : FilesysAPI::copyFiles({a, b}, dest, 0);
        QCOMPARE(got, result);
        QCOMPARE(got.isNull(), result.isNull());
        QCOMPARE(prompts, (QStringList{a, dest + QStringLiteral("/a.jpg")}));
        QCOMPARE(readFile(dest + QStringLiteral("/a.jpg")), target);
        QCOMPARE(QFile::exists(a), sourceKept);
        QCOMPARE(QFile::exists(dest + QStringLiteral("/b.jpg")), secondDone);
        // Nothing set aside for a replace is left behind.
        QCOMPARE(QDir(dest).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("replaced")),
                 QStringList());
    }

    void folderCopyMergesRecursively()
    {
        writeFile(root + QStringLiteral("/src/album/one.jpg"), "1");
        writeFile(root + QStringLiteral("/src/album/sub/two.jpg"), "2");
        writeFile(root + QStringLiteral("/src/album/.hidden"), "h");
        writeFile(root + QStringLiteral("/dest/album/sub/two.jpg"), "old");
        ShellPrompts::setAskCollision([this](const QString &, const QString &t, WId) {
            prompts << t;
            return ShellPrompts::Collision::Skip;
        });

        QVERIFY(
            FilesysAPI::copyFiles({root + QStringLiteral("/src/album")}, root + QStringLiteral("/dest"), 0)
                .isNull());
        QCOMPARE(readFile(root + QStringLiteral("/dest/album/one.jpg")), QByteArray("1"));
        QCOMPARE(readFile(root + QStringLiteral("/dest/album/.hidden")), QByteArray("h"));
        QCOMPARE(readFile(root + QStringLiteral("/dest/album/sub/two.jpg")), QByteArray("old"));
        QCOMPARE(prompts, QStringList{root + QStringLiteral("/dest/album/sub/two.jpg")});
        QVERIFY(QFile::exists(root + QStringLiteral("/src/album/sub/two.jpg")));
    }

    void folderMoveKeepsSkippedEntries()
    {
        writeFile(root + QStringLiteral("/src/album/one.jpg"), "1");
        writeFile(root + QStringLiteral("/src/album/two.jpg"), "new");
        writeFile(root + QStringLiteral("/dest/album/two.jpg"), "old");
        ShellPrompts::setAskCollision(
            [](const QString &, const QString &, WId) { return ShellPrompts::Collision::Skip; });

        QVERIFY(
            FilesysAPI::moveFiles({root + QStringLiteral("/src/album")}, root + QStringLiteral("/dest"), 0)
                .isNull());
        QCOMPARE(readFile(root + QStringLiteral("/dest/album/one.jpg")), QByteArray("1"));
        QCOMPARE(readFile(root + QStringLiteral("/dest/album/two.jpg")), QByteArray("old"));
        QVERIFY(!QFile::exists(root + QStringLiteral("/src/album/one.jpg")));
        QCOMPARE(readFile(root + QStringLiteral("/src/album/two.jpg")), QByteArray("new"));
    }

    void sameFolderIsSkipped()
    {
        const QString a = writeFile(root + QStringLiteral("/a.jpg"), "a");
        ShellPrompts::setAskCollision([this](const QString &s, const QString &, WId) {
            prompts << s;
            return ShellPrompts::Collision::Replace;
        });
        QVERIFY(FilesysAPI::moveFiles({a}, root, 0).isNull());
        QVERIFY(FilesysAPI::copyFiles({a}, root + QStringLiteral("/"), 0).isNull());
        QCOMPARE(readFile(a), QByteArray("a"));
        QVERIFY(prompts.isEmpty());
    }

    void failureMessages_data()
    {
        QTest::addColumn<bool>("move");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("suffix");

        QTest::newRow("missing destination")
            << true << QStringLiteral("a.jpg") << QStringLiteral("/nonexistent/x")
            << QStringLiteral(": Move to /nonexistent/x failed");
        QTest::newRow("copy, %1 in the name")
            << false << QStringLiteral("100%1.jpg") << QStringLiteral("/nonexistent/x")
            << QStringLiteral(": Copy to /nonexistent/x failed");
        QTest::newRow("missing source")
            << true << QStringLiteral("gone.jpg") << QString() << QStringLiteral(": Move to %1 failed");
    }

    void failureMessages()
    {
        QFETCH(bool, move);
        QFETCH(QString, first);
        QFETCH(QString, destination);
        QFETCH(QString, suffix);

        QString dest = destination;
        if (dest.isEmpty()) {
            dest = root + QStringLiteral("/dest");
            QDir().mkpath(dest);
        } else {
            writeFile(root + QLatin1Char('/') + first, "x");
        }
        const QString firstPath = root + QLatin1Char('/') + first;
        const QString second = writeFile(root + QStringLiteral("/second.jpg"), "2");
        const QString expected =
            firstPath + (suffix.contains(QLatin1String("%1")) ? suffix.arg(dest) : suffix);
        QCOMPARE(move ? FilesysAPI::moveFiles({firstPath, second}, dest, 0)
                      : FilesysAPI::copyFiles({firstPath, second}, dest, 0),
                 expected);
        QVERIFY(QFile::exists(second));
    }

    void folderIntoItselfFails()
    {
        writeFile(root + QStringLiteral("/album/one.jpg"), "1");
        QDir().mkpath(root + QStringLiteral("/album/inner"));
        const QString album = root + QStringLiteral("/album");
        QCOMPARE(FilesysAPI::moveFiles({album}, album + QStringLiteral("/inner"), 0),
                 album + QStringLiteral(": Move to %1/inner failed").arg(album));
        QCOMPARE(readFile(album + QStringLiteral("/one.jpg")), QByteArray("1"));
    }

    void revealOpensFolderWithoutFileManager()
    {
        UrlSink sink;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &sink, "open");
        const QString path = writeFile(root + QStringLiteral("/-rf dir/-rf.jpg"), "x");
        FilesysAPI::revealInExplorer(path);
        QTRY_COMPARE(sink.opened.size(), 1);
        QCOMPARE(sink.opened.first(), QUrl::fromLocalFile(root + QStringLiteral("/-rf dir")));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    }

    void launchPassesNameAsOneArgument_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("quotes") << QStringLiteral("a\" --evil \"b.jpg");
        QTest::newRow("option-like") << QStringLiteral("-rf.jpg");
        QTest::newRow("spaces") << QStringLiteral("my holiday photo.jpg");
        QTest::newRow("shell characters") << QStringLiteral("$(touch pwned); `x` & y.jpg");
    }

    void launchPassesNameAsOneArgument()
    {
        QFETCH(QString, name);
        const QString out = root + QStringLiteral("/args.txt");
        const QString script = writeFile(
            root + QStringLiteral("/bin dir/record"),
            "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + QFile::encodeName(out) +
                ".tmp\"\nmv \"" + QFile::encodeName(out) + ".tmp\" \"" + QFile::encodeName(out) + "\"\n");
        QFile(script).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString file = writeFile(root + QLatin1Char('/') + name, "x");

        FilesysAPI::launchWithFile(QLatin1Char('"') + script + QStringLiteral("\" --open %f"), file);
        QTRY_VERIFY(QFile::exists(out));
        QCOMPARE(QString::fromLocal8Bit(readFile(out)),
                 QStringLiteral("--open\n") + file + QLatin1Char('\n'));
    }
};

QTEST_GUILESS_MAIN(TestFilesysApi)
#include "tst_filesysapi.moc"
