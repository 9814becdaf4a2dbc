#include "app/XdgApplications.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QStandardPaths>
#include <QTextStream>
#include <QVector>

namespace {

// group -> MIME type -> desktop ids
using MimeAppsList = QHash<QString, QHash<QString, QStringList>>;

const QString kDefaults = QStringLiteral("Default Applications");
const QString kAdded = QStringLiteral("Added Associations");
const QString kRemoved = QStringLiteral("Removed Associations");

MimeAppsList readMimeApps(const QString &path)
{
    MimeAppsList groups;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return groups;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    QString group;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || group.isEmpty())
            continue;
        QStringList ids;
        for (const QString &id : line.mid(eq + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (!id.trimmed().isEmpty())
                ids << id.trimmed();
        }
        groups[group][line.left(eq).trimmed()] += ids;
    }
    return groups;
}

QStringList lookup(const MimeAppsList &list, const QString &group, const QStringList &types)
{
    QStringList ids;
    const auto g = list.constFind(group);
    if (g == list.constEnd())
        return ids;
    for (const QString &type : types)
        ids += g->value(type);
    return ids;
}

struct Installed
{
    QString path;
    int dirIndex = 0;
};

// Every desktop file id under the applications folders; the first folder holding an id wins.
QHash<QString, Installed> installedEntries(const QStringList &appDirs)
{
    QHash<QString, Installed> entries;
    for (int d = 0; d < appDirs.size(); ++d) {
        const QDir root(appDirs.at(d));
        QDirIterator it(appDirs.at(d), {QStringLiteral("*.desktop")}, QDir::Files,
                        QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString id = root.relativeFilePath(path).replace(QLatin1Char('/'), QLatin1Char('-'));
            if (!entries.contains(id))
                entries.insert(id, {path, d});
        }
    }
    return entries;
}

bool listsType(const DesktopEntry &entry, const QStringList &types)
{
    for (const QString &type : types) {
        if (entry.mimeTypes.contains(type))
            return true;
    }
    return false;
}

} // namespace

namespace XdgApplications {

QStringList mimeAppsNames()
{
    QStringList names;
    const QString desktops = QString::fromLocal8Bit(qgetenv("XDG_CURRENT_DESKTOP"));
    for (const QString &desktop : desktops.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        names << desktop.toLower() + QStringLiteral("-mimeapps.list");
    names << QStringLiteral("mimeapps.list");
    return names;
}

QList<DesktopEntry> forMimeType(const QStringList &mimeTypes)
{
    const QStringList appDirs = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    const QHash<QString, Installed> installed = installedEntries(appDirs);

    QHash<QString, DesktopEntry> loaded;
    auto entry = [&](const QString &id) -> const DesktopEntry & {
        auto it = loaded.find(id);
        if (it == loaded.end()) {
            const Installed where = installed.value(id);
            it =
                loaded.insert(id, where.path.isEmpty() ? DesktopEntry() : DesktopEntry::load(where.path, id));
        }
        return *it;
    };

    QStringList order;
    QSet<QString> seen;
    QSet<QString> removed;
    auto add = [&](const QString &id) {
        if (seen.contains(id) || removed.contains(id))
            return;
        const DesktopEntry &e = entry(id);
        if (!e.isValid() || !e.isShown())
            return;
        seen.insert(id);
        order << id;
    };

    // Lists in precedence order: the config folders, then one beside each applications folder.
    struct Source
    {
        QString list;
        int dirIndex;
    };
    QList<Source> sources;
    for (const QString &config : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation)) {
        for (const QString &name : mimeAppsNames())
            sources.append({config + QLatin1Char('/') + name, -1});
    }
    for (int d = 0; d < appDirs.size(); ++d) {
        for (const QString &name : mimeAppsNames())
            sources.append({appDirs.at(d) + QLatin1Char('/') + name, d});
    }
    QList<MimeAppsList> lists;
    for (const Source &source : sources)
        lists.append(readMimeApps(source.list));

    // The default is the first installed one any list names.
    for (const MimeAppsList &list : lists) {
        const QStringList defaults = lookup(list, kDefaults, mimeTypes);
        const int before = order.size();
        for (const QString &id : defaults) {
            add(id);
            if (order.size() > before)
                break;
        }
        if (order.size() > before)
            break;
    }

    // Entries that list the type, in sorted id order per folder, after that folder's lists.
    QVector<QStringList> declaredByDir(appDirs.size());
    for (auto it = installed.constBegin(); it != installed.constEnd(); ++it)
        declaredByDir[it->dirIndex] << it.key();
    for (QStringList &ids : declaredByDir)
        ids.sort();

    int lastDir = -1;
    auto addDeclared = [&](int upTo) {
        for (; lastDir < upTo; ++lastDir) {
            if (lastDir < 0)
                continue;
            for (const QString &id : qAsConst(declaredByDir[lastDir])) {
                if (listsType(entry(id), mimeTypes))
                    add(id);
            }
        }
    };
    for (int i = 0; i < sources.size(); ++i) {
        addDeclared(sources.at(i).dirIndex);
        for (const QString &id : lookup(lists.at(i), kAdded, mimeTypes))
            add(id);
        for (const QString &id : lookup(lists.at(i), kRemoved, mimeTypes))
            removed.insert(id);
    }
    addDeclared(appDirs.size());

    QList<DesktopEntry> result;
    for (const QString &id : qAsConst(order))
        result << loaded.value(id);
    return result;
}

DesktopEntry byId(const QString &id)
{
    const QStringList appDirs = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    for (const QString &dir : appDirs) {
        // "vendor-app.desktop" may live in dir/vendor/app.desktop.
        QString rel = id;
        for (;;) {
            const QString path = dir + QLatin1Char('/') + rel;
            if (QFile::exists(path))
                return DesktopEntry::load(path, id);
            const int dash = rel.indexOf(QLatin1Char('-'));
            if (dash < 0)
                break;
            rel[dash] = QLatin1Char('/');
        }
    }
    return DesktopEntry();
}

} // namespace XdgApplications
