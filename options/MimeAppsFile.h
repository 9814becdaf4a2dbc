#pragma once
// One freedesktop mimeapps.list, edited line by line: only the lines changed are rewritten, so
// comments, other groups and other applications' keys stay byte for byte. The association
// functions read, edit and save the user's files with it; GUI thread, one object per file.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class MimeAppsFile
{
public:
    // The user's files in the order the desktop reads them: under XDG_CONFIG_HOME, then under
    // XDG_DATA_HOME's applications folder; each "<desktop>-mimeapps.list" before "mimeapps.list".
    static QStringList userPaths();
    // Every file the desktop reads for defaults, the user's first, then the system's.
    static QStringList searchedPaths();

    // An empty file when path does not exist; ok is false when it exists but cannot be read.
    static MimeAppsFile read(const QString &path, bool *ok);
    // Writes through a save file, making the folder; true when the whole text landed.
    bool save() const;

    QString path() const { return filePath; }
    QByteArray text() const;
    bool isChanged() const { return text() != original; }

    // The ids of the first line in group whose key is one of keys; hasLine tells it exists.
    QStringList ids(const QString &group, const QStringList &keys, bool *hasLine = nullptr) const;
    // Replaces the value of the first line in group whose key is one of keys, or adds a line
    // keyed by keys.first() at the end of the group (the group added at the end of the file).
    // Ids are written "a;b;"; an empty list drops the line.
    void setIds(const QString &group, const QStringList &keys, const QStringList &ids);
    // Takes id off every line of group keyed by one of keys; a line left empty is dropped, and
    // a group left with its header alone goes too.
    void removeId(const QString &group, const QStringList &keys, const QString &id);

private:
    struct Line
    {
        QByteArray raw; // as read, without the line break
        QString group;  // the group the line is in; empty before the first header
        QString key;    // empty for headers, comments and blank lines
        bool isHeader = false;
    };

    static QStringList splitIds(const QByteArray &raw);
    int findLine(const QString &group, const QStringList &keys, int from = 0) const;
    void dropEmptyGroup(const QString &group);

    QString filePath;
    QList<Line> lines;
    bool endsWithBreak = true;
    QByteArray original;
};
