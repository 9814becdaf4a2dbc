#pragma once
// The picture of the main view: the current image as one texture or as tiles, an animation
// frame, or, while an image decodes, the best stored thumbnail of it stretched over its size.
// With fitFirst a large image is first drawn from a copy resampled to its size on screen (made on
// the thread pool as the image comes, when the scale it is shown at is known by then), and the
// full-resolution texture is filled in slices after that frame; the preloaded neighbour's
// copy is resampled and uploaded while idle, so that its step only swaps textures. Tiles are
// uploaded a slice at a time; a picture above the texture budget shows a copy that fits it,
// made on the thread pool.
#include "app/FImage.h"
#include "gl/GLPrograms.h"
#include "gl/GLTexture.h"
#include "gl/SimpleItemGL.h"
#include "gl/ImageTiles.h"
#include "gl/TextureBudget.h"
#include "gl/TextureFill.h"

#include <QBasicTimer>
#include <QFutureWatcher>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QVector>

#include <functional>

class ThumbRequests;

class ImageItemGL : public SimpleItemGL
{
    Q_OBJECT

public:
    // What a draw shows, for the choice of texture filters.
    enum class Drawn { Preview, MovieFrame, Image, Tile, Fitted };
    struct Filters
    {
        GLint minFilter;
        GLfloat lodBias;
        GLint magFilter; // 0: left as the texture was made
    };
    static Filters filtersFor(Drawn drawn, qreal scale);

    explicit ImageItemGL(QObject *parent = nullptr);
    ~ImageItemGL() override;

    void init() override;
    void releaseGL() override;
    void draw(const QMatrix4x4 &projection) override;

    // The preview on show already has the display's resolution.
    bool previewCoversView() const;
    void setEnsureLevel(int level);

    // Set by the owner before the first load.
    std::function<bool()> needsPreview;
    std::function<QString()> currentFilePath;
    // The thumbnail cache asked for previews, the folder database's unless replaced; without
    // one no preview is shown.
    ThumbRequests *thumbRequests;
    // Monotonic milliseconds that time mipmapped uploads.
    std::function<qint64()> clock;
    // Set by the window: a new image larger than its place on screen shows a resampled copy of
    // that size first.
    bool fitFirst = false;
    // Set by the window: the scale an image of that size will be shown at; without it no
    // neighbour is prepared.
    std::function<qreal(QSize)> scaleForSize;
    // Set by the window or a test: the texture memory one picture may take.
    qint64 textureBudget = TextureBudget::defaultBytes;
    // Set by the window until its first GL frame, whose picture goes on the window from its
    // pixels first: the texture of a picture shown unscaled is filled at its first draw.
    bool uploadAtFirstDraw = false;

    bool isTiled() const { return tiled; }
    bool hasImage() const { return imageShown; }
    bool hasPreview() const { return previewShown; }
    const GLTools::Texture &imageTexture() const { return texture; }
    const GLTools::Texture &previewImageTexture() const { return previewTexture; }
    const QVector<GLTools::Texture> &tileTextures() const { return tiles; }
    GLuint tileVertexBuffer() const { return tileBuffer; }
    int pendingEnsureLevel() const { return _pendingEnsureLevel; }
    QString loadingFileName() const { return fileName; }
    // The resampled copy drawn while it matches the size on screen; empty without one.
    const GLTools::Texture &fittedImageTexture() const { return fittedTexture; }
    // Textures of images filled so far (whole, tiles or resampled copy): a test seam.
    int uploadCount() const { return uploads; }
    // The full-resolution texture of the shown image still waits for its upload.
    bool hasPendingUpload() const
    {
        return !pendingFull.isNull() || !tileSource.isNull() || !fittingSource.isNull() || wholeWaits;
    }
    // The picture as its next draw puts it on screen, when that draw copies an opaque image (the
    // image unscaled, or its copy resampled for the screen) one texel per pixel: that image and,
    // in at, its top-left corner in the viewport. Null otherwise.
    FImage exactPixels(QPoint *at);
    // A smaller decode of the picture to come (loading/EarlyLook), of its full size: until the
    // picture comes it is drawn, and put on the window, from its copy for the screen, which then
    // stands for the picture's own copy.
    void setEarlyLook(const FImage &picture, QSize fullSize);
    bool hasEarlyLook() const { return !earlyLook.isNull(); }
    // The preloaded neighbour's resampled copy, ready for its step; empty until made.
    const GLTools::Texture &neighbourTexture() const { return preparedTexture; }

signals:
    void needsThrobberChanged(bool covered);

public slots:
    void onLoadStarted(QString filename);
    void setImage(FImage image);
    void clear();
    void renderFrame(FImage frame);
    // The image the next step will most likely show; its copy is made once this one is idle.
    void prepareNeighbour(FImage image);

protected:
    bool event(QEvent *e) override;
    void timerEvent(QTimerEvent *e) override;

private slots:
    void onScaleChanged(qreal);

private:
    // shown: the size the picture is drawn at when image is a smaller copy of it.
    void uploadImage(const FImage &image, bool mipmaps, QSize shown = QSize());
    bool uploadSingle(const FImage &image, bool mipmaps);
    void uploadTiles(const FImage &image, bool mipmaps, QSize shown);
    // Uploads the next tiles of tileSource, about one slice of them.
    void uploadTileSlice();
    void showImage(const FImage &image, QSize shown);
    void uploadWaitingWhole();
    // The size of the picture drawn whole: its texture's or, until filled, drawnWhole's.
    QSize wholeSize() const;
    void onFittingCopy();
    void releaseTiles();
    bool fastMipmaps() const;
    void drawQuad(GLTools::ProgramManager::BasicProgram &program, const GLTools::Texture &source, Drawn drawn,
                  const QMatrix4x4 &projection, const GLfloat *mv);
    void drawTiles(GLTools::ProgramManager::BasicProgram &program, const QMatrix4x4 &projection);
    void resetShown();
    // The resampled copy for the current scale; false when the image is not larger on screen.
    bool fitToScreen();
    bool fittedCoversView() const;
    // The full-resolution texture at once, the rest of a running fill included.
    void uploadPendingFull();
    // False when the texture cannot be filled in slices.
    bool startFill();
    void continueFill();
    void resampleNeighbourWhenIdle();
    void onNeighbourResampled();
    // What the copy for the screen is made from: pendingFull, else the early look.
    const FImage &fitSource() const { return pendingFull.isNull() ? earlyLook : pendingFull; }
    // Starts the copy of fitSource() for the current scale on the thread pool, unless made.
    void resampleAhead();
    void dropAhead();
    void warmUp(const QMatrix4x4 &projection);
    // Where the picture's top-left corner lands in the viewport, when it is drawn upright.
    bool uprightCorner(QPointF *corner) const;
    // Device pixels per scene pixel of the view the picture is drawn in.
    qreal pixelRatio() const;
    // The size the picture takes on screen at its scale, in device pixels.
    QSize sizeOnScreen() const;

    // Preview levels while a load runs.
    void onThumbAnswer(int userValue, const QVariant &result);
    void onScaledPreview(const FImage &preview);
    void setPreview(const FImage &image);
    void chooseEnsureLevel();
    void queuePendingLevel();
    QSize previewRequestSize(int level) const;
    bool needBetterPreview(int level) const;
    bool shouldRequestLevel(int level) const;
    void requestLevel(int userValue, int level, int flags);
    void requestScaledPreviewFor(QSize size);

    GLuint quadBuffer = 0;
    GLTools::Texture texture;
    GLTools::Texture previewTexture;
    FImage awaitingPreview; // given before init(), which uploads it
    GLuint tileBuffer = 0;
    QSize tileGeometrySize = QSize(-1, -1);
    QSize tileShownSize = QSize(-1, -1);
    QVector<GLTools::Texture> tiles;
    bool previewShown = false;
    bool imageShown = false;
    bool tiled = false;
    // The pixels of texture and of fittedTexture, for exactPixels.
    FImage drawnWhole;
    // drawnWhole's texture is filled at its first draw (uploadAtFirstDraw).
    bool wholeWaits = false;
    FImage fittedPixels;
    // The picture whose tiles are still uploading, from tile nextTile of tileGrid on.
    FImage tileSource;
    ImageTiles::Grid tileGrid;
    int nextTile = 0;
    bool tileMipmaps = false;
    // A picture above the budget while its fitting copy is made.
    FImage fittingSource;
    QFutureWatcher<FImage> fittingCopy;
    bool tileLimit4096 = false;
    bool tileLimitWidth5199 = false;
    int slowMipmapUploads = 0;
    int _pendingEnsureLevel = 0;
    bool isMovieFrame = false;
    QString fileName;
    GLTools::Texture fittedTexture;
    // The image whose full-resolution upload follows the first frame of its resampled copy.
    FImage pendingFull;
    FImage earlyLook;
    QBasicTimer uploadTimer;
    TextureFill fill;
    FImage neighbour;
    QFutureWatcher<FImage> neighbourResample;
    GLTools::Texture preparedTexture;
    FImage resampled;      // the neighbour neighbourResample works on
    FImage preparedSource; // the neighbour whose copy preparedTexture holds
    // The copy of fitSource() at aheadTarget being made, for the first draw of it.
    QFuture<FImage> ahead;
    FImage aheadSource;
    QSize aheadTarget;
    bool warmedUp = false;
    int uploads = 0;
};
