#pragma once
// Whether a folder can be listed. A seam, so that tests running as root (where every folder
// reads) can make a folder unreadable.
#include <QString>

#include <functional>

namespace FolderAccess {
bool isReadable(const QString &path);
// Replaces the probe; an empty function restores QFileInfo::isReadable. Not thread-safe: set
// it while no database work runs.
void setReadableProbe(std::function<bool(const QString &)> probe);
} // namespace FolderAccess
