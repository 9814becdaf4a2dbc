#include "tests/support/XdgFixture.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPair>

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

QString argsFile(const Folders &folders, const QString &id)
{
    return folders.system + QStringLiteral("/") + id + QStringLiteral(".args");
}

bool writeRecordingApplications(const Folders &folders)
{
    const QString sys = folders.system + QStringLiteral("/applications/");
    if (TestSupport::writeFile(sys + QStringLiteral("lumovira.desktop"), viewerEntry()).isEmpty())
        return false;
    const QList<QPair<QString, QByteArray>> apps{{QStringLiteral("editor-a"), "Editor A"},
                                                 {QStringLiteral("viewer-b"), "Viewer B"}};
    for (const auto &app : apps) {
        const QString script = folders.system + QStringLiteral("/") + app.first + QStringLiteral(".sh");
        const QByteArray body = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                QFile::encodeName(argsFile(folders, app.first)) + "\"\n";
        if (TestSupport::writeFile(script, body).isEmpty() ||
            !QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return false;
        const QByteArray exec = QFile::encodeName(script) + " %f";
        if (TestSupport::writeFile(sys + app.first + QStringLiteral(".desktop"),
                                   entry(app.second, exec, "image/jpeg;", "Icon=" + app.first.toUtf8()))
                .isEmpty())
            return false;
        QImage icon(16, 16, QImage::Format_ARGB32);
        icon.fill(app.first == QLatin1String("editor-a") ? QColor(200, 10, 20) : QColor(10, 20, 200));
        const QString icons = folders.system + QStringLiteral("/icons/hicolor/16x16/apps/");
        if (!QDir().mkpath(icons) || !icon.save(icons + app.first + QStringLiteral(".png")))
            return false;
    }
    return true;
}

bool installMimePackage(const Folders &folders, const QString &package)
{
    const QString dir = folders.home + QStringLiteral("/mime/packages");
    return QDir().mkpath(dir) && QFile::copy(package, dir + QLatin1Char('/') + QFileInfo(package).fileName());
}

} // namespace XdgFixture
