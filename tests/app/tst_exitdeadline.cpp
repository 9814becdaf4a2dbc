// The deadline after the window closed: a teardown that hangs ends at it with the loop's code,
// one that finishes first keeps its own. Each case runs in a child process of this test.
#include "app/ExitDeadline.h"

#include <QProcess>
#include <QtTest/QtTest>

#include <chrono>
#include <thread>

namespace {

const char childMode[] = "LUMO_EXIT_DEADLINE_CHILD";

int runChild(const QByteArray &mode)
{
    ExitDeadline::arm(100, 3);
    if (mode == "hang")
        std::this_thread::sleep_for(std::chrono::seconds(60));
    return 5;
}

} // namespace

class TestExitDeadline : public QObject
{
    Q_OBJECT

private slots:
    void teardown_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("a hung teardown ends at the deadline with the loop's code") << "hang" << 3;
        QTest::newRow("a teardown that finishes first keeps its own code") << "quick" << 5;
    }
    void teardown()
    {
        QFETCH(QString, mode);
        QFETCH(int, exitCode);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(childMode, mode);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForStarted(10000));
        QVERIFY2(child.waitForFinished(30000), "the child outlived its deadline");
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), exitCode);
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(childMode))
        return runChild(qgetenv(childMode));
    QCoreApplication app(argc, argv);
    TestExitDeadline test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_exitdeadline.moc"
