#include "items/FileActions.h"

#include "app/FilesysAPI.h"
#include "app/PathUtil.h"
#include "items/CurrentFile.h"
#include "items/IconFactory.h"
#include "items/InfoItem.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

namespace {

QString nameOf(const QString &path)
{
    return QFileInfo(QDir::fromNativeSeparators(path)).fileName();
}

} // namespace

AutoAction::AutoAction(const QString &file, QObject *parent)
    : QObject(parent)
    , action(new QAction(this))
    , file(file)
{
    connect(action, &QAction::triggered, this, &AutoAction::onTriggered);
}

QString AutoAction::targetPath() const
{
    if (file.isEmpty())
        return CurrentFile::filePath();
    if (nameOf(file) == file)
        return PathUtil::join(CurrentFile::dirPath(), file);
    return file;
}

QString AutoAction::tooltipName(const QString &fallback) const
{
    return file.isEmpty() ? fallback : nameOf(file).toHtmlEscaped();
}

void AutoAction::onTriggered()
{
    act();
}

CopyPathAction::CopyPathAction(const QString &file, const QColor &iconColour, QObject *parent)
    : AutoAction(file, parent)
{
    action->setText(tr("Copy file path"));
    action->setToolTip(tr("Copy file path to clipboard"));
    action->setIcon(IconFactory::icon(IconKind::CopyName, iconColour));
}

void CopyPathAction::act()
{
    QApplication::clipboard()->setText(targetPath(), QClipboard::Clipboard);
}

RevealAction::RevealAction(QWidget *window, const QString &file, const QColor &iconColour, QObject *parent)
    : AutoAction(file, parent)
    , window(window)
{
    action->setText(tr("Show in File Manager"));
    action->setToolTip(tr("Show %1 in the file manager").arg(tooltipName(QStringLiteral("image"))));
    action->setIcon(IconFactory::icon(IconKind::Reveal, iconColour));
}

void RevealAction::act()
{
    if (window && window->isFullScreen())
        window->setWindowState(window->windowState() & ~Qt::WindowFullScreen);
    FilesysAPI::revealInExplorer(targetPath());
}

DeleteAction::DeleteAction(const QString &file, const QColor &iconColour, QObject *parent, bool withShortcut)
    : AutoAction(file, parent)
{
    action->setText(tr("Delete"));
    action->setToolTip(tr("<b>Delete</b> %1").arg(tooltipName(QStringLiteral("image file"))));
    action->setIcon(IconFactory::icon(IconKind::Delete, iconColour));
    if (withShortcut)
        action->setShortcut(QKeySequence::Delete);
}

void DeleteAction::act()
{
    const QString path = targetPath();
    if (path == CurrentFile::filePath() && !CurrentFile::fileName().isEmpty()) {
        if (CurrentFile *model = CurrentFile::installed())
            model->deleteCurrent();
        return;
    }
    if (!QFileInfo(path).isFile())
        return;
    const QString failure = FilesysAPI::moveToRecycleBin(path, 0);
    // A failure would otherwise go unseen: the file is not the one on screen.
    if (!failure.isNull() && failure != QLatin1String("canceled"))
        InfoItem::showInfo(failure.toHtmlEscaped(), QString(), path);
}
