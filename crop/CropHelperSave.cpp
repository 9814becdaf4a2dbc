// The save action of the edit mode: whether the current file's format can take an edit, the
// action's tooltip, and the EXIF orientation that the lossless operations are given.
#include "bits/FIutils.h"
#include "crop/CropHelper.h"
#include "items/TooltipText.h"

#include <QAction>
#include <QFile>

#include <cstdio>

namespace {

constexpr int tipPadding = 24;

QString hinted(const char *text, const char *hint)
{
    return QString::fromUtf8(text) +
           TooltipText::withHint(QStringLiteral(":/bulb.png"), QString::fromUtf8(hint));
}

// The angle that an EXIF orientation code adds, for codes 3 to 8.
double orientationAngle(int code)
{
    static const double angles[6] = {180, 0, 0, 90, 0, 270};
    return code >= 3 && code <= 8 ? angles[code - 3] : 0;
}

} // namespace

bool CropHelper::canSave(int format, QString &reason) const
{
    static const QString multipage =
        hinted("<b>Can't Save</b> multipage TIFF", "Future versions will remove this limitation");
    static const QString exr =
        hinted("<b>Can't Save</b> image as <b>EXR</b>", "Future versions will remove this limitation");
    static const QString unreadable = QStringLiteral("<i>Unable to read source file</i>");
    static const QString unwritable =
        hinted("<b>Can't Save</b> image as <b>%1</b>",
               "Future versions will enable you to choose a different format,<br>for now however no edits "
               "can be saved for this image");
    static const QString writable = [this] {
        QStringList keys;
        for (const QKeySequence &k : saveAction->shortcuts())
            keys << k.toString(QKeySequence::NativeText);
        return TooltipText::withShortcut(QStringLiteral("<b>Save</b> image..."), keys.join(QLatin1Char(',')),
                                         tipPadding);
    }();

    if (format == FIF_TIFF) {
        FI::Multipage file;
        file.file = fopen(QFile::encodeName(filePath).constData(), "rb");
        if (file.file) {
            FreeImageIO io{&FI::readProc, &FI::writeProc, &FI::seekProc, &FI::tellProc};
            file.bitmap = FreeImage_OpenMultiBitmapFromHandle(FIF_TIFF, &io, file.file, 0);
        }
        const int pages = file.bitmap ? FreeImage_GetPageCount(file.bitmap) : 0;
        if (pages != 1) {
            reason = multipage;
            return false;
        }
    } else if (format == FIF_EXR) {
        reason = exr;
        return false;
    } else if (format == FIF_UNKNOWN) {
        reason = unreadable;
        return false;
    }
    if (FreeImage_FIFSupportsWriting(FREE_IMAGE_FORMAT(format))) {
        reason = writable;
        return true;
    }
    reason = unwritable.arg(QString::fromUtf8(FreeImage_GetFormatFromFIF(FREE_IMAGE_FORMAT(format))));
    return false;
}

void CropHelper::updateSaveAction()
{
    if (!formatPending)
        return;
    formatPending = false;
    const int format = filePath.isEmpty() ? int(FIF_UNKNOWN) : int(FI::fileFormat(filePath));
    isGif = format == FIF_GIF;
    isJpeg = format == FIF_JPEG;
    QString reason;
    saveAction->setEnabled(canSave(format, reason));
    saveAction->setToolTip(reason);
}

int CropHelper::makeFixupTransform(const FImage &image, double angle)
{
    int code = image.bitmap() ? FI::exifOrientation(image.bitmap()) : 1;
    if (code == 0)
        code = 1;
    double sum = angle + orientationAngle(code);
    if (sum > 360)
        sum -= 360;
    if (sum == 0)
        return 1;
    if (sum == 90)
        return 6;
    if (sum == 180)
        return 3;
    if (sum == 270)
        return 8;
    return 1;
}
