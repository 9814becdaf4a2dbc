#pragma once
// The HTML of the window's notices in the info box: the default-viewer question, the lost
// formats notice, and the two notices about a folder the viewer may not read. Their links are
// the options mediator's "pref:" commands. Folder names are escaped here.
#include <QString>

namespace Notices {
QString askDefault();
QString assocLost();
// The folder's thumbnails cannot be shown.
QString sandboxInfo(const QString &dirName);
// The folder cannot be browsed.
QString browseDenied(const QString &dirName);
} // namespace Notices
