#include "loading/StartDecode.h"

#include "app/FImage.h"
#include "app/FreeImageCB.h"
#include "app/LogCategories.h"
#include "app/PixelBlocks.h"
#include "bits/FIutils.h"
#include "decoder/DecoderStart.h"

#include <FreeImage.h>
#include <QByteArray>
#include <QVector>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace {

struct Message
{
    QByteArray text;
    int code = 0;
    int format = 0;
};

// Shared with the decoding thread, which may outlive every caller: never destroyed.
struct Decode
{
    QString path;
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool taken = false;
    std::atomic<bool> dropped{false};
    FIBITMAP *bitmap = nullptr;
    QVector<Message> messages;
};

Decode *current = nullptr;
std::mutex currentMutex;

int goOn(void *user, double)
{
    return static_cast<Decode *>(user)->dropped.load() ? 0 : 1;
}

void keepMessage(void *user, const char *text, int code, int format)
{
    auto *decode = static_cast<Decode *>(user);
    std::lock_guard<std::mutex> lock(decode->mutex);
    decode->messages.append({QByteArray(text), code, format});
}

// The memory the picture and its copy for the screen will take, faulted in while it decodes.
void warm(const QString &path, FREE_IMAGE_FORMAT format)
{
    FreeImageCB quiet;
    const FImage header(FreeImage_LoadCBU(format, path, &quiet, FIF_LOAD_NOPIXELS));
    if (!header.isNull())
        PixelBlocks::warmForPicture(size_t(FreeImage_GetPitch(header.bitmap())) * header.height());
}

void run(Decode *decode, FREE_IMAGE_FORMAT format)
{
    FreeImageCB cb;
    cb.user = decode;
    cb.continueTest = goOn;
    cb.message = keepMessage;
    cb.keepTruncatedJpeg = true; // as the decoding thread's record asks
    FIBITMAP *bitmap = FI::load(format, decode->path, &cb, StartDecode::flagsFor(format));
    StartTrace::mark("start decode end");
    std::lock_guard<std::mutex> lock(decode->mutex);
    if (decode->dropped.load()) {
        if (bitmap)
            FreeImage_Unload(bitmap);
        bitmap = nullptr;
    }
    decode->bitmap = bitmap;
    decode->finished = true;
    decode->done.notify_all();
}

} // namespace

namespace StartDecode {

int flagsFor(int format)
{
    return DecoderStart::loadFlagsFor(format);
}

void begin(const QString &path)
{
    const FREE_IMAGE_FORMAT format = FI::existingFileFormat(path);
    // A GIF is read with Qt's reader, which wants the application object.
    if (format == FIF_UNKNOWN || format == FIF_GIF)
        return;
    Decode *decode = nullptr;
    {
        std::lock_guard<std::mutex> lock(currentMutex);
        if (current) {
            // One at a time: a decode not taken, or still running, stays.
            std::lock_guard<std::mutex> decodeLock(current->mutex);
            if (!current->taken || !current->finished)
                return;
        }
        delete std::exchange(current, new Decode);
        decode = current;
        decode->path = path;
    }
    StartTrace::mark("start decode begun", path);
    std::thread(run, decode, format).detach();
    std::thread(warm, path, format).detach();
}

bool take(const QString &path, FreeImageCB *cb, FIBITMAP **bitmap)
{
    // Held throughout, so that no begin replaces the decode meanwhile.
    std::lock_guard<std::mutex> guard(currentMutex);
    Decode *decode = current;
    if (!decode)
        return false;
    std::unique_lock<std::mutex> lock(decode->mutex);
    if (decode->taken || decode->path != path)
        return false;
    decode->taken = true;
    while (
        !decode->done.wait_for(lock, std::chrono::milliseconds(10), [decode] { return decode->finished; })) {
        if (cb && cb->continueTest && !cb->continueTest(cb->user, -1.0)) {
            // Its decoder is killed at its next continue test; the bitmap, if any, is let go.
            decode->dropped = true;
            *bitmap = nullptr;
            return true;
        }
    }
    *bitmap = std::exchange(decode->bitmap, nullptr);
    const QVector<Message> messages = std::exchange(decode->messages, {});
    lock.unlock();
    if (cb && cb->message) {
        for (const Message &message : messages)
            cb->message(cb->user, message.text.constData(), message.code, message.format);
    }
    return true;
}

} // namespace StartDecode
