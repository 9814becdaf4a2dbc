#pragma once
// Fills a texture from a large image a slice at a time, so that no frame waits long for it:
// level 0 in bands of rows, then the mipmap levels, which the thread pool computes meanwhile.
// Used by ImageItemGL for the full-resolution texture. GUI thread; start, step and finish
// need the GL context current.
#include "app/FImage.h"
#include "gl/GLTexture.h"

#include <QFuture>
#include <QSize>
#include <QVector>

class TextureFill
{
public:
    // One level below level 0: its size and its rows, four-byte aligned.
    struct Level
    {
        QSize size;
        QByteArray pixels;
    };
    enum class Progress { More, Waiting, Done };

    TextureFill() = default;
    TextureFill(const TextureFill &) = delete;
    TextureFill &operator=(const TextureFill &) = delete;

    // Allocates the texture for the image and starts its smaller levels; false when the
    // texture cannot hold it or the pixels are not 8-bit grey, RGB or RGBA.
    bool start(GLTools::Texture *texture, const FImage &image, bool mipmaps);
    // Uploads about one slice. Waiting: only levels still being computed are left.
    Progress step();
    // Uploads all that is left, waiting for the levels.
    void finish();
    // Forgets the fill; the texture keeps what it has.
    void cancel();
    bool isRunning() const { return target != nullptr; }

    // Levels 1 to count, each a box average of the one above; any thread.
    static QVector<Level> mipmapLevels(const FImage &image, int count);

private:
    // Uploads up to about that many pixels of rows of the level being filled.
    void uploadRows(qint64 pixels);

    GLTools::Texture *target = nullptr;
    FImage source;
    int nextLevel = 0;
    int nextRow = 0;
    int lastLevel = 0; // the last level to fill
    QFuture<QVector<Level>> levels;
};
