#include "app/FileDialogs.h"

#include "app/ImageFormats.h"

#include <QFileDialog>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QStandardPaths>

namespace FileDialogs {

QString imagesFilter(QStringList const &extensions)
{
    QStringList patterns;
    patterns.reserve(extensions.size());
    for (QString const &extension : extensions)
        patterns << QStringLiteral("*.") + extension;
    return QStringLiteral("Images (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QString startFolderOrPictures(QString const &startFolder)
{
    return startFolder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)
                                 : startFolder;
}

QString imageTitle(QString const &title)
{
    return title.isEmpty() ? QStringLiteral("Select Image") : title;
}

QString folderTitle(QString const &title)
{
    return title.isEmpty() ? QStringLiteral("Select Folder") : title;
}

} // namespace FileDialogs

QString selectImageOrFolder(bool const *folderMode, QString const &title, QWidget *parent,
                            QString startFolder, QStringList const &extensions)
{
    startFolder = FileDialogs::startFolderOrPictures(startFolder);
    if (folderMode && *folderMode)
        return QFileDialog::getExistingDirectory(parent, title, startFolder, QFileDialog::ShowDirsOnly);
    return QFileDialog::getOpenFileName(parent, title, startFolder, FileDialogs::imagesFilter(extensions));
}

QString selectImage(QWidget *parent, QString const &startFolder, QString const &title)
{
    const bool folderMode = false;
    return selectImageOrFolder(&folderMode, FileDialogs::imageTitle(title), parent, startFolder,
                               FI::allExtensions());
}

QString selectFolder(QWidget *parent, QString const &startFolder, QString const &title)
{
    const bool folderMode = true;
    return selectImageOrFolder(&folderMode, FileDialogs::folderTitle(title), parent, startFolder,
                               QStringList());
}

QString selectFolder(QGraphicsItem *item, QString const &startFolder, QString const &title)
{
    QWidget *parent = nullptr;
    if (item && item->scene() && !item->scene()->views().isEmpty())
        parent = item->scene()->views().first();
    return selectFolder(parent, startFolder, title);
}

QString askOpenImageOrFolder(QWidget *parent, QString const &startFolder)
{
    const bool folderMode = false;
    return selectImageOrFolder(&folderMode, QWidget::tr("Select Image or Folder"), parent, startFolder,
                               FI::allExtensions());
}
