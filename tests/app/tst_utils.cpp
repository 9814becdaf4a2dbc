#include "app/ColorText.h"
#include "app/PathUtil.h"
#include "app/Settings.h"
#include "app/SizeFit.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QtTest/QtTest>

#include <algorithm>

class TestUtils : public QObject
{
    Q_OBJECT
private slots:
    void settingsFileUnderDocuments()
    {
        const QString path = settingsFilePath();
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QCOMPARE(path, documents + QStringLiteral("/Lumovira Image Viewer/UserSettings.ini"));
        QVERIFY(!path.contains(QLatin1Char('\\')));
        // Never a real user's file: the test runner points HOME at a temporary folder.
        QVERIFY(path.startsWith(QDir::homePath()));
        QCOMPARE(settingsFormat(), QSettings::IniFormat);
    }

    void settingsRoundTrip()
    {
        {
            SettingsClass settings;
            QCOMPARE(settings.value(QStringLiteral("reuseWindow"), 7).toInt(), 7);
            settings.setValue(QStringLiteral("reuseWindow"), 1);
            settings.beginGroup(QStringLiteral("background"));
            settings.setValue(QStringLiteral("name"), QStringLiteral("dark"));
            settings.endGroup();
        }
        QVERIFY(QFileInfo::exists(settingsFilePath()));
        QSettings reader(settingsFilePath(), settingsFormat());
        QCOMPARE(reader.value(QStringLiteral("reuseWindow")).toInt(), 1);
        QCOMPARE(reader.value(QStringLiteral("background/name")).toString(), QStringLiteral("dark"));
    }

    void join_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "/home/a"
                               << "b"
                               << "/home/a/b";
        QTest::newRow("trailing separator") << "/home/a/"
                                            << "b"
                                            << "/home/a/b";
        QTest::newRow("root") << "/"
                              << "b"
                              << "/b";
    }

    void join()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(PathUtil::join(folder, name), expected);
    }

    void naturalCompare_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("aBeforeB");
        QTest::addColumn<bool>("bBeforeA");
        QTest::newRow("by number") << "img2.jpg"
                                   << "img10.jpg" << true << false;
        QTest::newRow("suffix order") << "photo1a"
                                      << "photo1b" << true << false;
        QTest::newRow("no suffix first") << "photo1"
                                         << "photo1a" << true << false;
        QTest::newRow("leading zeros equal") << "file01"
                                             << "file1" << false << false;
        QTest::newRow("cut at first dot") << "a.b.c"
                                          << "a" << false << false;
        QTest::newRow("prefix with digits") << "x12y3"
                                            << "x12y10" << true << false;
        QTest::newRow("digits only") << "2019"
                                     << "10000" << true << false;
        QTest::newRow("no digits") << "abc"
                                   << "abd" << true << false;
        QTest::newRow("leading dot is empty") << ".hidden"
                                              << "a" << true << false;
        QTest::newRow("overflow counts as 0") << "img99999999999"
                                              << "img1" << true << false;
        QTest::newRow("overflow equals 0") << "img99999999999"
                                           << "img0" << false << false;
        QTest::newRow("same name") << "img5.png"
                                   << "img5.jpg" << false << false;
        QTest::newRow("unnumbered before numbered") << "IMG_"
                                                    << "IMG_5" << true << false;
        QTest::newRow("copy after numbers") << "IMG_10"
                                            << "IMG_5 copy" << true << false;
    }

    void naturalCompare()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, aBeforeB);
        QFETCH(bool, bBeforeA);
        QCOMPARE(PathUtil::naturalCompare(a, b), aBeforeB);
        QCOMPARE(PathUtil::naturalCompare(b, a), bBeforeA);
    }

    void naturalCompareDifferentPrefixesAreOrdered()
    {
        // Img2 and img10 differ in their text, so the locale decides and they are not equal.
        QVERIFY(PathUtil::naturalCompare(QStringLiteral("Img2"), QStringLiteral("img10")) !=
                PathUtil::naturalCompare(QStringLiteral("img10"), QStringLiteral("Img2")));
    }

    // Names the natural order cannot separate still get one exact place in a listing.
    void listingOrder_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        QTest::newRow("number-aware") << "img2.jpg"
                                      << "img10.jpg" << -1;
        QTest::newRow("extension") << "a.jpg"
                                   << "a.png" << -1;
        QTest::newRow("case pair") << "A.jpg"
                                   << "a.jpg" << -1;
        QTest::newRow("same") << "a.jpg"
                              << "a.jpg" << 0;
    }

    void listingOrder()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        const auto signOf = [](int v) { return (v > 0) - (v < 0); };
        QCOMPARE(signOf(PathUtil::listingOrder(a, b)), sign);
        QCOMPARE(signOf(PathUtil::listingOrder(b, a)), -sign);
    }

    void naturalCompareIsStrictWeakOrder_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed : {1u, 2u, 3u, 42u})
            QTest::newRow(qPrintable(QString::number(seed))) << seed;
    }

    void naturalCompareIsStrictWeakOrder()
    {
        QFETCH(quint32, seed);
        static const QStringList stems = {"IMG_", "img", "Img", "a", "x12y", "photo", "", "IMG_5 "};
        static const QStringList numbers = {"", "0", "1", "2", "5", "9", "10", "01", "99999999999"};
        static const QStringList tails = {"", "a", "b", "xy", " copy", "_"};
        static const QStringList exts = {"", ".jpg", ".b.c"};
        QRandomGenerator random(seed);
        auto pick = [&random](const QStringList &list) { return list.at(random.bounded(list.size())); };
        QStringList names = {"a9", "a10", "a5xy", "IMG_9", "IMG_10", "IMG_5 copy"};
        while (names.size() < 70)
            names << pick(stems) + pick(numbers) + pick(tails) + pick(exts);

        const int n = names.size();
        QVector<QVector<bool>> less(n, QVector<bool>(n));
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                less[i][j] = PathUtil::naturalCompare(names[i], names[j]);

        for (int i = 0; i < n; ++i) {
            QVERIFY2(!less[i][i], qPrintable(names[i]));
            for (int j = 0; j < n; ++j) {
                QVERIFY2(!(less[i][j] && less[j][i]), qPrintable(names[i] + " / " + names[j]));
                for (int k = 0; k < n; ++k) {
                    const QString triple = names[i] + " / " + names[j] + " / " + names[k];
                    if (less[i][j] && less[j][k])
                        QVERIFY2(less[i][k], qPrintable("transitive: " + triple));
                    const bool eqIJ = !less[i][j] && !less[j][i];
                    const bool eqJK = !less[j][k] && !less[k][j];
                    if (eqIJ && eqJK)
                        QVERIFY2(!less[i][k] && !less[k][i], qPrintable("equivalence: " + triple));
                }
            }
        }

        std::sort(names.begin(), names.end(), PathUtil::naturalCompare);
        QVERIFY(std::is_sorted(names.begin(), names.end(), PathUtil::naturalCompare));
    }

    void colorToText_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("expected");
        QTest::newRow("opaque orange") << QColor(255, 128, 0) << "rgba(255,128,0,255)";
        QTest::newRow("translucent") << QColor(1, 2, 3, 4) << "rgba(1,2,3,4)";
        QTest::newRow("hsv converted") << QColor::fromHsv(0, 255, 255) << "rgba(255,0,0,255)";
        QTest::newRow("cmyk converted") << QColor::fromCmyk(0, 0, 0, 255) << "rgba(0,0,0,255)";
    }

    void colorToText()
    {
        QFETCH(QColor, color);
        QFETCH(QString, expected);
        QCOMPARE(::colorToText(color), expected);
    }

    void sizeFitInt_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("tw");
        QTest::addColumn<int>("th");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("ew");
        QTest::addColumn<int>("eh");
        QTest::addColumn<double>("esx");
        QTest::addColumn<double>("esy");
        QTest::newRow("inside wide") << 200 << 100 << 100 << 100 << 3 << 100 << 50 << 0.5 << 0.5;
        QTest::newRow("inside tall") << 100 << 200 << 100 << 100 << 3 << 50 << 100 << 0.5 << 0.5;
        QTest::newRow("inside tie fits width") << 100 << 100 << 50 << 50 << 3 << 50 << 50 << 0.5 << 0.5;
        QTest::newRow("width truncates") << 3 << 7 << 2 << 0 << 1 << 2 << 4 << 2.0 / 3 << 2.0 / 3;
        QTest::newRow("width exact third") << 3 << 3 << 1 << 0 << 1 << 1 << 1 << 1.0 / 3 << 1.0 / 3;
        QTest::newRow("height") << 100 << 50 << 0 << 25 << 2 << 50 << 25 << 0.5 << 0.5;
        QTest::newRow("stretch") << 200 << 100 << 100 << 100 << 4 << 100 << 100 << 0.5 << 1.0;
        QTest::newRow("none") << 200 << 100 << 30 << 40 << 0 << 30 << 40 << 1.0 << 1.0;
        QTest::newRow("unknown mode") << 200 << 100 << 30 << 40 << 9 << 30 << 40 << 1.0 << 1.0;
        QTest::newRow("zero width, fit width") << 0 << 10 << 5 << 5 << 1 << 0 << 10 << 1.0 << 1.0;
        QTest::newRow("zero height, fit height") << 10 << 0 << 5 << 5 << 2 << 10 << 0 << 1.0 << 1.0;
        QTest::newRow("zero size, inside") << 0 << 0 << 5 << 5 << 3 << 0 << 0 << 1.0 << 1.0;
        QTest::newRow("zero height, inside") << 10 << 0 << 5 << 5 << 3 << 5 << 0 << 0.5 << 0.5;
        QTest::newRow("zero target height, inside") << 10 << 10 << 5 << 0 << 3 << 0 << 0 << 0.0 << 0.0;
        QTest::newRow("zero size, stretch") << 0 << 0 << 5 << 6 << 4 << 5 << 6 << 1.0 << 1.0;
    }

    void sizeFitInt()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, tw);
        QFETCH(int, th);
        QFETCH(int, mode);
        double sx = -1, sy = -1;
        SizeFit(w, h, tw, th, mode, &sx, &sy);
        QTEST(w, "ew");
        QTEST(h, "eh");
        QTEST(sx, "esx");
        QTEST(sy, "esy");
    }

    void sizeFitDouble_data() { sizeFitInt_data(); }

    void sizeFitDouble()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, tw);
        QFETCH(int, th);
        QFETCH(int, mode);
        QFETCH(int, ew);
        QFETCH(int, eh);
        double dw = w, dh = h, sx = -1, sy = -1;
        SizeFit(dw, dh, tw, th, mode, &sx, &sy);
        // The double form keeps the fraction the integer form truncates.
        QCOMPARE(int(dw), ew);
        QCOMPARE(int(dh + 1e-9), eh);
        QTEST(sx, "esx");
        QTEST(sy, "esy");
    }

    void sizeFitWithoutFactorPointers()
    {
        int w = 200, h = 100;
        SizeFit(w, h, 100, 100, 4);
        QCOMPARE(QSize(w, h), QSize(100, 100));
        double dw = 7, dh = 3;
        SizeFit(dw, dh, 14, 0, 1);
        QCOMPARE(dh, 6.0);
    }
};

QTEST_GUILESS_MAIN(TestUtils)
#include "tst_utils.moc"
