#pragma once
// The blocks of a normal save of an edit: the cut of the turned picture onto a canvas of the
// crop's size, the canvas fills, the frames of a rebuilt GIF and the file writer with its new
// EXIF block and a depth the format takes. The crop controller fills one and hands it to the
// saving queue; its body runs on a pool thread and its done callback in the owner's thread.
#include "app/FImage.h"
#include "app/SimpleRunnable.h"
#include "crop/EditParams.h"

#include <FreeImage.h>
#include <QColor>
#include <QMatrix4x4>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class IEdit;
class IExif;
class RotateWork;

// Where a cut lies inside the crop when it is smaller than the crop (a later GIF frame).
struct FrameOffset
{
    bool valid = false;
    int left = 0;
    int top = 0;
};

// Fills the whole bitmap with the colour laid out for its type (16-bit channels on the 0 to
// 65025 scale, float ones on 0 to 1); false for types without a fill.
bool fillBitmapWithColor(FIBITMAP *bitmap, const QColor &color);
// Fills a palette bitmap with one index.
bool fillBitmapWithIndex(FIBITMAP *bitmap, int index);

class SaveWork : public SimpleRunnable
{
    Q_OBJECT

public:
    // The palette index that transparent pixels and the canvas of a saved GIF frame take.
    static constexpr int gifCanvasIndex = 255;

    // The image's part of the crop (imageRect: where the image's top-left pixel lies in the
    // crop's plane), on a canvas of the canvas colour where the crop leaves it; keyIndex >= 0
    // fills the canvas with that palette index instead. With an offset record a cut smaller than
    // the crop comes without canvas and the record says where it lies. Empty when no canvas
    // could be made. A cut may share the image's pixels: keep the image while it is used.
    FImage cropToCanvas(const QRect &imageRect, const FImage &image, int keyIndex, FrameOffset *offset) const;
    // Warps one animation frame with transform to the size of rect, quantises it and appends it
    // to the GIF container; a frame that cannot be made is dropped.
    void appendGifFrame(FImage frame, int index, const QRect &rect, const QMatrix4x4 &transform,
                        const IEdit *edit, FIMULTIBITMAP *container) const;
    // Writes the image to target with the source's metadata, a rebuilt EXIF block and thumbnail,
    // in a depth the target's format takes; an existing target stays as it was unless the new
    // file is complete. False with a reason when nothing was written.
    bool writeImage(const FImage &image, const QString &target, QString &reason) const;

    // The edit; its rectangle is the whole crop, not clipped to the bounds.
    EditParams params;
    std::shared_ptr<RotateWork> rotateWork;
    // The frames of a running animation; empty for a still image.
    std::vector<FImage> frames;
    const IExif *exif = nullptr;
    QString target;
    // Called in the owner's thread when the work ends, also when it was canceled.
    std::function<void(const SaveWork *)> doneCallback;
    // What the body's write answered; read in the done callback.
    bool written = false;
    QString failure;

protected:
    // Least form for the still-image save; the saving edits flows replace it.
    void execute(const Poster &poster) override;
    void finishedHook() override;
};
