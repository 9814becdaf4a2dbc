#pragma once
// The first look at the picture a start opens: a JPEG much larger than the window is decoded a
// second time beside its full decode, reduced by the JPEG reader to the least size that still
// covers its place in the window, a fraction of the pixels to carry across and resample. The
// window shows it until the full picture comes. Started by the start-up; the future may be read
// on any thread.
#include "app/FImage.h"

#include <QFuture>
#include <QSize>
#include <QString>

struct EarlyLook
{
    QString path;
    FImage picture; // upright and reduced; null when there is no early look
    QSize fullSize; // the upright size of the picture itself

    // The reduction (8, 4 or 2) of a picture of that size whose long side stays at or above the
    // window's long side, so that it covers the picture's fit in the window turned either way;
    // 0 when there is none.
    static int reductionFor(QSize picture, QSize window);
    // Reads the header and decodes the reduced picture on the thread pool.
    static QFuture<EarlyLook> start(const QString &path, QSize window);
    // The same with the window's bound read on that thread first, before the application object
    // has its screens.
    static QFuture<EarlyLook> start(const QString &path, QSize (*window)());
};
