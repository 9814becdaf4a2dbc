#pragma once
// Application icons from the freedesktop icon theme folders, as plain images so that they can
// be found and loaded on any thread.
#include <QImage>
#include <QString>

namespace XdgIcons {

// The file for a desktop entry's Icon value (an absolute path or an icon name), preferring the
// given size; an empty string when no theme folder has it.
QString findIconFile(const QString &icon, int size);

// The icon as a size x size ARGB32 image, scaled and centred; null when none is found.
QImage loadIcon(const QString &icon, int size);

} // namespace XdgIcons
