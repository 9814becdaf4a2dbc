#pragma once
#include <QString>

namespace PathUtil {

// folder + separator + name; the separator is not doubled.
QString join(const QString &folder, const QString &name);

// Less-than of file names in folder listings: "img2.jpg" before "img10.jpg". A strict weak
// ordering, so it is safe for sorting.
bool naturalCompare(QString a, QString b);

} // namespace PathUtil
