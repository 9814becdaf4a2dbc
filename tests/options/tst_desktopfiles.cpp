// The desktop files: the MIME package claims nothing of the system's database (/usr/share/mime):
// only types it lacks, each a kind of one of its image types, and no glob it gives to another
// type; the build tree's entry lists exactly the image types of the extensions FreeImage reads,
// and its Exec and TryExec name the built launcher, quoted by the entry's rules for any path.
#include "app/DesktopEntry.h"
#include "app/ImageFormats.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XdgFixture.h"

#include <FreeImage.h>
#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QSet>
#include <QXmlStreamReader>
#include <QtTest/QtTest>

namespace {

const QString kSystem = QStringLiteral("/usr/share/mime");

struct PackageType
{
    QString name;
    QStringList parents;
    QStringList globs;
};

QVector<PackageType> readPackage(const QString &path)
{
    QVector<PackageType> types;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return types;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == QLatin1String("mime-type"))
            types.append({attributes.value(QLatin1String("type")).toString(), {}, {}});
        else if (types.isEmpty())
            continue;
        else if (xml.name() == QLatin1String("sub-class-of"))
            types.last().parents << attributes.value(QLatin1String("type")).toString();
        else if (xml.name() == QLatin1String("glob"))
            types.last().globs << attributes.value(QLatin1String("pattern")).toString();
    }
    return xml.hasError() ? QVector<PackageType>() : types;
}

// The lines of a file of the system's database, split at the separator.
QVector<QStringList> systemLines(const QString &name, QChar separator)
{
    QVector<QStringList> lines;
    const QList<QByteArray> raw = TestSupport::readFile(kSystem + QLatin1Char('/') + name).split('\n');
    for (const QByteArray &line : raw) {
        if (!line.isEmpty() && !line.startsWith('#'))
            lines << QString::fromUtf8(line).split(separator);
    }
    return lines;
}

// Every type and alias name the system's database knows.
QSet<QString> systemNames()
{
    QSet<QString> names;
    for (const QStringList &line : systemLines(QStringLiteral("types"), QLatin1Char(' ')))
        names << line.first();
    for (const QStringList &line : systemLines(QStringLiteral("aliases"), QLatin1Char(' ')))
        names << line.first();
    return names;
}

// What the viewer reads: the image type of every extension of a format FreeImage reads.
QStringList readTypes()
{
    const QMimeDatabase db;
    QStringList types;
    for (int fif = 0; fif < FreeImage_GetFIFCount(); ++fif) {
        if (!FreeImage_FIFSupportsReading(FREE_IMAGE_FORMAT(fif)))
            continue;
        for (const QString &extension : FI::formatExtensionList(fif)) {
            const QMimeType type =
                db.mimeTypeForFile(QStringLiteral("file.") + extension, QMimeDatabase::MatchExtension);
            if (type.name().startsWith(QLatin1String("image/")) && !types.contains(type.name()))
                types << type.name();
        }
    }
    return types;
}

} // namespace

class TestDesktopFiles : public QObject
{
    Q_OBJECT

    XdgFixture::Folders folders;
    QVector<PackageType> package;

private slots:
    void initTestCase()
    {
        folders = XdgFixture::setUp();
        QVERIFY(!folders.system.isEmpty());
        QVERIFY(XdgFixture::installMimePackage(folders, QStringLiteral(LUMO_MIME_PACKAGE)));
        package = readPackage(QStringLiteral(LUMO_MIME_PACKAGE));
        QVERIFY2(!package.isEmpty(), LUMO_MIME_PACKAGE);
        QVERIFY2(QFileInfo::exists(kSystem + QStringLiteral("/globs2")), "shared-mime-info is missing");
    }

    void theTypesAreNewKindsOfImageTypes_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("parents");
        for (const PackageType &type : qAsConst(package))
            QTest::newRow(qPrintable(type.name)) << type.name << type.parents;
    }

    void theTypesAreNewKindsOfImageTypes()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, parents);
        static const QSet<QString> known = systemNames();
        QVERIFY2(type.startsWith(QLatin1String("image/x-")), qPrintable(type));
        QVERIFY2(!known.contains(type), "the system has this type already");
        QVERIFY(!parents.isEmpty());
        for (const QString &parent : parents) {
            QVERIFY2(parent.startsWith(QLatin1String("image/")) && known.contains(parent),
                     qPrintable(parent));
        }
    }

    void theGlobsAreNoOtherTypes_data()
    {
        QTest::addColumn<QString>("glob");
        QTest::addColumn<QString>("type");
        for (const PackageType &type : qAsConst(package)) {
            for (const QString &glob : type.globs)
                QTest::newRow(qPrintable(glob + QStringLiteral(" of ") + type.name)) << glob << type.name;
        }
    }

    void theGlobsAreNoOtherTypes()
    {
        QFETCH(QString, glob);
        QFETCH(QString, type);
        // weight:type:glob[:flags]; patterns match without regard to case unless flagged.
        for (const QStringList &line : systemLines(QStringLiteral("globs2"), QLatin1Char(':'))) {
            if (line.size() >= 3 && line.at(2).compare(glob, Qt::CaseInsensitive) == 0)
                QVERIFY2(line.at(1) == type, qPrintable(glob + QStringLiteral(" is ") + line.at(1)));
        }
        QCOMPARE(QMimeDatabase()
                     .mimeTypeForFile(QStringLiteral("file") + glob.mid(1), QMimeDatabase::MatchExtension)
                     .name(),
                 type);
    }

    void theEntryListsExactlyTheTypesTheViewerReads()
    {
        const DesktopEntry entry = DesktopEntry::load(QStringLiteral(LUMO_DESKTOP_ENTRY), QString());
        QVERIFY(entry.isValid());
        QStringList listed = entry.mimeTypes;
        QStringList read = readTypes();
        for (const PackageType &type : qAsConst(package))
            QVERIFY2(read.contains(type.name), qPrintable(type.name));
        listed.sort();
        read.sort();
        QCOMPARE(listed, read);
    }

    void theBuiltEntryStartsTheBuiltLauncher()
    {
        const DesktopEntry entry = DesktopEntry::load(QStringLiteral(LUMO_DESKTOP_ENTRY), QString());
        const QString launcher =
            QDir(qEnvironmentVariable("LUMO_BIN_DIR")).filePath(QStringLiteral("Lumovira"));
        QCOMPARE(DesktopEntry::execArguments(entry.exec, QStringLiteral("/a b.png")),
                 (QStringList{launcher, QStringLiteral("/a b.png")}));
        QCOMPARE(entry.tryExec, launcher);
    }

    void execNamesAnyProgramPath_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("line"); // the Exec line as the file holds it
        QTest::newRow("a folder with blanks") << "/opt/my apps/Lumovira"
                                              << "Exec=\"/opt/my apps/Lumovira\" %F";
        QTest::newRow("quotes, a backquote and a dollar")
            << "/opt/\"odd\" `x` $HOME/Lumovira"
            << "Exec=\"/opt/\\\\\"odd\\\\\" \\\\`x\\\\` \\\\$HOME/Lumovira\" %F";
        QTest::newRow("a backslash") << "/opt/back\\slash/Lumovira"
                                     << "Exec=\"/opt/back\\\\\\\\slash/Lumovira\" %F";
        // The desktops read field codes in the whole line, inside quotes too.
        QTest::newRow("a percent sign that is no field code") << "/opt/100%F/Lumovira"
                                                              << "Exec=\"/opt/100%%F/Lumovira\" %F";
    }

    void execNamesAnyProgramPath()
    {
        QFETCH(QString, program);
        const QString dir = TestSupport::makeTempDir(QStringLiteral("entry"));
        const QString output = dir + QStringLiteral("/lumovira.desktop");
        const QString script = dir + QStringLiteral("/write.cmake");
        // Bracket arguments take the paths as they stand.
        const QByteArray call = "lumo_desktop_entry(\"" LUMO_DESKTOP_TEMPLATE "\" [==[" +
                                QFile::encodeName(output) + "]==] [==[" + program.toUtf8() + "]==])\n";
        QVERIFY(
            !TestSupport::writeFile(script, "include(\"" LUMO_DESKTOP_ENTRY_SCRIPT "\")\n" + call).isEmpty());
        QProcess cmake;
        cmake.start(QStringLiteral(LUMO_CMAKE), {QStringLiteral("-P"), script});
        QVERIFY(cmake.waitForFinished(30000));
        QVERIFY2(cmake.exitCode() == 0, cmake.readAllStandardError().constData());
        QFETCH(QString, line);
        QVERIFY2(QString::fromUtf8(TestSupport::readFile(output)).split(QLatin1Char('\n')).contains(line),
                 qPrintable(line));
        const DesktopEntry entry = DesktopEntry::load(output, QString());
        QCOMPARE(entry.tryExec, program);
        // This program's own reader keeps a quoted argument's %% as it stands.
        if (!program.contains(QLatin1Char('%')))
            QCOMPARE(DesktopEntry::execArguments(entry.exec, QStringLiteral("/f.png")),
                     (QStringList{program, QStringLiteral("/f.png")}));
    }
};

QTEST_MAIN(TestDesktopFiles)
#include "tst_desktopfiles.moc"
