#pragma once
// Shared helpers for the tests: the image corpus, temporary folders and generated images.
#include <QString>
#include <QImage>
#include <QRgb>
#include <QVector>
#include <QtTest/QtTest>

#include <memory>

struct FIBITMAP;

namespace TestSupport {

// Root of the fetched image corpus (LUMO_CORPUS), or an empty string when it is absent.
QString corpusDir();
// Absolute path of a corpus file, or an empty string when the corpus or the file is absent.
QString corpusFile(const QString &relative);

// A fresh folder under the test's temporary root, removed with the root by tests/isolated.sh.
QString makeTempDir(const QString &name = QString());

// A 24- or 32-bit bitmap filled with a horizontal gradient, for fixtures written with FreeImage.
FIBITMAP *makeGradient(int width, int height, int bpp = 24);
// Writes a FreeImage bitmap to path in the format of its extension; true on success.
bool saveBitmap(FIBITMAP *dib, const QString &path, int flags = 0);
// Writes a gradient picture as folder/name in the format of its extension: its path, or an
// empty string when it could not be written.
QString writeImage(const QString &folder, const QString &name, int width, int height = 24, int bpp = 24);
// Writes an animated GIF whose frame i is a gradient of width + i by height; true on success.
bool writeGif(const QString &path, int frames, int width, int height);
// Writes a TIFF of pages pages whose page i is a gradient of width + i by height; true on success.
bool writeTiff(const QString &path, int pages, int width, int height);
// Writes an animated GIF of width x height whose frames are filled with the colours in order,
// each shown for delay ms; true on success.
bool writeColourGif(const QString &path, const QVector<QRgb> &colours, int delay, int width, int height);

struct BitmapUnload
{
    void operator()(FIBITMAP *dib) const;
};
// A bitmap the test owns; unloaded when it goes out of scope.
using Bitmap = std::unique_ptr<FIBITMAP, BitmapUnload>;

// A bitmap of bpp bits (8 or more) whose bytes are random from seed.
Bitmap makeNoise(int width, int height, int bpp, unsigned seed = 1);
// Sets the frame's "FrameTime" (FIMD_ANIMATION, one LONG), its delay in ms.
void setFrameTime(FIBITMAP *frame, qint32 ms);
// The bytes of every scan line, without the padding, first stored line first.
QByteArray pixels(FIBITMAP *dib);
// Same size, type, depth and pixel bytes; false when either is null.
bool samePixels(FIBITMAP *a, FIBITMAP *b);

// The whole content of a file, or an empty array when it cannot be read.
QByteArray readFile(const QString &path);
// Writes content to path, making its folders: the path, or an empty string on failure.
QString writeFile(const QString &path, const QByteArray &content);

// "rgb(r, g, b)", for messages about pixels.
QString describe(QRgb colour);
// Each of red, green and blue differs by at most tolerance.
bool near(QRgb a, QRgb b, int tolerance);

} // namespace TestSupport

// Skips the current test with a clear message when a corpus file is missing.
#define LUMO_CORPUS_FILE(var, relative)                                                                      \
    const QString var = TestSupport::corpusFile(relative);                                                   \
    if (var.isEmpty())                                                                                       \
    QSKIP(qPrintable(QStringLiteral("corpus file missing (run ../shared/corpus/fetch.sh): ") + relative))
