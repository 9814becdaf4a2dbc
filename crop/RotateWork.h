#pragma once
// The pixel work of a rotated edit: the current image turned and scaled about its centre and
// cut to the edit's rectangle, canvas colour where the picture leaves it. The crop controller
// makes one with makeRotateWork as the rotated preview (started on the pool) or for a save,
// which waits for it or runs it in its own thread. Members are written before the start and,
// for result and converted, by the body only; read them once the work has finished.
#include "app/FImage.h"
#include "app/Fn.h"
#include "app/SimpleRunnable.h"
#include "crop/EditParams.h"

#include <QMatrix4x4>
#include <QSize>
#include <QString>

class IEdit;

class RotateWork : public SimpleRunnable
{
    Q_OBJECT

public:
    // The inverse map the edit plug-in warps with: an output pixel position of the rectangle
    // (rows bottom-up) to its position in an input of inputSize.
    static QMatrix4x4 warpTransform(const EditParams &params, const QSize &inputSize);
    // A standard 32-bit bitmap, an RGBA16 or RGBAF one, or any bitmap FreeImage calls transparent.
    static bool hasAlpha(FIBITMAP *bitmap);

    EditParams params;
    QString sourcePath;
    FImage source;
    // The source in a kind the warp takes for this canvas; handed on to the next work.
    FImage converted;
    const IEdit *edit = nullptr;
    // Empty until the body ends without being canceled.
    FImage result;
    // Called in the owner's thread with params and result when the work was not canceled.
    Fn<void(const EditParams &, const FImage &)> resultReady;

protected:
    void execute(const Poster &poster) override;
    void finishedHook() override;

private:
    // The bitmap to warp for the canvas colour, converting or blending as needed; null when the
    // source has no kind the warp takes.
    FImage prepareInput();
    // converted when it already has the wanted kind, else a new conversion of the source.
    FImage convertedFor(bool withAlpha);
};
