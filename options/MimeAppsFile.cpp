#include "options/MimeAppsFile.h"

#include "app/XdgApplications.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

QStringList inFolders(const QStringList &folders)
{
    QStringList paths;
    for (const QString &folder : folders) {
        for (const QString &name : XdgApplications::mimeAppsNames())
            paths << folder + QLatin1Char('/') + name;
    }
    return paths;
}

QByteArray lineFor(const QString &key, const QStringList &ids)
{
    return (key + QLatin1Char('=') + ids.join(QLatin1Char(';')) + QLatin1Char(';')).toUtf8();
}

} // namespace

QStringList MimeAppsFile::userPaths()
{
    return inFolders({QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                      QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation)});
}

QStringList MimeAppsFile::searchedPaths()
{
    return inFolders(QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation) +
                     QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation));
}

MimeAppsFile MimeAppsFile::read(const QString &path, bool *ok)
{
    MimeAppsFile file;
    file.filePath = path;
    *ok = true;
    if (!QFileInfo::exists(path))
        return file;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        *ok = false;
        return file;
    }
    file.original = in.readAll();
    QList<QByteArray> raws = file.original.split('\n');
    file.endsWithBreak = raws.last().isEmpty();
    if (file.endsWithBreak)
        raws.removeLast();
    QString group;
    for (const QByteArray &raw : qAsConst(raws)) {
        Line line;
        line.raw = raw;
        const QString text = QString::fromUtf8(raw).trimmed();
        if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'))) {
            group = text.mid(1, text.size() - 2);
            line.isHeader = true;
        } else if (!text.startsWith(QLatin1Char('#'))) {
            const int eq = text.indexOf(QLatin1Char('='));
            if (eq > 0)
                line.key = text.left(eq).trimmed();
        }
        line.group = group;
        file.lines << line;
    }
    return file;
}

bool MimeAppsFile::save() const
{
    if (!QDir().mkpath(QFileInfo(filePath).absolutePath()))
        return false;
    QSaveFile out(filePath);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray content = text();
    return out.write(content) == content.size() && out.commit();
}

QByteArray MimeAppsFile::text() const
{
    QByteArray out;
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            out += '\n';
        out += lines.at(i).raw;
    }
    if (endsWithBreak && !lines.isEmpty())
        out += '\n';
    return out;
}

QStringList MimeAppsFile::splitIds(const QByteArray &raw)
{
    const QString text = QString::fromUtf8(raw);
    QStringList ids;
    for (const QString &id : text.mid(text.indexOf(QLatin1Char('=')) + 1).split(QLatin1Char(';'))) {
        if (!id.trimmed().isEmpty())
            ids << id.trimmed();
    }
    return ids;
}

int MimeAppsFile::findLine(const QString &group, const QStringList &keys, int from) const
{
    for (int i = from; i < lines.size(); ++i) {
        const Line &line = lines.at(i);
        if (!line.key.isEmpty() && line.group == group && keys.contains(line.key))
            return i;
    }
    return -1;
}

QStringList MimeAppsFile::ids(const QString &group, const QStringList &keys, bool *hasLine) const
{
    const int i = findLine(group, keys);
    if (hasLine)
        *hasLine = i >= 0;
    return i < 0 ? QStringList() : splitIds(lines.at(i).raw);
}

void MimeAppsFile::setIds(const QString &group, const QStringList &keys, const QStringList &ids)
{
    const int i = findLine(group, keys);
    if (ids.isEmpty()) {
        if (i >= 0) {
            lines.removeAt(i);
            dropEmptyGroup(group);
        }
        return;
    }
    if (i >= 0) {
        if (splitIds(lines.at(i).raw) != ids)
            lines[i].raw = lineFor(lines.at(i).key, ids);
        return;
    }
    Line line;
    line.group = group;
    line.key = keys.first();
    line.raw = lineFor(line.key, ids);
    int header = -1;
    for (int h = 0; h < lines.size() && header < 0; ++h) {
        if (lines.at(h).isHeader && lines.at(h).group == group)
            header = h;
    }
    if (header < 0) {
        Line head;
        head.group = group;
        head.isHeader = true;
        head.raw = (QLatin1Char('[') + group + QLatin1Char(']')).toUtf8();
        lines << head << line;
        endsWithBreak = true;
        return;
    }
    // After the group's last non-blank line, so a blank line before the next group stays.
    int at = header + 1;
    for (int k = header + 1; k < lines.size() && !lines.at(k).isHeader; ++k) {
        if (!lines.at(k).raw.trimmed().isEmpty())
            at = k + 1;
    }
    lines.insert(at, line);
}

void MimeAppsFile::removeId(const QString &group, const QStringList &keys, const QString &id)
{
    bool removed = false;
    for (int i = findLine(group, keys); i >= 0; i = findLine(group, keys, i)) {
        QStringList ids = splitIds(lines.at(i).raw);
        if (ids.removeAll(id) == 0) {
            ++i;
            continue;
        }
        removed = true;
        if (ids.isEmpty()) {
            lines.removeAt(i);
        } else {
            lines[i].raw = lineFor(lines.at(i).key, ids);
            ++i;
        }
    }
    if (removed)
        dropEmptyGroup(group);
}

void MimeAppsFile::dropEmptyGroup(const QString &group)
{
    for (int h = lines.size() - 1; h >= 0; --h) {
        const bool alone = h + 1 == lines.size() || lines.at(h + 1).isHeader;
        if (lines.at(h).isHeader && lines.at(h).group == group && alone)
            lines.removeAt(h);
    }
}
