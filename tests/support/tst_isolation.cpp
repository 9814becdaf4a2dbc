// Guards the test harness itself: every test must run inside its own temporary home.
#include <QStandardPaths>
#include <QtTest/QtTest>
#include "tests/support/TestSupport.h"

class TestIsolation : public QObject
{
    Q_OBJECT
private slots:
    void homeAndXdgAreTemporary_data()
    {
        QTest::addColumn<QString>("variable");
        for (const char *v :
             {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
            QTest::newRow(v) << QString::fromLatin1(v);
    }
    void homeAndXdgAreTemporary()
    {
        QFETCH(QString, variable);
        const QString root = qEnvironmentVariable("LUMO_TEST_ROOT");
        QVERIFY(!root.isEmpty());
        QVERIFY2(qEnvironmentVariable(qPrintable(variable)).startsWith(root), qPrintable(variable));
    }
    void standardPathsFollow()
    {
        const QString root = qEnvironmentVariable("LUMO_TEST_ROOT");
        QVERIFY(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).startsWith(root));
        QVERIFY(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).startsWith(root));
    }
};

QTEST_GUILESS_MAIN(TestIsolation)
#include "tst_isolation.moc"
