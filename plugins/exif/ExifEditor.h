#pragma once
// Reads and rewrites a raw EXIF block ("Exif\0\0" header included) with libexif.
#include <QByteArray>

#include <functional>

typedef struct _ExifData ExifData;

class ExifEditor
{
public:
    explicit ExifEditor(QByteArray const &raw);
    ~ExifEditor();
    ExifEditor(ExifEditor const &) = delete;
    ExifEditor &operator=(ExifEditor const &) = delete;

    bool isValid() const;
    // The Orientation tag, 1 when missing or out of range.
    int orientation() const;
    bool hasThumbnail() const;

    void setOrientationNormal();
    void setPixelSize(int width, int height);

    // A JPEG thumbnail at a given quality (empty when none can be made).
    using ThumbnailEncoder = std::function<QByteArray(int quality)>;
    // The block with a thumbnail from `encode` (none when it is empty), lowering the quality
    // and at last dropping the thumbnail to stay within the APP1 limit; empty when even the
    // block without thumbnail is too large.
    QByteArray save(ThumbnailEncoder const &encode);

private:
    void setThumbnail(QByteArray const &jpeg);
    QByteArray saveData() const;

    ExifData *data = nullptr;
};

// The EXIF orientation of a JPEG stream, 1 when it has none.
int exifOrientation(QByteArray const &jpeg);
