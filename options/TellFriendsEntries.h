#pragma once
// The nine feature notes the panel's megaphone offers for posting, as the property maps the
// feed dialog takes: "picture", "name", "caption" and "description", each percent-encoded so
// that the plug-in can put it into the dialog's address as it is.
#include <QMap>
#include <QString>

namespace TellFriendsEntries {
constexpr int count = 9;
// Entry 0 to 8; its picture lies under site (an address without trailing slash).
QMap<QString, QString> entry(int index, const QString &site);
} // namespace TellFriendsEntries
