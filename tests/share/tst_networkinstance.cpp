// The network services object: the one gated manager with the cookie jar, the registry filled
// by the GUI thread, the Share menu's entries from a pool thread, and the tell-friends post.
#include "interfaces/CookieJar.h"
#include "share/NetworkInstance.h"
#include "tests/support/TestSupport.h"

#include <QNetworkAccessManager>
#include <QtConcurrent>
#include <QtTest/QtTest>

class TestNetworkInstance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString folder = TestSupport::makeTempDir();
        qputenv("LUMO_PLUGIN_DIR", folder.toLocal8Bit());
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/uploaders")));
        QVERIFY(QFile::copy(QStringLiteral(LUMO_UPLOADER_ELSEWHERE),
                            folder + QStringLiteral("/uploaders/libelse.so")));
    }

    void poolThreadBeforeTheInstanceGetsNothing()
    {
        QVERIFY(QtConcurrent::run([] { return Network::uploaderEntries(); }).result().isEmpty());
    }

    void ownsOneManagerWithTheCookieJar()
    {
        NetworkInstance *instance = NetworkInstance::instance();
        QCOMPARE(NetworkInstance::instance(), instance);
        QVERIFY(instance->accessManager()->inherits("Network::AccessManager"));
        QVERIFY(Network::CookieJar::of(instance->accessManager()));
    }

    void shareMenuEntriesFromAPoolThread()
    {
        NetworkInstance::instance();
        const auto entries = QtConcurrent::run([] { return Network::uploaderEntries(); }).result();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].second, QStringLiteral("Elsewhere"));
        QCOMPARE(entries[0].first.size(), QSize(16, 16));
    }

    void tellFriendsWithoutFacebookNeverCallsBack()
    {
        int called = 0;
        Network::tellFriends({{QStringLiteral("name"), QStringLiteral("Lumovira")}}, [&called] { ++called; });
        QTest::qWait(50);
        QCOMPARE(called, 0);
        QVERIFY(!NetworkInstance::instance()->uploaderByName(QStringLiteral("Facebook")));
        QVERIFY(NetworkInstance::instance()->uploaderByName(QStringLiteral("Elsewhere")));
    }
};

QTEST_MAIN(TestNetworkInstance)
#include "tst_networkinstance.moc"
