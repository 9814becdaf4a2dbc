#include "tests/support/TestSupport.h"

#include <FreeImage.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cstring>
#include <random>

namespace TestSupport {

QString corpusDir()
{
    const QString dir = qEnvironmentVariable("LUMO_CORPUS");
    return !dir.isEmpty() && QFileInfo(dir).isDir() ? dir : QString();
}

QString corpusFile(const QString &relative)
{
    const QString dir = corpusDir();
    if (dir.isEmpty())
        return QString();
    const QString path = QDir(dir).filePath(relative);
    return QFileInfo::exists(path) ? path : QString();
}

QString makeTempDir(const QString &name)
{
    QString root = qEnvironmentVariable("LUMO_TEST_ROOT");
    if (root.isEmpty())
        root = QDir::tempPath();
    const QString leaf = name.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : name;
    const QString path = QDir(root).filePath(QStringLiteral("tmp/") + leaf);
    QDir().mkpath(path);
    return path;
}

FIBITMAP *makeGradient(int width, int height, int bpp)
{
    FIBITMAP *dib = FreeImage_Allocate(width, height, bpp);
    if (!dib)
        return nullptr;
    const int channels = bpp / 8;
    for (int y = 0; y < height; ++y) {
        BYTE *row = FreeImage_GetScanLine(dib, y);
        for (int x = 0; x < width; ++x) {
            BYTE *p = row + x * channels;
            p[FI_RGBA_RED] = BYTE(width > 1 ? x * 255 / (width - 1) : 0);
            p[FI_RGBA_GREEN] = BYTE(height > 1 ? y * 255 / (height - 1) : 0);
            p[FI_RGBA_BLUE] = BYTE((x + y) & 0xff);
            if (channels == 4)
                p[FI_RGBA_ALPHA] = 255;
        }
    }
    return dib;
}

bool saveBitmap(FIBITMAP *dib, const QString &path, int flags)
{
    // FreeImage's wide-character entry points are stubs on Linux: go through the encoded name.
    const QByteArray name = QFile::encodeName(path);
    FREE_IMAGE_FORMAT fif = FreeImage_GetFIFFromFilename(name.constData());
    return fif != FIF_UNKNOWN && FreeImage_Save(fif, dib, name.constData(), flags);
}

QString writeImage(const QString &folder, const QString &name, int width, int height, int bpp)
{
    const QString path = QDir(folder).filePath(name);
    FIBITMAP *dib = makeGradient(width, height, bpp);
    const bool saved = dib && saveBitmap(dib, path);
    FreeImage_Unload(dib);
    return saved ? path : QString();
}

bool writeGif(const QString &path, int frames, int width, int height)
{
    FIMULTIBITMAP *gif =
        FreeImage_OpenMultiBitmap(FIF_GIF, QFile::encodeName(path).constData(), TRUE, FALSE, TRUE);
    if (!gif)
        return false;
    for (int i = 0; i < frames; ++i) {
        FIBITMAP *rgb = makeGradient(width + i, height, 24);
        FIBITMAP *indexed = FreeImage_ColorQuantize(rgb, FIQ_WUQUANT);
        FreeImage_AppendPage(gif, indexed);
        FreeImage_Unload(indexed);
        FreeImage_Unload(rgb);
    }
    return FreeImage_CloseMultiBitmap(gif, 0);
}

bool writeTiff(const QString &path, int pages, int width, int height)
{
    FIMULTIBITMAP *tiff =
        FreeImage_OpenMultiBitmap(FIF_TIFF, QFile::encodeName(path).constData(), TRUE, FALSE, TRUE);
    if (!tiff)
        return false;
    for (int i = 0; i < pages; ++i) {
        FIBITMAP *page = makeGradient(width + i, height, 24);
        FreeImage_AppendPage(tiff, page);
        FreeImage_Unload(page);
    }
    return FreeImage_CloseMultiBitmap(tiff, 0);
}

bool writeColourGif(const QString &path, const QVector<QRgb> &colours, int delay, int width, int height)
{
    FIMULTIBITMAP *gif =
        FreeImage_OpenMultiBitmap(FIF_GIF, QFile::encodeName(path).constData(), TRUE, FALSE, TRUE);
    if (!gif)
        return false;
    for (const QRgb colour : colours) {
        FIBITMAP *rgb = FreeImage_Allocate(width, height, 24);
        RGBQUAD fill{BYTE(qBlue(colour)), BYTE(qGreen(colour)), BYTE(qRed(colour)), 0};
        FreeImage_FillBackground(rgb, &fill);
        FIBITMAP *indexed = FreeImage_ColorQuantize(rgb, FIQ_WUQUANT);
        setFrameTime(indexed, delay);
        FreeImage_AppendPage(gif, indexed);
        FreeImage_Unload(indexed);
        FreeImage_Unload(rgb);
    }
    return FreeImage_CloseMultiBitmap(gif, 0);
}

void setFrameTime(FIBITMAP *frame, qint32 ms)
{
    FITAG *tag = FreeImage_CreateTag();
    FreeImage_SetTagKey(tag, "FrameTime");
    FreeImage_SetTagType(tag, FIDT_LONG);
    FreeImage_SetTagCount(tag, 1);
    FreeImage_SetTagLength(tag, sizeof ms);
    FreeImage_SetTagValue(tag, &ms);
    FreeImage_SetMetadata(FIMD_ANIMATION, frame, "FrameTime", tag);
    FreeImage_DeleteTag(tag);
}

void BitmapUnload::operator()(FIBITMAP *dib) const
{
    FreeImage_Unload(dib);
}

Bitmap makeNoise(int width, int height, int bpp, unsigned seed)
{
    Bitmap dib(FreeImage_Allocate(width, height, bpp));
    if (!dib)
        return dib;
    std::mt19937 gen(seed);
    const unsigned line = FreeImage_GetLine(dib.get());
    for (int y = 0; y < height; ++y) {
        BYTE *row = FreeImage_GetScanLine(dib.get(), y);
        for (unsigned i = 0; i < line; ++i)
            row[i] = BYTE(gen());
    }
    return dib;
}

QByteArray pixels(FIBITMAP *dib)
{
    QByteArray out;
    const int line = int(FreeImage_GetLine(dib));
    for (unsigned y = 0; y < FreeImage_GetHeight(dib); ++y)
        out.append(reinterpret_cast<const char *>(FreeImage_GetScanLine(dib, int(y))), line);
    return out;
}

bool samePixels(FIBITMAP *a, FIBITMAP *b)
{
    if (!a || !b || FreeImage_GetWidth(a) != FreeImage_GetWidth(b) ||
        FreeImage_GetHeight(a) != FreeImage_GetHeight(b) ||
        FreeImage_GetImageType(a) != FreeImage_GetImageType(b) || FreeImage_GetBPP(a) != FreeImage_GetBPP(b))
        return false;
    for (unsigned y = 0; y < FreeImage_GetHeight(a); ++y)
        if (memcmp(FreeImage_GetScanLine(a, int(y)), FreeImage_GetScanLine(b, int(y)),
                   FreeImage_GetLine(a)) != 0)
            return false;
    return true;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        return QString();
    return path;
}

QString describe(QRgb colour)
{
    return QStringLiteral("rgb(%1, %2, %3)").arg(qRed(colour)).arg(qGreen(colour)).arg(qBlue(colour));
}

bool near(QRgb a, QRgb b, int tolerance)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace TestSupport
