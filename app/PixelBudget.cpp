#include "app/PixelBudget.h"

#include "app/Settings.h"

#include <QFileInfo>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr quint64 MiB = 1024 * 1024;
constexpr quint64 Ceiling = 4096 * MiB;

std::atomic<quint64> g_override{0};

// What the running decodes of each file hold.
struct Ledger
{
    std::mutex mutex;
    std::condition_variable changed;
    std::map<std::pair<quint64, quint64>, quint64> held;
};

Ledger &ledgerOf()
{
    static Ledger *ledger = new Ledger; // decodes may run on threads the program leaves behind
    return *ledger;
}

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

int jpegHintScale(unsigned width, unsigned height, int hint)
{
    if (hint <= 0)
        return 1;
    const double ratio = double(qMax(width, height)) / double(hint);
    return ratio >= 8 ? 8 : ratio >= 4 ? 4 : ratio >= 2 ? 2 : 1;
}

QString tooLargeText(const QString &path, quint64 width, quint64 height, const QString &setting)
{
    return QStringLiteral("%1 is too large to show (%2 x %3): it needs more memory than the viewer allows "
                          "(the \"%4\" setting)")
        .arg(QFileInfo(path).fileName().isEmpty() ? path : QFileInfo(path).fileName())
        .arg(width)
        .arg(height)
        .arg(setting);
}

File fileOf(int fd)
{
    struct stat info = {};
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    return {quint64(info.st_dev), quint64(info.st_ino)};
}

bool Hold::take(const File &file, quint64 amount, const std::function<bool()> &goOn)
{
    release();
    if (!file.valid() || amount == 0)
        return true;
    Ledger &ledger = ledgerOf();
    std::unique_lock<std::mutex> lock(ledger.mutex);
    const auto key = std::make_pair(file.device, file.inode);
    for (;;) {
        const quint64 held = ledger.held[key];
        if (held == 0 || held + amount <= PixelBudget::bytes()) {
            ledger.held[key] = held + amount;
            m_file = file;
            m_bytes = amount;
            return true;
        }
        ledger.changed.wait_for(lock, std::chrono::milliseconds(10));
        if (goOn && !goOn()) {
            if (ledger.held[key] == 0)
                ledger.held.erase(key);
            return false;
        }
    }
}

void Hold::release()
{
    if (m_bytes == 0)
        return;
    Ledger &ledger = ledgerOf();
    {
        std::lock_guard<std::mutex> lock(ledger.mutex);
        const auto key = std::make_pair(m_file.device, m_file.inode);
        const auto it = ledger.held.find(key);
        if (it != ledger.held.end() && (it->second -= qMin(it->second, m_bytes)) == 0)
            ledger.held.erase(it);
    }
    ledger.changed.notify_all();
    m_bytes = 0;
}

} // namespace PixelBudget
