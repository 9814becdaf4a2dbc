// Addresses in messages and log lines lose their query and fragment values.
#include "interfaces/Scrub.h"

#include <QtTest/QtTest>

class TestScrub : public QObject
{
    Q_OBJECT

private slots:
    void scrub_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text without an address is kept") << "Request timed out"
                                                         << "Request timed out";
        QTest::newRow("an address without query or fragment is kept")
            << "GET https://127.0.0.1:8080/p/q.png failed"
            << "GET https://127.0.0.1:8080/p/q.png failed";
        QTest::newRow("query values go, their names stay")
            << "Error transferring https://graph.invalid/me?fields=name&access_token=abc123 - server "
               "replied: Bad"
            << "Error transferring https://graph.invalid/me?fields=&access_token= - server replied: Bad";
        QTest::newRow("the fragment of a login redirect loses its token")
            << "url changed: https://login.invalid/success#access_token=XYZ&expires_in=5183999"
            << "url changed: https://login.invalid/success#access_token=&expires_in=";
        QTest::newRow("an item without a name goes whole") << "http://a.invalid/x?secret#more"
                                                           << "http://a.invalid/x?#";
        QTest::newRow("every address in the text")
            << "from http://a.invalid/?t=1 to \"https://b.invalid/?u=2\""
            << "from http://a.invalid/?t= to \"https://b.invalid/?u=\"";
        QTest::newRow("an address at the end of a line") << "next: fbconnect://success?code=42\nthen"
                                                         << "next: fbconnect://success?code=\nthen";
    }
    void scrub()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(Network::scrub(text), expected);
    }
};

QTEST_GUILESS_MAIN(TestScrub)
#include "tst_scrub.moc"
