#pragma once
// The only column names that may be written into SQL text: the entry-key constants that name
// columns of the images table. Everything else from outside stays a bound value.
#include <QString>
#include <QStringList>

namespace DbColumns {
bool isColumn(const QString &column);
// Throws SQLiteExeption, before any statement runs, when a name is not a column.
void require(const QStringList &columns, const QString &label);
} // namespace DbColumns
