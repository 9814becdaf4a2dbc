#include "app/PixelBudget.h"

#include "app/Settings.h"

#include <QFileInfo>
#include <atomic>
#include <unistd.h>

namespace {

constexpr quint64 MiB = 1024 * 1024;
constexpr quint64 Ceiling = 4096 * MiB;

std::atomic<quint64> g_override{0};

quint64 defaultBytes()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return Ceiling;
    return qMin(Ceiling, quint64(pages) * quint64(pageSize) / 4);
}

quint64 settingBytes()
{
    static const quint64 bytes = [] {
        bool ok = false;
        const quint64 mb = SettingsClass().value(QStringLiteral("pixelBudget")).toULongLong(&ok);
        return ok && mb > 0 ? mb * MiB : defaultBytes();
    }();
    return bytes;
}

} // namespace

namespace PixelBudget {

quint64 bytes()
{
    const quint64 set = g_override.load();
    return set ? set : settingBytes();
}

void setBytes(quint64 budget)
{
    g_override.store(budget);
}

quint64 pictureBytes(quint64 width, quint64 height, unsigned bpp)
{
    // Sizes come from hostile headers: 32-bit widths times 128 bits still fit in 64 bits.
    const quint64 pitch = (width * bpp + 31) / 32 * 4;
    return pitch * height;
}

int jpegScale(unsigned width, unsigned height, unsigned bpp, quint64 budget)
{
    for (int scale = 1; scale <= 8; scale *= 2) {
        const quint64 w = (quint64(width) + quint64(scale) - 1) / quint64(scale);
        const quint64 h = (quint64(height) + quint64(scale) - 1) / quint64(scale);
        if (pictureBytes(w, h, bpp) <= budget)
            return scale;
    }
    return 0;
}

int jpegScaleFlags(unsigned width, unsigned height, int scale)
{
    if (scale <= 1)
        return 0;
    // The reader picks the largest reduction whose long side stays at or above the hint.
    const unsigned hint = qMax(1u, qMax(width, height) / unsigned(scale));
    return int(qMin(hint, 0x7fffu)) << 16;
}

QString tooLargeText(const QString &path, quint64 width, quint64 height)
{
    return QStringLiteral("%1 is too large to show (%2 x %3)")
        .arg(QFileInfo(path).fileName().isEmpty() ? path : QFileInfo(path).fileName())
        .arg(width)
        .arg(height);
}

} // namespace PixelBudget
