#pragma once
// FreeImage helpers around files and pixels: loading and saving with a QString path and a
// progress record, stdio handle procedures, cancel adapters, multi-page holders, alpha removal.
#include "app/Fn.h"
#include "app/FreeImageCB.h"

#include <FreeImage.h>
#include <QByteArray>
#include <QColor>
#include <QString>
#include <cstdio>

namespace FI {

// GIF is read with Qt (first frame); everything else through FreeImage_LoadCBU.
FIBITMAP *load(int format, const QString &path, FreeImageCB *callback, int flags);
bool save(FIBITMAP *bitmap, int format, const QString &path, FreeImageCB *callback, int flags);
// Decodes bytes in memory (an embedded or stored picture) of the format their content shows,
// through FreeImage_LoadMemoryCBU; name stands for them in messages. Null when none matches.
FIBITMAP *loadBytes(const QByteArray &bytes, const QString &name, FreeImageCB *callback, int flags);

// Format of a file by its content; FIF_UNKNOWN when it cannot be opened or is no known format.
FREE_IMAGE_FORMAT fileType(const QString &path);
// Format by the extension of the file name.
FREE_IMAGE_FORMAT fileTypeFromName(const QString &path);
// By content, else by name: a misnamed file still opens, and a file FreeImage cannot sniff
// still gets the format its name says.
FREE_IMAGE_FORMAT fileFormat(const QString &path);
// fileFormat of a file that exists; FIF_UNKNOWN for a missing one or a folder, which would
// otherwise take the format its name says.
FREE_IMAGE_FORMAT existingFileFormat(const QString &path);
// fileFormat when FreeImage can read that format, else FIF_UNKNOWN.
FREE_IMAGE_FORMAT readableFormat(const QString &path);

// The EXIF Orientation tag (1 to 8) of a loaded bitmap or header; 0 when absent or invalid.
int exifOrientation(FIBITMAP *dib);

// FreeImageIO over an open QIODevice handed as the handle (a QFile, a QSaveFile, a QBuffer).
FreeImageIO deviceIO();

// FreeImageIO procedures over a stdio FILE* handle.
unsigned DLL_CALLCONV readProc(void *buffer, unsigned size, unsigned count, fi_handle handle);
unsigned DLL_CALLCONV writeProc(void *buffer, unsigned size, unsigned count, fi_handle handle);
int DLL_CALLCONV seekProc(fi_handle handle, long offset, int origin);
long DLL_CALLCONV tellProc(fi_handle handle);

// Continue tests for a record whose user pointer is a std::function<bool()> answering
// "canceled": they answer 1 (go on) while it returns false.
int loadCancelCallback(void *user, double progress);
int saveCancelCallback(void *user, double progress);

// Owns an open multi-page bitmap and the stdio file behind it.
struct Multipage
{
    FIMULTIBITMAP *bitmap = nullptr;
    FILE *file = nullptr;

    Multipage() = default;
    Multipage(const Multipage &) = delete;
    Multipage &operator=(const Multipage &) = delete;
    ~Multipage();
};

// A new bitmap of the source's kind without alpha; null for layouts it does not convert.
FIBITMAP *convertToRGB(FIBITMAP *bitmap);

// Composites the bitmap's pixels in place over color. False when isCanceled answered true after
// a row (the rows done stay composited) or for an integer or complex type it cannot blend.
// Layouts without alpha are left as they are.
bool compositeOverColor(FIBITMAP *bitmap, const QColor &color, const Fn<bool()> &isCanceled);

} // namespace FI
