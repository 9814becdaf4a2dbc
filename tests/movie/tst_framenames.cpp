// The names of saved frames: the dialog's proposal, the folder and prefix of a save of all
// frames, and the failure text.
#include "movie/FrameNames.h"

#include <QtTest/QtTest>

class TestFrameNames : public QObject
{
    Q_OBJECT

private slots:
    void proposal_data();
    void proposal();
    void saveAll_data();
    void saveAll();
    void failureText();
};

void TestFrameNames::proposal_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("pngFirst");
    QTest::addColumn<QString>("expected");
    QTest::newRow("a GIF's frame 2 proposes its number 3 as PNG")
        << "/pics/anim.gif" << 2 << true << "/pics/anim_fm3.png";
    QTest::newRow("save-all proposes no number") << "/pics/anim.gif" << -1 << true << "/pics/anim_fm.png";
    QTest::newRow("with GIF first the file keeps its own extension")
        << "/out/anim.gif" << 4 << false << "/out/anim_fm5.gif";
    QTest::newRow("a longer extension is replaced whole")
        << "/pics/anim.jpeg" << 0 << true << "/pics/anim_fm1.png";
    QTest::newRow("a dotted folder with a file without extension")
        << "/pics.old/anim" << 0 << true << "/pics.old/anim_fm1.png";
    QTest::newRow("without extension and GIF first nothing is added")
        << "/pics.old/anim" << 0 << false << "/pics.old/anim_fm1";
    QTest::newRow("only the last extension goes") << "/p/a.b.gif" << 1 << true << "/p/a.b_fm2.png";
}

void TestFrameNames::proposal()
{
    QFETCH(QString, path);
    QFETCH(int, index);
    QFETCH(bool, pngFirst);
    QFETCH(QString, expected);
    QCOMPARE(FrameNames::proposal(path, index, pngFirst), expected);
}

void TestFrameNames::saveAll_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("the accepted proposal names folder and files alike") << "/pics/anim_fm.png"
                                                                        << "anim_fm"
                                                                        << "anim_fm";
    QTest::newRow("another name gets a folder with _fm and files with _") << "/pics/walk.png"
                                                                          << "walk_fm"
                                                                          << "walk_";
}

void TestFrameNames::saveAll()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(QString, prefix);
    const FrameNames::SaveAll names = FrameNames::saveAll(path);
    QCOMPARE(names.folder, folder);
    QCOMPARE(names.prefix, prefix);
}

void TestFrameNames::failureText()
{
    QCOMPARE(FrameNames::failureText("/out/x.png", 1),
             QStringLiteral("Lumovira could not write '/out/x.png'."));
    QCOMPARE(FrameNames::failureText("/out/a_3.png", 4),
             QStringLiteral("Lumovira could not write 4 frames, the first being '/out/a_3.png'."));
}

QTEST_GUILESS_MAIN(TestFrameNames)
#include "tst_framenames.moc"
