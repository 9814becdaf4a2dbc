#pragma once
// Names shared by several subsystems: the keys of folder-entry hashes (also the column names of
// the images table) and the key names used to compose shortcut hints.
#include <QString>

namespace EntryKeys {
inline const QString imageId = QStringLiteral("imageID");
inline const QString name = QStringLiteral("name");
inline const QString ext = QStringLiteral("ext");
inline const QString lastmod = QStringLiteral("lastmod");
inline const QString size = QStringLiteral("size");
inline const QString thumb = QStringLiteral("thumb");
inline const QString thumbx2 = QStringLiteral("thumbx2");
inline const QString thumbx4 = QStringLiteral("thumbx4");
inline const QString thumbx8 = QStringLiteral("thumbx8");
inline const QString width = QStringLiteral("width");
inline const QString height = QStringLiteral("height");
inline const QString channels = QStringLiteral("channels");
inline const QString depth = QStringLiteral("depth");
inline const QString pages = QStringLiteral("pages");
inline const QString key = QStringLiteral("key");
inline const QString thLevel = QStringLiteral("thLevel");
inline const QString fullpath = QStringLiteral("fullpath");
} // namespace EntryKeys

namespace KeyNames {
inline const QString left = QStringLiteral("Left");
inline const QString right = QStringLiteral("Right");
inline const QString up = QStringLiteral("Up");
inline const QString down = QStringLiteral("Down");
inline const QString control = QStringLiteral("Ctrl");
inline const QString alternate = QStringLiteral("Alt");
} // namespace KeyNames
