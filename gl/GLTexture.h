#pragma once
// One 2D texture and its uploads from raw pixels, QImages and FreeImage bitmaps, whole or by
// region. Everything here needs the GL context current.
#include <GL/glew.h>

#include <QPoint>
#include <QSize>

class FImage;
class QImage;
struct FIBITMAP;

namespace GLTools {

struct Texture
{
    GLuint id = 0;
    GLenum format = 0;
    GLenum type = 0;
    bool mipmapped = false;
    QSize size; // of level 0; invalid when empty

    // An empty texture of that size and layout; kept when nothing changed.
    bool allocate(QSize size, bool mipmaps, GLenum format, GLenum type);

    // region: the size of the texture cut from the source when both sides are at least 1,
    // otherwise the source's size. skip: the region's first source pixel (x) and row (y),
    // used unless (-1, -1). Row 0 is the first row in memory.
    bool setData(const void *pixels, int width, int height, GLenum format, GLenum type, bool mipmaps,
                 bool clientStorage, QSize region = QSize(-1, -1), QPoint skip = QPoint(-1, -1));
    // A null image releases the texture and succeeds.
    bool setImage(const QImage &image, bool mipmaps, bool clientStorage, QSize region = QSize(-1, -1),
                  QPoint skip = QPoint(-1, -1));
    bool setImage(FIBITMAP *bitmap, bool mipmaps, bool clientStorage, QSize region = QSize(-1, -1),
                  QPoint skip = QPoint(-1, -1));
    bool setImage(const FImage &image, bool mipmaps, bool clientStorage, QSize region = QSize(-1, -1),
                  QPoint skip = QPoint(-1, -1));

    void generateMipmaps();
    void release();
};

// The GL format and type for a FreeImage bitmap's pixels; (0, 0) when GL cannot take them.
void formatOfBitmap(FIBITMAP *bitmap, GLenum *format, GLenum *type);

// Level 0 of the texture bound to GL_TEXTURE_2D, with its mipmap settings.
bool initializeTexture(QSize size, bool mipmaps, GLenum format, GLenum type, const void *pixels, QPoint skip,
                       bool clientStorage);
bool canCreateTexture(QSize size, bool mipmaps, GLenum format, GLenum type);
// A new texture, bound, clamped to its edges, magnified nearest and minified linearly.
GLuint createTexture();
void uploadSubImage(GLuint texture, const void *pixels, QSize size, GLenum format, GLenum type, QPoint skip);
bool hasFramebufferObjects();

} // namespace GLTools
