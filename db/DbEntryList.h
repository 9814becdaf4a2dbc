#pragma once
// Folder entries as the database hands them out: one hash per entry, keyed by the entry keys.
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

using DbEntry = QHash<QString, QVariant>;
using DbEntryList = QList<DbEntry>;

// Entry id to position in a folder's order.
using DbSorting = QHash<int, int>;

// Registers the name "DbEntryList" for queued signals; cheap after the first call.
void registerDbEntryList();
// Registers the name "DbSorting" likewise.
void registerDbSorting();
