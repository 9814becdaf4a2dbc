// The line editor of a mimeapps.list: untouched lines keep their bytes, line breaks and their
// absence at the end survive, and emptied lines and groups go.
#include "options/MimeAppsFile.h"
#include "tests/support/TestSupport.h"

#include <QtTest/QtTest>

class TestMimeAppsFile : public QObject
{
    Q_OBJECT

    MimeAppsFile load(const QByteArray &content)
    {
        const QString path =
            TestSupport::writeFile(TestSupport::makeTempDir() + QStringLiteral("/m.list"), content);
        bool ok = false;
        MimeAppsFile file = MimeAppsFile::read(path, &ok);
        [&] { QVERIFY(ok); }();
        return file;
    }

private slots:
    void edits_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("action"); // "set a;b", "remove id"
        QTest::addColumn<QByteArray>("after");

        QTest::newRow("unchanged text reads back byte for byte")
            << QByteArray("# c\r\n[G]\r\nk = a ; b\r\n\n[H]\nx") << "set a;b"
            << QByteArray("# c\r\n[G]\r\nk = a ; b\r\n\n[H]\nx");
        QTest::newRow("a changed value rewrites its line only")
            << QByteArray("[G]\n k = a\nj=b\n") << "set z;a" << QByteArray("[G]\nk=z;a;\nj=b\n");
        QTest::newRow("a new line joins the end of its group")
            << QByteArray("[G]\nj=b\n\n[H]\n") << "set a" << QByteArray("[G]\nj=b\nk=a;\n\n[H]\n");
        QTest::newRow("a new group goes at the end, after a missing line break")
            << QByteArray("[H]\nx=y") << "set a" << QByteArray("[H]\nx=y\n[G]\nk=a;\n");
        QTest::newRow("an empty file gets the group") << QByteArray() << "set a" << QByteArray("[G]\nk=a;\n");
        QTest::newRow("an empty list drops the line and its lone header")
            << QByteArray("[H]\nx=y\n[G]\nk=a;\n") << "set " << QByteArray("[H]\nx=y\n");
        QTest::newRow("removing an id keeps the others")
            << QByteArray("[G]\nk=a;b;a;\n") << "remove a" << QByteArray("[G]\nk=b;\n");
        QTest::newRow("removing the last id drops the line, a header with a comment stays")
            << QByteArray("[G]\n# note\nk=a;\n") << "remove a" << QByteArray("[G]\n# note\n");
        QTest::newRow("every line of the key loses the id, in every copy of the group")
            << QByteArray("[G]\nk=a;\n[H]\nk=a;\n[G]\nk=b;a\n") << "remove a"
            << QByteArray("[H]\nk=a;\n[G]\nk=b;\n");
        QTest::newRow("removing an absent id changes nothing")
            << QByteArray("[G]\nk = b\n") << "remove a" << QByteArray("[G]\nk = b\n");
        QTest::newRow("keys of other groups are not touched")
            << QByteArray("[H]\nk=a;\n") << "remove a" << QByteArray("[H]\nk=a;\n");
    }

    void edits()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, action);
        QFETCH(QByteArray, after);
        MimeAppsFile file = load(before);
        const QString group = QStringLiteral("G");
        const QStringList keys{QStringLiteral("k"), QStringLiteral("alias")};
        const QString argument = action.section(QLatin1Char(' '), 1);
        if (action.startsWith(QLatin1String("set")))
            file.setIds(group, keys, argument.split(QLatin1Char(';'), Qt::SkipEmptyParts));
        else
            file.removeId(group, keys, argument);
        QCOMPARE(file.text(), after);
        QCOMPARE(file.isChanged(), before != after);
    }

    void readsAnAliasKey()
    {
        MimeAppsFile file = load("[G]\nalias=x;y;\n");
        bool hasLine = false;
        QCOMPARE(file.ids(QStringLiteral("G"), {QStringLiteral("k"), QStringLiteral("alias")}, &hasLine),
                 (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
        QVERIFY(hasLine);
        file.setIds(QStringLiteral("G"), {QStringLiteral("k"), QStringLiteral("alias")},
                    {QStringLiteral("z")});
        QCOMPARE(file.text(), QByteArray("[G]\nalias=z;\n"));
    }

    void missingFileIsEmptyAndAFolderIsUnreadable()
    {
        bool ok = false;
        QVERIFY(
            MimeAppsFile::read(TestSupport::makeTempDir() + QStringLiteral("/none"), &ok).text().isEmpty());
        QVERIFY(ok);
        MimeAppsFile::read(TestSupport::makeTempDir(), &ok);
        QVERIFY(!ok);
    }

    void savesThroughAFolderItMakes()
    {
        bool ok = false;
        const QString path = TestSupport::makeTempDir() + QStringLiteral("/new/folder/mimeapps.list");
        MimeAppsFile file = MimeAppsFile::read(path, &ok);
        file.setIds(QStringLiteral("G"), {QStringLiteral("k")}, {QStringLiteral("a")});
        QVERIFY(file.save());
        QCOMPARE(TestSupport::readFile(path), QByteArray("[G]\nk=a;\n"));
    }
};

QTEST_GUILESS_MAIN(TestMimeAppsFile)
#include "tst_mimeappsfile.moc"
