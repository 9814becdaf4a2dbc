// The megaphone's feature notes: the rotation through the nine entries within a panel and
// across panels, the entries' encoded property maps, and the post through a plug-in named
// "Facebook", which checks the megaphone and is remembered for later panels.
#include "app/Settings.h"
#include "items/ToolTipEvent.h"
#include "options/LogoWidget.h"
#include "options/PanelButtons.h"
#include "options/TellFriendsEntries.h"
#include "tests/support/FeatureOrder.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WidgetFind.h"

#include <QtTest>

#include <cstdlib>

using TestSupport::featureOrder;

namespace {

// The built-in site without its trailing slash, which QUrl keeps on a root path.
QString site()
{
    QString site = QStringLiteral(LUMO_TEST_SITE);
    if (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    return site;
}

bool toldFriends()
{
    return SettingsClass().value(QStringLiteral("toldFriends"), false).toBool();
}

QString tooltipOf(QWidget *w)
{
    ToolTipEvent event(QPoint(2, 2), w->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(w, &event);
    return w->toolTip();
}

} // namespace

class TestTellFriends : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        plugins = TestSupport::makeTempDir();
        qputenv("LUMO_PLUGIN_DIR", plugins.toLocal8Bit());
        QVERIFY(QDir().mkpath(plugins + QStringLiteral("/uploaders")));
    }

    // First in this file: the program's position starts at 0 here.
    void nineClicksOfferEveryEntryOnce()
    {
        LogoWidget panel(nullptr);
        const QVector<int> order = featureOrder(11);
        std::srand(11);
        QSet<QString> captions;
        QMap<QString, QString> first;
        for (int click = 0; click < 9; ++click) {
            const QMap<QString, QString> offered = panel.genTellFriendsProperties();
            QCOMPARE(offered, TellFriendsEntries::entry(order[click], site()));
            captions << offered.value("caption");
            if (click == 0)
                first = offered;
        }
        QCOMPARE(captions.size(), 9);
        QCOMPARE(panel.genTellFriendsProperties(), first);
    }

    void aNewPanelContinuesInItsOwnOrder()
    {
        {
            LogoWidget earlier(nullptr);
            for (int click = 0; click < 3; ++click) // the position is 1 after the ten above
                earlier.genTellFriendsProperties();
        }
        LogoWidget panel(nullptr);
        const QVector<int> order = featureOrder(23);
        std::srand(23);
        QCOMPARE(panel.genTellFriendsProperties(), TellFriendsEntries::entry(order[4], site()));
        QCOMPARE(panel.genTellFriendsProperties(), TellFriendsEntries::entry(order[5], site()));
    }

    void entries_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("entry 8's name encodes its blank and its plus") << 8 << "name"
                                                                       << "Lumovira%201.4.3%2B";
        QTest::newRow("entry 1's name encodes its plus") << 1 << "name"
                                                         << "Lumovira%201.4%2B";
        QTest::newRow("entry 0's description keeps its double quotes and comma")
            << 0 << "description"
            << "Intended%20as%20a%20\"next-gen\"%20image%20viewer,%20Lumovira%20brings%20coolness%20back%"
               "20to%20"
               "the%20Desktop.";
        QTest::newRow("entry 2's description keeps its semicolon and parenthesis")
            << 2 << "description"
            << "Similar%20to%20Pan%20and%20Scan%20this%20mode%20always%20shows%20as%20much%20of%20your%"
               "20image%20"
               "as%20possible.%20Great%20for%20Panoramas%20and%20tall%20funny%20pix%20;)";
        QTest::newRow("entry 6's description keeps its semicolon and exclamation mark")
            << 6 << "description"
            << "Crop%20a%20section%20from%20your%20image%20or%20Extend%20to%20add%20borders;%20Rotate%"
               "20freely%20"
               "to%20any%20angle!";
        QTest::newRow("a caption encodes only its blanks") << 1 << "caption"
                                                           << "Upload%20to%20Facebook";
        QTest::newRow("entry 3 keeps nothing") << 3 << "caption"
                                               << "Unique%20HUD%20Interface";
    }

    void entries()
    {
        QFETCH(int, index);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QCOMPARE(TellFriendsEntries::entry(index, site()).value(key), value);
    }

    void entriesKeepTheirSpelling()
    {
        QVERIFY(TellFriendsEntries::entry(4, site()).value("description").contains("thumbanils"));
        QVERIFY(TellFriendsEntries::entry(7, site()).value("description").contains("separete"));
        QCOMPARE(TellFriendsEntries::entry(0, site()).keys(),
                 QStringList({"caption", "description", "name", "picture"}));
    }

    void thePictureIsEncoded()
    {
        QCOMPARE(TellFriendsEntries::entry(5, "https://example.org/a&b#c").value("picture"),
                 QStringLiteral("https%3A%2F%2Fexample.org%2Fa%26b%23c%2Fshare%2Ffeature-5.png"));
    }

    void withoutFacebookNothingHappens()
    {
        LogoWidget panel(nullptr);
        auto *megaphone = TestSupport::findWidget<MegaphoneButton>(&panel);
        const QVector<int> order = featureOrder(5);
        std::srand(5);
        megaphone->click(); // the position is 6 here
        QCoreApplication::processEvents();
        QVERIFY(!megaphone->isChecked());
        QVERIFY(!toldFriends());
        QCOMPARE(panel.genTellFriendsProperties(), TellFriendsEntries::entry(order[7], site()));
    }

    void aPostChecksTheMegaphoneAndIsRemembered()
    {
        QVERIFY(QFile::copy(QStringLiteral(LUMO_UPLOADER_FACEBOOK), plugins + "/uploaders/libfacebook.so"));
        {
            LogoWidget panel(nullptr);
            auto *megaphone = TestSupport::findWidget<MegaphoneButton>(&panel);
            QCOMPARE(tooltipOf(megaphone), QStringLiteral("Tell your friends about Lumovira!"));
            megaphone->click();
            QVERIFY(megaphone->isChecked());
            QVERIFY(toldFriends());
        }
        LogoWidget later(nullptr);
        auto *megaphone = TestSupport::findWidget<MegaphoneButton>(&later);
        QVERIFY(megaphone->isChecked());
        QCOMPARE(tooltipOf(megaphone),
                 QStringLiteral(
                     "Thank you for telling your friends about Lumovira, You can do it again, though!"));
    }

    // Last: the position is wherever the clicks above left it.
    void thePicturesFollowThePluginsSiteSetting_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("pictureSite");
        QTest::newRow("a site of its own, its trailing slash dropped") << "https://example.org/viewer/"
                                                                       << "https://example.org/viewer";
        QTest::newRow("a site with a query and a fragment, taken as it is")
            << "https://example.org/?a=1&b=2#top"
            << "https://example.org/?a=1&b=2#top";
        QTest::newRow("plain http elsewhere is refused: the built-in site") << "http://example.org" << site();
    }
    void thePicturesFollowThePluginsSiteSetting()
    {
        QFETCH(QString, setting);
        QFETCH(QString, pictureSite);
        SettingsClass().setValue(QStringLiteral("Ostrevan/siteUrl"), setting);
        LogoWidget panel(nullptr);
        const QMap<QString, QString> offered = panel.genTellFriendsProperties();
        SettingsClass().remove(QStringLiteral("Ostrevan"));
        const QString prefix = QUrl::toPercentEncoding(pictureSite + QStringLiteral("/share/feature-"));
        QVERIFY2(offered.value("picture").startsWith(prefix), qPrintable(offered.value("picture")));
        const int index = offered.value("picture").mid(prefix.size(), 1).toInt();
        QCOMPARE(offered, TellFriendsEntries::entry(index, pictureSite));
    }

private:
    QString plugins;
};

QTEST_MAIN(TestTellFriends)
#include "tst_tellfriends.moc"
