#include "gl/ImageItemGL.h"

#include "app/LogCategories.h"

#include "app/QueuedWorker.h"
#include "bits/FIresize.h"
#include "db/DbEntryList.h"
#include "db/DbManager2.h"
#include "db/ThumbLevels.h"
#include "gl/GLInfo.h"
#include "gl/GLPrograms.h"
#include "gl/GraphicsScene.h"
#include "gl/ImageTiles.h"
#include "gl/ThumbRequests.h"

#include <FreeImage.h>

#include <QCoreApplication>
#include <QtConcurrent/QtConcurrentRun>
#include <QDebug>
#include <QElapsedTimer>
#include <QTimerEvent>

#include <cmath>
#include <utility>

namespace {

// Tags of the requests to the thumbnail cache, returned with each answer.
enum Tag { FirstLevel = 1, LastLevel = 4, EnsureLevel = 5, ScaledPreview = 6 };

// Previews while a file decodes come only from embedded thumbnails; the ensure request has the
// shown picture's levels stored and delivers nothing.
constexpr int levelFlags = ThumbLevels::EmbeddedOnly;
constexpr int ensureFlags = ThumbLevels::StoreOnly | ThumbLevels::ShownOnly | ThumbLevels::AsFImage;
constexpr qint64 slowUploadMs = 1000;
constexpr int slowUploadsTolerated = 3;
// Between looks at mipmap levels still computed on the thread pool.
constexpr int levelWaitMs = 4;
// Tile pixels uploaded per slice, about as many as a few milliseconds of a software driver take;
// every tile costs at least tileOverhead besides its pixels.
constexpr qint64 tileSlicePixels = 1 << 20;
constexpr qint64 tileOverhead = 1 << 12;

qint64 monotonicMs()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

int largerSide(QSize size)
{
    return qMax(size.width(), size.height());
}

// Where the copy for the screen is drawn, for the picture's corner there.
QPoint screenCopyCorner(QPointF corner)
{
    return QPoint(int(std::round(corner.x())), int(std::round(corner.y())));
}

// The copy of source drawn while it is shown at target, the size it takes on screen.
FImage screenCopy(const FImage &source, QSize target)
{
    FIBITMAP *scaled = FI::downscale(source.bitmap(), unsigned(target.width()), unsigned(target.height()),
                                     true, false, false, FILTER_CATMULLROM, nullptr);
    return scaled && scaled != source.bitmap() ? FImage(scaled) : FImage();
}

} // namespace

ImageItemGL::Filters ImageItemGL::filtersFor(Drawn drawn, qreal scale)
{
    const bool minified = scale < 0.7;
    switch (drawn) {
    case Drawn::Preview:
        return {GL_LINEAR, 0, GL_NEAREST};
    case Drawn::MovieFrame:
        return {GL_LINEAR, 0, scale <= 8.0 ? GL_LINEAR : GL_NEAREST};
    case Drawn::Image:
        if (minified)
            return {GL_LINEAR_MIPMAP_NEAREST, -0.5f, GL_LINEAR};
        return {GL_LINEAR, 0, scale <= 2.0 ? GL_LINEAR : GL_NEAREST};
    case Drawn::Fitted:
        return {GL_LINEAR, 0, GL_LINEAR};
    case Drawn::Tile:
        break;
    }
    return minified ? Filters{GL_LINEAR_MIPMAP_NEAREST, -0.5f, 0} : Filters{GL_LINEAR, 0, 0};
}

ImageItemGL::ImageItemGL(QObject *parent)
    : SimpleItemGL(parent)
    , thumbRequests(DbThumbRequests::shared())
    , clock(monotonicMs)
{
    connect(this, &SimpleItemGL::scaleChanged, this, &ImageItemGL::onScaleChanged);
    connect(&neighbourResample, &QFutureWatcher<FImage>::finished, this, &ImageItemGL::onNeighbourResampled);
    connect(&fittingCopy, &QFutureWatcher<FImage>::finished, this, &ImageItemGL::onFittingCopy);
}

ImageItemGL::~ImageItemGL()
{
    // The database thread must not answer a freed item.
    if (thumbRequests)
        thumbRequests->cancelRequests(this);
    if (scene && scene->makeCurrent())
        releaseGL();
}

void ImageItemGL::init()
{
    if (quadBuffer)
        return;
    quadBuffer = GLTools::createTexturedQuadVBO(GL_STATIC_DRAW);
    const QString renderer = GLTools::rendererString();
    const auto glString = [](GLenum name) {
        const GLubyte *s = glGetString(name);
        return s ? QString::fromLatin1(reinterpret_cast<const char *>(s)) : QString();
    };
    static bool rendererLogged = false; // the driver does not change within a run
    if (!std::exchange(rendererLogged, true))
        qCDebug(lcGl) << "GL_RENDERER" << renderer << "GL_VENDOR" << glString(GL_VENDOR) << "GL_VERSION"
                      << glString(GL_VERSION);
    tileLimit4096 = renderer == QLatin1String("Intel HD Graphics 3000 OpenGL Engine");
    tileLimitWidth5199 = renderer.contains(QLatin1String("6670"));
    if (!awaitingPreview.isNull())
        setPreview(std::exchange(awaitingPreview, FImage()));
}

void ImageItemGL::releaseGL()
{
    glDeleteBuffers(1, &quadBuffer);
    quadBuffer = 0;
    glDeleteBuffers(1, &tileBuffer);
    tileBuffer = 0;
    fill.cancel();
    tileSource = FImage();
    releaseTiles();
    previewTexture.release();
    texture.release();
    fittedTexture.release();
    preparedTexture.release();
    preparedSource = FImage();
    tileGeometrySize = QSize(-1, -1);
}

bool ImageItemGL::fastMipmaps() const
{
    return scene && scene->hasFastMipmaps();
}

void ImageItemGL::uploadImage(const FImage &image, bool mipmaps, QSize shown)
{
    if (!quadBuffer) {
        // Not set up for GL yet: the first draw, which comes after, uploads it.
        drawnWhole = image;
        wholeWaits = true;
        return;
    }
    StartTrace::mark("texture upload start");
    ++uploads;
    if (scene)
        scene->makeCurrent();
    const int w = int(image.width());
    const int h = int(image.height());
    if (GLEW_APPLE_texture_range) {
        const unsigned bytes = FreeImage_GetPitch(image.bitmap()) * unsigned(h);
        glTextureRangeAPPLE(GL_TEXTURE_2D, GLsizei(bytes), image.bits());
    }

    bool single = true;
    if (tileLimit4096)
        single = (w <= 4096 && h <= 4096) || (tileLimitWidth5199 && w <= 5199);
    else
        single = !(tileLimitWidth5199 && w > 5199);

    tileSource = FImage();
    tiled = !single || !uploadSingle(image, mipmaps);
    if (tiled) {
        uploadTiles(image, mipmaps, shown);
    } else {
        // Tiles of an earlier image would hold their GPU memory until the next tiled one.
        releaseTiles();
    }
    StartTrace::mark(tiled ? "texture upload end, tiles" : "texture upload end", mipmaps ? "mipmaps" : "");
}

bool ImageItemGL::uploadSingle(const FImage &image, bool mipmaps)
{
    if (!mipmaps || !fastMipmaps())
        return texture.setImage(image, false, true);

    const qint64 started = clock();
    // The levels come from the CPU: a software driver's own mipmap pass first compiles its
    // blit shaders, a third of a second before the first picture.
    bool uploaded = fill.start(&texture, image, true);
    if (uploaded)
        fill.finish();
    else
        uploaded = texture.setImage(image, true, true);
    if (clock() - started > slowUploadMs) {
        if (slowMipmapUploads++ >= slowUploadsTolerated)
            scene->disableFastMipmaps();
    } else {
        slowMipmapUploads = 0;
    }
    return uploaded;
}

void ImageItemGL::uploadTiles(const FImage &image, bool mipmaps, QSize shown)
{
    texture.release();
    const QSize imageSize(int(image.width()), int(image.height()));
    if (!shown.isValid())
        shown = imageSize;
    tileGrid = ImageTiles::gridFor(imageSize);
    // Tiles not refilled yet would show the previous image.
    releaseTiles();
    tiles.resize(tileGrid.count());

    // A copy is drawn stretched over the picture's size, so its geometry has both sizes as key.
    if (imageSize != tileGeometrySize || shown != tileShownSize) {
        glDeleteBuffers(1, &tileBuffer);
        tileBuffer = 0;
    }
    if (!tileBuffer) {
        const QVector<GLfloat> vertices = ImageTiles::vertices(tileGrid, QSizeF(shown));
        tileBuffer = GLTools::createVBO(vertices.constData(), int(vertices.size() * int(sizeof(GLfloat))),
                                        GL_STATIC_DRAW);
        tileGeometrySize = imageSize;
        tileShownSize = shown;
    }

    tileSource = image;
    tileMipmaps = mipmaps && fastMipmaps();
    nextTile = 0;
    uploadTileSlice();
}

void ImageItemGL::uploadTileSlice()
{
    qint64 uploaded = 0;
    while (nextTile < tileGrid.count() && uploaded < tileSlicePixels) {
        const QRect r = tileGrid.tileRect(nextTile);
        // A tile that cannot be made stays empty and draws nothing.
        if (!tiles[nextTile].setImage(tileSource, tileMipmaps, true, r.size(),
                                      ImageTiles::bitmapSkip(r, tileGrid.height)))
            tiles[nextTile].release();
        uploaded += qint64(r.width()) * r.height() + tileOverhead;
        ++nextTile;
    }
    if (nextTile < tileGrid.count()) {
        uploadTimer.start(0, this);
        return;
    }
    tileSource = FImage();
    StartTrace::mark("tiles filled");
}

void ImageItemGL::releaseTiles()
{
    for (GLTools::Texture &tile : tiles)
        tile.release();
    tiles.clear();
}

void ImageItemGL::resetShown()
{
    earlyLook = FImage();
    drawnWhole = FImage();
    wholeWaits = false;
    fittedPixels = FImage();
    previewShown = false;
    awaitingPreview = FImage();
    imageShown = false;
    fileName.clear();
    transformDirty = true;
    update();
}

void ImageItemGL::dropAhead()
{
    aheadSource = FImage();
    ahead = QFuture<FImage>();
}

void ImageItemGL::clear()
{
    resetShown();
}

void ImageItemGL::setImage(FImage image)
{
    // The early look's copy for the screen, of the same file, stands for the picture's own.
    const bool early = !std::exchange(earlyLook, FImage()).isNull() && !image.isNull();
    drawnWhole = FImage();
    wholeWaits = false;
    if (!early)
        fittedPixels = FImage();
    uploadTimer.stop();
    fill.cancel();
    pendingFull = FImage();
    if (early && !ahead.isCanceled())
        aheadSource = image;
    else
        dropAhead();
    tileSource = FImage();
    fittingSource = FImage();
    if (!early && fittedTexture.id && scene && scene->makeCurrent())
        fittedTexture.release();
    if (preparedTexture.id && !image.isNull() && image.bitmap() == preparedSource.bitmap()) {
        // Prepared while the previous image was shown: the step only swaps textures.
        std::swap(fittedTexture, preparedTexture);
        StartTrace::mark("prepared copy taken");
    }
    preparedSource = FImage();
    neighbour = FImage();
    if (image.isNull()) {
        resetShown();
        setSize(QSize(-1, -1));
        return;
    }
    const QSize imageSize(int(image.width()), int(image.height()));
    const QSize fitting = TextureBudget::fittingSize(imageSize, textureBudget);
    if (fitting != imageSize) {
        // The preview goes on showing until the copy is made.
        qCDebug(lcGl) << "Picture" << imageSize << "above the texture budget; shown from a copy of"
                      << fitting;
        imageShown = false;
        fittingSource = image;
        fittingCopy.setFuture(QtConcurrent::run([image, fitting]() {
            FIBITMAP *scaled =
                FI::downscale(image.bitmap(), unsigned(fitting.width()), unsigned(fitting.height()), true,
                              false, false, FILTER_CATMULLROM, nullptr);
            return scaled && scaled != image.bitmap() ? FImage(scaled) : FImage();
        }));
        setSize(imageSize);
    } else {
        showImage(image, imageSize);
    }
    if (early && pendingFull.isNull()) {
        // Drawn from its own texture after all.
        fittedPixels = FImage();
        dropAhead();
        if (fittedTexture.id && scene && scene->makeCurrent())
            fittedTexture.release();
    }
    if (!fileName.isEmpty()) {
        if (_pendingEnsureLevel < 0)
            chooseEnsureLevel();
        queuePendingLevel();
    }
    update();
}

void ImageItemGL::showImage(const FImage &image, QSize shown)
{
    imageShown = true;
    const QSize imageSize(int(image.width()), int(image.height()));
    const QSizeF view = scene ? scene->sceneRect().size() : QSizeF();
    // The view's size is only a first guess of the size on screen; the first draw resamples
    // for the scale it finds.
    if (fitFirst && scene && (imageSize.width() > view.width() || imageSize.height() > view.height())) {
        pendingFull = image;
    } else if (uploadAtFirstDraw && shown == imageSize) {
        drawnWhole = image;
        wholeWaits = true;
    } else {
        uploadImage(image, true, shown);
        if (!tiled && texture.id)
            drawnWhole = image;
    }
    setSize(shown);
    if (!pendingFull.isNull() && !fittedCoversView())
        resampleAhead();
}

void ImageItemGL::uploadWaitingWhole()
{
    wholeWaits = false;
    const FImage image = drawnWhole;
    uploadImage(image, true, QSize(int(image.width()), int(image.height())));
    if (tiled || !texture.id)
        drawnWhole = FImage();
}

QSize ImageItemGL::wholeSize() const
{
    if (wholeWaits)
        return QSize(int(drawnWhole.width()), int(drawnWhole.height()));
    return texture.id ? texture.size : QSize();
}

qreal ImageItemGL::pixelRatio() const
{
    return scene ? scene->devicePixelRatio() : 1.0;
}

QSize ImageItemGL::sizeOnScreen() const
{
    const qreal onScreen = scale * pixelRatio();
    return QSize(qRound(size.width() * onScreen), qRound(size.height() * onScreen));
}

void ImageItemGL::resampleAhead()
{
    const FImage &source = fitSource();
    const QSize target = sizeOnScreen();
    if (target.width() < 1 || target.height() < 1 || target.width() >= int(source.width()) ||
        target.height() >= int(source.height()))
        return;
    if (aheadSource.bitmap() == source.bitmap() && aheadTarget == target)
        return;
    // Made while the window draws its frame before the picture; its first draw takes it.
    aheadSource = source;
    aheadTarget = target;
    ahead = QtConcurrent::run([source, target]() { return screenCopy(source, target); });
}

void ImageItemGL::setEarlyLook(const FImage &picture, QSize fullSize)
{
    if (imageShown || !fitFirst || picture.isNull() || fullSize.isEmpty())
        return;
    earlyLook = picture;
    setSize(fullSize);
    resampleAhead();
    update();
}

void ImageItemGL::onFittingCopy()
{
    const FImage copy = fittingCopy.result();
    if (fittingSource.isNull() || fittingCopy.isRunning())
        return; // a newer picture came meanwhile
    fittingSource = FImage();
    if (copy.isNull()) {
        qCWarning(lcGl) << "No copy of the picture fits the texture budget";
        return;
    }
    showImage(copy, size);
    update();
}

void ImageItemGL::renderFrame(FImage frame)
{
    isMovieFrame = true;
    drawnWhole = FImage();
    wholeWaits = false;
    fittedPixels = FImage();
    uploadTimer.stop();
    fill.cancel();
    pendingFull = FImage();
    dropAhead();
    fittingSource = FImage();
    uploadImage(frame, false);
    if (!updateRequest)
        updateRequest = Fn<void()>::bind<&SimpleItemGL::update>(this);
    updateRequest();
}

bool ImageItemGL::fittedCoversView() const
{
    const qreal onScreen = scale * pixelRatio();
    return fittedTexture.id && std::abs(fittedTexture.size.width() - size.width() * onScreen) <= 1 &&
           std::abs(fittedTexture.size.height() - size.height() * onScreen) <= 1;
}

bool ImageItemGL::fitToScreen()
{
    const FImage &source = fitSource();
    const QSize target = sizeOnScreen();
    if (target.width() < 1 || target.height() < 1 || target.width() >= int(source.width()) ||
        target.height() >= int(source.height()))
        return false;
    const bool madeAhead = aheadSource.bitmap() == source.bitmap() && aheadTarget == target;
    StartTrace::mark("resampling for the screen", madeAhead ? "made ahead" : "");
    const FImage fitted = madeAhead ? ahead.result() : screenCopy(source, target);
    dropAhead();
    if (fitted.isNull())
        return false;
    ++uploads;
    const bool uploaded = fittedTexture.setImage(fitted, false, false);
    fittedPixels = uploaded ? fitted : FImage();
    StartTrace::mark("resampled copy uploaded",
                     QStringLiteral("%1x%2").arg(target.width()).arg(target.height()));
    return uploaded;
}

void ImageItemGL::uploadPendingFull()
{
    uploadTimer.stop();
    const FImage full = std::exchange(pendingFull, FImage());
    if (fill.isRunning()) {
        if (scene)
            scene->makeCurrent();
        fill.finish();
    } else {
        uploadImage(full, true, size);
    }
    if (!fittedCoversView())
        update();
}

bool ImageItemGL::startFill()
{
    const int w = int(pendingFull.width());
    const int h = int(pendingFull.height());
    // Drivers that need tiles or keep the client's pixels take the whole upload.
    const bool single = tileLimit4096 ? (w <= 4096 && h <= 4096) || (tileLimitWidth5199 && w <= 5199)
                                      : !(tileLimitWidth5199 && w > 5199);
    if (!single || GLEW_APPLE_client_storage || !scene || !scene->makeCurrent())
        return false;
    if (!fill.start(&texture, pendingFull, fastMipmaps()))
        return false;
    StartTrace::mark("texture fill start");
    ++uploads;
    tiled = false;
    releaseTiles();
    return true;
}

void ImageItemGL::continueFill()
{
    if (!scene || !scene->makeCurrent()) {
        uploadPendingFull();
        return;
    }
    switch (fill.step()) {
    case TextureFill::Progress::More:
        uploadTimer.start(0, this);
        break;
    case TextureFill::Progress::Waiting:
        uploadTimer.start(levelWaitMs, this);
        break;
    case TextureFill::Progress::Done:
        pendingFull = FImage();
        if (!fittedCoversView())
            update();
        resampleNeighbourWhenIdle();
        break;
    }
}

void ImageItemGL::prepareNeighbour(FImage image)
{
    if (!fitFirst || !scaleForSize || image.isNull() || image.bitmap() == preparedSource.bitmap())
        return;
    neighbour = image;
    resampleNeighbourWhenIdle();
}

void ImageItemGL::resampleNeighbourWhenIdle()
{
    if (neighbour.isNull() || !pendingFull.isNull() || neighbourResample.isRunning())
        return;
    const QSize imageSize(int(neighbour.width()), int(neighbour.height()));
    const qreal s = scaleForSize(imageSize) * pixelRatio();
    const QSize target(qRound(imageSize.width() * s), qRound(imageSize.height() * s));
    if (target.width() < 1 || target.height() < 1 || target.width() >= imageSize.width() ||
        target.height() >= imageSize.height()) {
        neighbour = FImage();
        return;
    }
    resampled = neighbour;
    neighbourResample.setFuture(
        QtConcurrent::run([source = neighbour, target]() { return screenCopy(source, target); }));
}

void ImageItemGL::onNeighbourResampled()
{
    const FImage copy = neighbourResample.result();
    const FImage source = std::exchange(resampled, FImage());
    if (neighbour.isNull())
        return; // a step came meanwhile
    if (source.bitmap() != neighbour.bitmap()) {
        resampleNeighbourWhenIdle();
        return;
    }
    if (copy.isNull() || !scene || !scene->makeCurrent())
        return;
    ++uploads;
    if (preparedTexture.setImage(copy, false, false))
        preparedSource = neighbour;
    neighbour = FImage();
    StartTrace::mark("neighbour prepared");
}

void ImageItemGL::timerEvent(QTimerEvent *e)
{
    if (e->timerId() != uploadTimer.timerId()) {
        SimpleItemGL::timerEvent(e);
        return;
    }
    uploadTimer.stop();
    if (!tileSource.isNull()) {
        if (!scene || !scene->makeCurrent())
            return;
        uploadTileSlice();
        update();
        return;
    }
    if (pendingFull.isNull())
        return;
    if (fill.isRunning() || startFill())
        continueFill();
    else
        uploadPendingFull();
}

void ImageItemGL::draw(const QMatrix4x4 &projection)
{
    if (!scene)
        return;
    if (wholeWaits)
        uploadWaitingWhole();
    const bool early = !imageShown && !earlyLook.isNull();
    if (early && !fittedCoversView())
        fitToScreen();
    if ((imageShown && !isMovieFrame && (!pendingFull.isNull() || fittedCoversView())) ||
        (early && fittedCoversView())) {
        // A new size on screen while the fill runs needs the full texture now.
        if (!pendingFull.isNull() && !fittedCoversView() && (fill.isRunning() || !fitToScreen()))
            uploadPendingFull();
        if (fittedCoversView() || (!pendingFull.isNull() && fittedTexture.id)) {
            // Started inside the paint, the timer fires once this frame is on screen.
            if (!pendingFull.isNull() && !uploadTimer.isActive())
                uploadTimer.start(0, this);
            auto *fittedProgram = scene->programManager.getProgram<GLTools::ProgramManager::BasicProgram>(
                0, nullptr, fittedTexture.format == GL_RED ? 1 : 0, nullptr);
            if (!fittedProgram)
                return;
            glUseProgram(fittedProgram->program);
            fittedProgram->setAlpha(float(opacity));
            fittedProgram->setCoordTrans(0, 0, 1, 1);
            QPointF corner;
            if (uprightCorner(&corner)) {
                // One texel per device pixel from a whole pixel: the copy is not resampled again
                // on screen.
                const qreal ratio = pixelRatio();
                const QPoint place = screenCopyCorner(corner * ratio);
                QMatrix4x4 exact;
                exact.translate(float(place.x() / ratio), float(place.y() / ratio));
                exact.scale(float(fittedTexture.size.width() / ratio),
                            float(fittedTexture.size.height() / ratio));
                drawQuad(*fittedProgram, fittedTexture, Drawn::Fitted, projection, exact.constData());
            } else {
                drawQuad(*fittedProgram, fittedTexture, Drawn::Fitted, projection, modelView(false));
            }
            fittedProgram->unbindBuffer();
            return;
        }
    }
    const GLTools::Texture *source = nullptr;
    if (!imageShown)
        source = previewShown && previewTexture.id ? &previewTexture : nullptr;
    else if (!tiled)
        source = &texture;
    else {
        // Tiles that failed to upload are empty and draw nothing.
        for (const GLTools::Texture &tile : qAsConst(tiles)) {
            if (tile.id) {
                source = &tile;
                break;
            }
        }
    }
    if (!source || !source->id) {
        warmUp(projection);
        return;
    }

    auto *program = scene->programManager.getProgram<GLTools::ProgramManager::BasicProgram>(
        0, nullptr, source->format == GL_RED ? 1 : 0, nullptr);
    if (!program) {
        qCDebug(lcGl) << "ImageItemGL Draw error: Failed to create shader";
        return;
    }
    glUseProgram(program->program);
    program->setAlpha(float(opacity));
    program->setCoordTrans(0, 0, 1, 1);

    if (imageShown && tiled) {
        drawTiles(*program, projection);
    } else {
        const Drawn drawn = !imageShown ? Drawn::Preview : isMovieFrame ? Drawn::MovieFrame : Drawn::Image;
        drawQuad(*program, *source, drawn, projection, modelView(false));
    }
    program->unbindBuffer();
}

bool ImageItemGL::uprightCorner(QPointF *corner) const
{
    const QMatrix4x4 m = transform(false);
    if (!m.isAffine() || m(0, 1) != 0 || m(1, 0) != 0 || m(0, 0) <= 0 || m(1, 1) <= 0)
        return false;
    *corner = m.map(QPointF(0, 0));
    return true;
}

FImage ImageItemGL::exactPixels(QPoint *at)
{
    QPointF corner;
    if ((!imageShown && earlyLook.isNull()) || isMovieFrame || tiled || !visible || opacity < 1 ||
        !uprightCorner(&corner))
        return FImage();
    FImage pixels;
    QPoint place;
    const QSize target = sizeOnScreen();
    if (fittedCoversView()) {
        pixels = fittedPixels;
        place = screenCopyCorner(corner);
    } else if (!fitSource().isNull()) {
        // The copy its first draw takes, made again when the scale changed since; waits for it.
        resampleAhead();
        if (aheadSource.bitmap() == fitSource().bitmap() && aheadTarget == target)
            pixels = ahead.result();
        place = screenCopyCorner(corner);
    } else if (!drawnWhole.isNull() && wholeSize() == size && std::abs(scale - 1) < 1e-9) {
        // Drawn whole and unscaled: a software driver copies the texels to the pixels from the
        // corner down, also from a corner on the middle of a pixel (a centred picture of odd
        // margins).
        const auto onGrid = [](qreal v) { return std::abs(2 * v - std::round(2 * v)) < 1e-4; };
        if (onGrid(corner.x()) && onGrid(corner.y())) {
            pixels = drawnWhole;
            place = QPoint(int(std::floor(corner.x() + 1e-4)), int(std::floor(corner.y() + 1e-4)));
        }
    }
    *at = place;
    return pixels;
}

// A software driver compiles the pixel program of a draw at its first use, for the textures and
// filters it samples with: a frame without a picture (it decodes) draws an invisible quad the way
// the colour picture's fitted copy will be drawn, so that the picture's first frame compiles none.
void ImageItemGL::warmUp(const QMatrix4x4 &projection)
{
    if (warmedUp || !fitFirst)
        return;
    warmedUp = true;
    // Odd sides, as a fitted copy's mostly are: the driver's programs differ for powers of two.
    FImage pixels(FreeImage_Allocate(3, 3, 24));
    GLTools::Texture warm;
    if (pixels.isNull() || !warm.setImage(pixels, false, false))
        return;
    auto *program =
        scene->programManager.getProgram<GLTools::ProgramManager::BasicProgram>(0, nullptr, 0, nullptr);
    if (program) {
        glUseProgram(program->program);
        program->setAlpha(0);
        program->setCoordTrans(0, 0, 1, 1);
        drawQuad(*program, warm, Drawn::Fitted, projection, modelView(false));
        program->unbindBuffer();
    }
    warm.release();
    StartTrace::mark("picture program warmed");
}

void ImageItemGL::drawQuad(GLTools::ProgramManager::BasicProgram &program, const GLTools::Texture &source,
                           Drawn drawn, const QMatrix4x4 &projection, const GLfloat *mv)
{
    program.bindBuffer(quadBuffer);
    program.setPosPointer(ImageTiles::vertexStride, 0);
    program.setCoordPointer(ImageTiles::vertexStride, 8);
    program.setMV(mv);
    program.setP(projection.constData());
    program.setTexture(source.id);
    const Filters f = filtersFor(drawn, scale * pixelRatio());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f.minFilter);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_LOD_BIAS, f.lodBias);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f.magFilter);
    glDrawArrays(GL_TRIANGLES, 0, ImageTiles::verticesPerTile);
}

void ImageItemGL::drawTiles(GLTools::ProgramManager::BasicProgram &program, const QMatrix4x4 &projection)
{
    const int tileBytes = ImageTiles::verticesPerTile * ImageTiles::vertexStride;
    const Filters f = filtersFor(Drawn::Tile, scale * pixelRatio());
    program.bindBuffer(tileBuffer);
    program.setMV(modelView(true));
    program.setP(projection.constData());
    for (int i = 0; i < tiles.size(); ++i) {
        if (!tiles[i].id)
            continue;
        program.setPosPointer(ImageTiles::vertexStride, tileBytes * i);
        program.setCoordPointer(ImageTiles::vertexStride, tileBytes * i + 8);
        program.setTexture(tiles[i].id);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f.minFilter);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_LOD_BIAS, f.lodBias);
        glDrawArrays(GL_TRIANGLES, 0, ImageTiles::verticesPerTile);
    }
}

// Preview levels while a load runs.

void ImageItemGL::onLoadStarted(QString filename)
{
    resetShown();
    isMovieFrame = false;
    fileName = filename;
    if (fileName.isEmpty())
        return;
    if (thumbRequests)
        thumbRequests->cancelRequests(this);
    // Answers of the previous load may already wait in the queue.
    QCoreApplication::removePostedEvents(this, QueuedWorker::ResultEvent::eventType());
    if (needsPreview())
        requestLevel(FirstLevel, 1, levelFlags);
    else
        _pendingEnsureLevel = -1;
}

bool ImageItemGL::event(QEvent *e)
{
    if (e->type() != QueuedWorker::ResultEvent::eventType())
        return SimpleItemGL::event(e);
    const auto *answer = static_cast<QueuedWorker::ResultEvent *>(e);
    if (answer->userValue == ScaledPreview)
        onScaledPreview(answer->result.value<FImage>());
    else if (answer->userValue != EnsureLevel)
        onThumbAnswer(answer->userValue, answer->result);
    return true;
}

void ImageItemGL::onScaledPreview(const FImage &preview)
{
    if (imageShown)
        return;
    setPreview(preview);
    const QSize previewSize(int(preview.width()), int(preview.height()));
    if (_pendingEnsureLevel >= 1 && DbManager2::reachesLevel(previewSize, unsigned(_pendingEnsureLevel))) {
        qCDebug(lcGl) << "cancel _pendingEnsureLevel" << DbManager2::thumbSize(unsigned(_pendingEnsureLevel))
                      << largerSide(previewSize);
        _pendingEnsureLevel = 0;
    }
}

void ImageItemGL::onThumbAnswer(int tag, const QVariant &result)
{
    const DbEntryList entries = result.value<DbEntryList>();
    if (entries.isEmpty()) {
        qCDebug(lcGl) << "virtual bool ImageItemGL::event(QEvent*)"
                      << "entries empty";
        return;
    }
    const DbEntry &entry = entries.first();
    const FImage thumb = entry.value(QStringLiteral("thumb")).value<FImage>();
    const QSize imageSize(entry.value(QStringLiteral("width")).toInt(),
                          entry.value(QStringLiteral("height")).toInt());
    const unsigned level = entry.value(QStringLiteral("thLevel")).toUInt();

    if (imageShown) {
        if (thumb.isNull() && size.width() > 0 && size.height() > 0) {
            chooseEnsureLevel();
            queuePendingLevel();
        }
        return;
    }

    // The preview is stretched over the image's full size.
    setSize(imageSize);
    if (size.width() <= 0 || size.height() <= 0)
        return;

    if (thumb.isNull()) {
        chooseEnsureLevel();
        if (needBetterPreview(0))
            requestScaledPreviewFor(previewRequestSize(int(level)));
        return;
    }

    if (!previewShown || !previewTexture.id || int(thumb.width()) > previewTexture.size.width())
        setPreview(thumb);

    if (tag >= FirstLevel && tag < LastLevel) {
        if (shouldRequestLevel(int(level) + 1))
            requestLevel(tag + 1, int(level) + 1, levelFlags);
    } else if (tag == LastLevel) {
        if (needBetterPreview(0))
            requestScaledPreviewFor(previewRequestSize(0));
    }
}

void ImageItemGL::onScaleChanged(qreal)
{
    if (imageShown)
        return;
    if (previewShown && previewTexture.id)
        emit needsThrobberChanged(previewCoversView());
}

bool ImageItemGL::previewCoversView() const
{
    return previewShown && previewTexture.id && previewTexture.size.width() >= sizeOnScreen().width();
}

void ImageItemGL::setEnsureLevel(int level)
{
    _pendingEnsureLevel = level != 0 && DbManager2::isLevelUseful(level, size) ? level : 0;
}

void ImageItemGL::setPreview(const FImage &image)
{
    previewShown = !image.isNull();
    // Not set up for GL yet: init() uploads it.
    awaitingPreview = quadBuffer ? FImage() : image;
    if (previewShown && quadBuffer) {
        if (scene)
            scene->makeCurrent();
        previewTexture.setImage(image, false, false);
        if (previewCoversView())
            emit needsThrobberChanged(true);
    }
    update();
}

void ImageItemGL::chooseEnsureLevel()
{
    const qreal onScreen = scale * pixelRatio();
    int level = DbManager2::levelForSize(QSize(int(size.width() * onScreen), int(size.height() * onScreen)));
    while (level > 1 && !DbManager2::isLevelUseful(level, size))
        --level;
    _pendingEnsureLevel = level;
}

void ImageItemGL::queuePendingLevel()
{
    if (_pendingEnsureLevel > 0 && thumbRequests) {
        thumbRequests->queueThumbs(this, EnsureLevel, QVariantList{fileName}, _pendingEnsureLevel,
                                   ensureFlags);
    }
    _pendingEnsureLevel = 0;
}

QSize ImageItemGL::previewRequestSize(int level) const
{
    const qreal s = qMin(scale * pixelRatio(), 0.5);
    const QSize scaled(qRound(size.width() * s), qRound(size.height() * s));
    if (level != 0 && DbManager2::isLargerThanLevel(scaled, unsigned(level))) {
        const int edge = int(DbManager2::thumbSize(unsigned(level)));
        return QSize(edge, edge);
    }
    return scaled;
}

bool ImageItemGL::needBetterPreview(int level) const
{
    return !previewCoversView() && largerSide(previewTexture.size) < largerSide(previewRequestSize(level));
}

bool ImageItemGL::shouldRequestLevel(int level) const
{
    return !previewCoversView() && DbManager2::isLargerThanLevel(size, unsigned(level));
}

void ImageItemGL::requestLevel(int userValue, int level, int flags)
{
    if (thumbRequests)
        thumbRequests->requestThumbs(this, userValue, QVariantList{fileName}, level,
                                     flags | ThumbLevels::AsFImage);
}

void ImageItemGL::requestScaledPreviewFor(QSize previewSize)
{
    if (thumbRequests)
        thumbRequests->requestScaledPreview(this, ScaledPreview, currentFilePath(), previewSize);
}
