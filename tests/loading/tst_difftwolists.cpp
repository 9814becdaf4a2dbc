#include "loading/DiffTwoLists.h"

#include <QStringList>
#include <QtTest/QtTest>

namespace {

// Records every handler call with the other list's position at that moment.
class RecordingDiff : public DiffTwoListsA
{
public:
    RecordingDiff(QStringList first, QStringList second, int stopAfter)
        : first(std::move(first))
        , second(std::move(second))
        , stopAfter(stopAfter)
    {}
    QStringList calls;
    int compares = 0;

protected:
    int sizeFirst() override { return first.size(); }
    int sizeSecond() override { return second.size(); }
    int compare(int i, int j) override
    {
        ++compares;
        return QString::compare(first.at(i), second.at(j));
    }
    bool onlyInFirst(int i) override
    {
        calls << QStringLiteral("first %1 %2 at %3").arg(i).arg(first.at(i)).arg(posSecond);
        return calls.size() != stopAfter;
    }
    bool onlyInSecond(int j) override
    {
        calls << QStringLiteral("second %1 %2 at %3").arg(j).arg(second.at(j)).arg(posFirst);
        return calls.size() != stopAfter;
    }

private:
    const QStringList first;
    const QStringList second;
    const int stopAfter;
};

} // namespace

class TestDiffTwoLists : public QObject
{
    Q_OBJECT
private slots:
    void diff_data()
    {
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("second");
        QTest::addColumn<int>("stopAfter");
        QTest::addColumn<QStringList>("calls");
        const QStringList none;
        QTest::newRow("both empty") << none << none << 0 << none;
        QTest::newRow("empty first") << none << QStringList{"a", "b"} << 0
                                     << QStringList{"second 0 a at 0", "second 1 b at 1"};
        QTest::newRow("empty second")
            << QStringList{"a", "b"} << none << 0 << QStringList{"first 0 a at 0", "first 1 b at 1"};
        QTest::newRow("identical") << QStringList{"a", "b", "c"} << QStringList{"a", "b", "c"} << 0 << none;
        QTest::newRow("one changed") << QStringList{"a", "b", "d"} << QStringList{"a", "c", "d"} << 0
                                     << QStringList{"first 1 b at 1", "second 1 c at 2"};
        QTest::newRow("interleaved") << QStringList{"b", "d"} << QStringList{"a", "c", "e"} << 0
                                     << QStringList{"second 0 a at 0", "first 0 b at 1", "second 1 c at 1",
                                                    "first 1 d at 2", "second 2 e at 2"};
        QTest::newRow("duplicates pair one to one")
            << QStringList{"a", "a", "b"} << QStringList{"a", "b", "b"} << 0
            << QStringList{"first 1 a at 1", "second 2 b at 3"};
        QTest::newRow("case matters")
            << QStringList{"A"} << QStringList{"a"} << 0 << QStringList{"first 0 A at 0", "second 0 a at 1"};
        QTest::newRow("stop in the walk")
            << QStringList{"a", "b", "d"} << QStringList{"a", "c", "d"} << 1 << QStringList{"first 1 b at 1"};
        QTest::newRow("stop in the tail")
            << QStringList{"a", "b", "c"} << none << 2 << QStringList{"first 0 a at 0", "first 1 b at 1"};
    }

    void diff()
    {
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        QFETCH(int, stopAfter);
        QFETCH(QStringList, calls);
        RecordingDiff walk(first, second, stopAfter);
        walk.diff();
        QCOMPARE(walk.calls, calls);
        QVERIFY(walk.compares <= first.size() + second.size());

        // The walk starts afresh every time.
        walk.calls.clear();
        walk.diff();
        QCOMPARE(walk.calls, calls);
    }
};

QTEST_GUILESS_MAIN(TestDiffTwoLists)
#include "tst_difftwolists.moc"
