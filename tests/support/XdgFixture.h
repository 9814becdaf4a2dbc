#pragma once
// A private desktop for tests of applications and file associations: XDG data and config
// folders of its own with the system's MIME database linked in, XDG_CURRENT_DESKTOP set, and
// the viewer's entry beside two other applications.
#include <QByteArray>
#include <QString>

namespace XdgFixture {

struct Folders
{
    QString home;   // XDG_DATA_HOME
    QString system; // the one XDG_DATA_DIRS folder
    QString config; // XDG_CONFIG_HOME
};

// The desktop named by XDG_CURRENT_DESKTOP: its own file is "lumo-mimeapps.list".
constexpr const char *desktop = "Lumo";

// Points the XDG variables at fresh folders under the test's temporary root; call before the
// first QMimeDatabase or QStandardPaths use. Empty folders when the MIME database cannot be
// linked.
Folders setUp(const QString &name = QStringLiteral("xdg"));

// The text of an application's desktop entry with one desktop action.
QByteArray entry(const QByteArray &name, const QByteArray &exec, const QByteArray &mime,
                 const QByteArray &extra = QByteArray());
// The viewer's entry for image/jpeg, image/png, image/tiff, image/x-canon-cr2 and
// image/x-nikon-nef.
QByteArray viewerEntry(const QByteArray &extra = QByteArray());
// Writes "lumovira.desktop" (viewerEntry), "zed.desktop" ("Zed Viewer", image/jpeg, icon
// "zed-icon") and "paint.desktop" (image/png) into the system's applications folder.
bool writeApplications(const Folders &folders);
// Writes "lumovira.desktop" (viewerEntry), "editor-a.desktop" ("Editor A") and
// "viewer-b.desktop" ("Viewer B"), both for image/jpeg with an icon, into the system's
// applications folder. Each runs a script that writes its arguments, one a line, to
// argsFile(folders, id).
bool writeRecordingApplications(const Folders &folders);
QString argsFile(const Folders &folders, const QString &id);

// Copies a shared-mime-info package into the user's MIME folder, where the toolkit reads it
// beside the system's database.
bool installMimePackage(const Folders &folders, const QString &package);

} // namespace XdgFixture
