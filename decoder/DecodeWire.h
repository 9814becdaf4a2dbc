#pragma once
// What the viewer and its decoder processes say to each other over a Unix socket pair
// (SOCK_SEQPACKET, one record per message, descriptors passed alongside), and the encoding of a
// decoded bitmap's header, metadata and messages that travels in the answer's memfd. No Qt: the
// decoder program links only this, FreeImage and libseccomp.
#include <FreeImage.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace DecodeWire {

enum Kind : uint32_t {
    Request = 1,  // viewer -> decoder, with the file's descriptor; value: its size
    Progress = 2, // decoder -> viewer, where the in-process reader would ask the continue test
    Done = 3,     // decoder -> viewer, with the answer's memfd
    Ready = 4,    // decoder -> viewer, once, when the sandbox is up; see Probe
    Release = 5,  // viewer -> decoder: the pixels left in place have been read
};

enum RequestOptions : uint32_t {
    // Leave the pixels in the decoder's memory at Done's pixelAddress until Release: the viewer
    // reads them across with process_vm_readv, sparing the memfd's page faults and one copy.
    InPlace = 1,
};

// Ready carries the address (value) and size (pixelSize) of a block holding these bytes, so the
// viewer can tell whether it may read the decoder's memory at all.
constexpr char Probe[] = "lumo-decoder-probe";

enum DoneFlags : uint32_t {
    HitEnd = 1,          // the reader asked for bytes past the end of the file and got none
    AgainAfterShort = 2, // the reader asked for more after a request came back short
};

// Every message has this one shape; fields a kind does not use are zero.
struct Message
{
    uint32_t kind = 0;
    int32_t format = -1;
    int32_t flags = 0;     // Request: the load flags; Done: DoneFlags
    uint32_t options = 0;  // Request: RequestOptions
    uint64_t value = 0;    // Request: file size; Progress and Done: bytes read so far
    uint64_t blobSize = 0; // Done: encoded header and metadata at the start of the memfd
    uint64_t pixelOffset = 0;
    uint64_t pixelSize = 0;
    uint64_t pixelAddress = 0; // Done with InPlace: where the pixels lie in the decoder
};

// Reader steps between two Progress messages, as the in-process reader asks its continue test.
constexpr uint64_t AskEveryBytes = 64 * 1024;

// Sends one message, with fd attached when it is not -1. False on any failure.
bool send(int sock, const Message &message, int fd = -1);
// Receives one message and at most one descriptor (-1 when none came; close-on-exec set).
// 1 on success, 0 at the end of the stream, -1 on failure or a malformed record.
int receive(int sock, Message &message, int *fd);

// A decoder message: the format that spoke (or -1) and its text.
struct Note
{
    int format = -1;
    std::string text;
};

// The answer's header part: the decoder's messages and, when something decoded, the bitmap's
// header and metadata (pixels excepted) with its embedded thumbnail in full.
std::string encode(const std::vector<Note> &notes, FIBITMAP *dib);

// Makes the bitmap decode fills, with pixel memory of the caller's choosing; null refuses.
using MakeBitmap = FIBITMAP *(*)(FREE_IMAGE_TYPE type, int width, int height, int bpp, unsigned red,
                                 unsigned green, unsigned blue, unsigned pitch);

// Reads what encode wrote. Sets notes; returns the bitmap (header only when it had no pixels)
// with its pixel block left for the caller to fill, or null when none was encoded or the record
// is malformed. loaded tells a decoded bitmap from none. headerOnly allocates no pixel block
// (an answer too large to take); make, when set, makes a bitmap that has pixels (never the
// embedded thumbnail).
FIBITMAP *decode(const char *data, size_t size, std::vector<Note> &notes, bool &loaded,
                 bool headerOnly = false, MakeBitmap make = nullptr);

// Bytes of a bitmap's pixel block (pitch times height); 0 for a header.
size_t pixelBytes(FIBITMAP *dib);

// The row bytes FreeImage gives width pixels of bpp bits: whole bytes, padded to four.
uint64_t standardPitch(uint64_t width, uint64_t bpp);

// What an encoded answer says of its bitmap, read without making anything, so that a reader of
// the answer can check its claims before it allocates. False when the record is malformed.
struct Shape
{
    bool loaded = false;    // a bitmap was encoded
    bool hasPixels = false; // and its pixel block comes apart from the record
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bpp = 0;
    uint32_t pitch = 0;
};
bool shape(const char *data, size_t size, Shape &out);

} // namespace DecodeWire
