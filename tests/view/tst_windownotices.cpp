// The window's notices outside the window: the default-viewer check's question or notice in the
// info box, at once or after its delay, the close's store of a pending state, and the notices
// about a folder the viewer may not read.
#include "app/Settings.h"
#include "db/DbManager2.h"
#include "db/FolderAccess.h"
#include "items/InfoItem.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowStage.h"
#include "view/Notices.h"
#include "view/WindowNotices.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest/QtTest>

namespace {

QBitArray bits(const char *ones)
{
    const int n = int(qstrlen(ones));
    QBitArray a(n);
    for (int i = 0; i < n; ++i)
        a.setBit(i, ones[i] == '1');
    return a;
}

// A registered viewer whose formats are current now; the stored bits are compared bit by bit.
Associations registeredWith(const QBitArray &current)
{
    Associations a;
    a.isAppRegistered = [] { return true; };
    a.currentBits = [current](bool *ok) {
        *ok = true;
        return current;
    };
    a.compare = [](const QBitArray &stored, const QBitArray &now) {
        for (int i = 0; i < now.size(); ++i) {
            if (stored.testBit(i) != now.testBit(i))
                return now.testBit(i) ? 1 : -1;
        }
        return 0;
    };
    return a;
}

} // namespace

class TestWindowNotices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { DbManager2::instance()->shutDown(); }
    void init();
    void cleanup();
    void defaultViewerCheck_data();
    void defaultViewerCheck();
    void checkWaitsItsDelay();
    void closeStoresThePendingState();
    void sandboxInfo_data();
    void sandboxInfo();
    void browseDeniedNamesTheFolder();

private:
    QString folder;
    QString image;
};

void TestWindowNotices::initTestCase()
{
    folder = TestSupport::makeTempDir(QStringLiteral("shut"));
    image = TestSupport::writeImage(folder, QStringLiteral("only.png"), 40, 30);
    QVERIFY(!image.isEmpty());
}

void TestWindowNotices::init()
{
    QFile::remove(settingsFilePath());
    // A fresh box, hidden as the window keeps it until its layout shows a message.
    InfoItem::instance()->hide();
}

void TestWindowNotices::cleanup()
{
    FolderAccess::setReadableProbe({});
    delete InfoItem::instance();
}

void TestWindowNotices::defaultViewerCheck_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("no stored state asks to become the default") << QVariant() << Notices::askDefault();
    QTest::newRow("a lost format tells that the formats went")
        << QVariant(bits("1110")) << Notices::assocLost();
    QTest::newRow("an unchanged state says nothing") << QVariant(bits("0110")) << QString();
}

void TestWindowNotices::defaultViewerCheck()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    if (stored.isValid())
        SettingsClass().setValue(QStringLiteral("assocBitArray"), stored);
    TestSupport::WindowStage stage(true);
    WindowNotices notices(stage.provider, nullptr);
    notices.setAssociations(registeredWith(bits("0110")));
    notices.checkDefaultViewer();
    QCOMPARE(InfoItem::instance()->html(), shown);
}

void TestWindowNotices::checkWaitsItsDelay()
{
    TestSupport::WindowStage stage(true);
    WindowNotices notices(stage.provider, nullptr);
    notices.setAssociations(registeredWith(bits("0110")));
    QElapsedTimer clock;
    clock.start();
    notices.startDefaultViewerCheck();
    QVERIFY(InfoItem::instance()->html().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(InfoItem::instance()->html(), Notices::askDefault(), 10000);
    QVERIFY2(clock.elapsed() >= 3000, qPrintable(QStringLiteral("asked after %1 ms").arg(clock.elapsed())));
}

void TestWindowNotices::closeStoresThePendingState()
{
    SettingsClass().setValue(QStringLiteral("pendingAssocStore"), true);
    TestSupport::WindowStage stage(true);
    WindowNotices notices(stage.provider, nullptr);
    notices.setAssociations(registeredWith(bits("0110")));
    {
        SettingsClass settings;
        notices.storePending(settings);
    }
    SettingsClass fresh;
    QCOMPARE(fresh.value(QStringLiteral("assocBitArray")).toBitArray(), bits("0110"));
    QVERIFY(!fresh.contains(QStringLiteral("pendingAssocStore")));
}

void TestWindowNotices::sandboxInfo_data()
{
    QTest::addColumn<bool>("readable");
    QTest::addColumn<bool>("turnedOff");
    QTest::addColumn<bool>("told");
    QTest::newRow("a folder that cannot be read is told of") << false << false << true;
    QTest::newRow("a readable folder says nothing") << true << false << false;
    QTest::newRow("a notice the user turned off stays off") << false << true << false;
}

void TestWindowNotices::sandboxInfo()
{
    QFETCH(bool, readable);
    QFETCH(bool, turnedOff);
    QFETCH(bool, told);
    if (!readable) {
        // Tests run as root, where every folder reads.
        FolderAccess::setReadableProbe([this](const QString &path) { return QDir(path) != QDir(folder); });
    }
    if (turnedOff)
        SettingsClass().setValue(QStringLiteral("sandboxInfo"), 1);
    TestSupport::WindowStage stage(true);
    QVERIFY(stage.load(image));
    QCOMPARE(stage.provider->isDirReadable(), readable);
    WindowNotices notices(stage.provider, nullptr);
    notices.offerSandboxInfo();
    QCOMPARE(InfoItem::instance()->html(), told ? Notices::sandboxInfo(QStringLiteral("shut")) : QString());
}

void TestWindowNotices::browseDeniedNamesTheFolder()
{
    TestSupport::WindowStage stage(true);
    QVERIFY(stage.load(image));
    WindowNotices notices(stage.provider, nullptr);
    notices.showBrowseDenied();
    QCOMPARE(InfoItem::instance()->html(), Notices::browseDenied(QStringLiteral("shut")));
}

QTEST_MAIN(TestWindowNotices)
#include "tst_windownotices.moc"
