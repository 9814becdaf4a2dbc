#include "options/FileAssociations.h"

#include "app/DesktopEntry.h"
#include "app/ImageFormats.h"
#include "app/LogCategories.h"
#include "app/Startup.h"
#include "app/XdgApplications.h"
#include "options/MimeAppsFile.h"

#include <FreeImage.h>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QListWidget>
#include <QMimeDatabase>
#include <QStandardPaths>

namespace {

const QString kAppId = QStringLiteral("lumovira.desktop");
const QString kProgram = QStringLiteral("Lumovira");
const QString kSelector = QStringLiteral("Kavrosel");
const QString kDefaults = QStringLiteral("Default Applications");
const QString kAdded = QStringLiteral("Added Associations");
// The format id travels in role 33, a number free in the toolkit.
constexpr int kFormatRole = 33;

// A format the viewer's entry lists a type of: only those extensions can be associated.
struct OfferedFormat
{
    int fif = -1;
    QStringList extensions;
    QStringList types; // the type of each extension
};

// A type and its aliases: a line of a mimeapps.list may be keyed by any of them.
QStringList typeNames(const QMimeType &type)
{
    return QStringList{type.name()} + type.aliases();
}

QStringList typeNames(const QString &name)
{
    return typeNames(QMimeDatabase().mimeTypeForName(name));
}

QVector<OfferedFormat> offeredFormats()
{
    QVector<OfferedFormat> formats;
    const DesktopEntry entry = XdgApplications::byId(kAppId);
    if (!entry.isValid())
        return formats;
    const QMimeDatabase db;
    for (int fif = 0; fif < FreeImage_GetFIFCount(); ++fif) {
        OfferedFormat format;
        format.fif = fif;
        for (const QString &extension : FI::formatExtensionList(fif)) {
            const QMimeType type =
                db.mimeTypeForFile(QStringLiteral("file.") + extension, QMimeDatabase::MatchExtension);
            if (type.isDefault())
                continue;
            for (const QString &name : typeNames(type)) {
                if (entry.mimeTypes.contains(name)) {
                    format.extensions << extension;
                    format.types << type.name();
                    break;
                }
            }
        }
        if (!format.extensions.isEmpty())
            formats << format;
    }
    return formats;
}

// Whether the desktop opens files of the type with the viewer; answers are kept per type.
class DefaultsReader
{
public:
    bool opensWithViewer(const QString &type)
    {
        auto it = answers.find(type);
        if (it == answers.end()) {
            const QList<DesktopEntry> apps = XdgApplications::forMimeType(typeNames(type));
            it = answers.insert(type, !apps.isEmpty() && apps.first().id == kAppId);
        }
        return *it;
    }

private:
    QHash<QString, bool> answers;
};

bool isReadable(const QString &path)
{
    QFile file(path);
    return !QFileInfo::exists(path) || file.open(QIODevice::ReadOnly);
}

// The user's files in precedence order; false, with a warning, when one cannot be read.
bool readUserFiles(QVector<MimeAppsFile> *files)
{
    for (const QString &path : MimeAppsFile::userPaths()) {
        bool ok = false;
        files->append(MimeAppsFile::read(path, &ok));
        if (!ok) {
            qCWarning(lcOptions) << "cannot read" << path;
            return false;
        }
    }
    return true;
}

// The viewer first on the type's default line, the entries the user had after it; the line is
// the highest-precedence one the user has, else a new one in the generic per-user file.
void takeType(QVector<MimeAppsFile> &files, const QString &type)
{
    const QStringList keys = typeNames(type);
    const QString generic = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                            QStringLiteral("/mimeapps.list");
    MimeAppsFile *target = nullptr;
    for (MimeAppsFile &file : files) {
        bool hasLine = false;
        file.ids(kDefaults, keys, &hasLine);
        if (hasLine) {
            target = &file;
            break;
        }
        if (!target && file.path() == generic)
            target = &file;
    }
    QStringList defaults = target->ids(kDefaults, keys);
    defaults.removeAll(kAppId);
    defaults.prepend(kAppId);
    target->setIds(kDefaults, keys, defaults);
    QStringList added = target->ids(kAdded, keys);
    if (!added.contains(kAppId))
        target->setIds(kAdded, keys, added << kAppId);
}

// The viewer leaves every user line of the type, so the displaced or the system default applies.
void giveBackType(QVector<MimeAppsFile> &files, const QString &type)
{
    const QStringList keys = typeNames(type);
    for (MimeAppsFile &file : files) {
        file.removeId(kDefaults, keys, kAppId);
        file.removeId(kAdded, keys, kAppId);
    }
}

// Reads the files and the defaults again: what was written is there and the types follow.
bool agrees(const QVector<MimeAppsFile> &files, const QStringList &taken, const QStringList &given)
{
    for (const MimeAppsFile &file : files) {
        bool ok = false;
        if (MimeAppsFile::read(file.path(), &ok).text() != file.text() || !ok) {
            qCWarning(lcOptions) << "the written file differs:" << file.path();
            return false;
        }
    }
    DefaultsReader reader;
    for (const QString &type : taken) {
        if (!reader.opensWithViewer(type)) {
            qCWarning(lcOptions) << type << "still opens with another application";
            return false;
        }
    }
    for (const QString &type : given) {
        for (const MimeAppsFile &file : files) {
            if (file.ids(kDefaults, typeNames(type)).contains(kAppId))
                return false;
        }
    }
    return true;
}

} // namespace

bool isAppRegistered()
{
    const DesktopEntry entry = XdgApplications::byId(kAppId);
    if (!entry.isValid() || entry.hidden)
        return false;
    const QStringList args = DesktopEntry::execArguments(entry.exec, QStringLiteral("/file"));
    return !args.isEmpty() && QFileInfo(args.first()).fileName() == kProgram;
}

bool fillAssociationList(QListWidget *list, FormatAssocList *out)
{
    bool all = true;
    DefaultsReader reader;
    for (const OfferedFormat &format : offeredFormats()) {
        QBitArray bits(format.extensions.size());
        QStringList dotted;
        for (int i = 0; i < format.extensions.size(); ++i) {
            bits.setBit(i, reader.opensWithViewer(format.types.at(i)));
            dotted << QLatin1Char('.') + format.extensions.at(i);
        }
        const int ours = bits.count(true);
        const Qt::CheckState state =
            ours == bits.size() ? Qt::Checked : (ours > 0 ? Qt::PartiallyChecked : Qt::Unchecked);
        all = all && state == Qt::Checked;

        const auto fif = FREE_IMAGE_FORMAT(format.fif);
        auto *item =
            new QListWidgetItem(QString::fromLatin1(FreeImage_GetFormatFromFIF(fif)) + QLatin1Char('\t'));
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        item->setToolTip(QString::fromLatin1(FreeImage_GetFIFDescription(fif)) + QStringLiteral("<br>") +
                         dotted.join(QStringLiteral(", ")));
        item->setCheckState(state);
        item->setData(kFormatRole, format.fif);
        list->addItem(item);
        if (out)
            out->append({format.fif, bits});
    }
    return all;
}

bool applyAssociations(QListWidget *list)
{
    QVector<MimeAppsFile> files;
    if (!readUserFiles(&files))
        return false;
    QHash<int, OfferedFormat> formats;
    for (const OfferedFormat &format : offeredFormats())
        formats.insert(format.fif, format);

    DefaultsReader reader;
    QStringList taken;
    QStringList given;
    for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem *item = list->item(row);
        const Qt::CheckState state = item->checkState();
        if (state == Qt::PartiallyChecked)
            continue;
        for (const QString &type : formats.value(item->data(kFormatRole).toInt()).types) {
            if (taken.contains(type) || given.contains(type))
                continue;
            if (state == Qt::Unchecked) {
                giveBackType(files, type);
                given << type;
            } else if (!reader.opensWithViewer(type)) {
                takeType(files, type);
                taken << type;
            }
        }
    }

    bool changed = false;
    for (const MimeAppsFile &file : qAsConst(files)) {
        if (!file.isChanged())
            continue;
        changed = true;
        if (!file.save()) {
            qCWarning(lcOptions) << "cannot write" << file.path();
            return false;
        }
    }
    if (changed)
        qCDebug(lcOptions) << "file associations changed";
    return agrees(files, taken, given);
}

FormatAssocList queryAssociations(bool *allDefault, bool *ok)
{
    if (allDefault)
        *allDefault = false;
    if (ok)
        *ok = false;
    FormatAssocList list;
    if (!isAppRegistered())
        return list;
    for (const QString &path : MimeAppsFile::searchedPaths()) {
        if (!isReadable(path)) {
            qCWarning(lcOptions) << "cannot read" << path;
            return list;
        }
    }
    QListWidget temporary;
    const bool all = fillAssociationList(&temporary, &list);
    if (allDefault)
        *allDefault = all;
    if (ok)
        *ok = true;
    return list;
}

QBitArray joinBitArrays(const FormatAssocList &list)
{
    int size = 0;
    for (const auto &format : list)
        size += format.second.size();
    QBitArray joined(size);
    int at = 0;
    for (const auto &format : list) {
        for (int i = 0; i < format.second.size(); ++i)
            joined.setBit(at++, format.second.testBit(i));
    }
    return joined;
}

int compareAssocBits(const QBitArray &stored, const QBitArray &current)
{
    if (stored.size() < current.size())
        return -1;
    for (int i = 0; i < current.size(); ++i) {
        if (stored.testBit(i) != current.testBit(i))
            return stored.testBit(i) ? -1 : 1;
    }
    return 0;
}

void makeAppDefaultForAllFormats(bool *ok)
{
    bool done = false;
    if (!isAppRegistered()) {
        qCWarning(lcOptions, "makeAppDefaultForAllFormats: app not installed");
    } else {
        QListWidget temporary;
        fillAssociationList(&temporary, nullptr);
        for (int row = 0; row < temporary.count(); ++row)
            temporary.item(row)->setCheckState(Qt::Checked);
        done = applyAssociations(&temporary);
    }
    if (ok)
        *ok = done;
}

bool launchAssocSelector()
{
    const bool registered = isAppRegistered();
    const QString folder = QCoreApplication::applicationDirPath();
    const QString program = folder + QLatin1Char('/') + kSelector;
    const bool started = Startup::startDetached(program, {}, folder);
    if (!started)
        qCWarning(lcOptions) << "cannot start" << program;
    return registered && started;
}
