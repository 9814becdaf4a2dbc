#include "plugins/exif/ExifEditor.h"

#include "plugins/exif/JpegSegments.h"

#include <libexif/exif-data.h>

#include <cstdlib>
#include <cstring>

namespace {

ExifEntry *entryOf(ExifContent *ifd, ExifTag tag)
{
    return exif_content_get_entry(ifd, tag);
}

// A fresh entry of one component in `ifd`, replacing any entry with the tag.
ExifEntry *replaceEntry(ExifContent *ifd, ExifTag tag, ExifFormat format)
{
    if (ExifEntry *old = entryOf(ifd, tag))
        exif_content_remove_entry(ifd, old);
    ExifEntry *e = exif_entry_new();
    if (!e)
        return nullptr;
    const unsigned size = exif_format_get_size(format);
    e->tag = tag;
    e->format = format;
    e->components = 1;
    e->size = size;
    e->data = static_cast<unsigned char *>(std::calloc(1, size)); // libexif frees with free()
    if (!e->data) {
        exif_entry_unref(e);
        return nullptr;
    }
    exif_content_add_entry(ifd, e);
    exif_entry_unref(e); // the IFD holds it now
    return e;
}

void clear(ExifContent *ifd)
{
    while (ifd->count > 0)
        exif_content_remove_entry(ifd, ifd->entries[0]);
}

} // namespace

ExifEditor::ExifEditor(QByteArray const &raw)
{
    if (raw.size() < 6 || !raw.startsWith(QByteArray("Exif\0\0", 6)))
        return;
    data = exif_data_new();
    if (!data)
        return;
    // Keep every tag as it is, maker and unknown ones included.
    exif_data_unset_option(data, EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
    exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(data, reinterpret_cast<const unsigned char *>(raw.constData()), unsigned(raw.size()));
}

ExifEditor::~ExifEditor()
{
    if (data)
        exif_data_unref(data);
}

bool ExifEditor::isValid() const
{
    return data && data->ifd[EXIF_IFD_0]->count > 0;
}

int ExifEditor::orientation() const
{
    if (!isValid())
        return 1;
    ExifEntry *e = entryOf(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    if (!e || e->format != EXIF_FORMAT_SHORT || e->components < 1 || e->size < 2)
        return 1;
    const int value = exif_get_short(e->data, exif_data_get_byte_order(data));
    return value >= 1 && value <= 8 ? value : 1;
}

bool ExifEditor::hasThumbnail() const
{
    return data && data->data && data->size > 0;
}

void ExifEditor::setOrientationNormal()
{
    if (ExifEntry *e = replaceEntry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION, EXIF_FORMAT_SHORT))
        exif_set_short(e->data, exif_data_get_byte_order(data), 1);
}

void ExifEditor::setPixelSize(int width, int height)
{
    const ExifByteOrder order = exif_data_get_byte_order(data);
    ExifContent *ifd = data->ifd[EXIF_IFD_EXIF];
    if (ExifEntry *e = replaceEntry(ifd, EXIF_TAG_PIXEL_X_DIMENSION, EXIF_FORMAT_LONG))
        exif_set_long(e->data, order, ExifLong(width));
    if (ExifEntry *e = replaceEntry(ifd, EXIF_TAG_PIXEL_Y_DIMENSION, EXIF_FORMAT_LONG))
        exif_set_long(e->data, order, ExifLong(height));
}

void ExifEditor::setThumbnail(QByteArray const &jpeg)
{
    std::free(data->data);
    data->data = nullptr;
    data->size = 0;
    ExifContent *ifd1 = data->ifd[EXIF_IFD_1];
    clear(ifd1); // the old thumbnail's description
    if (jpeg.isEmpty())
        return;
    data->data = static_cast<unsigned char *>(std::malloc(size_t(jpeg.size())));
    if (!data->data)
        return;
    std::memcpy(data->data, jpeg.constData(), size_t(jpeg.size()));
    data->size = unsigned(jpeg.size());
    if (ExifEntry *e = replaceEntry(ifd1, EXIF_TAG_COMPRESSION, EXIF_FORMAT_SHORT))
        exif_set_short(e->data, exif_data_get_byte_order(data), 6); // JPEG
}

QByteArray ExifEditor::saveData() const
{
    unsigned char *bytes = nullptr;
    unsigned int size = 0;
    exif_data_save_data(data, &bytes, &size);
    QByteArray out(reinterpret_cast<const char *>(bytes), int(size));
    std::free(bytes);
    return out;
}

QByteArray ExifEditor::save(ThumbnailEncoder const &encode)
{
    if (!isValid())
        return QByteArray();
    if (encode) {
        for (int quality : {90, 75, 50, 25}) {
            const QByteArray thumbnail = encode(quality);
            if (thumbnail.isEmpty())
                break;
            setThumbnail(thumbnail);
            const QByteArray out = saveData();
            if (!out.isEmpty() && out.size() <= JpegSegments::maxApp1Payload)
                return out;
        }
    }
    setThumbnail(QByteArray());
    const QByteArray out = saveData();
    return out.size() <= JpegSegments::maxApp1Payload ? out : QByteArray();
}

int exifOrientation(QByteArray const &jpeg)
{
    const QByteArray payload = JpegSegments::exifPayload(jpeg);
    return payload.isEmpty() ? 1 : ExifEditor(payload).orientation();
}
