// The selector program as a child process on the test's X display, typed at like a user: the
// list sorted by name, "Select all" and the rows following each other, OK writing the user's
// mimeapps.list, Cancel, Escape and closing leaving it byte for byte; without the viewer's
// entry it says so and ends.
#include "tests/support/TestSupport.h"
#include "tests/support/XWindows.h"
#include "tests/support/XdgFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest/QtTest>

namespace {

const QByteArray kPaint =
    "[Default Applications]\nimage/png=paint.desktop;\nimage/x-nikon-nef=paint.desktop;\n";

} // namespace

class TestKavrosel : public QObject
{
    Q_OBJECT

    XdgFixture::Folders folders;
    QString program;
    QString generic;

private slots:
    void initTestCase()
    {
        program = QDir(qEnvironmentVariable("LUMO_BIN_DIR")).filePath(QStringLiteral("Kavrosel"));
        QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));
        // The child inherits the private desktop.
        folders = XdgFixture::setUp();
        QVERIFY(!folders.system.isEmpty());
        QVERIFY(XdgFixture::writeApplications(folders));
        generic = folders.config + QStringLiteral("/mimeapps.list");
    }

    void typing_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("keys"); // "S-" is Shift; "close" asks the window to close
        QTest::addColumn<QByteArray>("after");

        // Sorted: JPEG (ours), PNG (paint's), RAW (half ours), TIFF (ours); focus on the list.
        QTest::newRow("the list is sorted by name: the third row is RAW")
            << kPaint << "Down Down space Tab space"
            << QByteArray("[Default Applications]\nimage/png=paint.desktop;\n"
                          "image/x-nikon-nef=lumovira.desktop;paint.desktop;\n"
                          "[Added Associations]\nimage/x-nikon-nef=lumovira.desktop;\n");
        QTest::newRow("Select all checks the partial row too")
            << kPaint << "S-Tab space Tab Tab space"
            << QByteArray("[Default Applications]\nimage/png=lumovira.desktop;paint.desktop;\n"
                          "image/x-nikon-nef=lumovira.desktop;paint.desktop;\n[Added Associations]\n"
                          "image/png=lumovira.desktop;\nimage/x-nikon-nef=lumovira.desktop;\n");
        // Select all, checked by the last row, unchecks every row when pressed.
        QTest::newRow("checking the last unchecked row checks Select all")
            << QByteArray("[Default Applications]\nimage/jpeg=lumovira.desktop;\nimage/png=paint.desktop;\n"
                          "image/x-nikon-nef=paint.desktop;\n")
            << "Down space Down space S-Tab space Tab Tab space" << kPaint;
        const QByteArray both =
            "[Default Applications]\nimage/jpeg=lumovira.desktop;\nimage/png=lumovira.desktop;\n";
        QTest::newRow("unchecking a row leaves the other rows")
            << both << "space Tab space"
            << QByteArray("[Default Applications]\nimage/png=lumovira.desktop;\n");
        // Unchecked by the row, Select all checks every row again when pressed.
        QTest::newRow("unchecking a row unchecks Select all")
            << both << "space S-Tab space Tab Tab space" << both;
        QTest::newRow("Return and Enter toggle the current row once")
            << kPaint << "Down Return Down KP_Enter Return Tab space"
            << QByteArray(
                   "[Default Applications]\nimage/png=lumovira.desktop;paint.desktop;\n"
                   "image/x-nikon-nef=paint.desktop;\n[Added Associations]\nimage/png=lumovira.desktop;\n");
        QTest::newRow("Cancel writes nothing") << kPaint << "Down space Down space Tab Tab space" << kPaint;
        QTest::newRow("Escape writes nothing") << kPaint << "Down space Down space Escape" << kPaint;
        QTest::newRow("closing writes nothing") << kPaint << "Down space Down space close" << kPaint;
    }

    void typing()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, keys);
        QFETCH(QByteArray, after);
        QVERIFY(!TestSupport::writeFile(generic, before).isEmpty());

        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(program, QStringList());
        QVERIFY(child.waitForStarted(10000));
        const unsigned long window = XWindows::findWindow(child.processId(), "Lumovira file type selector");
        QVERIFY(window);
        XWindows::focus(window);
        for (const QString &key : keys.split(QLatin1Char(' '))) {
            if (key == QLatin1String("close"))
                XWindows::close(window);
            else if (key.startsWith(QLatin1String("S-")))
                XWindows::sendKey(window, qPrintable(key.mid(2)), true);
            else
                XWindows::sendKey(window, qPrintable(key));
        }
        // The key waits may already have seen it end.
        QVERIFY2(child.state() == QProcess::NotRunning || child.waitForFinished(20000),
                 "the selector did not end");
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(TestSupport::readFile(generic), after);
    }

    void notInstalledSaysSoAndEnds()
    {
        const QString entry = folders.system + QStringLiteral("/applications/lumovira.desktop");
        QVERIFY(QFile::remove(entry));
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(program, QStringList());
        QVERIFY(child.waitForStarted(10000));
        const unsigned long box = XWindows::findWindow(child.processId(), "File associations");
        QVERIFY2(box, "no information box");
        QVERIFY(!XWindows::findWindow(child.processId(), "Lumovira file type selector", 0));
        XWindows::close(box);
        QVERIFY(child.state() == QProcess::NotRunning || child.waitForFinished(20000));
        QCOMPARE(child.exitCode(), 0);
        QVERIFY(!TestSupport::writeFile(entry, XdgFixture::viewerEntry()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestKavrosel)
#include "tst_kavrosel.moc"
