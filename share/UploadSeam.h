#pragma once
// Where the upload controller meets the conversion of a file for an upload and its private
// folder. GUI thread.
#include "interfaces/ITask.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

namespace UploadSeam {

// A conversion task, not started: onPath gets the file to upload, onError the reason.
ITask *convert(const QString &path, const QStringList &mimeTypes, const QSize &maxSize,
               std::function<void(const QString &)> onPath, std::function<void(const QString &)> onError);
// The owner-only folder of pasted images and converted copies; empty when it cannot be made.
QString tempFolder();

} // namespace UploadSeam
