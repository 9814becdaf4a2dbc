#include "tests/support/XdgFixture.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace XdgFixture {

Folders setUp(const QString &name)
{
    const QString root = TestSupport::makeTempDir(name);
    Folders folders{root + QStringLiteral("/data"), root + QStringLiteral("/share"),
                    root + QStringLiteral("/config")};
    qputenv("XDG_DATA_HOME", QFile::encodeName(folders.home));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(folders.system));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folders.config));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(root + QStringLiteral("/etc-xdg")));
    qputenv("XDG_CURRENT_DESKTOP", desktop);
    // The MIME database is found through XDG_DATA_DIRS as well.
    QDir().mkpath(folders.system);
    if (!QFile::link(QStringLiteral("/usr/share/mime"), folders.system + QStringLiteral("/mime")))
        return Folders();
    return folders;
}

QByteArray entry(const QByteArray &name, const QByteArray &exec, const QByteArray &mime,
                 const QByteArray &extra)
{
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\nMimeType=" + mime +
           "\n" + extra + "\n[Desktop Action new]\nName=Other\nExec=other\n";
}

QByteArray viewerEntry(const QByteArray &extra)
{
    return entry("Lumovira Image Viewer", "/opt/lumovira/Lumovira %F",
                 "image/jpeg;image/png;image/tiff;image/x-canon-cr2;image/x-nikon-nef;", extra);
}

bool writeApplications(const Folders &folders)
{
    const QString sys = folders.system + QStringLiteral("/applications/");
    return !TestSupport::writeFile(sys + QStringLiteral("lumovira.desktop"), viewerEntry()).isEmpty() &&
           !TestSupport::writeFile(sys + QStringLiteral("zed.desktop"),
                                   entry("Zed Viewer", "zed --view %U", "image/jpeg;", "Icon=zed-icon"))
                .isEmpty() &&
           !TestSupport::writeFile(sys + QStringLiteral("paint.desktop"),
                                   entry("paint", "paint %F", "image/png;"))
                .isEmpty();
}

bool installMimePackage(const Folders &folders, const QString &package)
{
    const QString dir = folders.home + QStringLiteral("/mime/packages");
    return QDir().mkpath(dir) && QFile::copy(package, dir + QLatin1Char('/') + QFileInfo(package).fileName());
}

} // namespace XdgFixture
