#include "items/UploadersMenuItemAction.h"

#include "app/PathUtil.h"
#include "app/Settings.h"
#include "items/CurrentFile.h"
#include "share/NetworkInstance.h"

#include <QCoreApplication>
#include <QPixmap>

namespace {

const char *const nameKey = "uploaderName";

} // namespace

UploadersMenuItemAction::UploadersMenuItemAction(const QString &file, const QPalette &palette,
                                                 QObject *parent)
    : AbstractActionForAbstractMenuItemWithSubmenu(palette, parent)
    , file(file)
{}

QString UploadersMenuItemAction::fileName() const
{
    return file.isEmpty() ? CurrentFile::fileName() : file;
}

QString UploadersMenuItemAction::targetFile() const
{
    return PathUtil::join(CurrentFile::dirPath(), fileName());
}

QAction *UploadersMenuItemAction::lastUploaderAction() const
{
    const QString name = SettingsClass().value(QLatin1String(nameKey)).toString();
    if (name.isEmpty())
        return nullptr;
    const QString iconPath = Network::uploaderIconPath(name);
    const QIcon icon = iconPath.isEmpty() ? QIcon() : QIcon(QPixmap(iconPath));
    auto *action = new QAction(icon, name, nullptr);
    action->setToolTip(QStringLiteral("Upload %1 to %2<br><i>Using Lumovira Uploader</i>")
                           .arg(fileName().toHtmlEscaped(), name.toHtmlEscaped()));
    return action;
}

AbstractMenuItemWithSubmenu *UploadersMenuItemAction::createMenuItem(QWidget *parent)
{
    auto *row = new UploadersMenuItem(parent, palette);
    // A disabled row has nothing to share, so it reads no settings.
    QAction *main = isEnabled() ? lastUploaderAction() : nullptr;
    setActiveAction(main);
    row->setText(main ? main->text() : QStringLiteral("Share"));
    row->setToolTip(main ? main->toolTip() : QStringLiteral("Share image on the Internet"));
    return row;
}

void UploadersMenuItemAction::activateAction(QAction *action)
{
    const QString name = action->text();
    // The main window owns the controllers: a sub-action's parent is a menu row or nothing.
    Network::shareFile(name, qobject_cast<QWidget *>(parent()), targetFile(), makeUploader);
    SettingsClass().setValue(QLatin1String(nameKey), name);
    const QString iconPath = Network::uploaderIconPath(name);
    if (!iconPath.isEmpty())
        action->icon().pixmap(16, 16, QIcon::Normal, QIcon::Off).save(iconPath);
}

UploadersMenuItem::UploadersMenuItem(QWidget *parent, const QPalette &palette)
    : AbstractMenuItemWithSubmenu(parent, palette)
{
    // The services object is made here, in the GUI thread, before the pool asks it.
    NetworkInstance::instance();
}

UploadersMenuItem::~UploadersMenuItem()
{
    stopLoading();
}

QList<ActionWithImage> UploadersMenuItem::loadMenuItems()
{
    const QList<QPair<QImage, QString>> entries = Network::uploaderEntries();
    QList<ActionWithImage> list;
    if (entries.isEmpty()) {
        auto *none = new QAction(
            QCoreApplication::translate("AbstractMenuItemWithSubmenu", "(no upload providers)"), nullptr);
        none->setEnabled(false);
        list.append({none, QImage()});
        return list;
    }
    for (const auto &entry : entries) {
        auto *action = new QAction(entry.second, nullptr);
        action->setToolTip(QStringLiteral("Share using <b>%1</b> Plug-in").arg(entry.second.toHtmlEscaped()));
        list.append({action, entry.first});
    }
    return list;
}
