#pragma once
// The applications installed for a MIME type, resolved by the freedesktop rules from the
// desktop entries and mimeapps.list files under the XDG config and data folders.
#include "app/DesktopEntry.h"

#include <QList>
#include <QStringList>

namespace XdgApplications {

// The shown applications for any of the given type names (a type and its aliases): the default
// first, then the added associations and the entries that list the type, in folder precedence;
// removed associations left out; each desktop id once. Reads files only, so any thread may call.
QList<DesktopEntry> forMimeType(const QStringList &mimeTypes);

// The entry with this desktop file id, or an invalid one.
DesktopEntry byId(const QString &id);

// The mimeapps.list names of a config folder, first read first: "kde-mimeapps.list" for
// XDG_CURRENT_DESKTOP=KDE, then "mimeapps.list".
QStringList mimeAppsNames();

} // namespace XdgApplications
