#include "db/SQLiteExeption.h"

SQLiteExeption::SQLiteExeption(const QString &label, const QSqlError &error)
    : error(error)
{
    message = (label + QStringLiteral(" : ") + error.text() + QStringLiteral(" (") + QString::number(code()) +
               QStringLiteral(")"))
                  .toLatin1();
}

int SQLiteExeption::code() const
{
    bool ok = false;
    const int native = error.nativeErrorCode().toInt(&ok);
    // Extended codes carry the primary code in their low byte.
    return ok ? (native & 0xff) : -1;
}
