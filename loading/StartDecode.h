#pragma once
// The decode of the file a start opens, begun before the application object so that it runs
// beside the rest of the start-up. The decoding thread takes it in place of its own decode of
// that file, once: the same call to the FreeImage layer, its messages handed on in their order.
// The memory the picture and its copy for the screen will take is faulted in meanwhile.
// begin() on the main thread before anything else decodes; take() on any thread.
#include <QString>

struct FIBITMAP;
struct FreeImageCB;

namespace StartDecode {

// The FreeImage layer's load flags for a file of that format, the ones the decoding thread uses.
int flagsFor(int format);
// Starts the decode of path when it names a file FreeImage reads (not a GIF, which Qt reads)
// and no begun decode is still to be taken or running.
void begin(const QString &path);
// When the begun decode is of path: waits for it, asking cb's continue test every 10 ms (a stop
// lets go of it, killing its decoder), hands its messages to cb and sets *bitmap (null when it
// failed or stopped); true. False for any other path, or once taken.
bool take(const QString &path, FreeImageCB *cb, FIBITMAP **bitmap);

} // namespace StartDecode
