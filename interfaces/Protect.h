#pragma once
// Credentials at rest: the login cookies and the access token are kept in the desktop's Secret
// Service; a settings file holds only a marker naming where. Without a Secret Service they go
// to a file that only the user may read. Built into the viewer and the upload plug-in alike.
#include <QByteArray>
#include <QString>

namespace Protect {

// Stores secret under item and returns the marker to keep in its place: "lvp1:keyring", or
// "lvp1:file" when there is no Secret Service or LUMO_SECRETS=file; empty when neither could
// store it.
QString seal(const QString &item, const QByteArray &secret);
// The secret that a marker from seal names, empty when it is gone. A value without "lvp1:" is
// the older plain form, given back as it is.
QByteArray open(const QString &item, const QString &value);

// The file of the file backend: secrets/<item> under the application's data folder.
QString secretFilePath(const QString &item);

} // namespace Protect
