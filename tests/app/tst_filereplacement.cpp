// Replacing a file in one rename: a link's target is rewritten and the link stays, the mode bits,
// owner and group are kept exactly, the leftovers of a killed rewrite of the same file are removed
// before the next one while those of a running one and of other files stay, and an uncommitted
// rewrite leaves nothing behind.
#include "app/FileReplacement.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Rewrites path with bytes through a replacement.
bool replace(const QString &path, const QByteArray &bytes)
{
    FileReplacement replacement(path);
    return replacement.open() && write(replacement.temporary(), bytes) && replacement.commit();
}

struct stat statOf(const QString &path)
{
    struct stat st = {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

QStringList everything(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The id of a process that has ended.
qint64 endedProcess()
{
    QProcess p;
    p.start(QStringLiteral("true"), QStringList());
    p.waitForFinished();
    return p.processId() ? p.processId() : 999999;
}

} // namespace

class TestFileReplacement : public QObject
{
    Q_OBJECT

private slots:
    void modeIsKeptExactly_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("read-only for everyone") << 0444;
        QTest::newRow("owner writes, group reads") << 0640;
        QTest::newRow("private") << 0600;
        QTest::newRow("executable") << 0755;
        QTest::newRow("writable for everyone") << 0666;
        QTest::newRow("set-group-id") << 02644;
    }
    void modeIsKeptExactly()
    {
        QFETCH(int, mode);
        const QString path = TestSupport::makeTempDir() + "/a.jpg";
        QVERIFY(write(path, "before"));
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
        const struct stat before = statOf(path);
        QVERIFY(replace(path, "after"));
        QCOMPARE(contents(path), QByteArray("after"));
        const struct stat after = statOf(path);
        QCOMPARE(int(after.st_mode & 07777), mode);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
    }

    void ownerAndGroupAreKeptWhereAllowed()
    {
        if (::geteuid() != 0)
            QSKIP("only a privileged process may give a file away");
        const QString path = TestSupport::makeTempDir() + "/a.jpg";
        QVERIFY(write(path, "before"));
        QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0444), 0);
        QVERIFY(replace(path, "after"));
        const struct stat after = statOf(path);
        QCOMPARE(int(after.st_uid), 65534);
        QCOMPARE(int(after.st_gid), 65534);
        QCOMPARE(int(after.st_mode & 07777), 0444);
    }

    void linkTargetIsRewrittenAndTheLinkStays_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("pointsAt");
        QTest::newRow("a relative link in the same folder") << "link.jpg"
                                                            << "photo.jpg";
        QTest::newRow("a link into another folder") << "link.jpg"
                                                    << "elsewhere/photo.jpg";
        QTest::newRow("a link to a link") << "link.jpg"
                                          << "middle.jpg";
    }
    void linkTargetIsRewrittenAndTheLinkStays()
    {
        QFETCH(QString, link);
        QFETCH(QString, pointsAt);
        const QString dir = TestSupport::makeTempDir();
        QVERIFY(QDir(dir).mkpath("elsewhere"));
        const QString photo = pointsAt == "middle.jpg" ? dir + "/photo.jpg" : dir + "/" + pointsAt;
        QVERIFY(write(photo, "before"));
        QCOMPARE(::chmod(QFile::encodeName(photo).constData(), 0640), 0);
        if (pointsAt == "middle.jpg")
            QVERIFY(QFile::link("photo.jpg", dir + "/middle.jpg"));
        QCOMPARE(::symlink(QFile::encodeName(pointsAt).constData(),
                           QFile::encodeName(dir + "/" + link).constData()),
                 0);
        FileReplacement replacement(dir + "/" + link);
        QCOMPARE(replacement.target(), QFileInfo(photo).canonicalFilePath());
        QVERIFY(replacement.open());
        QCOMPARE(QFileInfo(replacement.temporary()).absolutePath(), QFileInfo(photo).canonicalPath());
        QVERIFY(write(replacement.temporary(), "after"));
        QVERIFY(replacement.commit());
        QVERIFY(QFileInfo(dir + "/" + link).isSymLink());
        QCOMPARE(QFileInfo(dir + "/" + link).symLinkTarget(),
                 QFileInfo(dir + "/" + pointsAt).absoluteFilePath());
        QCOMPARE(contents(photo), QByteArray("after"));
        QCOMPARE(int(statOf(photo).st_mode & 07777), 0640);
    }

    void leftoversOfAKilledRewriteAreRemoved_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("leftover");
        QTest::addColumn<bool>("removed");
        const QString prefix = FileReplacement::temporaryPrefix("a.jpg");
        const QString ended = QString::number(endedProcess());
        const QString running = QString::number(QCoreApplication::applicationPid());
        QTest::newRow("a killed process's temporary") << "a.jpg" << prefix + ended + "-Ab12Cd" << true;
        QTest::newRow("a temporary killed while the saving library wrote it")
            << "a.jpg" << prefix + ended + "-Ab12Cd.xY34zW" << true;
        QTest::newRow("the temporary of a process still running") << "a.jpg" << prefix + "1-Ab12Cd" << false;
        QTest::newRow("this process's own") << "a.jpg" << prefix + running + "-Ab12Cd" << false;
        QTest::newRow("a killed rewrite of another file")
            << "a.jpg" << FileReplacement::temporaryPrefix("b.jpg") + ended + "-Ab12Cd" << false;
        QTest::newRow("a hidden file of the user's") << "a.jpg"
                                                     << ".a.jpg.notes" << false;
        QTest::newRow("a name that only starts like a temporary") << "a.jpg" << prefix + "x-Ab12Cd" << false;
        QTest::newRow("a file name with wildcard characters")
            << "a[1]*.jpg" << FileReplacement::temporaryPrefix("a[1]*.jpg") + ended + "-Ab12Cd" << true;
        QTest::newRow("a file whose name is a wildcard for another's")
            << "a?jpg" << prefix + ended + "-Ab12Cd" << false;
    }
    void leftoversOfAKilledRewriteAreRemoved()
    {
        QFETCH(QString, file);
        QFETCH(QString, leftover);
        QFETCH(bool, removed);
        const QString dir = TestSupport::makeTempDir();
        const QString path = dir + "/" + file;
        QVERIFY(write(path, "before"));
        QVERIFY(write(dir + "/" + leftover, QByteArray(4096, 'x')));
        QVERIFY(replace(path, "after"));
        QCOMPARE(contents(path), QByteArray("after"));
        QStringList expected = removed ? QStringList{file} : QStringList{leftover, file};
        expected.sort();
        QCOMPARE(everything(dir), expected);
    }

    void uncommittedRewriteLeavesNothing()
    {
        const QString dir = TestSupport::makeTempDir();
        const QString path = dir + "/a.jpg";
        QVERIFY(write(path, "before"));
        {
            FileReplacement replacement(path);
            QVERIFY(replacement.open());
            QVERIFY(replacement.temporary().startsWith(dir + "/" + FileReplacement::temporaryPrefix(path)));
            QVERIFY(write(replacement.temporary(), "half"));
        }
        QCOMPARE(everything(dir), QStringList{"a.jpg"});
        QCOMPARE(contents(path), QByteArray("before"));
    }

    void unwritableFolderFailsToOpen()
    {
        FileReplacement replacement(TestSupport::makeTempDir() + "/gone/a.jpg");
        QVERIFY(!replacement.open());
        QVERIFY(replacement.temporary().isEmpty());
    }
};

QTEST_MAIN(TestFileReplacement)
#include "tst_filereplacement.moc"
