#pragma once
#include <QString>

namespace PathUtil {

// folder + separator + name; the separator is not doubled.
QString join(const QString &folder, const QString &name);

// Less-than of file names in folder listings: "img2.jpg" before "img10.jpg". A strict weak
// ordering, so it is safe for sorting.
bool naturalCompare(QString a, QString b);

// The order of folder listings: natural order, and names it cannot tell apart ("a.jpg",
// "a.png", "A.jpg") in exact, case-sensitive order, so a listing always comes out the same.
// Negative, zero or positive, like QString::compare.
int listingOrder(const QString &a, const QString &b);

} // namespace PathUtil
