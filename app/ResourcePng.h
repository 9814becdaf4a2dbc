#pragma once
// The program's own PNG files (the resources' icons and masks), read by Qt's built-in PNG
// reader. A reader left to find a file's format loads every image plug-in installed to ask
// each whether it reads PNG: at start that is several libraries on the way to the window.
#include <QImage>
#include <QPixmap>
#include <QString>

namespace ResourcePng {

// The image of the PNG file at path; null when it is missing or no PNG.
QImage read(const QString &path);
// The same as a pixmap, for icons.
QPixmap pixmap(const QString &path);

} // namespace ResourcePng
