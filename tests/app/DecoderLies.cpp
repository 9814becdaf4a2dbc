// The lies of the tests' stand-in decoder: the decoder program built again with this file, which
// answers a file that begins "lie:<kind>" as a decoder taken over by its file might, and decodes
// every other file as the real one does.
#include "decoder/DecodeWire.h"

#include <FreeImage.h>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

namespace DecoderLies {

namespace {

// An answer's header for a bitmap of that size with its pixels apart, as encode writes it: the
// fields of a real one with the size and pitch put in.
std::string bitmapHeader(uint32_t width, uint32_t height, uint32_t bpp, uint32_t pitch)
{
    FIBITMAP *dib = FreeImage_Allocate(1, 1, int(bpp));
    std::string blob = DecodeWire::encode({}, dib);
    FreeImage_Unload(dib);
    // notes count, loaded, type, width, height, bpp, three masks, hasPixels, pitch
    std::memcpy(&blob[12], &width, 4);
    std::memcpy(&blob[16], &height, 4);
    std::memcpy(&blob[40], &pitch, 4);
    return blob;
}

// Done with the header in a memfd of memfdSize bytes and pixelSize bytes of pixels behind it.
void answer(int channel, const std::string &blob, uint64_t blobSize, uint64_t pixelSize, uint64_t memfdSize)
{
    const int memfd = memfd_create("lumo-lie", MFD_CLOEXEC);
    if (memfd < 0 || ftruncate(memfd, off_t(memfdSize)) != 0 ||
        pwrite(memfd, blob.data(), blob.size(), 0) != ssize_t(blob.size()))
        _exit(1);
    DecodeWire::Message done;
    done.kind = DecodeWire::Done;
    done.blobSize = blobSize;
    done.pixelOffset = (blob.size() + 4095) / 4096 * 4096;
    done.pixelSize = pixelSize;
    DecodeWire::send(channel, done, memfd);
    close(memfd);
}

void progressForever(int channel, uint64_t step)
{
    DecodeWire::Message progress;
    progress.kind = DecodeWire::Progress;
    for (;;) {
        progress.value += step;
        if (!DecodeWire::send(channel, progress))
            _exit(0);
    }
}

} // namespace

bool tell(int channel, const DecodeWire::Message &, int fd)
{
    char head[64] = {};
    if (pread(fd, head, sizeof head - 1, 0) < 4 || std::strncmp(head, "lie:", 4) != 0)
        return false;
    const std::string kind(head + 4, strcspn(head + 4, "\n"));
    if (kind == "wide-header") { // 2^20 x 4096 at 32 bits, 16 GiB, said to be 4 KiB
        const std::string blob = bitmapHeader(1u << 20, 4096, 32, 4u << 20);
        answer(channel, blob, blob.size(), 4096, blob.size() + 2 * 4096);
    } else if (kind == "square-header") { // 30000 x 30000 at 32 bits, said to be one byte
        const std::string blob = bitmapHeader(30000, 30000, 32, 120000);
        answer(channel, blob, blob.size(), 1, blob.size() + 2 * 4096);
    } else if (kind == "odd-pitch") { // a pitch FreeImage would not choose, sized to match
        const std::string blob = bitmapHeader(1000, 1000, 24, 3004);
        answer(channel, blob, blob.size(), 3004 * 1000, 8192 + 3004 * 1000);
    } else if (kind == "huge-blob") { // a 12 GiB header on a sparse memfd
        const std::string blob = bitmapHeader(16, 16, 32, 64);
        answer(channel, blob, uint64_t(12) << 30, 0, uint64_t(12) << 30);
    } else if (kind == "short-record") { // ten bytes, then nothing more
        char bytes[10] = {};
        iovec io = {bytes, sizeof bytes};
        msghdr header = {};
        header.msg_iov = &io;
        header.msg_iovlen = 1;
        sendmsg(channel, &header, MSG_NOSIGNAL);
        for (;;)
            sleep(60);
    } else if (kind == "progress-flood") { // progress that seems real, and never an answer
        progressForever(channel, DecodeWire::AskEveryBytes);
    } else if (kind == "progress-stuck") { // progress that never moves
        progressForever(channel, 0);
    } else {
        return false;
    }
    return true;
}

} // namespace DecoderLies
