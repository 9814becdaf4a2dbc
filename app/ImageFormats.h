#pragma once
// The extensions and name filters of every format FreeImage knows, read from FreeImage at run
// time, and the general image file loader.
#include "app/FImage.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace FI {
// Comma-separated extensions of one format; empty for a number FreeImage does not know.
QString formatExtensions(int format);
QStringList formatExtensionList(int format);
// Extensions of all formats by format number; repeats stay.
QStringList allExtensions();
QStringList allNameFilters();
QStringList nameFiltersOfFormat(int format);
} // namespace FI

// Decodes a file, or a Qt resource (":/..."), by its content, else by its name. isCanceled,
// when set, is asked while the file is read and stops the load. Null when nothing decoded.
FImage loadFImage(const QString &path, const std::function<bool()> &isCanceled = {});
