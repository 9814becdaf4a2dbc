#include "share/ConvertRunnable.h"

#include "app/ImageFormats.h"
#include "app/LogCategories.h"
#include "app/SizeFit.h"
#include "bits/FIresize.h"
#include "bits/FIutils.h"
#include "share/ConvertTask.h"
#include "share/UploadFolder.h"

#include <QColor>
#include <QFileInfo>
#include <QMetaObject>
#include <QtEndian>

namespace {

const char *const Png = "image/png";

// The message becomes rich text in the share window.
QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

int continueTest(void *user, double)
{
    auto *state = static_cast<Upload::CancelState *>(user);
    QMutexLocker lock(&state->mutex);
    return state->canceled ? 0 : 1;
}

bool hasAlpha(FIBITMAP *bitmap)
{
    switch (FreeImage_GetImageType(bitmap)) {
    case FIT_BITMAP:
        return FreeImage_GetBPP(bitmap) == 32;
    case FIT_RGBA16:
    case FIT_RGBAF:
        return true;
    default:
        return false;
    }
}

// Takes a conversion's result, which may be the source itself, with the source's metadata.
FImage adopt(const FImage &source, FIBITMAP *result)
{
    if (!result || result == source.bitmap())
        return result ? source : FImage();
    FreeImage_CloneMetadata(result, source.bitmap());
    return FImage(result);
}

QString mimeOf(int format)
{
    const char *mime = format == FIF_UNKNOWN ? nullptr : FreeImage_GetFIFMimeType(FREE_IMAGE_FORMAT(format));
    return QString::fromLatin1(mime ? mime : "");
}

int loadFlags(int format, const QSize &maxSize)
{
    // The JPEG reader may scale down by a power of two while decoding, never below the hint.
    return format == FIF_JPEG ? (qMax(maxSize.width(), maxSize.height()) << 16) | JPEG_ACCURATE : 0;
}

int saveFlags(int format)
{
    switch (format) {
    case FIF_JPEG:
        return JPEG_OPTIMIZE | JPEG_PROGRESSIVE;
    case FIF_BMP:
        return BMP_SAVE_RLE;
    default:
        return 0;
    }
}

// Before a save: QSaveFile would write through a link planted under the copy's name.
bool clearTarget(const QString &target)
{
    const QFileInfo info(target);
    if (!info.isSymLink() && (!info.exists() || info.isFile()))
        return true;
    if (QFile::remove(target))
        return true;
    qCWarning(lcConvert).noquote() << "cannot replace" << target;
    return false;
}

} // namespace

int Upload::outputFormat(int sourceFormat, FIBITMAP *converted)
{
    switch (sourceFormat) {
    case FIF_UNKNOWN:
        return FIF_UNKNOWN;
    case FIF_TIFF:
        return hasAlpha(converted) ? FIF_PNG : FIF_JPEG;
    case FIF_BMP:
    case FIF_ICO:
    case FIF_KOALA:
    case FIF_LBM:
    case FIF_MNG:
    case FIF_PBM:
    case FIF_PBMRAW:
    case FIF_PCD:
    case FIF_PCX:
    case FIF_PGM:
    case FIF_PGMRAW:
    case FIF_PNG:
    case FIF_PPM:
    case FIF_PPMRAW:
    case FIF_RAS:
    case FIF_TARGA:
    case FIF_WBMP:
    case FIF_CUT:
    case FIF_XBM:
    case FIF_XPM:
    case FIF_GIF:
    case FIF_FAXG3:
    case FIF_SGI:
    case FIF_PICT:
        return FIF_PNG;
    default:
        // JPEG, JNG, PSD, DDS, HDR, EXR, J2K, JP2, PFM, RAW, and the newer lossy WebP and JPEG-XR,
        // which the services refuse.
        return FIF_JPEG;
    }
}

bool Upload::resetOrientation(QByteArray *block)
{
    constexpr int Tiff = 6; // after "Exif\0\0"
    if (block->size() < Tiff + 8)
        return false;
    const auto *bytes = reinterpret_cast<const uchar *>(block->constData());
    const bool little = block->mid(Tiff, 2) == "II";
    if (!little && block->mid(Tiff, 2) != "MM")
        return false;
    auto read16 = [&](int at) {
        return little ? qFromLittleEndian<quint16>(bytes + at) : qFromBigEndian<quint16>(bytes + at);
    };
    auto read32 = [&](int at) {
        return little ? qFromLittleEndian<quint32>(bytes + at) : qFromBigEndian<quint32>(bytes + at);
    };
    if (read16(Tiff + 2) != 42)
        return false;
    const qint64 ifd = qint64(Tiff) + read32(Tiff + 4);
    if (ifd + 2 > block->size())
        return true;
    const int count = read16(int(ifd));
    for (int i = 0; i < count; ++i) {
        const qint64 entry = ifd + 2 + qint64(i) * 12;
        if (entry + 12 > block->size())
            break;
        if (read16(int(entry)) != 0x0112)
            continue;
        const char one[4] = {little ? '\1' : '\0', little ? '\0' : '\1', '\0', '\0'};
        block->replace(int(entry) + 8, 4, one, 4);
        break;
    }
    return true;
}

ConvertRunnable::ConvertRunnable(ConvertTask *task, std::shared_ptr<Upload::CancelState> state,
                                 const FImage &shown, const QString &path, const QStringList &mimeTypes,
                                 const QSize &maxSize)
    : task(task)
    , state(std::move(state))
    , shown(shown)
    , path(path)
    , mimeTypes(mimeTypes)
    , maxSize(maxSize)
{
    callback.user = this->state.get();
    callback.tag = 20;
    callback.continueTest = &continueTest;
}

void ConvertRunnable::run()
{
    const int format = path.isEmpty() ? FIF_UNKNOWN : FI::fileFormat(path);
    FImage work = open(format);
    if (!work.isNull())
        work = fit(work, format);
    if (work.isNull() || canceled())
        return;
    // A file within the size was only measured so far.
    if (!FreeImage_HasPixels(work.bitmap()) && (work = decode(format)).isNull())
        return;

    int output = FIF_UNKNOWN;
    work = toStandardType(work, format, &output);
    if (work.isNull())
        return;
    if (output == FIF_JPEG && hasAlpha(work.bitmap())) {
        if (mimeTypes.contains(QLatin1String(Png)))
            output = FIF_PNG;
        else if ((work = withoutAlpha(work)).isNull())
            return;
    }
    if (!shown.isNull())
        work = uprightTag(work);

    const QStringList extensions = FI::formatExtensionList(output);
    const QString folder = Upload::tempFolder();
    const QString target = folder + QStringLiteral("/converted_%1.%2")
                                        .arg(QString::number(qHash(path), 10),
                                             extensions.isEmpty() ? QString() : extensions.first());
    qCDebug(lcConvert) << "Save" << path << "as" << target << "for upload";
    if (folder.isEmpty() || extensions.isEmpty() || !clearTarget(target) ||
        !FreeImage_SaveCBU(FREE_IMAGE_FORMAT(output), work.bitmap(), target, nullptr, saveFlags(output))) {
        report(
            QStringLiteral("Failed to save %1 after conversion of %2").arg(escaped(target), escaped(path)));
        return;
    }
    work = FImage();
    deliver(target);
}

FImage ConvertRunnable::open(int format)
{
    if (!shown.isNull())
        return shown;
    // The header is enough to tell whether the file must shrink; GIF comes decoded.
    FImage header(FI::load(format, path, &callback, FIF_LOAD_NOPIXELS));
    if (header.isNull())
        report(QStringLiteral("Failed to open %1 for upload").arg(escaped(path)));
    return header;
}

FImage ConvertRunnable::decode(int format)
{
    const int flags = loadFlags(format, maxSize);
    if (flags >> 16)
        qCDebug(lcConvert) << "Decode" << path << "with the size hint" << (flags >> 16);
    // The stored pixel order stays; the EXIF orientation travels with the copy.
    FImage image(FI::load(format, path, &callback, flags));
    if (image.isNull())
        report(QStringLiteral("Failed to load %1 for resize").arg(escaped(path)));
    return image;
}

FImage ConvertRunnable::fit(FImage work, int format)
{
    const int maxWidth = maxSize.width();
    const int maxHeight = maxSize.height();
    if (int(work.width()) <= maxWidth && int(work.height()) <= maxHeight)
        return work;
    if (!FreeImage_HasPixels(work.bitmap()) && (work = decode(format)).isNull())
        return work;
    if (canceled())
        return FImage();
    int width = int(work.width());
    int height = int(work.height());
    SizeFit(width, height, maxWidth, maxHeight, SizeFitInside);
    FImage resized =
        adopt(work, FI::rescaleTwoStage(work.bitmap(), unsigned(width), unsigned(height), &callback));
    if (resized.isNull())
        report(QStringLiteral("Failed to resize %1").arg(escaped(path)));
    return resized;
}

FImage ConvertRunnable::toStandardType(FImage work, int format, int *output)
{
    FIBITMAP *bitmap = work.bitmap();
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap);
    // Saved as it is, 16-bit and float included, when the format's writer takes it: a GIF comes
    // decoded to 32 bits, which no GIF writer takes.
    const bool writable =
        format != FIF_UNKNOWN && FreeImage_FIFSupportsExportType(FREE_IMAGE_FORMAT(format), type) &&
        (type != FIT_BITMAP ||
         FreeImage_FIFSupportsExportBPP(FREE_IMAGE_FORMAT(format), int(FreeImage_GetBPP(bitmap))));
    if (writable && mimeTypes.contains(mimeOf(format))) {
        *output = format;
        return work;
    }
    FImage converted;
    switch (type) {
    case FIT_BITMAP:
        converted = work;
        break;
    case FIT_FLOAT:
    case FIT_RGBF:
    case FIT_RGBAF:
        converted = adopt(work, FI::toneMapPreview(bitmap, &callback, 1.0f, 2.2f, 1, 1));
        break;
    // FreeImage's standard-type conversion knows no colour types of 16 bits a channel.
    case FIT_RGB16:
        converted = adopt(work, FreeImage_ConvertTo24Bits(bitmap));
        break;
    case FIT_RGBA16:
        converted = adopt(work, FreeImage_ConvertTo32Bits(bitmap));
        break;
    default:
        converted = adopt(work, FreeImage_ConvertToStandardType(bitmap, TRUE));
        break;
    }
    if (converted.isNull()) {
        report(QStringLiteral("Failed to convert %1 to standard type for upload").arg(escaped(path)));
        return converted;
    }
    *output = Upload::outputFormat(format, converted.bitmap());
    return converted;
}

FImage ConvertRunnable::withoutAlpha(FImage work)
{
    // The shown image is shared with the viewer: composite a copy of it.
    FImage copy = work.bitmap() == shown.bitmap() ? adopt(work, FreeImage_Clone(work.bitmap())) : work;
    FImage opaque;
    if (!copy.isNull() &&
        FI::compositeOverColor(copy.bitmap(), Qt::white, Fn<bool()>::bind<&ConvertRunnable::canceled>(this)))
        opaque = adopt(copy, FI::convertToRGB(copy.bitmap()));
    if (opaque.isNull())
        report(QStringLiteral("Failed to convert %1 to standard type for upload").arg(escaped(path)));
    return opaque;
}

FImage ConvertRunnable::uprightTag(FImage work)
{
    FITAG *raw = nullptr;
    if (!FreeImage_GetMetadata(FIMD_EXIF_RAW, shown.bitmap(), "ExifRaw", &raw) || !raw)
        return work;
    QByteArray block(static_cast<const char *>(FreeImage_GetTagValue(raw)), int(FreeImage_GetTagLength(raw)));
    if (!Upload::resetOrientation(&block))
        return work;
    if (work.bitmap() == shown.bitmap()) {
        work = adopt(shown, FreeImage_Clone(shown.bitmap()));
        if (work.isNull())
            return shown; // saved with the tag it has rather than not at all
    }
    FITAG *tag = FreeImage_CreateTag();
    if (!tag)
        return work;
    FreeImage_SetTagKey(tag, "ExifRaw");
    FreeImage_SetTagType(tag, FIDT_BYTE);
    FreeImage_SetTagLength(tag, DWORD(block.size()));
    FreeImage_SetTagCount(tag, DWORD(block.size()));
    FreeImage_SetTagValue(tag, block.constData());
    FreeImage_SetMetadata(FIMD_EXIF_RAW, work.bitmap(), "ExifRaw", tag);
    FreeImage_DeleteTag(tag);
    return work;
}

bool ConvertRunnable::canceled()
{
    QMutexLocker lock(&state->mutex);
    return state->canceled;
}

void ConvertRunnable::report(const QString &message)
{
    QMutexLocker lock(&state->mutex);
    if (state->canceled)
        return;
    qCWarning(lcConvert).noquote() << message;
    QMetaObject::invokeMethod(task, "returnError", Qt::QueuedConnection, Q_ARG(QString, message));
}

void ConvertRunnable::deliver(const QString &target)
{
    QMutexLocker lock(&state->mutex);
    if (!state->canceled)
        QMetaObject::invokeMethod(task, "returnFilepath", Qt::QueuedConnection, Q_ARG(QString, target));
}
