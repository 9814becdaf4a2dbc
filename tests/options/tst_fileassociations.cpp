// The file associations over a private desktop: when the viewer counts as installed, the list
// of offered formats and its check states, the edits of the user's mimeapps.list files (compared
// byte for byte), making the viewer the default for all, the bit arrays, and starting the
// selector through the start-up's launcher.
#include "app/Startup.h"
#include "options/FileAssociations.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XdgFixture.h"

#include <FreeImage.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QtTest/QtTest>

#include <sys/stat.h>

namespace {

QBitArray bits(const char *text)
{
    QBitArray array(int(qstrlen(text)));
    for (int i = 0; i < array.size(); ++i)
        array.setBit(i, text[i] == '1');
    return array;
}

// Writes content to path, or removes the file for an empty content.
bool place(const QString &path, const QByteArray &content)
{
    if (content.isEmpty())
        return !QFileInfo::exists(path) || QFile::remove(path);
    return !TestSupport::writeFile(path, content).isEmpty();
}

ino_t inode(const QString &path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

QListWidgetItem *itemNamed(QListWidget &list, const QString &format)
{
    for (int row = 0; row < list.count(); ++row) {
        if (list.item(row)->text() == format + QLatin1Char('\t'))
            return list.item(row);
    }
    return nullptr;
}

} // namespace

class TestFileAssociations : public QObject
{
    Q_OBJECT

    XdgFixture::Folders folders;
    QString generic;     // the user's mimeapps.list
    QString desktopFile; // the user's lumo-mimeapps.list
    QString systemFile;  // mimeapps.list beside the system's applications
    QString viewerPath;  // the system's lumovira.desktop

    void reset()
    {
        for (const QString &path : {generic, desktopFile, systemFile,
                                    folders.home + QStringLiteral("/applications/lumovira.desktop")}) {
            QFileInfo info(path);
            if (info.isDir())
                QVERIFY(QDir(path).removeRecursively());
            else if (info.exists())
                QVERIFY(QFile::remove(path));
        }
        QVERIFY(place(viewerPath, XdgFixture::viewerEntry()));
    }

private slots:
    void initTestCase()
    {
        folders = XdgFixture::setUp();
        QVERIFY(!folders.system.isEmpty());
        QVERIFY(XdgFixture::writeApplications(folders));
        // The program's package gives the raws the system lacks types (".3fr" below); ".jif",
        // which no type claims, is not offered.
        QVERIFY(XdgFixture::installMimePackage(folders, QStringLiteral(LUMO_MIME_PACKAGE)));
        generic = folders.config + QStringLiteral("/mimeapps.list");
        desktopFile = folders.config + QStringLiteral("/lumo-mimeapps.list");
        systemFile = folders.system + QStringLiteral("/applications/mimeapps.list");
        viewerPath = folders.system + QStringLiteral("/applications/lumovira.desktop");
    }

    void init() { reset(); }

    void isAppRegistered_data()
    {
        QTest::addColumn<QByteArray>("user");   // the user's lumovira.desktop, none when empty
        QTest::addColumn<QByteArray>("system"); // the system's one
        QTest::addColumn<bool>("registered");

        const QByteArray viewer = XdgFixture::viewerEntry();
        QTest::newRow("installed in the system folders only") << QByteArray() << viewer << true;
        QTest::newRow("installed for the user only") << viewer << QByteArray() << true;
        QTest::newRow("missing") << QByteArray() << QByteArray() << false;
        QTest::newRow("hidden by the user's copy")
            << XdgFixture::viewerEntry("Hidden=true") << viewer << false;
        QTest::newRow("another program in Exec")
            << QByteArray()
            << XdgFixture::entry("Lumovira Image Viewer", "/opt/other/Viewer %F", "image/png;") << false;
        QTest::newRow("a program that only starts with the name")
            << QByteArray() << XdgFixture::entry("Lumovira Image Viewer", "LumoviraOld %F", "image/png;")
            << false;
        QTest::newRow("the program in a quoted folder with blanks")
            << QByteArray()
            << XdgFixture::entry("Lumovira Image Viewer", "\"/opt/my apps/Lumovira\" %F", "image/png;")
            << true;
        QTest::newRow("a link, not an application")
            << QByteArray()
            << QByteArray("[Desktop Entry]\nType=Link\nName=Lumovira\nURL=file:///opt/Lumovira\n") << false;
    }

    void isAppRegistered()
    {
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, system);
        QVERIFY(place(folders.home + QStringLiteral("/applications/lumovira.desktop"), user));
        QFETCH(bool, registered);
        QVERIFY(place(viewerPath, system));
        QCOMPARE(::isAppRegistered(), registered);
    }

    void theBuiltEntryCountsAsRegistered()
    {
        QVERIFY(QFile::remove(viewerPath));
        QVERIFY(QFile::copy(QStringLiteral(LUMO_DESKTOP_ENTRY), viewerPath));
        QVERIFY(::isAppRegistered());
        QListWidget list;
        fillAssociationList(&list, nullptr);
        QVERIFY(itemNamed(list, QStringLiteral("JPEG")));
        QVERIFY(itemNamed(list, QStringLiteral("PNG")));
        // Camera raw files whose types the system lacks come with the build's package.
        QVERIFY(itemNamed(list, QStringLiteral("RAW"))->toolTip().contains(QStringLiteral(".3fr")));
    }

    void fillsOneItemPerOfferedFormat()
    {
        // PNG and the Nikon type open with paint; the rest with the viewer, which sorts first.
        QVERIFY(place(
            generic, "[Default Applications]\nimage/png=paint.desktop;\nimage/x-nikon-nef=paint.desktop;\n"));
        QListWidget list;
        FormatAssocList out;
        QVERIFY(!fillAssociationList(&list, &out));

        QStringList texts;
        for (int row = 0; row < list.count(); ++row)
            texts << list.item(row)->text();
        QCOMPARE(texts, (QStringList{"JPEG\t", "PNG\t", "TIFF\t", "RAW\t"}));
        const FormatAssocList expected{
            {FIF_JPEG, bits("111")}, {FIF_PNG, bits("0")}, {FIF_TIFF, bits("11")}, {FIF_RAW, bits("10")}};
        QCOMPARE(out, expected);

        const QListWidgetItem *jpeg = list.item(0);
        QCOMPARE(jpeg->toolTip(), QString::fromLatin1(FreeImage_GetFIFDescription(FIF_JPEG)) +
                                      QStringLiteral("<br>.jpg, .jpeg, .jpe"));
        QCOMPARE(jpeg->data(33).toInt(), int(FIF_JPEG));
        QCOMPARE(jpeg->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        QCOMPARE(jpeg->checkState(), Qt::Checked);
        QCOMPARE(list.item(1)->checkState(), Qt::Unchecked);
        QCOMPARE(list.item(3)->checkState(), Qt::PartiallyChecked);
        QCOMPARE(list.item(3)->toolTip().section(QStringLiteral("<br>"), 1), QStringLiteral(".cr2, .nef"));
        QCOMPARE(list.item(3)->data(33).toInt(), int(FIF_RAW));
    }

    void fillIsTrueWhenEverythingOpensWithTheViewer()
    {
        QListWidget list;
        QVERIFY(fillAssociationList(&list, nullptr));
        QCOMPARE(list.count(), 4);
    }

    void fillIsTrueWithNoOfferedFormat()
    {
        QVERIFY(
            place(viewerPath, XdgFixture::entry("Lumovira Image Viewer", "Lumovira %F", "text/x-nothing;")));
        QListWidget list;
        FormatAssocList out;
        QVERIFY(fillAssociationList(&list, &out));
        QCOMPARE(list.count(), 0);
        QVERIFY(out.isEmpty());
        bool all = false;
        bool ok = false;
        QVERIFY(::joinBitArrays(::queryAssociations(&all, &ok)).isEmpty());
        QVERIFY(all);
        QVERIFY(ok);
        QCOMPARE(::compareAssocBits(bits("1011"), QBitArray()), 0);
    }

    void writes_data()
    {
        QTest::addColumn<QByteArray>("system");  // beside the system's applications
        QTest::addColumn<QByteArray>("desktop"); // the user's lumo-mimeapps.list
        QTest::addColumn<QByteArray>("before");  // the user's mimeapps.list
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("state");
        QTest::addColumn<QByteArray>("desktopAfter");
        QTest::addColumn<QByteArray>("after");

        const QByteArray zed = "[Default Applications]\nimage/jpeg=zed.desktop;\n";
        const QByteArray ours = "[Default Applications]\nimage/jpeg=lumovira.desktop;zed.desktop;\n"
                                "[Added Associations]\nimage/jpeg=lumovira.desktop;\n";
        QTest::newRow("checking puts the viewer before the displaced default")
            << QByteArray() << QByteArray() << zed << "JPEG" << int(Qt::Checked) << QByteArray() << ours;
        QTest::newRow("unchecking gives the first file back")
            << QByteArray() << QByteArray() << ours << "JPEG" << int(Qt::Unchecked) << QByteArray() << zed;

        QTest::newRow("comments, other groups and other keys stay")
            << QByteArray() << QByteArray()
            << QByteArray("# mine\n[Default Applications]\n# kept\ntext/plain=editor.desktop;\n"
                          "image/jpeg = zed.desktop;other.desktop\n\n[Added Associations]\n"
                          "image/png=paint.desktop;\n\n[Other Group]\nkey=a/b\n")
            << "JPEG" << int(Qt::Checked) << QByteArray()
            << QByteArray(
                   "# mine\n[Default Applications]\n# kept\ntext/plain=editor.desktop;\n"
                   "image/jpeg=lumovira.desktop;zed.desktop;other.desktop;\n\n[Added Associations]\n"
                   "image/png=paint.desktop;\nimage/jpeg=lumovira.desktop;\n\n[Other Group]\nkey=a/b\n");

        const QByteArray paint = "[Default Applications]\nimage/png=paint.desktop;\n";
        QTest::newRow("the desktop's own file with a line for the type is edited")
            << QByteArray() << paint << paint << "PNG" << int(Qt::Checked)
            << QByteArray("[Default Applications]\nimage/png=lumovira.desktop;paint.desktop;\n"
                          "[Added Associations]\nimage/png=lumovira.desktop;\n")
            << paint;
        QTest::newRow("unchecking takes the viewer off every user line")
            << QByteArray()
            << QByteArray("[Default Applications]\nimage/png=lumovira.desktop;paint.desktop;\n")
            << QByteArray("[Default Applications]\nimage/png=lumovira.desktop;\n[Added Associations]\n"
                          "image/png=paint.desktop;lumovira.desktop;\n")
            << "PNG" << int(Qt::Unchecked) << paint
            << QByteArray("[Added Associations]\nimage/png=paint.desktop;\n");
        QTest::newRow("a system default gets a new user line")
            << paint << QByteArray() << QByteArray() << "PNG" << int(Qt::Checked) << QByteArray()
            << QByteArray("[Default Applications]\nimage/png=lumovira.desktop;\n[Added Associations]\n"
                          "image/png=lumovira.desktop;\n");
        QTest::newRow("a new line goes at the end of its group")
            << paint << QByteArray()
            << QByteArray("[Default Applications]\ntext/plain=editor.desktop;\n\n[Other]\nx=y") << "PNG"
            << int(Qt::Checked) << QByteArray()
            << QByteArray(
                   "[Default Applications]\ntext/plain=editor.desktop;\nimage/png=lumovira.desktop;\n\n"
                   "[Other]\nx=y\n[Added Associations]\nimage/png=lumovira.desktop;\n");

        const QByteArray odd = "[Default Applications]\nimage/jpeg = lumovira.desktop ; zed.desktop\n";
        QTest::newRow("an associated format writes nothing")
            << QByteArray() << QByteArray() << odd << "JPEG" << int(Qt::Checked) << QByteArray() << odd;
        QTest::newRow("a partial format writes nothing")
            << QByteArray() << QByteArray()
            << QByteArray("[Default Applications]\nimage/x-nikon-nef=paint.desktop;\n") << "RAW"
            << int(Qt::PartiallyChecked) << QByteArray()
            << QByteArray("[Default Applications]\nimage/x-nikon-nef=paint.desktop;\n");
        QTest::newRow("checking a partial format takes its other types")
            << QByteArray() << QByteArray()
            << QByteArray("[Default Applications]\nimage/x-nikon-nef=paint.desktop;\n") << "RAW"
            << int(Qt::Checked) << QByteArray()
            << QByteArray("[Default Applications]\nimage/x-nikon-nef=lumovira.desktop;paint.desktop;\n"
                          "[Added Associations]\nimage/x-nikon-nef=lumovira.desktop;\n");
    }

    void writes()
    {
        QFETCH(QByteArray, system);
        QFETCH(QByteArray, desktop);
        QFETCH(QByteArray, before);
        QFETCH(QString, format);
        QFETCH(int, state);
        QVERIFY(place(systemFile, system));
        QVERIFY(place(desktopFile, desktop));
        QVERIFY(place(generic, before));
        const ino_t genericInode = inode(generic);
        const ino_t desktopInode = inode(desktopFile);

        QListWidget list;
        fillAssociationList(&list, nullptr);
        for (int row = 0; row < list.count(); ++row)
            list.item(row)->setCheckState(Qt::PartiallyChecked);
        QListWidgetItem *item = itemNamed(list, format);
        QVERIFY(item);
        item->setCheckState(Qt::CheckState(state));
        QVERIFY(applyAssociations(&list));

        QFETCH(QByteArray, desktopAfter);
        QFETCH(QByteArray, after);
        QCOMPARE(TestSupport::readFile(desktopFile), desktopAfter);
        QCOMPARE(TestSupport::readFile(generic), after);
        // A file that stays the same is not written at all.
        if (desktop == TestSupport::readFile(desktopFile))
            QCOMPARE(inode(desktopFile), desktopInode);
        if (before == TestSupport::readFile(generic))
            QCOMPARE(inode(generic), genericInode);

        if (state != Qt::PartiallyChecked) {
            QListWidget again;
            fillAssociationList(&again, nullptr);
            QCOMPARE(int(itemNamed(again, format)->checkState()), state);
        }
    }

    void uncheckingLetsTheDisplacedDefaultApply()
    {
        QVERIFY(place(generic, "[Default Applications]\nimage/png=paint.desktop;\n"));
        bool ok = false;
        ::makeAppDefaultForAllFormats(&ok);
        QVERIFY(ok);
        QListWidget list;
        QVERIFY(fillAssociationList(&list, nullptr));
        for (int row = 0; row < list.count(); ++row)
            list.item(row)->setCheckState(Qt::Unchecked);
        QVERIFY(applyAssociations(&list));
        QListWidget after;
        fillAssociationList(&after, nullptr);
        QCOMPARE(itemNamed(after, "PNG")->checkState(), Qt::Unchecked);
        // Nothing else opens TIFF: the viewer stays its handler.
        QCOMPARE(itemNamed(after, "TIFF")->checkState(), Qt::Checked);
        QVERIFY(!TestSupport::readFile(generic).contains("lumovira"));
    }

    void unreadableFileFailsTheWriteAndTheQuery()
    {
        // A folder cannot be read or replaced, whoever runs the test.
        QVERIFY(QDir().mkpath(generic));
        QListWidget list;
        fillAssociationList(&list, nullptr);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot read"));
        QVERIFY(!applyAssociations(&list));
        bool all = true;
        bool ok = true;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot read"));
        QVERIFY(::queryAssociations(&all, &ok).isEmpty());
        QVERIFY(!all);
        QVERIFY(!ok);
    }

    void unwritableFolderFailsTheWrite()
    {
        // The config folder is a plain file: nothing can be written under it.
        QVERIFY(place(systemFile, "[Default Applications]\nimage/png=paint.desktop;\n"));
        QVERIFY(QDir(folders.config).removeRecursively());
        QVERIFY(place(folders.config, "not a folder"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot write"));
        bool ok = true;
        ::makeAppDefaultForAllFormats(&ok);
        QVERIFY(!ok);
        QVERIFY(QFile::remove(folders.config));
        QVERIFY(QDir().mkpath(folders.config));
    }

    void queryAssociations()
    {
        QVERIFY(place(generic, "[Default Applications]\nimage/png=paint.desktop;\n"));
        bool all = true;
        bool ok = false;
        const QBitArray current = ::joinBitArrays(::queryAssociations(&all, &ok));
        QVERIFY(ok);
        QVERIFY(!all);
        QCOMPARE(current, bits("111"
                               "0"
                               "11"
                               "11"));
        QCOMPARE(::joinBitArrays(::queryAssociations(nullptr)), current);

        QVERIFY(QFile::remove(viewerPath));
        all = true;
        ok = true;
        QVERIFY(::queryAssociations(&all, &ok).isEmpty());
        QVERIFY(!all);
        QVERIFY(!ok);
    }

    void makeAppDefaultForAllFormats()
    {
        QVERIFY(place(
            generic, "[Default Applications]\nimage/png=paint.desktop;\nimage/x-nikon-nef=paint.desktop;\n"));
        bool ok = false;
        ::makeAppDefaultForAllFormats(&ok);
        QVERIFY(ok);
        bool all = false;
        const QBitArray current = ::joinBitArrays(::queryAssociations(&all));
        QVERIFY(all);
        QCOMPARE(current.count(true), current.size());
        ::makeAppDefaultForAllFormats(nullptr);
    }

    void makeAppDefaultWithoutTheViewer()
    {
        QVERIFY(QFile::remove(viewerPath));
        QTest::ignoreMessage(QtWarningMsg, "makeAppDefaultForAllFormats: app not installed");
        bool ok = true;
        ::makeAppDefaultForAllFormats(&ok);
        QVERIFY(!ok);
        QVERIFY(!QFileInfo::exists(generic));
    }

    void joinBitArrays()
    {
        QCOMPARE(::joinBitArrays({{1, bits("10")}, {2, QBitArray()}, {3, bits("011")}}), bits("10011"));
        QCOMPARE(::joinBitArrays({}), QBitArray());
    }

    void compareAssocBits_data()
    {
        QTest::addColumn<QBitArray>("stored");
        QTest::addColumn<QBitArray>("current");
        QTest::addColumn<int>("result");

        QTest::newRow("empty current") << bits("101") << QBitArray() << 0;
        QTest::newRow("both empty") << QBitArray() << QBitArray() << 0;
        QTest::newRow("equal") << bits("1011") << bits("1011") << 0;
        QTest::newRow("stored shorter") << bits("1") << bits("10") << -1;
        QTest::newRow("stored empty") << QBitArray() << bits("0") << -1;
        QTest::newRow("stored longer, equal over the current length") << bits("1010") << bits("10") << 0;
        QTest::newRow("stored longer, a gain in the current length") << bits("0011") << bits("01") << 1;
        QTest::newRow("a loss first") << bits("1101") << bits("1011") << -1;
        QTest::newRow("a gain first") << bits("1001") << bits("1100") << 1;
    }

    void compareAssocBits()
    {
        QFETCH(QBitArray, stored);
        QFETCH(QBitArray, current);
        QFETCH(int, result);
        QCOMPARE(::compareAssocBits(stored, current), result);
    }

    void launchAssocSelector_data()
    {
        QTest::addColumn<bool>("registered");
        QTest::addColumn<bool>("starts");
        QTest::addColumn<bool>("result");

        QTest::newRow("registered and started") << true << true << true;
        QTest::newRow("not registered, started all the same") << false << true << false;
        QTest::newRow("registered, the start fails") << true << false << false;
    }

    void launchAssocSelector()
    {
        QFETCH(bool, registered);
        QFETCH(bool, starts);
        if (!registered)
            QVERIFY(QFile::remove(viewerPath));
        QStringList calls;
        Startup::setLauncher([&](const QString &program, const QStringList &args, const QString &dir) {
            calls << program << args.join(QLatin1Char(' ')) << dir;
            return starts;
        });
        if (!starts)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot start"));
        QFETCH(bool, result);
        QCOMPARE(::launchAssocSelector(), result);
        Startup::setLauncher([](const QString &, const QStringList &, const QString &) { return false; });
        const QString folder = QCoreApplication::applicationDirPath();
        QCOMPARE(calls, (QStringList{folder + QStringLiteral("/Kavrosel"), QString(), folder}));
    }
};

QTEST_MAIN(TestFileAssociations)
#include "tst_fileassociations.moc"
