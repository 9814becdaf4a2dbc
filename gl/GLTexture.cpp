#include "gl/GLTexture.h"

#include "app/LogCategories.h"

#include "app/FImage.h"
#include "gl/GLInfo.h"

#include <FreeImage.h>

#include <QDebug>
#include <QImage>

#include <cmath>

namespace GLTools {

namespace {

const QPoint noSkip(-1, -1);

GLint internalFormat(GLenum format)
{
    return format == GL_RED ? GL_RED : GL_RGBA;
}

bool hasRegion(QSize region)
{
    return region.width() >= 1 && region.height() >= 1;
}

void setSkip(QPoint skip)
{
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, skip.x());
    glPixelStorei(GL_UNPACK_SKIP_ROWS, skip.y());
}

void resetSkip()
{
    setSkip(QPoint(0, 0));
}

// Errors left behind by earlier calls must not be blamed on the next texture call.
void clearErrors()
{
    while (glGetError() != GL_NO_ERROR) {
    }
}

// GLU names them too, but would be loaded at every start for this one message.
const char *errorName(GLenum error)
{
    switch (error) {
    case GL_INVALID_ENUM:
        return "invalid enumerant";
    case GL_INVALID_VALUE:
        return "invalid value";
    case GL_INVALID_OPERATION:
        return "invalid operation";
    case GL_OUT_OF_MEMORY:
        return "out of memory";
    case GL_INVALID_FRAMEBUFFER_OPERATION:
        return "invalid framebuffer operation";
    default:
        return "unknown error";
    }
}

// GL reads outside the source when the region at its skip does not fit; refuse that.
bool regionFits(int width, int height, QSize target, QPoint skip)
{
    const QPoint first = skip == noSkip ? QPoint(0, 0) : skip;
    return first.x() >= 0 && first.y() >= 0 && qint64(first.x()) + target.width() <= width &&
           qint64(first.y()) + target.height() <= height;
}

bool upload(Texture &t, const void *pixels, int width, int height, GLenum format, GLenum type, bool mipmaps,
            bool clientStorage, QSize region, QPoint skip)
{
    const bool withRegion = hasRegion(region);
    const QSize target = withRegion ? region : QSize(width, height);
    if (!regionFits(width, height, target, skip)) {
        qCWarning(lcGl) << "texture region" << target << "at" << skip << "lies outside the"
                        << QSize(width, height) << "source";
        return false;
    }

    if (clientStorage && GLEW_APPLE_client_storage) {
        if (t.size == QSize(width, height) && t.format == format && t.type == type) {
            glBindTexture(GL_TEXTURE_2D, t.id);
        } else {
            t.release();
            if (qMax(target.width(), target.height()) > 0.85 * maxTextureSize())
                return false;
            t.size = target;
            t.format = format;
            t.type = type;
            t.id = createTexture();
        }
        t.mipmapped = mipmaps;
        if (withRegion)
            glPixelStorei(GL_UNPACK_ROW_LENGTH, width);
        const bool ok = initializeTexture(target, mipmaps, format, type, pixels, skip, true);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        return ok;
    }

    if (!t.allocate(target, mipmaps, format, type))
        return false;
    if (withRegion)
        glPixelStorei(GL_UNPACK_ROW_LENGTH, width);
    if (t.id) {
        glBindTexture(GL_TEXTURE_2D, t.id);
        if (skip != noSkip)
            setSkip(skip);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.size.width(), t.size.height(), format, type, pixels);
        resetSkip();
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if (mipmaps && hasFramebufferObjects())
        t.generateMipmaps();
    return true;
}

} // namespace

bool Texture::allocate(QSize newSize, bool mipmaps, GLenum newFormat, GLenum newType)
{
    if (id && size == newSize && format == newFormat && type == newType && mipmapped == mipmaps)
        return true;
    release();
    if (!canCreateTexture(newSize, mipmaps, newFormat, newType))
        return false;
    size = newSize;
    format = newFormat;
    type = newType;
    mipmapped = mipmaps;
    id = createTexture();
    if (!initializeTexture(size, mipmaps, format, type, nullptr, noSkip, false)) {
        release();
        return false;
    }
    return true;
}

bool Texture::setData(const void *pixels, int width, int height, GLenum format, GLenum type, bool mipmaps,
                      bool clientStorage, QSize region, QPoint skip)
{
    return upload(*this, pixels, width, height, format, type, mipmaps, clientStorage, region, skip);
}

bool Texture::setImage(const QImage &image, bool mipmaps, bool clientStorage, QSize region, QPoint skip)
{
    if (image.isNull()) {
        release();
        return true;
    }
    // The upload reads four bytes per pixel; narrower images would be overrun.
    const QImage pixels = image.depth() == 32 ? image : image.convertToFormat(QImage::Format_ARGB32);
    return upload(*this, pixels.constBits(), pixels.width(), pixels.height(), GL_BGRA,
                  GL_UNSIGNED_INT_8_8_8_8_REV, mipmaps, clientStorage, region, skip);
}

bool Texture::setImage(FIBITMAP *bitmap, bool mipmaps, bool clientStorage, QSize region, QPoint skip)
{
    if (!bitmap || FreeImage_GetWidth(bitmap) == 0) {
        release();
        return true;
    }
    if (!FreeImage_HasPixels(bitmap)) {
        release();
        return false;
    }
    GLenum bitmapFormat = 0;
    GLenum bitmapType = 0;
    formatOfBitmap(bitmap, &bitmapFormat, &bitmapType);
    return upload(*this, FreeImage_GetBits(bitmap), int(FreeImage_GetWidth(bitmap)),
                  int(FreeImage_GetHeight(bitmap)), bitmapFormat, bitmapType, mipmaps, clientStorage, region,
                  skip);
}

bool Texture::setImage(const FImage &image, bool mipmaps, bool clientStorage, QSize region, QPoint skip)
{
    return setImage(image.bitmap(), mipmaps, clientStorage, region, skip);
}

void Texture::generateMipmaps()
{
    if (!hasFramebufferObjects() || !id)
        return;
    glBindTexture(GL_TEXTURE_2D, id);
    GLint maxLevel = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
    if (maxLevel == 0)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1000);
    glGenerateMipmapEXT(GL_TEXTURE_2D);
    mipmapped = true;
}

void Texture::release()
{
    if (id)
        glDeleteTextures(1, &id);
    id = 0;
    format = 0;
    type = 0;
    size = QSize();
}

void formatOfBitmap(FIBITMAP *bitmap, GLenum *format, GLenum *type)
{
    GLenum f = 0;
    GLenum t = 0;
    switch (FreeImage_GetImageType(bitmap)) {
    case FIT_BITMAP:
        switch (FreeImage_GetBPP(bitmap)) {
        case 8:
            f = GL_RED;
            t = GL_UNSIGNED_BYTE;
            break;
        case 24:
            f = GL_BGR;
            t = GL_UNSIGNED_BYTE;
            break;
        case 32:
            f = GL_BGRA;
            t = GL_UNSIGNED_INT_8_8_8_8_REV;
            break;
        default:
            break;
        }
        break;
    case FIT_UINT16:
        f = GL_RED;
        t = GL_UNSIGNED_SHORT;
        break;
    case FIT_INT16:
        f = GL_RED;
        t = GL_SHORT;
        break;
    case FIT_UINT32:
        f = GL_RED;
        t = GL_UNSIGNED_INT;
        break;
    case FIT_INT32:
        f = GL_RED;
        t = GL_INT;
        break;
    case FIT_FLOAT:
        f = GL_RED;
        t = GL_FLOAT;
        break;
    case FIT_DOUBLE:
        f = GL_RED;
        break;
    case FIT_RGB16:
        f = GL_RGB;
        t = GL_UNSIGNED_SHORT;
        break;
    case FIT_RGBA16:
        f = GL_RGBA;
        t = GL_UNSIGNED_SHORT;
        break;
    case FIT_RGBF:
        f = GL_RGB;
        t = GL_FLOAT;
        break;
    case FIT_RGBAF:
        f = GL_RGBA;
        t = GL_FLOAT;
        break;
    default:
        break;
    }
    *format = f;
    *type = t;
}

bool initializeTexture(QSize size, bool mipmaps, GLenum format, GLenum type, const void *pixels, QPoint skip,
                       bool clientStorage)
{
    if (size.width() <= 0 || size.height() <= 0)
        return true;
    if (clientStorage) {
        if (GLEW_APPLE_client_storage)
            glPixelStorei(GL_UNPACK_CLIENT_STORAGE_APPLE, 1);
        if (GLEW_APPLE_texture_range)
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_STORAGE_HINT_APPLE, GL_STORAGE_CACHED_APPLE);
    }
    if (skip != noSkip)
        setSkip(skip);

    clearErrors();
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat(format), size.width(), size.height(), 0, format, type,
                 pixels);
    bool ok = true;
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        ok = false;
        qCDebug(lcGl) << "initializeTexture"
                      << "error" << errorName(error);
    }

    if (GLEW_APPLE_texture_range)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_STORAGE_HINT_APPLE, GL_STORAGE_PRIVATE_APPLE);
    if (GLEW_APPLE_client_storage)
        glPixelStorei(GL_UNPACK_CLIENT_STORAGE_APPLE, 0);
    resetSkip();
    if (!ok)
        return false;

    if (mipmaps) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 4);
        if (hasFramebufferObjects()) {
            if (pixels)
                glGenerateMipmapEXT(GL_TEXTURE_2D);
        } else {
            glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
        }
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    }
    return true;
}

bool canCreateTexture(QSize size, bool mipmaps, GLenum format, GLenum type)
{
    const int m = qMax(size.width(), size.height());
    if (maxTextureSize() * 0.85 < m)
        return false;
    auto proxyWidth = [&](int level, int w, int h) {
        clearErrors();
        glTexImage2D(GL_PROXY_TEXTURE_2D, level, internalFormat(format), w, h, 0, format, type, nullptr);
        if (glGetError() != GL_NO_ERROR) {
            clearErrors();
            return 0;
        }
        GLint width = 0;
        glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
        return int(width);
    };
    if (proxyWidth(0, size.width(), size.height()) == 0)
        return false;
    if (!mipmaps)
        return true;
    const int levels = int(std::ceil(std::log2(double(m))));
    for (int level = 0; level < levels; ++level) {
        if (proxyWidth(level, 1, 1) == 0)
            return false;
    }
    return true;
}

GLuint createTexture()
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    return texture;
}

void uploadSubImage(GLuint texture, const void *pixels, QSize size, GLenum format, GLenum type, QPoint skip)
{
    if (!texture)
        return;
    glBindTexture(GL_TEXTURE_2D, texture);
    if (skip != noSkip)
        setSkip(skip);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size.width(), size.height(), format, type, pixels);
    resetSkip();
}

bool hasFramebufferObjects()
{
    return GLEW_EXT_framebuffer_object;
}

} // namespace GLTools
