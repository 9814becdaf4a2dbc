// lumo_decoder: decodes the viewer's images in a process of its own, so that a reader that
// crashes, loops or runs out of memory on a hostile file takes down only this process. It reads
// requests from descriptor 3 (a socket pair end), the file to decode arriving as a descriptor,
// and answers with the decoded bitmap's header in a memfd, its pixels either there too or left in
// place for the viewer to read across. Argument: the address-space limit in MB.
#include "decoder/DecodeWire.h"
#include "decoder/Sandbox.h"
#include "decoder/TiffMessages.h"

#include <FreeImage.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <string>
#include <unistd.h>
#include <vector>

// Sanitizer builds: the sandbox leaves no way to run the leak checker's helper at exit, and a
// reader asking for too much memory gets null, as it does from the address-space limit.
extern "C" const char *__lsan_default_options()
{
    return "detect_leaks=0";
}

extern "C" const char *__asan_default_options()
{
    return "allocator_may_return_null=1";
}

#ifdef LUMO_DECODER_LIES
// The tests' stand-in decoder (tests/app/DecoderLies.cpp) answers some files with lies.
namespace DecoderLies {
bool tell(int channel, const DecodeWire::Message &request, int fd);
}
#endif

namespace {

constexpr int Channel = 3;
constexpr size_t PageBytes = 4096;

std::vector<DecodeWire::Note> g_notes;

void onMessage(FREE_IMAGE_FORMAT fif, const char *text)
{
    g_notes.push_back({int(fif), text ? text : ""});
}

// One request's reading state; the continue test points mirror the in-process reader.
struct Reading
{
    int fd = -1;
    uint64_t size = 0;
    uint64_t pos = 0;
    uint64_t transferred = 0;
    uint64_t nextAsk = DecodeWire::AskEveryBytes; // the viewer asked before sending
    bool hitEnd = false;
    bool shortRead = false;       // a request got fewer bytes than it asked for
    bool againAfterShort = false; // and the reader asked for more after that

    void reportWhenDue()
    {
        if (transferred < nextAsk)
            return;
        nextAsk = transferred + DecodeWire::AskEveryBytes;
        DecodeWire::Message progress;
        progress.kind = DecodeWire::Progress;
        progress.value = transferred;
        if (!DecodeWire::send(Channel, progress))
            _exit(0); // the viewer stopped listening
    }

    // Up to size bytes at pos; readers that take a byte at a time are served from a buffer.
    ssize_t readAt(char *out, uint64_t size, uint64_t at)
    {
        if (at < bufferStart || at >= bufferStart + bufferFill) {
            if (size >= BufferBytes)
                return pread(fd, out, size, off_t(at));
            const ssize_t got = pread(fd, buffer, BufferBytes, off_t(at));
            if (got <= 0)
                return got;
            bufferStart = at;
            bufferFill = uint64_t(got);
        }
        const uint64_t n = std::min(size, bufferStart + bufferFill - at);
        std::memcpy(out, buffer + (at - bufferStart), n);
        return ssize_t(n);
    }

    static constexpr uint64_t BufferBytes = 16 * 1024;
    char buffer[BufferBytes];
    uint64_t bufferStart = 0;
    uint64_t bufferFill = 0;
};

Reading *readingOf(fi_handle handle)
{
    return static_cast<Reading *>(handle);
}

unsigned DLL_CALLCONV readProc(void *buffer, unsigned size, unsigned count, fi_handle handle)
{
    Reading *r = readingOf(handle);
    if (size == 0 || count == 0)
        return 0;
    char *out = static_cast<char *>(buffer);
    if (r->shortRead)
        r->againAfterShort = true;
    const uint64_t wanted = uint64_t(size) * count;
    uint64_t done = 0;
    while (done < wanted) {
        r->reportWhenDue();
        const uint64_t chunk = std::min(wanted - done, std::max<uint64_t>(1, r->nextAsk - r->transferred));
        const ssize_t got = r->readAt(out + done, chunk, r->pos);
        if (got <= 0) {
            if (done == 0)
                r->hitEnd = true;
            break;
        }
        r->pos += uint64_t(got);
        done += uint64_t(got);
        r->transferred += uint64_t(got);
    }
    // Some readers go on with a buffer the file could not fill: they find zeros there, never what
    // the heap held before.
    if (done < wanted) {
        r->shortRead = true;
        std::memset(out + done, 0, wanted - done);
    }
    return unsigned(done / size);
}

unsigned DLL_CALLCONV writeProc(void *, unsigned, unsigned, fi_handle)
{
    return 0;
}

int DLL_CALLCONV seekProc(fi_handle handle, long offset, int origin)
{
    Reading *r = readingOf(handle);
    const int64_t base = origin == SEEK_CUR ? int64_t(r->pos) : origin == SEEK_END ? int64_t(r->size) : 0;
    if (base + offset < 0)
        return -1;
    r->pos = uint64_t(base + offset);
    return 0;
}

long DLL_CALLCONV tellProc(fi_handle handle)
{
    return long(readingOf(handle)->pos);
}

// A decode's blocks go back to the system once it is answered: freed blocks below the
// allocator's growing thresholds (a picture's after the first) would stay with this process.
void giveBackMemory()
{
    malloc_trim(0);
}

bool writeAll(int fd, const char *data, size_t size, off_t at)
{
    while (size > 0) {
        const ssize_t put = pwrite(fd, data, size, at);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        data += put;
        size -= size_t(put);
        at += put;
    }
    return true;
}

#ifdef LUMO_DECODER_SEAMS
// Debug seams for the tests: environment variables naming a file that makes the decoder abort,
// or sleep, when it is asked to decode it, a path it tries to open and a process it tries to
// signal (signal 0, which only asks) on every request, each outcome reported as a message.
struct Seams
{
    struct stat abortOn = {};
    struct stat sleepOn = {};
    const char *tryOpen = nullptr;
    long trySignal = 0;

    static void identify(const char *variable, struct stat &into)
    {
        const char *path = std::getenv(variable);
        if (!path || stat(path, &into) != 0)
            into = {};
    }

    Seams()
    {
        identify("LUMO_DECODER_ABORT_ON", abortOn);
        identify("LUMO_DECODER_SLEEP_ON", sleepOn);
        tryOpen = std::getenv("LUMO_DECODER_TRY_OPEN");
        if (const char *pid = std::getenv("LUMO_DECODER_TRY_SIGNAL"))
            trySignal = std::strtol(pid, nullptr, 10);
    }

    static std::string outcome(long result)
    {
        return result == 0 ? std::string("allowed") : std::strerror(errno);
    }

    static bool same(const struct stat &a, const struct stat &b)
    {
        return a.st_ino != 0 && a.st_ino == b.st_ino && a.st_dev == b.st_dev;
    }

    void apply(int fd)
    {
        struct stat file = {};
        fstat(fd, &file);
        if (same(abortOn, file))
            std::abort();
        if (same(sleepOn, file))
            for (;;)
                sleep(60);
        if (tryOpen) {
            const int opened = open(tryOpen, O_RDONLY | O_CLOEXEC);
            const std::string outcome = opened >= 0 ? std::string("opened") : std::strerror(errno);
            g_notes.push_back({-1, std::string("open ") + tryOpen + ": " + outcome});
            if (opened >= 0)
                close(opened);
        }
        if (trySignal > 0) {
            g_notes.push_back({-1, "signal " + std::to_string(trySignal) + ": " +
                                       outcome(syscall(SYS_tgkill, trySignal, trySignal, 0))});
            g_notes.push_back({-1, "signal itself: " + outcome(syscall(SYS_tgkill, getpid(), gettid(), 0))});
        }
    }
};
#else
struct Seams
{
    void apply(int) {}
};
#endif

// Decodes one file and answers; false when the answer could not be sent. A bitmap whose pixels
// stay in place is handed back in held, to be freed once the viewer has read them.
bool serve(const DecodeWire::Message &request, int fd, Seams &seams, FIBITMAP *&held)
{
    g_notes.clear();
    seams.apply(fd);
#ifdef LUMO_DECODER_LIES
    if (DecoderLies::tell(Channel, request, fd)) {
        close(fd);
        return true;
    }
#endif
    Reading reading;
    reading.fd = fd;
    reading.size = request.value;
    FreeImageIO io = {readProc, writeProc, seekProc, tellProc};
    const auto fif = FREE_IMAGE_FORMAT(request.format);
    FIBITMAP *dib = fif >= 0 && fif < FreeImage_GetFIFCount() && FreeImage_FIFSupportsReading(fif)
                        ? FreeImage_LoadFromHandle(fif, &io, &reading, request.flags)
                        : nullptr;

    DecodeWire::Message done;
    done.kind = DecodeWire::Done;
    done.value = reading.transferred;
    done.flags = (reading.hitEnd ? int32_t(DecodeWire::HitEnd) : 0) |
                 (reading.againAfterShort ? int32_t(DecodeWire::AgainAfterShort) : 0);
    const std::string blob = DecodeWire::encode(g_notes, dib);
    done.blobSize = blob.size();
    done.pixelOffset = (blob.size() + PageBytes - 1) / PageBytes * PageBytes;
    done.pixelSize = dib ? DecodeWire::pixelBytes(dib) : 0;
    const bool inPlace = (request.options & DecodeWire::InPlace) && done.pixelSize > 0;
    if (inPlace)
        done.pixelAddress = uint64_t(reinterpret_cast<uintptr_t>(FreeImage_GetBits(dib)));

    const int memfd = memfd_create("lumo-decoded", MFD_CLOEXEC);
    const uint64_t memfdSize = inPlace ? blob.size() : done.pixelOffset + done.pixelSize;
    bool written =
        memfd >= 0 && ftruncate(memfd, off_t(memfdSize)) == 0 && writeAll(memfd, blob.data(), blob.size(), 0);
    if (written && done.pixelSize && !inPlace)
        written = writeAll(memfd, reinterpret_cast<const char *>(FreeImage_GetBits(dib)), done.pixelSize,
                           off_t(done.pixelOffset));
    // The viewer reads on while this process frees.
    const bool sent = written && DecodeWire::send(Channel, done, memfd);
    if (memfd >= 0)
        close(memfd);
    if (inPlace && sent)
        held = dib;
    else if (dib)
        FreeImage_Unload(dib);
    close(fd);
    return sent;
}

} // namespace

int main(int argc, char **argv)
{
    const unsigned long limitMb = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 4096;
    Seams seams;
    // Every reader registers now, while the libraries may still be opened.
    FreeImage_SetOutputMessage(onMessage);
    TiffMessages::route();
    if (FreeImage_GetFIFCount() <= 0 || !Sandbox::enter(Channel, limitMb)) {
        std::fprintf(stderr, "lumo_decoder: cannot set up the sandbox: %s\n", std::strerror(errno));
        return 2;
    }
    DecodeWire::Message ready;
    ready.kind = DecodeWire::Ready;
    ready.value = uint64_t(reinterpret_cast<uintptr_t>(DecodeWire::Probe));
    ready.pixelSize = sizeof DecodeWire::Probe;
    if (!DecodeWire::send(Channel, ready))
        return 1;
    FIBITMAP *held = nullptr;
    for (;;) {
        DecodeWire::Message request;
        int fd = -1;
        const int got = DecodeWire::receive(Channel, request, &fd);
        if (held) {
            FreeImage_Unload(held);
            held = nullptr;
            giveBackMemory();
        }
        if (got <= 0)
            return got == 0 ? 0 : 1;
        if (request.kind == DecodeWire::Release && fd < 0)
            continue;
        if (request.kind != DecodeWire::Request || fd < 0) {
            if (fd >= 0)
                close(fd);
            return 1;
        }
        if (!serve(request, fd, seams, held))
            return 1;
        if (!held)
            giveBackMemory();
    }
}
