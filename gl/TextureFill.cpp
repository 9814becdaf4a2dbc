#include "gl/TextureFill.h"

#include "app/LogCategories.h"

#include <FreeImage.h>

#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <limits>

namespace {

// About a few milliseconds of conversion in a software driver.
constexpr qint64 slicePixels = 1 << 19;
// As many levels as a texture initialised with mipmaps keeps (GLTools::initializeTexture).
constexpr int levelsKept = 4;

int bytesPerPixel(FIBITMAP *bitmap)
{
    if (FreeImage_GetImageType(bitmap) != FIT_BITMAP)
        return 0;
    const unsigned bpp = FreeImage_GetBPP(bitmap);
    return bpp == 8 || bpp == 24 || bpp == 32 ? int(bpp / 8) : 0;
}

int alignedPitch(int width, int bytes)
{
    return (width * bytes + 3) & ~3;
}

int levelCount(QSize size)
{
    const int larger = qMax(size.width(), size.height());
    return qMin(levelsKept, larger > 1 ? int(std::floor(std::log2(double(larger)))) : 0);
}

QSize levelSize(QSize size, int level)
{
    return QSize(qMax(1, size.width() >> level), qMax(1, size.height() >> level));
}

void halve(const uchar *from, QSize fromSize, int fromPitch, uchar *to, QSize toSize, int toPitch, int bytes)
{
    for (int y = 0; y < toSize.height(); ++y) {
        const uchar *row0 = from + qMin(2 * y, fromSize.height() - 1) * fromPitch;
        const uchar *row1 = from + qMin(2 * y + 1, fromSize.height() - 1) * fromPitch;
        uchar *out = to + y * toPitch;
        for (int x = 0; x < toSize.width(); ++x) {
            const int x0 = qMin(2 * x, fromSize.width() - 1) * bytes;
            const int x1 = qMin(2 * x + 1, fromSize.width() - 1) * bytes;
            for (int c = 0; c < bytes; ++c)
                *out++ = uchar((row0[x0 + c] + row0[x1 + c] + row1[x0 + c] + row1[x1 + c] + 2) >> 2);
        }
    }
}

} // namespace

QVector<TextureFill::Level> TextureFill::mipmapLevels(const FImage &image, int count)
{
    QVector<Level> levels;
    FIBITMAP *bitmap = image.bitmap();
    const int bytes = bitmap ? bytesPerPixel(bitmap) : 0;
    if (!bytes)
        return levels;
    const QSize size(int(image.width()), int(image.height()));
    const uchar *from = image.bits();
    QSize fromSize = size;
    int fromPitch = int(FreeImage_GetPitch(bitmap));
    for (int level = 1; level <= count; ++level) {
        Level next;
        next.size = levelSize(size, level);
        const int pitch = alignedPitch(next.size.width(), bytes);
        next.pixels = QByteArray(pitch * next.size.height(), Qt::Uninitialized);
        auto *to = reinterpret_cast<uchar *>(next.pixels.data());
        halve(from, fromSize, fromPitch, to, next.size, pitch, bytes);
        levels.append(next);
        from = reinterpret_cast<const uchar *>(levels.last().pixels.constData());
        fromSize = next.size;
        fromPitch = pitch;
    }
    return levels;
}

bool TextureFill::start(GLTools::Texture *texture, const FImage &image, bool mipmaps)
{
    cancel();
    FIBITMAP *bitmap = image.bitmap();
    if (!bitmap || !bytesPerPixel(bitmap) ||
        int(FreeImage_GetPitch(bitmap)) != alignedPitch(int(image.width()), bytesPerPixel(bitmap)))
        return false;
    GLenum format = 0;
    GLenum type = 0;
    GLTools::formatOfBitmap(bitmap, &format, &type);
    const QSize size(int(image.width()), int(image.height()));
    const int count = mipmaps ? levelCount(size) : 0;
    if (!GLTools::canCreateTexture(size, count > 0, format, type))
        return false;

    texture->release();
    texture->id = GLTools::createTexture();
    // A mipmap filter before the first level lets the driver lay out the whole chain at once.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, count > 0 ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    while (glGetError() != GL_NO_ERROR) {
    }
    const GLint internal = format == GL_RED ? GL_RED : GL_RGBA;
    for (int level = 0; level <= count; ++level) {
        const QSize s = levelSize(size, level);
        glTexImage2D(GL_TEXTURE_2D, level, internal, s.width(), s.height(), 0, format, type, nullptr);
    }
    if (glGetError() != GL_NO_ERROR) {
        texture->release();
        return false;
    }
    // Levels not filled yet must not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    texture->size = size;
    texture->format = format;
    texture->type = type;
    texture->mipmapped = false;

    target = texture;
    source = image;
    nextRow = 0;
    nextLevel = 0;
    lastLevel = count;
    if (count > 0)
        levels = QtConcurrent::run(&TextureFill::mipmapLevels, image, count);
    return true;
}

TextureFill::Progress TextureFill::step()
{
    if (!target)
        return Progress::Done;
    if (nextLevel > 0 && !levels.isFinished())
        return Progress::Waiting;
    uploadRows(slicePixels);
    return target ? Progress::More : Progress::Done;
}

void TextureFill::finish()
{
    if (lastLevel > 0)
        levels.waitForFinished();
    while (target)
        uploadRows(std::numeric_limits<qint64>::max());
}

void TextureFill::cancel()
{
    target = nullptr;
    source = FImage();
    // A running computation finishes on its own; its result is dropped.
    levels = QFuture<QVector<Level>>();
}

void TextureFill::uploadRows(qint64 pixels)
{
    const uchar *bits = nullptr;
    QSize size;
    int pitch = 0;
    if (nextLevel == 0) {
        bits = source.bits();
        size = target->size;
        pitch = int(FreeImage_GetPitch(source.bitmap()));
    } else {
        const Level &level = levels.result().at(nextLevel - 1);
        bits = reinterpret_cast<const uchar *>(level.pixels.constData());
        size = level.size;
        pitch = alignedPitch(size.width(), bytesPerPixel(source.bitmap()));
    }
    const int rows = int(qBound<qint64>(1, pixels / size.width(), size.height() - nextRow));
    glBindTexture(GL_TEXTURE_2D, target->id);
    glTexSubImage2D(GL_TEXTURE_2D, nextLevel, 0, nextRow, size.width(), rows, target->format, target->type,
                    bits + qint64(nextRow) * pitch);
    nextRow += rows;
    if (nextRow < size.height())
        return;
    nextRow = 0;
    if (nextLevel == 0)
        StartTrace::mark("texture level 0 filled");
    if (nextLevel < lastLevel) {
        ++nextLevel;
        return;
    }
    if (lastLevel > 0) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, lastLevel);
        target->mipmapped = true;
    }
    StartTrace::mark("texture filled", lastLevel > 0 ? QStringLiteral("mipmaps") : QString());
    cancel();
}
