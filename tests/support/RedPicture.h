#pragma once
// A plain red picture for the tests that read HUD pixels over the GL image, and the colour
// comparison they read them with. Header only: for tests that link lumo_testsupport.
#include "tests/support/TestSupport.h"

#include <FreeImage.h>
#include <QDir>
#include <QRgb>

namespace RedPicture {

const QRgb red = qRgb(255, 0, 0);

// A red 24-bit PNG of that size in a fresh temporary folder; empty when it cannot be written.
inline QString write(int width, int height)
{
    FIBITMAP *dib = FreeImage_Allocate(width, height, 24);
    for (int y = 0; y < height; ++y) {
        BYTE *row = FreeImage_GetScanLine(dib, y);
        for (int x = 0; x < width; ++x) {
            row[3 * x + FI_RGBA_RED] = 255;
            row[3 * x + FI_RGBA_GREEN] = 0;
            row[3 * x + FI_RGBA_BLUE] = 0;
        }
    }
    const QString path = QDir(TestSupport::makeTempDir()).filePath(QStringLiteral("red.png"));
    const bool saved = TestSupport::saveBitmap(dib, path);
    FreeImage_Unload(dib);
    return saved ? path : QString();
}

inline bool near(QRgb a, QRgb b, int tolerance = 3)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace RedPicture
