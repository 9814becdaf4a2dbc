#include "items/OpenWithMenuItemAction.h"

#include "app/PathUtil.h"
#include "app/Settings.h"
#include "items/CurrentFile.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

const char *const hashKey = "OpenWithHash";

// From the last "." on, case kept; null for a name without one.
QString extensionOf(const QString &name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

QString actionText(const char *text)
{
    return QCoreApplication::translate("AbstractActionForAbstractMenuItemWithSubmenu", text);
}

QIcon iconOf(const QImage &image)
{
    QIcon icon;
    if (image.isNull())
        return icon;
    const QPixmap pixmap = QPixmap::fromImage(image);
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Active, QIcon::Disabled, QIcon::Selected})
        icon.addPixmap(pixmap, mode, QIcon::Off);
    return icon;
}

} // namespace

OpenWithMenuItemAction::OpenWithMenuItemAction(const QString &file, const QPalette &palette, QObject *parent)
    : AbstractActionForAbstractMenuItemWithSubmenu(palette, parent)
    , file(file)
{}

QString OpenWithMenuItemAction::fileName() const
{
    return file.isEmpty() ? CurrentFile::fileName() : file;
}

QString OpenWithMenuItemAction::targetFile() const
{
    return PathUtil::join(CurrentFile::dirPath(), fileName());
}

QString OpenWithMenuItemAction::lastApplication() const
{
    const QVariantHash hash = SettingsClass().value(QLatin1String(hashKey)).toHash();
    return hash.value(extensionOf(fileName())).toString();
}

void OpenWithMenuItemAction::rememberApplication(const QString &key)
{
    const QString ext = extensionOf(fileName());
    if (stored && ext == storedExtension && key == storedApplication)
        return;
    SettingsClass settings;
    QVariantHash hash = settings.value(QLatin1String(hashKey)).toHash();
    hash[ext] = key;
    settings.setValue(QLatin1String(hashKey), hash);
    storedExtension = ext;
    storedApplication = key;
    stored = true;
}

QAction *OpenWithMenuItemAction::actionForApplication(const QString &key) const
{
    if (key.isEmpty())
        return nullptr;
    const FilesysAPI::OpenWithItem item = FilesysAPI::defaultHandler(key);
    auto *action = new QAction(iconOf(item.icon), item.name, nullptr);
    action->setToolTip(
        actionText("Open %1 with <b>%2</b>").arg(fileName().toHtmlEscaped()).arg(item.name.toHtmlEscaped()));
    action->setData(QVariant::fromValue(item.data));
    return action;
}

void OpenWithMenuItemAction::openWith(const FilesysAPI::OpenWithItem::Data &data)
{
    if (!data.command.isEmpty())
        FilesysAPI::launchWithFile(data.command, targetFile());
}

AbstractMenuItemWithSubmenu *OpenWithMenuItemAction::createMenuItem(QWidget *parent)
{
    // The submenu lists what opens the file a launch opens, the cell's file from the strip.
    auto *row = new OpenWithMenuItem(parent, palette, targetFile());
    QAction *main = actionForApplication(lastApplication());
    setActiveAction(main);
    row->setText(main ? main->text() : QStringLiteral("Open With"));
    row->setToolTip(main ? main->toolTip()
                         : actionText("Open %1 in different application").arg(fileName().toHtmlEscaped()));
    return row;
}

void OpenWithMenuItemAction::activateAction(QAction *action)
{
    const FilesysAPI::OpenWithItem::Data data = action->data().canConvert<FilesysAPI::OpenWithItem::Data>()
                                                    ? action->data().value<FilesysAPI::OpenWithItem::Data>()
                                                    : FilesysAPI::OpenWithItem::Data();
    openWith(data);
    rememberApplication(data.id);
}

OpenWithMenuItem::OpenWithMenuItem(QWidget *parent, const QPalette &palette, const QString &path)
    : AbstractMenuItemWithSubmenu(parent, palette)
    , path(path)
{}

OpenWithMenuItem::~OpenWithMenuItem()
{
    stopLoading();
}

QList<ActionWithImage> OpenWithMenuItem::loadMenuItems()
{
    const QList<FilesysAPI::OpenWithItem> apps = FilesysAPI::openWithList(path);
    QList<ActionWithImage> list;
    if (apps.isEmpty()) {
        auto *none =
            new QAction(QCoreApplication::translate("AbstractMenuItemWithSubmenu", "(no apps)"), nullptr);
        none->setEnabled(false);
        list.append({none, QImage()});
        return list;
    }
    for (const FilesysAPI::OpenWithItem &app : apps) {
        auto *action = new QAction(app.name, nullptr);
        action->setData(QVariant::fromValue(app.data));
        action->setToolTip(QStringLiteral(" "));
        list.append({action, app.icon});
    }
    return list;
}
