#include "loading/NavHistory.h"

#include <QtTest/QtTest>

// Steps are "dir:F", "item:N", "back" and "forw"; each back and forw adds "F|N" to the
// results, with "F|-" for a place without a file.
class TestNavHistory : public QObject
{
    Q_OBJECT

    static QStringList play(NavHistory &history, const QStringList &steps)
    {
        QStringList results;
        for (const QString &step : steps) {
            if (step.startsWith(QLatin1String("dir:"))) {
                history.pushDir(step.mid(4));
            } else if (step.startsWith(QLatin1String("item:"))) {
                history.pushItem(step.mid(5));
            } else {
                const NavHistory::Place place =
                    step == QLatin1String("back") ? history.back() : history.forw();
                results << place.first + QLatin1Char('|') +
                               (place.second.isNull() ? QStringLiteral("-") : place.second);
            }
        }
        return results;
    }

    static QStringList visitsOfCurrent(const NavHistory &history)
    {
        QStringList names;
        if (history.dirIndex() >= 0)
            for (const NavHistory::Item *item : history.entries()[history.dirIndex()].visits)
                names << item->name;
        return names;
    }

private slots:
    void steps_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("results");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QStringList>("visits"); // of the current entry
        QTest::addColumn<bool>("hasBack");
        QTest::addColumn<bool>("hasForw");
        const QStringList none;

        QTest::newRow("empty") << none << none << none << none << false << false;
        QTest::newRow("same folder twice")
            << QStringList{"dir:A", "dir:A"} << none << QStringList{"A"} << none << false << false;
        QTest::newRow("A, B, A") << QStringList{"dir:A", "dir:B", "dir:A"} << none
                                 << QStringList{"A", "B", "A"} << none << true << false;
        QTest::newRow("same file twice") << QStringList{"dir:A", "item:a", "item:a"} << none
                                         << QStringList{"A"} << QStringList{"a"} << false << false;
        QTest::newRow("a, b, a") << QStringList{"dir:A", "item:a", "item:b", "item:a"} << none
                                 << QStringList{"A"} << QStringList{"a", "b", "a"} << true << false;
        QTest::newRow("back then a new file cuts forward")
            << QStringList{"dir:A", "item:a1", "item:a2", "back", "item:a3"} << QStringList{"A|a1"}
            << QStringList{"A"} << QStringList{"a1", "a3"} << true << false;
        QTest::newRow("back and forw return to the same file")
            << QStringList{"dir:A", "item:a1", "item:a2", "back", "forw"} << QStringList{"A|a1", "A|a2"}
            << QStringList{"A"} << QStringList{"a1", "a2"} << true << false;
        QTest::newRow("back crosses to the last file of the previous folder")
            << QStringList{"dir:A", "item:a1", "item:a2", "dir:B", "item:b1", "back"} << QStringList{"A|a2"}
            << QStringList{"A", "B"} << QStringList{"a1", "a2"} << true << true;
        QTest::newRow("forw crosses to the first file of the next folder")
            << QStringList{"dir:A", "item:a1", "dir:B", "item:b1", "item:b2", "back", "back", "forw"}
            << QStringList{"B|b1", "A|a1", "B|b1"} << QStringList{"A", "B"} << QStringList{"b1", "b2"} << true
            << true;
        QTest::newRow("folder without files")
            << QStringList{"dir:A", "item:a1", "dir:E", "dir:C", "item:c1", "back"} << QStringList{"E|-"}
            << QStringList{"A", "E", "C"} << none << true << true;
        QTest::newRow("back over a folder without files")
            << QStringList{"dir:A", "item:a1", "dir:E", "dir:C", "item:c1", "back", "back"}
            << QStringList{"E|-", "A|a1"} << QStringList{"A", "E", "C"} << QStringList{"a1"} << false << true;
        QTest::newRow("back at the first place stays")
            << QStringList{"dir:A", "item:a1", "back"} << QStringList{"A|a1"} << QStringList{"A"}
            << QStringList{"a1"} << false << false;
        QTest::newRow("forw at the newest place stays")
            << QStringList{"dir:A", "item:a1", "item:a2", "forw"} << QStringList{"A|a2"} << QStringList{"A"}
            << QStringList{"a1", "a2"} << true << false;
        QTest::newRow("new folder after back drops later folders")
            << QStringList{"dir:A", "item:a1", "item:a2", "dir:B", "item:b1", "back", "back", "dir:C"}
            << QStringList{"A|a2", "A|a1"} << QStringList{"A", "C"} << none << true << false;
        QTest::newRow("new folder after back cuts the visits")
            << QStringList{"dir:A", "item:a1", "item:a2", "back", "dir:C", "back"}
            << QStringList{"A|a1", "A|a1"} << QStringList{"A", "C"} << QStringList{"a1"} << false << true;
        QTest::newRow("new file after crossing back drops later folders")
            << QStringList{"dir:A", "item:a1", "dir:B", "item:b1", "back", "item:a2"} << QStringList{"A|a1"}
            << QStringList{"A"} << QStringList{"a1", "a2"} << true << false;
        QTest::newRow("empty name is not recorded")
            << QStringList{"dir:A", "item:"} << none << QStringList{"A"} << none << false << false;
        QTest::newRow("file without folder is not recorded")
            << QStringList{"item:a", "back", "forw"} << QStringList{"|-", "|-"} << none << none << false
            << false;
    }

    void steps()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, results);
        QFETCH(QStringList, folders);
        QFETCH(QStringList, visits);
        NavHistory history;
        QCOMPARE(play(history, steps), results);
        QStringList seen;
        for (const NavHistory::Entry &entry : history.entries())
            seen << entry.folder;
        QCOMPARE(seen, folders);
        QCOMPARE(visitsOfCurrent(history), visits);
        QTEST(history.hasBack(), "hasBack");
        QTEST(history.hasForw(), "hasForw");
        QVERIFY(history.itemIndex() >= -1);
        if (history.dirIndex() >= 0)
            QVERIFY(history.itemIndex() < int(history.entries()[history.dirIndex()].visits.size()));
    }

    void repeatedFileSharesItsItem()
    {
        NavHistory history;
        play(history, {"dir:A", "item:a", "item:b", "item:a"});
        const NavHistory::Entry &entry = history.entries().front();
        QCOMPARE(entry.items.size(), size_t(2));
        QCOMPARE(entry.visits.size(), size_t(3));
        QCOMPARE(entry.visits[0], entry.visits[2]);
        QCOMPARE(history.itemIndex(), 2);
    }

    void cutVisitsKeepTheirItems()
    {
        NavHistory history;
        play(history, {"dir:A", "item:a1", "item:a2", "back", "item:a3"});
        const NavHistory::Entry &entry = history.entries().front();
        QCOMPARE(entry.visits.size(), size_t(2));
        QCOMPARE(entry.items.size(), size_t(3));
    }
};

QTEST_GUILESS_MAIN(TestNavHistory)
#include "tst_navhistory.moc"
