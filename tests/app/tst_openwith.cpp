#include "app/DesktopEntry.h"
#include "app/FilesysAPI.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XdgFixture.h"

#include <QDir>
#include <QFile>
#include <QtConcurrent/QtConcurrent>
#include <QtTest/QtTest>

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    QVERIFY(!TestSupport::writeFile(path, content).isEmpty());
}

QByteArray entry(const QByteArray &name, const QByteArray &exec, const QByteArray &mime,
                 const QByteArray &extra = QByteArray())
{
    return XdgFixture::entry(name, exec, mime, extra);
}

QStringList names(const QList<FilesysAPI::OpenWithItem> &items)
{
    QStringList list;
    for (const auto &item : items)
        list << item.name;
    return list;
}

} // namespace

class TestOpenWith : public QObject
{
    Q_OBJECT

    QString home;   // XDG_DATA_HOME
    QString system; // the one XDG_DATA_DIRS folder
    QString config; // XDG_CONFIG_HOME

private slots:
    void initTestCase()
    {
        const XdgFixture::Folders folders = XdgFixture::setUp();
        QVERIFY(!folders.system.isEmpty());
        home = folders.home;
        system = folders.system;
        config = folders.config;
        // The viewer, "Zed Viewer" (zed --view %U, icon zed-icon) and "paint" (paint %F).
        QVERIFY(XdgFixture::writeApplications(folders));

        const QString sys = system + QStringLiteral("/applications/");
        // Same name under another id: the default one wins.
        writeFile(sys + QStringLiteral("vendor/zed.desktop"),
                  entry("Zed Viewer", "vendor-zed %f", "image/jpeg;", "Icon=zed-icon"));
        writeFile(sys + QStringLiteral("nodisplay.desktop"),
                  entry("No Display", "nd %f", "image/jpeg;", "NoDisplay=true"));
        writeFile(sys + QStringLiteral("tryexec.desktop"),
                  entry("Try Exec", "te %f", "image/jpeg;", "TryExec=/nonexistent/te"));
        writeFile(sys + QStringLiteral("removed.desktop"), entry("Removed", "rm-app %f", "image/jpeg;"));
        writeFile(sys + QStringLiteral("shadowed.desktop"), entry("Shadowed", "sh-app %f", "image/jpeg;"));
        writeFile(sys + QStringLiteral("link.desktop"),
                  "[Desktop Entry]\nType=Link\nName=Link\nURL=http://x\nMimeType=image/jpeg;\n");
        // The user's copy hides the system one.
        writeFile(home + QStringLiteral("/applications/shadowed.desktop"),
                  entry("Shadowed", "sh-app %f", "image/jpeg;", "Hidden=true"));
        writeFile(config + QStringLiteral("/mimeapps.list"),
                  "[Default Applications]\nimage/jpeg=missing.desktop;vendor-zed.desktop;\n"
                  "[Added Associations]\nimage/jpeg=paint.desktop;\n"
                  "[Removed Associations]\nimage/jpeg=removed.desktop;\n");

        // A 48 px icon in hicolor, no 16 px one: it is scaled down.
        QImage icon(48, 48, QImage::Format_ARGB32);
        icon.fill(QColor(200, 10, 20));
        QDir().mkpath(system + QStringLiteral("/icons/hicolor/48x48/apps"));
        QVERIFY(icon.save(system + QStringLiteral("/icons/hicolor/48x48/apps/zed-icon.png")));
    }

    void listsEachNameOnceSorted()
    {
        const QString photo = TestSupport::makeTempDir() + QStringLiteral("/photo.jpg");
        const auto items = FilesysAPI::openWithList(photo);
        // Code-unit order: upper case before lower case.
        QCOMPARE(names(items), (QStringList{QStringLiteral("Zed Viewer"), QStringLiteral("paint")}));

        const auto &zed = items.at(0);
        QCOMPARE(zed.data.id, QStringLiteral("vendor-zed.desktop"));
        QCOMPARE(zed.data.command, QStringLiteral("vendor-zed %f"));
        QCOMPARE(zed.icon.size(), QSize(16, 16));
        QCOMPARE(zed.icon.format(), QImage::Format_ARGB32);
        QCOMPARE(zed.icon.pixelColor(8, 8), QColor(200, 10, 20));
        QVERIFY(items.at(1).icon.isNull());
        QCOMPARE(items.at(1).data.command, QStringLiteral("paint %F"));
    }

    void runsOnPoolThread()
    {
        const QString photo = TestSupport::makeTempDir() + QStringLiteral("/photo.JPG");
        auto future = QtConcurrent::run([photo] { return FilesysAPI::openWithList(photo); });
        const auto items = future.result();
        QCOMPARE(names(items), (QStringList{QStringLiteral("Zed Viewer"), QStringLiteral("paint")}));
        QVERIFY(!items.at(0).icon.isNull());
    }

    void otherTypes()
    {
        const QString dir = TestSupport::makeTempDir();
        QCOMPARE(names(FilesysAPI::openWithList(dir + QStringLiteral("/a.png"))),
                 QStringList{QStringLiteral("paint")});
        QVERIFY(FilesysAPI::openWithList(dir + QStringLiteral("/no.extension/file")).isEmpty());
        QVERIFY(FilesysAPI::openWithList(dir + QStringLiteral("/movie.webm")).isEmpty());
    }

    void defaultHandler()
    {
        QCOMPARE(FilesysAPI::defaultHandler(QStringLiteral(".jpeg")).data.id,
                 QStringLiteral("vendor-zed.desktop"));
        const auto paint = FilesysAPI::defaultHandler(QStringLiteral("paint.desktop"));
        QCOMPARE(paint.name, QStringLiteral("paint"));
        QCOMPARE(paint.data.command, QStringLiteral("paint %F"));
        QVERIFY(FilesysAPI::defaultHandler(QStringLiteral(".webm")).name.isNull());
        QVERIFY(FilesysAPI::defaultHandler(QStringLiteral("nothing")).name.isNull());
        QVERIFY(FilesysAPI::defaultHandler(QStringLiteral("missing.desktop")).name.isNull());
    }

    void dataTravelsInVariant()
    {
        const FilesysAPI::OpenWithItem::Data data{QStringLiteral("zed %f"), QStringLiteral("zed.desktop")};
        const QVariant v = QVariant::fromValue(data);
        QCOMPARE(QMetaType::typeName(v.userType()), "FilesysAPI::OpenWithItem::Data");
        QCOMPARE(v.value<FilesysAPI::OpenWithItem::Data>().id, data.id);
    }

    void execArguments_data()
    {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("args");

        const QString dir = QStringLiteral("/pics");
        QTest::newRow("quotes in the name")
            << QStringLiteral("viewer %f") << dir + QStringLiteral("/a\" --evil \"b.jpg")
            << QStringList{QStringLiteral("viewer"), dir + QStringLiteral("/a\" --evil \"b.jpg")};
        QTest::newRow("spaces in name and program")
            << QStringLiteral("\"/opt/My App/view\" --new %U") << dir + QStringLiteral("/my photo.jpg")
            << QStringList{QStringLiteral("/opt/My App/view"), QStringLiteral("--new"),
                           QStringLiteral("file:///pics/my%20photo.jpg")};
        QTest::newRow("no field code appends")
            << QStringLiteral("viewer --fullscreen") << dir + QStringLiteral("/-rf.jpg")
            << QStringList{QStringLiteral("viewer"), QStringLiteral("--fullscreen"),
                           dir + QStringLiteral("/-rf.jpg")};
        QTest::newRow("relative name made absolute")
            << QStringLiteral("viewer %f") << QStringLiteral("-rf.jpg")
            << QStringList{QStringLiteral("viewer"),
                           QDir::current().absoluteFilePath(QStringLiteral("-rf.jpg"))};
        QTest::newRow("quoted field code alone")
            << QStringLiteral("viewer \"%f\"") << dir + QStringLiteral("/x y.jpg")
            << QStringList{QStringLiteral("viewer"), dir + QStringLiteral("/x y.jpg")};
        QTest::newRow("field code inside quotes stays")
            << QStringLiteral("sh -c \"view %f\"") << dir + QStringLiteral("/a;b.jpg")
            << QStringList{QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("view %f"),
                           dir + QStringLiteral("/a;b.jpg")};
        QTest::newRow("code inside an argument")
            << QStringLiteral("viewer --file=%f") << dir + QStringLiteral("/a b.jpg")
            << QStringList{QStringLiteral("viewer"), QStringLiteral("--file=/pics/a b.jpg")};
        QTest::newRow("other codes dropped")
            << QStringLiteral("viewer %i %c %k %f") << dir + QStringLiteral("/a.jpg")
            << QStringList{QStringLiteral("viewer"), dir + QStringLiteral("/a.jpg")};
        QTest::newRow("percent") << QStringLiteral("viewer --zoom=100%% %f") << dir + QStringLiteral("/a.jpg")
                                 << QStringList{QStringLiteral("viewer"), QStringLiteral("--zoom=100%"),
                                                dir + QStringLiteral("/a.jpg")};
        QTest::newRow("escapes in quotes")
            << QStringLiteral("viewer \"a \\\"b\\\" \\$HOME \\\\ c\" \"\" %f")
            << dir + QStringLiteral("/a.jpg")
            << QStringList{QStringLiteral("viewer"), QStringLiteral("a \"b\" $HOME \\ c"), QString(),
                           dir + QStringLiteral("/a.jpg")};
        QTest::newRow("url stays a url")
            << QStringLiteral("browser %u") << QStringLiteral("mailto:someone@example.org")
            << QStringList{QStringLiteral("browser"), QStringLiteral("mailto:someone@example.org")};
        QTest::newRow("url for a path code")
            << QStringLiteral("browser %f") << QStringLiteral("file:///pics/a.jpg")
            << QStringList{QStringLiteral("browser"), QStringLiteral("/pics/a.jpg")};
        QTest::newRow("unterminated quote")
            << QStringLiteral("viewer \"%f") << dir + QStringLiteral("/a.jpg") << QStringList();
        QTest::newRow("empty") << QStringLiteral("  ") << dir + QStringLiteral("/a.jpg") << QStringList();
    }

    void execArguments()
    {
        QFETCH(QString, exec);
        QFETCH(QString, file);
        QFETCH(QStringList, args);
        QCOMPARE(DesktopEntry::execArguments(exec, file), args);
    }

    void unescape()
    {
        // A file's "\\\\" is one backslash after both the string and the quoting rules.
        QCOMPARE(DesktopEntry::unescape(QStringLiteral("my\\sapp \\\\\\\\ \\n\\t\\q")),
                 QStringLiteral("my app \\\\ \n\t\\q"));
        QCOMPARE(DesktopEntry::execArguments(DesktopEntry::unescape(QStringLiteral("\"a\\\\\\\\b\"")),
                                             QStringLiteral("/f")),
                 (QStringList{QStringLiteral("a\\b"), QStringLiteral("/f")}));
    }
};

QTEST_GUILESS_MAIN(TestOpenWith)
#include "tst_openwith.moc"
