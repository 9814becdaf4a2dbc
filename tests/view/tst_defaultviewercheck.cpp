// The default-viewer check over faked associations: when it asks, when it stores silently and
// when it keeps quiet, and the close's store of a pending state; and the texts of the notices.
#include "app/Settings.h"
#include "view/DefaultViewerCheck.h"
#include "view/Notices.h"

#include <QFile>
#include <QtTest/QtTest>

namespace {

using Outcome = DefaultViewerCheck::Outcome;

QBitArray bits(const char *ones)
{
    const int n = int(qstrlen(ones));
    QBitArray a(n);
    for (int i = 0; i < n; ++i)
        a.setBit(i, ones[i] == '1');
    return a;
}

// The library's comparison for arrays of equal length: the first difference decides.
int firstDifference(const QBitArray &stored, const QBitArray &current)
{
    for (int i = 0; i < current.size(); ++i) {
        if (stored.testBit(i) != current.testBit(i))
            return current.testBit(i) ? 1 : -1;
    }
    return 0;
}

Associations fake(bool registered, const QBitArray &current, bool ok)
{
    Associations a;
    a.isAppRegistered = [registered] { return registered; };
    a.currentBits = [current, ok](bool *isOk) {
        *isOk = ok;
        return ok ? current : QBitArray();
    };
    a.compare = firstDifference;
    return a;
}

} // namespace

Q_DECLARE_METATYPE(DefaultViewerCheck::Outcome)

class TestDefaultViewerCheck : public QObject
{
    Q_OBJECT

private slots:
    void init() { QFile::remove(settingsFilePath()); }
    void cleanupTestCase() { QFile::remove(settingsFilePath()); }
    void check_data();
    void check();
    void unregisteredByDefault();
    void closeStoresPending();
    void closeWithoutPendingWritesNothing();
    void notices_data();
    void notices();
};

void TestDefaultViewerCheck::check_data()
{
    QTest::addColumn<bool>("registered");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("pending");
    QTest::addColumn<QBitArray>("current");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QVariant>("storedAfter");

    const QVariant none;
    const QVariant same = bits("1010");
    QTest::newRow("a viewer that is not registered asks nothing")
        << false << none << false << bits("1010") << true << Outcome::Nothing << none;
    QTest::newRow("no stored state asks to become the default")
        << true << none << false << bits("1010") << true << Outcome::AskDefault << none;
    QTest::newRow("a pending store leaves the decision to the close")
        << true << same << true << bits("0000") << true << Outcome::Nothing << same;
    QTest::newRow("an unchanged state asks nothing")
        << true << same << false << bits("1010") << true << Outcome::Nothing << same;
    QTest::newRow("a gained format is stored silently")
        << true << same << false << bits("1110") << true << Outcome::Stored << QVariant(bits("1110"));
    QTest::newRow("a lost format asks again")
        << true << same << false << bits("0010") << true << Outcome::AskAssocLost << same;
    QTest::newRow("a failed query asks nothing and keeps the stored state")
        << true << same << false << bits("0000") << false << Outcome::Nothing << same;
    QTest::newRow("an empty answer asks nothing and keeps the stored state")
        << true << same << false << QBitArray() << true << Outcome::Nothing << same;
    QTest::newRow("a shorter stored array means other formats: stored silently")
        << true << QVariant(bits("11")) << false << bits("0010") << true << Outcome::Stored
        << QVariant(bits("0010"));
    QTest::newRow("a longer stored array means other formats: stored silently")
        << true << QVariant(bits("111111")) << false << bits("0010") << true << Outcome::Stored
        << QVariant(bits("0010"));
}

void TestDefaultViewerCheck::check()
{
    QFETCH(bool, registered);
    QFETCH(QVariant, stored);
    QFETCH(bool, pending);
    QFETCH(QBitArray, current);
    QFETCH(bool, ok);
    QFETCH(Outcome, outcome);
    QFETCH(QVariant, storedAfter);
    {
        SettingsClass settings;
        if (stored.isValid())
            settings.setValue(QStringLiteral("assocBitArray"), stored);
        if (pending)
            settings.setValue(QStringLiteral("pendingAssocStore"), true);
    }
    {
        SettingsClass settings;
        QCOMPARE(DefaultViewerCheck::run(settings, fake(registered, current, ok)), outcome);
    }
    // Read back from the file, not from the object that wrote it.
    SettingsClass fresh;
    QCOMPARE(fresh.value(QStringLiteral("assocBitArray")), storedAfter);
    QCOMPARE(fresh.contains(QStringLiteral("pendingAssocStore")), pending);
}

void TestDefaultViewerCheck::unregisteredByDefault()
{
    SettingsClass settings;
    QCOMPARE(DefaultViewerCheck::run(settings, Associations()), Outcome::Nothing);
}

void TestDefaultViewerCheck::closeStoresPending()
{
    {
        SettingsClass settings;
        settings.setValue(QStringLiteral("assocBitArray"), bits("1111"));
        settings.setValue(QStringLiteral("pendingAssocStore"), true);
        DefaultViewerCheck::storePending(settings, fake(true, bits("0110"), true));
    }
    SettingsClass fresh;
    QCOMPARE(fresh.value(QStringLiteral("assocBitArray")).toBitArray(), bits("0110"));
    QVERIFY(!fresh.contains(QStringLiteral("pendingAssocStore")));
}

void TestDefaultViewerCheck::closeWithoutPendingWritesNothing()
{
    {
        SettingsClass settings;
        DefaultViewerCheck::storePending(settings, fake(true, bits("0110"), true));
    }
    SettingsClass fresh;
    QVERIFY(!fresh.contains(QStringLiteral("assocBitArray")));
}

void TestDefaultViewerCheck::notices_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("the default-viewer question")
        << Notices::askDefault()
        << QStringLiteral(
               "<table cellpadding=\"0\" cellspacing=\"0\" border=\"0\"><tr><td style=\"padding:0px; "
               "font-size:14px;\" align=\"right\">Do you want to make <b>Lumovira</b> your <b>default image "
               "viewer</b>?<br><a style=\"color:#ffffff; font-size:12px;\" "
               "href=\"pref:assoc?default=All\">Yes, "
               "make default for all</a> | <a style=\"color:#ffffff; font-size:13px;\" "
               "href=\"pref:assoc?default=UI\">No, let me choose the file formats</a></td></tr></table>");
    QTest::newRow("the lost formats notice")
        << Notices::assocLost()
        << QStringLiteral(
               "<table cellpadding=\"0\" cellspacing=\"0\" border=\"0\"><tr><td style=\"padding:0px; "
               "font-size:14px;\" align=\"right\"><b>Lumovira is no longer the default image viewer for some "
               "file formats.</b><br><a style=\"color:#ffffff; font-size:12px;\" "
               "href=\"pref:assoc?default=All\">Make default for all</a> | <a style=\"color:#ffffff; "
               "font-size:12px;\" href=\"pref:assoc?default=UI\">View file formats</a> | <a "
               "style=\"color:#ffffff; font-size:12px;\" "
               "href=\"pref:assoc?default=store\">OK</a></td></tr></table>");
    QTest::newRow("the thumbnails notice")
        << Notices::sandboxInfo(QStringLiteral("Photos"))
        << QStringLiteral(
               "<table cellpadding=\"0\" cellspacing=\"0\" border=\"0\"><tr><td style=\"padding:0px; "
               "font-size:14px;\" align=\"right\">Lumovira does not have access to \"Photos\" and it can't "
               "display thumbnails!<br><a style=\"color:#ffffff; font-size:12px;\" "
               "href=\"pref:sanboxed?info=accept\">OK, I get it!</a></td></tr></table>");
    QTest::newRow("the folder-access notice")
        << Notices::browseDenied(QStringLiteral("Photos"))
        << QStringLiteral(
               "<table cellpadding=\"0\" cellspacing=\"0\" border=\"0\"><tr><td style=\"padding:0px; "
               "font-size:14px;\" align=\"right\">Lumovira does not have access to the \"Photos\" "
               "folder<br>and can't browse it's contents!<br><a style=\"color:#ffffff; font-size:12px;\" "
               "href=\"pref:sanboxed?info=close\">Close</a></td></tr></table>");
    QTest::newRow("a folder name with markup is escaped in the thumbnails notice")
        << Notices::sandboxInfo(QStringLiteral("a&b <c>"))
        << QStringLiteral(
               "<table cellpadding=\"0\" cellspacing=\"0\" border=\"0\"><tr><td style=\"padding:0px; "
               "font-size:14px;\" align=\"right\">Lumovira does not have access to \"a&amp;b &lt;c&gt;\" and "
               "it can't display thumbnails!<br><a style=\"color:#ffffff; font-size:12px;\" "
               "href=\"pref:sanboxed?info=accept\">OK, I get it!</a></td></tr></table>");
    QTest::newRow("a folder name with a link is escaped in the folder-access notice")
        << Notices::browseDenied(QStringLiteral("<a href=\"pref:assoc?default=All\">x</a>"))
        << QStringLiteral(
               "<table cellpadding=\"0\" cellspacing=\"0\" border=\"0\"><tr><td style=\"padding:0px; "
               "font-size:14px;\" align=\"right\">Lumovira does not have access to the \"&lt;a "
               "href=&quot;pref:assoc?default=All&quot;&gt;x&lt;/a&gt;\" folder<br>and can't browse it's "
               "contents!<br><a style=\"color:#ffffff; font-size:12px;\" "
               "href=\"pref:sanboxed?info=close\">Close</a></td></tr></table>");
}

void TestDefaultViewerCheck::notices()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

QTEST_GUILESS_MAIN(TestDefaultViewerCheck)
#include "tst_defaultviewercheck.moc"
