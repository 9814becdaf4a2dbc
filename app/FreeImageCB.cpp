#include "app/FreeImageCB.h"

#include "app/DecoderPool.h"
#include "app/FileReplacement.h"
#include "app/JpegHeader.h"
#include "app/LogCategories.h"
#include "app/PixelBudget.h"
#include "app/RawLayout.h"
#include "decoder/TiffMessages.h"

#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSaveFile>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Continue test asked at least this often while bytes flow through a handle.
constexpr qint64 AskEveryBytes = 64 * 1024;
constexpr qint64 DefaultIntervalNs = 10 * 1000 * 1000;

qint64 nowNs()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

// One load or save in progress on this thread: the device FreeImage reads or writes, the
// caller's record and what happened so far.
struct Call
{
    Call(QIODevice *dev, FreeImageCB *cb, const QString &path, FREE_IMAGE_FORMAT fif)
        : dev(dev)
        , cb(cb)
        , path(path)
        , fif(fif)
    {}

    QIODevice *dev;
    FreeImageCB *cb;
    QString path;
    FREE_IMAGE_FORMAT fif;
    PixelBudget::File file; // the file read, whose decodes share one budget; none for bytes
    qint64 size = -1;       // bytes to read, -1 when unknown (saves)
    qint64 transferred = 0;
    qint64 nextAsk = 0;
    bool stopped = false;
    bool hitEnd = false;          // the decoder asked for bytes past the end of the file and got none
    bool shortRead = false;       // a request got fewer bytes than it asked for
    bool againAfterShort = false; // and the decoder asked for more after that
    bool messaged = false;
    bool quiet = false; // a header read: its complaints are the full read's to make

    // Asks the continue test when due; false once it answered zero.
    bool mayGoOn()
    {
        if (stopped)
            return false;
        if (transferred < nextAsk)
            return true;
        nextAsk = transferred + AskEveryBytes;
        if (cb && cb->continueTest) {
            const double progress = size > 0 ? double(transferred) / double(size) : -1.0;
            if (!cb->continueTest(cb->user, progress))
                stopped = true;
        }
        return !stopped;
    }

    // Asks the continue test now, between the points of mayGoOn.
    bool askNow()
    {
        if (!stopped && cb && cb->continueTest &&
            !cb->continueTest(cb->user, size > 0 ? double(transferred) / double(size) : -1.0))
            stopped = true;
        return !stopped;
    }

    // Back to the start of the source after a header read, for the full read.
    void rewind()
    {
        dev->seek(0);
        transferred = 0;
        nextAsk = AskEveryBytes; // asked at the start already
        hitEnd = false;
        shortRead = false;
        againAfterShort = false;
    }

    void refuseTooLarge(FIBITMAP *header, const QString &setting = QStringLiteral("pixelBudget"))
    {
        const QString text =
            PixelBudget::tooLargeText(path, FreeImage_GetWidth(header), FreeImage_GetHeight(header), setting);
        qCDebug(lcCore).noquote() << text << "- budget" << PixelBudget::bytes() << "bytes";
        report(text, FICB_TooLarge);
    }

    void report(const QString &text, int code)
    {
        if (quiet)
            return;
        messaged = true;
        if (cb && cb->message)
            cb->message(cb->user, text.toUtf8().constData(), code, fif);
    }
};

thread_local Call *t_call = nullptr;

struct CallScope
{
    explicit CallScope(Call *call)
        : previous(t_call)
    {
        t_call = call;
    }
    ~CallScope() { t_call = previous; }
    Call *previous;
};

void relayMessage(Call *call, FREE_IMAGE_FORMAT fif, const QString &text)
{
    const char *format = fif >= 0 ? FreeImage_GetFormatFromFIF(fif) : nullptr;
    if (TiffMessages::isFromLibtiff(text.toUtf8().constData())) {
        qCDebug(lcCore).noquote() << (call ? call->path : QString()) << text;
        return;
    }
    if (!call) {
        qCWarning(lcCore).noquote() << "FreeImage" << (format ? format : "") << text;
        return;
    }
    if (call->stopped || call->quiet) {
        // What a decoder says after its input was cut off is noise; a header read's
        // complaints come again from the full read.
        qCDebug(lcCore).noquote() << "FreeImage" << (format ? format : "") << call->path
                                  << (call->stopped ? "(stopped):" : "(header):") << text;
        return;
    }
    qCDebug(lcCore).noquote() << "FreeImage" << (format ? format : "") << call->path << ":" << text;
    call->report(text, FICB_DecoderMessage);
}

void onFreeImageMessage(FREE_IMAGE_FORMAT fif, const char *msg)
{
    relayMessage(t_call, fif, QString::fromLocal8Bit(msg ? msg : ""));
}

void installMessageHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        FreeImage_SetOutputMessage(onFreeImageMessage);
        TiffMessages::route();
    });
}

Call *callOf(fi_handle handle)
{
    return static_cast<Call *>(handle);
}

// Moves size * count bytes in chunks, asking the continue test between them; move(offset, n)
// moves up to n bytes at that offset of FreeImage's buffer and returns how many it moved.
template <class Move>
unsigned transfer(Call *call, unsigned size, unsigned count, Move move)
{
    if (size == 0 || count == 0)
        return 0;
    const qint64 wanted = qint64(size) * count;
    qint64 done = 0;
    while (done < wanted && call->mayGoOn()) {
        // Split big transfers so a stop is noticed within one chunk.
        const qint64 chunk = qMin(wanted - done, qMax<qint64>(1, call->nextAsk - call->transferred));
        const qint64 moved = move(done, chunk);
        if (moved <= 0)
            break;
        done += moved;
        call->transferred += moved;
    }
    return unsigned(done / size);
}

unsigned DLL_CALLCONV readProc(void *buffer, unsigned size, unsigned count, fi_handle handle)
{
    Call *call = callOf(handle);
    char *out = static_cast<char *>(buffer);
    if (call->shortRead && size > 0 && count > 0)
        call->againAfterShort = true;
    qint64 filled = 0;
    const unsigned read = transfer(call, size, count, [call, out, &filled](qint64 offset, qint64 chunk) {
        const qint64 got = call->dev->read(out + offset, chunk);
        // A short read at the tail is normal; a request that gets nothing is not.
        if (got <= 0 && offset == 0)
            call->hitEnd = true;
        filled = offset + qMax<qint64>(0, got);
        return got;
    });
    // Some readers go on with a buffer the file could not fill: what they find there is zero,
    // never what the heap held before.
    const qint64 wanted = qint64(size) * count;
    if (filled < wanted) {
        call->shortRead = true;
        memset(out + filled, 0, size_t(wanted - filled));
    }
    return read;
}

unsigned DLL_CALLCONV writeProc(void *buffer, unsigned size, unsigned count, fi_handle handle)
{
    Call *call = callOf(handle);
    const char *in = static_cast<const char *>(buffer);
    return transfer(call, size, count,
                    [call, in](qint64 offset, qint64 chunk) { return call->dev->write(in + offset, chunk); });
}

int DLL_CALLCONV seekProc(fi_handle handle, long offset, int origin)
{
    QIODevice *dev = callOf(handle)->dev;
    qint64 base = 0;
    if (origin == SEEK_CUR)
        base = dev->pos();
    else if (origin == SEEK_END)
        base = dev->size();
    const qint64 target = base + offset;
    return target >= 0 && dev->seek(target) ? 0 : -1;
}

long DLL_CALLCONV tellProc(fi_handle handle)
{
    return long(callOf(handle)->dev->pos());
}

FreeImageIO deviceIO()
{
    FreeImageIO io;
    io.read_proc = readProc;
    io.write_proc = writeProc;
    io.seek_proc = seekProc;
    io.tell_proc = tellProc;
    return io;
}

QString formatName(FREE_IMAGE_FORMAT fif)
{
    const char *name = fif >= 0 ? FreeImage_GetFormatFromFIF(fif) : nullptr;
    return name ? QString::fromLatin1(name) : QStringLiteral("unknown format");
}

struct CallbackTable
{
    QMutex mutex;
    QHash<FIBITMAP *, FreeImageCB *> records;
};

CallbackTable &callbackTable()
{
    static CallbackTable table;
    return table;
}

} // namespace

namespace {

// A sealed memfd holding bytes, for a decoder process to read; -1 on failure.
int memoryFile(const QByteArray &bytes)
{
    const int fd = memfd_create("lumo-encoded", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        return -1;
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t put = write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (put <= 0) {
            close(fd);
            return -1;
        }
        done += put;
    }
    fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
    return fd;
}

// Decodes in a decoder process; false only when decoding in-process was asked for.
bool loadInDecoder(Call &call, int fd, int flags, FIBITMAP *&dib)
{
    DecoderPool &pool = DecoderPool::instance();
    if (!pool.available())
        return false;
    if (fd < 0) {
        const QString text =
            QStringLiteral("Cannot decode %1: it cannot be handed to a decoder").arg(call.path);
        qCWarning(lcCore).noquote() << text;
        call.report(text, FICB_DecoderMessage);
        return true;
    }
    const DecoderPool::Answer answer =
        pool.decode(fd, call.size, call.fif, flags, [&call](qint64 transferred, bool tick) {
            call.transferred = transferred;
            return tick ? call.askNow() : call.mayGoOn();
        });
    switch (answer.outcome) {
    case DecoderPool::Unavailable:
        return false;
    case DecoderPool::Stopped:
        call.stopped = true;
        return true;
    case DecoderPool::Failed: {
        const QString text = QStringLiteral("Cannot decode %1: %2").arg(call.path, answer.reason);
        if (call.quiet)
            qCDebug(lcCore).noquote() << text << "(header)"; // the full read says it again
        else
            qCWarning(lcCore).noquote() << text;
        call.report(text, FICB_DecoderMessage);
        return true;
    }
    case DecoderPool::Decoded:
        break;
    }
    for (const DecoderPool::Note &note : answer.notes)
        relayMessage(&call, FREE_IMAGE_FORMAT(note.format), note.text);
    call.transferred = answer.transferred;
    call.hitEnd = answer.hitEnd;
    call.againAfterShort = answer.againAfterShort;
    dib = answer.bitmap;
    if (answer.overBudget && dib) {
        call.refuseTooLarge(dib);
        FreeImage_Unload(dib);
        dib = nullptr;
    }
    return true;
}

// Decodes through a decoder process when there is one, else in this process.
FIBITMAP *decodeOnce(Call &call, int fd, int flags)
{
    FIBITMAP *dib = nullptr;
    if (!loadInDecoder(call, fd, flags, dib)) {
        FreeImageIO io = deviceIO();
        dib = FreeImage_LoadFromHandle(call.fif, &io, &call, flags);
    }
    return dib;
}

// Reads the source at an offset, for the marker walks of JpegHeader.
JpegHeader::ReadAt readerOf(QIODevice *source)
{
    return [source](char *to, qint64 at, qint64 count) {
        return source->seek(at) ? source->read(to, count) : -1;
    };
}

// Decodes bytes standing in for the file (a shorter form of it), then puts the call back on the
// file. fd says whether the file went to a decoder process; the bytes then go as a memfd.
FIBITMAP *decodeStandIn(Call &call, int fd, int flags, const QByteArray &bytes, bool quiet)
{
    QIODevice *const source = call.dev;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const qint64 size = call.size;
    const bool wasQuiet = call.quiet;
    call.dev = &buffer;
    call.size = bytes.size();
    call.quiet = quiet;
    const int memfd = DecoderPool::instance().available() ? memoryFile(bytes) : -1;
    FIBITMAP *dib = decodeOnce(call, memfd, flags);
    if (memfd >= 0)
        close(memfd);
    call.dev = source;
    call.size = size;
    call.quiet = wasQuiet;
    call.hitEnd = false;
    call.shortRead = false;
    call.againAfterShort = false;
    return dib;
}

// A header read. A progressive JPEG's reads its quick header bytes instead of the file
// (JpegHeader.h); the reader's complaints about the missing scans are no one's business.
FIBITMAP *decodeHeader(Call &call, int fd, int flags)
{
    if (call.fif != FIF_JPEG)
        return decodeOnce(call, fd, flags);
    const QByteArray header = JpegHeader::quickHeader(readerOf(call.dev), call.size);
    call.dev->seek(0);
    if (header.isEmpty())
        return decodeOnce(call, fd, flags);
    return decodeStandIn(call, fd, flags, header, true);
}

// A full read. A progressive JPEG reduced to 1/8 reads its DC scans alone (JpegHeader.h); should
// they not give the reduced picture, the file is read as it is.
FIBITMAP *decodeFull(Call &call, int fd, int flags)
{
    if (call.fif != FIF_JPEG || (flags >> 16) <= 0)
        return decodeOnce(call, fd, flags);
    const JpegHeader::DcScans scans = JpegHeader::dcScans(readerOf(call.dev), call.size, flags >> 16);
    call.dev->seek(0);
    if (scans.bytes.isEmpty())
        return decodeOnce(call, fd, flags);
    FIBITMAP *dib = decodeStandIn(call, fd, flags, scans.bytes, call.quiet);
    const unsigned width = (scans.width + 7) / 8, height = (scans.height + 7) / 8;
    const bool reduced = dib && ((FreeImage_GetWidth(dib) == width && FreeImage_GetHeight(dib) == height) ||
                                 (FreeImage_GetWidth(dib) == height && FreeImage_GetHeight(dib) == width));
    if (reduced || call.stopped)
        return dib;
    qCDebug(lcCore).noquote() << "the DC scans of" << call.path << "did not decode; reading the file";
    if (dib)
        FreeImage_Unload(dib);
    call.rewind();
    return decodeOnce(call, fd, flags);
}

enum class Fit { Whole, Reduced, Refused };

// What one decode of a picture may take: the budget over the copies it makes (in a decoder its
// block there and the copy here), and in a decoder no more than the room its limit leaves. The
// setting that binds is the one a refusal names.
struct Room
{
    quint64 bytes = 0;
    int copies = 1;
    QString setting;
};

Room decodeRoom()
{
    DecoderPool &pool = DecoderPool::instance();
    const int copies = pool.available() ? 2 : 1;
    Room room{PixelBudget::bytes() / quint64(copies), copies, QStringLiteral("pixelBudget")};
    if (pool.available() && pool.pictureRoom() < room.bytes) {
        room.bytes = pool.pictureRoom();
        room.setting = QStringLiteral("decoderMemoryLimit");
    }
    return room;
}

// Measures the picture from its header before a full decode, and holds what its decode takes of
// the file's budget until hold goes. Reduced changes flags to ask the JPEG reader for the
// largest reduction that fits; Refused has told the caller why (or the continue test said stop).
Fit fitBudget(Call &call, int fd, int &flags, PixelBudget::Hold &hold)
{
    // A small file claiming a huge uncompressed picture would be padded out to it with filler.
    const RawLayout::Claim claim = RawLayout::claim(call.fif, readerOf(call.dev), call.size);
    call.dev->seek(0);
    if (RawLayout::farShort(claim, call.size)) {
        qCDebug(lcCore).noquote() << "truncated file" << call.path << "of" << call.size
                                  << "bytes: its header promises" << claim.bytes << "bytes of pixels";
        call.report(QStringLiteral("The file is truncated: %1").arg(call.path), FICB_DecoderMessage);
        return Fit::Refused;
    }
    if (!FreeImage_FIFSupportsNoPixels(call.fif))
        return Fit::Whole; // measured once decoded
    call.quiet = true;
    FIBITMAP *header = decodeHeader(call, fd, flags | FIF_LOAD_NOPIXELS);
    call.quiet = false;
    call.rewind();
    if (!header)
        return call.stopped ? Fit::Refused : Fit::Whole;
    const unsigned width = FreeImage_GetWidth(header);
    const unsigned height = FreeImage_GetHeight(header);
    const unsigned bpp = FreeImage_GetBPP(header);
    const Room room = decodeRoom();
    const auto reducedBytes = [&](int scale) {
        return PixelBudget::pictureBytes((width + unsigned(scale) - 1) / unsigned(scale),
                                         (height + unsigned(scale) - 1) / unsigned(scale), bpp);
    };
    // A JPEG asked with a size hint (a thumbnail, a preview) decodes reduced already.
    const int hint = flags >> 16;
    quint64 bytes = reducedBytes(call.fif == FIF_JPEG ? PixelBudget::jpegHintScale(width, height, hint) : 1);
    Fit fit = Fit::Whole;
    if (bytes > room.bytes) {
        const int scale = call.fif == FIF_JPEG ? PixelBudget::jpegScale(width, height, bpp, room.bytes) : 0;
        if (scale > 0) {
            const int wanted = PixelBudget::jpegScaleFlags(width, height, scale) >> 16;
            flags = (flags & 0xffff) | ((hint > 0 ? qMin(hint, wanted) : wanted) << 16);
            bytes = reducedBytes(scale);
            qCDebug(lcCore).noquote() << "decoding" << call.path << "reduced 1 /" << scale;
            fit = Fit::Reduced;
        } else {
            call.refuseTooLarge(header, room.setting);
            fit = Fit::Refused;
        }
    }
    FreeImage_Unload(header);
    // Its answer, a full decode, would take the memory this decode is kept from.
    if (fit != Fit::Whole && DecoderPool::instance().available())
        DecoderPool::instance().forgoAsked(fd);
    if (fit != Fit::Refused &&
        !hold.take(call.file, bytes * quint64(room.copies), [&call] { return call.askNow(); })) {
        call.stopped = true;
        return Fit::Refused;
    }
    return fit;
}

// Readers that return a bitmap for a file cut short without saying so; whatever they padded it
// with is not the picture.
bool padsSilently(FREE_IMAGE_FORMAT fif)
{
    switch (fif) {
    case FIF_TARGA:
    case FIF_WBMP:
    case FIF_PBM:
    case FIF_PBMRAW:
    case FIF_PGM:
    case FIF_PGMRAW:
    case FIF_PPM:
    case FIF_PPMRAW:
        return true;
    default:
        return false;
    }
}

// Whether the reader ran out of data: it asked past the end, got nothing and said so. The readers
// that say nothing ran out when they asked past the end at all: for nothing, or again after a
// read came back short. (One short read is normal: the TGA reader's cache asks past the end of
// whole files, once.)
bool ranOut(const Call &call)
{
    if (padsSilently(call.fif))
        return call.hitEnd || call.againAfterShort;
    return call.hitEnd && call.messaged;
}

// The load itself, once the source is open and its size known.
FIBITMAP *loadCall(Call &call, int fd, int flags)
{
    const FREE_IMAGE_FORMAT fif = call.fif;
    const QString &path = call.path;
    if (!call.mayGoOn()) {
        qCDebug(lcCore).noquote() << "load stopped before it began:" << path;
        return nullptr;
    }

    const bool full = !(flags & FIF_LOAD_NOPIXELS);
    PixelBudget::Hold hold;
    if (full && fitBudget(call, fd, flags, hold) == Fit::Refused)
        return nullptr;
    FIBITMAP *dib = full ? decodeFull(call, fd, flags) : decodeHeader(call, fd, flags);
    if (call.stopped) {
        qCDebug(lcCore).noquote() << "load stopped after" << call.transferred << "of" << call.size
                                  << "bytes:" << path;
        if (dib)
            FreeImage_Unload(dib);
        return nullptr;
    }
    // A decoder that ran out of data returns a picture padded with filler; the JPEG reader's
    // filler is grey rows below what decoded, worth showing. Some readers run out without a word.
    if (dib && ranOut(call) && !(flags & FIF_LOAD_NOPIXELS)) {
        qCDebug(lcCore).noquote() << "truncated file" << path << "after" << call.transferred << "bytes";
        if (fif == FIF_JPEG && call.cb && call.cb->keepTruncatedJpeg) {
            const QString name = QFileInfo(path).fileName();
            call.report(QStringLiteral("The file is truncated: %1").arg(name.isEmpty() ? path : name),
                        FICB_DecoderMessage);
            return dib;
        }
        call.report(QStringLiteral("The file is truncated: %1").arg(path), FICB_DecoderMessage);
        FreeImage_Unload(dib);
        return nullptr;
    }
    if (dib && full &&
        PixelBudget::pictureBytes(FreeImage_GetWidth(dib), FreeImage_GetHeight(dib), FreeImage_GetBPP(dib)) *
                quint64(decodeRoom().copies) >
            PixelBudget::bytes()) {
        call.refuseTooLarge(dib);
        FreeImage_Unload(dib);
        return nullptr;
    }
    if (!dib) {
        qCDebug(lcCore).noquote() << "cannot decode" << path << "as" << formatName(fif);
        if (!call.messaged)
            call.report(QStringLiteral("Cannot decode %1 as %2").arg(path, formatName(fif)),
                        FICB_DecoderMessage);
    }
    return dib;
}

bool readable(FREE_IMAGE_FORMAT fif)
{
    return fif >= 0 && fif < FreeImage_GetFIFCount() && FreeImage_FIFSupportsReading(fif);
}

} // namespace

FIBITMAP *FreeImage_LoadCBU(FREE_IMAGE_FORMAT fif, const QString &path, FreeImageCB *cb, int flags)
{
    installMessageHandler();
    QFile file(path);
    Call call(&file, cb, path, fif);
    CallScope scope(&call);

    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcCore).noquote() << "cannot open" << path << ":" << file.errorString();
        call.report(QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()), FICB_CannotOpen);
        return nullptr;
    }
    if (!readable(fif)) {
        qCDebug(lcCore).noquote() << "cannot read" << path << "as" << formatName(fif);
        call.report(QStringLiteral("No reader for %1 files: %2").arg(formatName(fif), path), FICB_CannotRead);
        return nullptr;
    }
    call.size = file.size();
    call.file = PixelBudget::fileOf(file.handle());
    return loadCall(call, file.handle(), flags);
}

FIBITMAP *FreeImage_LoadMemoryCBU(FREE_IMAGE_FORMAT fif, const QByteArray &bytes, const QString &name,
                                  FreeImageCB *cb, int flags)
{
    installMessageHandler();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    Call call(&buffer, cb, name, fif);
    CallScope scope(&call);

    if (!readable(fif)) {
        qCDebug(lcCore).noquote() << "cannot read" << name << "as" << formatName(fif);
        call.report(QStringLiteral("No reader for %1 files: %2").arg(formatName(fif), name), FICB_CannotRead);
        return nullptr;
    }
    call.size = bytes.size();
    const int fd = DecoderPool::instance().available() ? memoryFile(bytes) : -1;
    FIBITMAP *dib = loadCall(call, fd, flags);
    if (fd >= 0)
        close(fd);
    return dib;
}

BOOL FreeImage_SaveCBU(FREE_IMAGE_FORMAT fif, FIBITMAP *dib, const QString &path, FreeImageCB *cb, int flags)
{
    installMessageHandler();
    QSaveFile file(path);
    Call call(&file, cb, path, fif);
    CallScope scope(&call);

    if (!dib)
        return FALSE;
    if (fif < 0 || fif >= FreeImage_GetFIFCount() || !FreeImage_FIFSupportsWriting(fif)) {
        qCWarning(lcCore).noquote() << "cannot write" << path << "as" << formatName(fif);
        call.report(QStringLiteral("No writer for %1 files: %2").arg(formatName(fif), path), FICB_CannotRead);
        return FALSE;
    }
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcCore).noquote() << "cannot open" << path << "for writing:" << file.errorString();
        call.report(QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()), FICB_CannotOpen);
        return FALSE;
    }
    if (!call.mayGoOn())
        return FALSE; // the temporary is discarded with file

    FreeImageIO io = deviceIO();
    const bool written = FreeImage_SaveToHandle(fif, dib, &io, &call, flags);
    if (call.stopped) {
        qCDebug(lcCore).noquote() << "save stopped after" << call.transferred << "bytes:" << path;
        file.cancelWriting();
        return FALSE;
    }
    if (!written) {
        qCWarning(lcCore).noquote() << "cannot encode" << path << "as" << formatName(fif);
        if (!call.messaged)
            call.report(QStringLiteral("Cannot encode %1 as %2").arg(path, formatName(fif)),
                        FICB_DecoderMessage);
        file.cancelWriting();
        return FALSE;
    }
    // The commit writes the file to disk before it takes the name; the folder follows.
    if (!file.commit()) {
        qCWarning(lcCore).noquote() << "cannot write" << path << ":" << file.errorString();
        call.report(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()), FICB_CannotOpen);
        return FALSE;
    }
    FileReplacement::syncFolderOf(path);
    return TRUE;
}

FIBITMAP *FreeImage_RescaleCB(FIBITMAP *src, int width, int height, int filter, FreeImageCB *cb)
{
    if (!src)
        return nullptr;
    installMessageHandler();
    CallbackHelper helper(cb ? cb : FreeImage_GetCallback(src));
    if (helper.isCanceled())
        return nullptr;
    FIBITMAP *dst = FreeImage_Rescale(src, width, height, FREE_IMAGE_FILTER(filter));
    // Forced: the first question above may be too recent for the throttle.
    if (dst && !helper.reportProgress(1.0)) {
        FreeImage_Unload(dst);
        return nullptr;
    }
    return dst;
}

void FreeImage_SetCallback(FIBITMAP *dib, FreeImageCB *cb)
{
    if (!dib)
        return;
    CallbackTable &table = callbackTable();
    QMutexLocker lock(&table.mutex);
    if (cb)
        table.records.insert(dib, cb);
    else
        table.records.remove(dib);
}

void FreeImage_MoveCallback(FIBITMAP *to, FIBITMAP *from)
{
    if (!from || to == from)
        return;
    CallbackTable &table = callbackTable();
    QMutexLocker lock(&table.mutex);
    FreeImageCB *cb = table.records.take(from);
    if (to) {
        if (cb)
            table.records.insert(to, cb);
        else
            table.records.remove(to);
    }
}

FreeImageCB *FreeImage_GetCallback(FIBITMAP *dib)
{
    if (!dib)
        return nullptr;
    CallbackTable &table = callbackTable();
    QMutexLocker lock(&table.mutex);
    return table.records.value(dib, nullptr);
}

BOOL SwapRedBlue32(FIBITMAP *dib)
{
    if (!dib || FreeImage_GetImageType(dib) != FIT_BITMAP || !FreeImage_HasPixels(dib))
        return FALSE;
    const unsigned bpp = FreeImage_GetBPP(dib);
    if (bpp != 24 && bpp != 32)
        return FALSE;
    const unsigned step = bpp / 8;
    const unsigned width = FreeImage_GetWidth(dib);
    const unsigned height = FreeImage_GetHeight(dib);
    for (unsigned y = 0; y < height; ++y) {
        BYTE *p = FreeImage_GetScanLine(dib, int(y));
        for (unsigned x = 0; x < width; ++x, p += step)
            std::swap(p[0], p[2]);
    }
    return TRUE;
}

CallbackHelper::CallbackHelper(FreeImageCB *cb, int intervalMs)
    : m_cb(cb && cb->continueTest ? cb : nullptr)
    , m_intervalNs(intervalMs > 0 ? qint64(intervalMs) * 1000 * 1000 : DefaultIntervalNs)
{}

bool CallbackHelper::ask(double progress, bool force)
{
    if (m_canceled.load(std::memory_order_relaxed))
        return false;
    if (!m_cb)
        return true;
    const qint64 now = nowNs();
    qint64 next = m_nextAskNs.load(std::memory_order_relaxed);
    if (!force) {
        // One thread asks per interval; the others go on without waiting.
        if (now < next || !m_nextAskNs.compare_exchange_strong(next, now + m_intervalNs))
            return true;
    } else {
        m_nextAskNs.store(now + m_intervalNs, std::memory_order_relaxed);
    }
    if (!m_cb->continueTest(m_cb->user, progress)) {
        m_canceled.store(true);
        return false;
    }
    return !m_canceled.load();
}

bool CallbackHelper::isCanceled()
{
    return !ask(-1.0, false);
}

double CallbackHelper::currProgress() const
{
    return m_progress.load(std::memory_order_relaxed);
}

bool CallbackHelper::reportProgress(double progress)
{
    const double clamped = qBound(0.0, progress, 1.0);
    m_progress.store(clamped, std::memory_order_relaxed);
    return ask(clamped, clamped >= 1.0);
}

void CallbackHelper::setupStepProgress(int steps, double end)
{
    m_stepStart.store(currProgress(), std::memory_order_relaxed);
    m_stepEnd.store(qBound(0.0, end, 1.0), std::memory_order_relaxed);
    m_steps.store(qMax(1, steps), std::memory_order_relaxed);
}

bool CallbackHelper::reportStepProgress(int step)
{
    const double start = m_stepStart.load(std::memory_order_relaxed);
    const double end = m_stepEnd.load(std::memory_order_relaxed);
    const int steps = m_steps.load(std::memory_order_relaxed);
    return reportProgress(start + (end - start) * double(step + 1) / double(steps));
}
