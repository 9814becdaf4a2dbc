// The cookie jar's file: only a marker in cookies.ini, the persistent cookies read back in jar
// order, the older plain form, damaged lists, and the reload after a save.
#include "interfaces/CookieJar.h"
#include "interfaces/Protect.h"
#include "tests/support/LogCapture.h"

#include <QNetworkAccessManager>
#include <QSettings>
#include <QtTest/QtTest>

// Opens the jar's content to the test.
class OpenJar : public Network::CookieJar
{
public:
    using QNetworkCookieJar::allCookies;
};

static const QUrl site(QStringLiteral("https://login.invalid/"));

static QNetworkCookie cookie(const QByteArray &name, const QByteArray &value, bool persistent = true)
{
    QNetworkCookie made(name, value);
    made.setDomain(QStringLiteral(".login.invalid")); // as the jar keeps it
    made.setPath(QStringLiteral("/"));
    if (persistent)
        made.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(30));
    return made;
}

static QList<QByteArray> rawForms(const QList<QNetworkCookie> &cookies)
{
    QList<QByteArray> forms;
    for (const QNetworkCookie &each : cookies)
        forms << each.toRawForm(QNetworkCookie::Full);
    return forms;
}

static QByteArray fileText()
{
    QFile file(Network::CookieJar::filePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The stored form of a cookie list with a count of its own and the given entries.
static QByteArray storedList(qint32 count, const QList<QByteArray> &entries)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_4_0);
    stream << quint32(127) << "QList<QNetworkCookie>" << count;
    for (const QByteArray &entry : entries)
        stream << entry;
    return bytes;
}

static void storeProtected(const QByteArray &bytes)
{
    QSettings(Network::CookieJar::filePath(), QSettings::IniFormat)
        .setValue(QStringLiteral("cookies"), Protect::seal(QStringLiteral("cookies"), bytes));
}

class TestCookieJar : public QObject
{
    Q_OBJECT

    const QList<QNetworkCookie> persistent{cookie("sid", "alpha-secret-1"), cookie("xs", "beta-secret-2"),
                                           cookie("lang", "gamma-secret-3")};
    const QNetworkCookie session = cookie("tmp", "session-secret-4", false);

private slots:
    void initTestCase() { qputenv("LUMO_SECRETS", "file"); }
    void init() { QFile::remove(Network::CookieJar::filePath()); }

    void missingFileGivesAnEmptyJar()
    {
        TestSupport::LogCapture log;
        OpenJar jar;
        QVERIFY(jar.cookiesForUrl(site).isEmpty());
        QCOMPARE(log.count(QStringLiteral("Fetch cookies from:")), 1);
        QCOMPARE(log.count(QStringLiteral("Faild")), 0);
    }

    void saveWritesOnlyTheMarker()
    {
        TestSupport::LogCapture log;
        OpenJar jar;
        QVERIFY(jar.setCookiesFromUrl(persistent + QList<QNetworkCookie>{session}, site));
        jar.save();
        const QByteArray text = fileText();
        QVERIFY(text.contains("lvp1:file"));
        for (const QByteArray &value :
             QByteArrayList{"alpha-secret-1", "beta-secret-2", "gamma-secret-3", "session-secret-4"}) {
            QVERIFY2(!text.contains(value), text.constData());
            for (const QString &line : log.lines())
                QVERIFY2(!line.contains(QLatin1String(value)), qPrintable(line));
        }
    }

    void readsBackThePersistentCookiesInJarOrder()
    {
        {
            OpenJar jar;
            jar.setCookiesFromUrl(QList<QNetworkCookie>{persistent[0], session, persistent[1], persistent[2]},
                                  site);
            jar.save();
        }
        OpenJar fresh;
        QCOMPARE(fresh.cookiesForUrl(site).size(), 3);
        QCOMPARE(rawForms(fresh.allCookies()), rawForms(persistent));
    }

    void readsTheOlderPlainForm()
    {
        OpenJar().load(); // registers the list's stream operators
        QSettings(Network::CookieJar::filePath(), QSettings::IniFormat)
            .setValue(QStringLiteral("cookies"), QVariant::fromValue(persistent));
        QVERIFY(!fileText().contains("lvp1:"));
        OpenJar jar;
        jar.load();
        QCOMPARE(rawForms(jar.allCookies()), rawForms(persistent));
    }

    void damagedLists_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("warnings");
        const QList<QByteArray> two = rawForms(persistent.mid(0, 2));
        QTest::newRow("a count larger than its entries keeps what was read") << storedList(5, two) << 2 << 0;
        QTest::newRow("an unparsable entry warns and the rest load")
            << storedList(3, {two[0], "garbage", two[1]}) << 2 << 1;
        QTest::newRow("an empty entry adds nothing, silently")
            << storedList(3, {two[0], "", two[1]}) << 2 << 0;
        QTest::newRow("a value of another type gives an empty jar")
            << QByteArray("\0\0\0\x0a\0\0\0\0", 8) << 0 << 0;
    }
    void damagedLists()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, expected);
        QFETCH(int, warnings);
        storeProtected(stored);
        TestSupport::LogCapture log;
        OpenJar jar;
        jar.load();
        QCOMPARE(jar.allCookies().size(), expected);
        QCOMPARE(log.count(QStringLiteral("Faild to fetch cookies")), warnings);
        for (const QString &line : log.lines())
            QVERIFY2(!line.contains(QLatin1String("secret")), qPrintable(line));
    }

    void reloadAfterSaveDropsOnlySessionCookies()
    {
        OpenJar jar;
        jar.setCookiesFromUrl(QList<QNetworkCookie>{persistent[0], session}, site);
        jar.save();
        const QNetworkCookie later = cookie("late", "delta-secret-5");
        jar.setCookiesFromUrl({later}, site);
        jar.cookiesForUrl(site); // reloads the file
        QCOMPARE(rawForms(jar.allCookies()), rawForms({persistent[0], later}));
    }

    void firstRequestThroughTheManagerReadsTheFile()
    {
        {
            OpenJar jar;
            jar.setCookiesFromUrl(persistent, site);
            jar.save();
        }
        QNetworkAccessManager manager;
        auto *jar = new OpenJar();
        manager.setCookieJar(jar);
        QCOMPARE(Network::CookieJar::of(&manager), jar);
        QCOMPARE(jar->cookiesForUrl(site).size(), 3);
    }

    void ofAnotherJarIsNull()
    {
        QNetworkAccessManager manager;
        QCOMPARE(Network::CookieJar::of(&manager), nullptr);
        QCOMPARE(Network::CookieJar::of(nullptr), nullptr);
    }
};

QTEST_GUILESS_MAIN(TestCookieJar)
#include "tst_cookiejar.moc"
