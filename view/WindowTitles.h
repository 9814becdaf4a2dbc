#pragma once
// Window titles that follow each load.
#include <QSize>
#include <QString>

namespace WindowTitles {

// "Loading: a.jpg"
QString loading(const QString &fileName);
// "Canceled: a.jpg"
QString canceled(const QString &fileName);
// "a.jpg (1920x1080) in Photos"; the bare name when the image has no size (a failed decode).
QString loaded(const QString &fileName, const QSize &imageSize, const QString &dirName);

} // namespace WindowTitles
