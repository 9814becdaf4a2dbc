// What the Graph API tasks read from replies: which permission lists grant, albums with the same
// name told apart, the photo's content type by suffix and the file name the service is told.
#include "plugins/upload/GraphReplies.h"
#include "plugins/upload/Json.h"

#include <QtTest/QtTest>

class TestGraphReplies : public QObject
{
    Q_OBJECT

private slots:
    void permissions_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("granted");
        QTest::newRow("a member named after the permission with 1")
            << "{\"data\":[{\"photo_upload\":1}]}" << true;
        QTest::newRow("the value 0") << "{\"data\":[{\"photo_upload\":0}]}" << false;
        QTest::newRow("the member missing") << "{\"data\":[{\"user_photos\":1}]}" << false;
        QTest::newRow("an empty data list") << "{\"data\":[]}" << false;
        QTest::newRow("a body that is no JSON") << "<html>oops</html>" << false;
        QTest::newRow("an element naming it as granted")
            << "{\"data\":[{\"permission\":\"photo_upload\",\"status\":\"granted\"}]}" << true;
        QTest::newRow("an element naming it as declined")
            << "{\"data\":[{\"permission\":\"photo_upload\",\"status\":\"declined\"}]}" << false;
        QTest::newRow("a name that only begins like it") << "{\"data\":[{\"photo_uploads\":1}]}" << false;
    }
    void permissions()
    {
        QFETCH(QString, reply);
        QFETCH(bool, granted);
        QCOMPARE(Upload::grantsPermission(Json::parse(reply), QStringLiteral("photo_upload")), granted);
    }

    void albumsWithTheSameNameAreToldApart()
    {
        const QVariant reply = Json::parse(QStringLiteral(
            "{\"data\":[{\"name\":\"Trip (2)\",\"id\":\"10\",\"can_upload\":true},"
            "{\"name\":\"Trip\",\"id\":\"11\",\"can_upload\":false},{\"name\":\"Trip\",\"id\":\"12\"},"
            "{\"name\":\"Trip\",\"id\":\"13\",\"can_upload\":true}]}"));
        QStringList names, ids;
        QList<bool> uploads;
        for (const Upload::Album &album : Upload::deliveredAlbums(reply)) {
            names << album.name;
            ids << album.id;
            uploads << album.canUpload;
        }
        QCOMPARE(names, QStringList({"Trip (2)", "Trip", "Trip (3)", "Trip (4)"}));
        QCOMPARE(ids, QStringList({"10", "11", "12", "13"}));
        QCOMPARE(uploads, QList<bool>({true, false, false, true}));
        QVERIFY(Upload::deliveredAlbums(Json::parse(QStringLiteral("{}"))).isEmpty());
    }

    void contentTypes_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QByteArray>("type");
        QTest::newRow("jpg") << "jpg" << QByteArray("image/jpeg");
        QTest::newRow("JPG in capitals") << "JPG" << QByteArray("image/jpeg");
        QTest::newRow("jpeg") << "jpeg" << QByteArray("image/jpeg");
        QTest::newRow("jpe") << "jpe" << QByteArray("image/jpeg");
        QTest::newRow("png") << "png" << QByteArray("image/png");
        QTest::newRow("gif") << "Gif" << QByteArray("image/gif");
        QTest::newRow("bmp") << "bmp" << QByteArray("image/bmp");
        QTest::newRow("bm") << "bm" << QByteArray("image/bmp");
        QTest::newRow("tif is not taken") << "tif" << QByteArray();
        QTest::newRow("no suffix") << "" << QByteArray();
    }
    void contentTypes()
    {
        QFETCH(QString, suffix);
        QFETCH(QByteArray, type);
        QCOMPARE(Upload::mimeTypeForFile(suffix), type);
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("the folder is left out") << "/home/user/Pictures/a.jpg" << QByteArray("a.jpg");
        QTest::newRow("a quote in the folder name stays out")
            << "/home/user/say \"cheese\"/b.jpg" << QByteArray("b.jpg");
        QTest::newRow("non-ASCII letters go as UTF-8") << "/tmp/Gr\u00fc\u00dfe.jpg"
                                                       << QByteArray("Gr\xc3\xbc\xc3\x9f"
                                                                     "e.jpg");
        QTest::newRow("quotes, backslashes and line breaks become _")
            << "/tmp/a\"b\\c\nd\re\tf.jpg" << QByteArray("a_b_c_d_e_f.jpg");
    }
    void fileNames()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, name);
        QCOMPARE(Upload::uploadFileName(path), name);
    }
};

QTEST_MAIN(TestGraphReplies)
#include "tst_graphreplies.moc"
