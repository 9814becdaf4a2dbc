#pragma once
// A failed SQL statement: its label, the driver's error and the SQLite result code.
#include <QByteArray>
#include <QSqlError>
#include <QString>

#include <exception>

class SQLiteExeption : public std::exception
{
public:
    SQLiteExeption(const QString &label, const QSqlError &error = QSqlError());

    const char *what() const noexcept override { return message.constData(); }
    // Primary SQLite result code (5 busy, 6 locked, 11 corrupt, 26 not a database), or -1.
    int code() const;

    QSqlError error;
    QByteArray message;
};
