#pragma once
// One application's freedesktop desktop entry, and the expansion of its Exec line.
#include <QString>
#include <QStringList>

class DesktopEntry
{
public:
    // Reads the [Desktop Entry] group of a .desktop file; isValid() is false when the file cannot
    // be read or is not an application with an Exec line.
    static DesktopEntry load(const QString &filePath, const QString &id);

    bool isValid() const { return !exec.isEmpty(); }
    // False for NoDisplay and Hidden entries and when TryExec names a program that is missing.
    bool isShown() const;

    QString id; // desktop file id, e.g. "org.example.Viewer.desktop"
    QString filePath;
    QString name; // localised Name
    QString exec; // Exec value with the string escapes undone
    QString icon;
    QString tryExec;
    QStringList mimeTypes;
    bool noDisplay = false;
    bool hidden = false;

    // Splits an Exec line by the desktop entry quoting rules into the program and its arguments.
    // %f and %F become the file's absolute path, %u and %U its URL, each inside one argument;
    // %% is a '%'; other field codes are dropped. Field codes are not expanded inside a longer
    // quoted argument, so a file name never reaches an argument another program parses as code.
    // The file is appended when the line has no file field code. An empty list on a syntax error.
    static QStringList execArguments(const QString &exec, const QString &file);

    // Undoes the \s \n \t \r \\ escapes of a desktop entry string value.
    static QString unescape(const QString &value);
};
