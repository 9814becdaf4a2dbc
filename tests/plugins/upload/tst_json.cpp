// The plug-in's lenient JSON reader: separators, repeated keys, unclosed containers, number
// types, string escapes, literals, trailing text and the nesting bound.
#include "plugins/upload/Json.h"

#include <QtTest/QtTest>

class TestJson : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<bool>("success");
        const QVariantMap twoMembers{{QStringLiteral("a"), qulonglong(1)},
                                     {QStringLiteral("b"), qulonglong(2)}};
        const QVariantList oneTwoThree{qulonglong(1), qulonglong(2), qulonglong(3)};
        QTest::newRow("a null string is no value and no failure") << QString() << QVariant() << true;
        QTest::newRow("an empty string fails") << QString(QLatin1String("")) << QVariant() << false;
        QTest::newRow("doubled commas and one before the brace")
            << "{\"a\":1,,\"b\":2,}" << QVariant(twoMembers) << true;
        QTest::newRow("no comma between two members") << "{\"a\":1 \"b\":2}" << QVariant(twoMembers) << true;
        QTest::newRow("an array with a missing and a doubled comma")
            << "[1 2,,3]" << QVariant(oneTwoThree) << true;
        QTest::newRow("a leading comma in an array") << "[,1,2,3]" << QVariant(oneTwoThree) << true;
        QTest::newRow("a repeated key keeps the second value")
            << "{\"a\":1,\"a\":\"two\"}"
            << QVariant(QVariantMap{{QStringLiteral("a"), QStringLiteral("two")}}) << true;
        QTest::newRow("an unclosed object fails as an empty map")
            << "{\"a\":1" << QVariant(QVariantMap()) << false;
        QTest::newRow("an unclosed array fails as an empty list")
            << "[1,2" << QVariant(QVariantList()) << false;
        QTest::newRow("an array that ends in the object's brace fails the whole object")
            << "{\"a\":[1,2,}" << QVariant(QVariantMap()) << false;
        QTest::newRow("1.5 is a double") << "1.5" << QVariant(1.5) << true;
        QTest::newRow("2e3 is a double") << "2e3" << QVariant(2000.0) << true;
        QTest::newRow("-7 is a signed integer") << "-7" << QVariant(qlonglong(-7)) << true;
        QTest::newRow("7 is an unsigned integer") << "7" << QVariant(qulonglong(7)) << true;
        QTest::newRow("a number that does not convert is 0 of its type")
            << "1-2" << QVariant(qulonglong(0)) << true;
        QTest::newRow("a \\u escape is one character")
            << "\"caf\\u00e9\"" << QVariant(QStringLiteral("caf\u00e9")) << true;
        QTest::newRow("an unknown escape is dropped")
            << "\"a\\qb\"" << QVariant(QStringLiteral("ab")) << true;
        QTest::newRow("the simple escapes")
            << "\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"" << QVariant(QStringLiteral("\"\\/\b\f\n\r\t")) << true;
        QTest::newRow("a cut \\u escape fails") << "\"\\u00" << QVariant() << false;
        QTest::newRow("a backslash at the end fails") << "\"abc\\" << QVariant() << false;
        QTest::newRow("an unclosed string fails") << "\"abc" << QVariant() << false;
        QTest::newRow("true, false and null")
            << "[true,false,null]" << QVariant(QVariantList{true, false, QVariant()}) << true;
        QTest::newRow("a capitalised literal fails") << "True" << QVariant() << false;
        QTest::newRow("a shortened literal fails") << "[nul]" << QVariant(QVariantList()) << false;
        QTest::newRow("whitespace before and text after the value")
            << " \t\r\n{\"a\":1} trailing ][" << QVariant(QVariantMap{{QStringLiteral("a"), qulonglong(1)}})
            << true;
    }
    void parse()
    {
        QFETCH(QString, json);
        QFETCH(QVariant, expected);
        QFETCH(bool, success);
        bool ok = !success;
        const QVariant value = Json::parse(json, ok);
        QCOMPARE(ok, success);
        QCOMPARE(value.userType(), expected.userType());
        QCOMPARE(value, expected);
    }

    void nesting_data()
    {
        QTest::addColumn<int>("levels");
        QTest::addColumn<bool>("success");
        QTest::newRow("256 levels are read") << 256 << true;
        QTest::newRow("257 levels fail") << 257 << false;
    }
    void nesting()
    {
        QFETCH(int, levels);
        QFETCH(bool, success);
        const QString json = QString(levels, QLatin1Char('[')) + QString(levels, QLatin1Char(']'));
        bool ok = !success;
        const QVariant value = Json::parse(json, ok);
        QCOMPARE(ok, success);
        QCOMPARE(value.userType(), int(QMetaType::QVariantList));
        QCOMPARE(value.toList().isEmpty(), !success);
    }

    void aHundredThousandOpeningBracketsFailWithoutACrash()
    {
        bool ok = true;
        const QVariant value = Json::parse(QString(100000, QLatin1Char('[')), ok);
        QVERIFY(!ok);
        QCOMPARE(value, QVariant(QVariantList()));
    }
};

QTEST_MAIN(TestJson)
#include "tst_json.moc"
