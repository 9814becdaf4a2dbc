#pragma once
// What may be written into SQL text: the entry-key constants that name columns of the images
// table, placeholders and image ids as numbers. Everything else from outside stays a bound value.
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace DbColumns {
bool isColumn(const QString &column);
// Throws SQLiteExeption, before any statement runs, when a name is not a column.
void require(const QStringList &columns, const QString &label);
// "?,?,?" for count bound values.
QString placeholders(int count);
// "1,2,3": image ids written as numbers, so no text from outside reaches the statement.
QString idList(const QVariantList &ids);
} // namespace DbColumns
