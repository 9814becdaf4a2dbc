#pragma once
// Modal dialogs that ask for an image file or a folder, with the viewer's defaults: the
// Pictures folder to start in, an "Images" filter of every FreeImage extension, fixed titles.
// An empty result means the user cancelled.
#include <QString>
#include <QStringList>

class QGraphicsItem;
class QWidget;

namespace FileDialogs {

// "Images (*.bmp *.png)" for the extensions bmp and png.
QString imagesFilter(QStringList const &extensions);
// The start folder, or the user's Pictures folder when it is empty.
QString startFolderOrPictures(QString const &startFolder);
QString imageTitle(QString const &title);  // "Select Image" when empty
QString folderTitle(QString const &title); // "Select Folder" when empty

} // namespace FileDialogs

// A folder when *folderMode is set, else a file matching the extensions.
QString selectImageOrFolder(bool const *folderMode, QString const &title, QWidget *parent,
                            QString startFolder, QStringList const &extensions);
QString selectImage(QWidget *parent, QString const &startFolder = QString(),
                    QString const &title = QString());
QString selectFolder(QWidget *parent, QString const &startFolder = QString(),
                     QString const &title = QString());
// Parented to the first view of the item's scene.
QString selectFolder(QGraphicsItem *item, QString const &startFolder = QString(),
                     QString const &title = QString());
QString askOpenImageOrFolder(QWidget *parent, QString const &startFolder);
