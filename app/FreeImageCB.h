#pragma once
// Progress and cancel for FreeImage loads, saves and rescales.
//
// FreeImage itself has no way to stop a decode or to report how far it got. These entry points
// run FreeImage through QFile-backed handles whose read and write procedures ask the caller's
// continue test, so a load or save can be stopped at any point and never touches a path through
// FreeImage's own (wide-character) file functions.
#include <FreeImage.h>
#include <QByteArray>
#include <QString>
#include <atomic>

// Continue test: nonzero to go on, zero to stop. A progress of -1.0 carries no value.
typedef int (*FreeImageContinueProc)(void *user, double progress);
// Message callback: the text, its code (FreeImageCBCode) and the format involved (or -1).
typedef void (*FreeImageMessageProc)(void *user, const char *text, int code, int format);

enum FreeImageCBCode {
    FICB_DecoderMessage = 1, // a message of FreeImage or one of its plug-ins
    FICB_CannotOpen = 10,    // the file does not exist or cannot be opened
    FICB_CannotRead = 11,    // the file is open but no plug-in can read or write it
    FICB_TooLarge = 12,      // the picture would exceed the pixel budget (app/PixelBudget)
};

// The progress and cancel record handed to the entry points below. Every field may be zero.
struct FreeImageCB
{
    void *user = nullptr; // handed back to both callbacks
    unsigned tag = 0;     // caller's tag, shown in log lines
    int reserved1 = 0;
    FreeImageContinueProc continueTest = nullptr;
    int reserved2 = 0;
    FreeImageMessageProc message = nullptr;
    // Set by a caller that shows pictures: a truncated JPEG is kept, its missing rows the reader's
    // grey, and reported as "The file is truncated: <name>". Other truncated files give null.
    bool keepTruncatedJpeg = false;
};

// Loads path; null on failure or when the continue test stops the load (no partial bitmaps but
// the truncated JPEGs a record asks to keep).
// A full load first reads the header: an uncompressed file far shorter than its header promises
// is refused as "The file is truncated: <path>", a picture above the pixel budget with
// "<name> is too large to show (W x H): ..." (FICB_TooLarge); a JPEG above it is decoded
// reduced. The readers run in a sandboxed decoder process (app/DecoderPool) unless decoding
// in-process was asked for; a decoder that dies, lies or overruns its time limit gives null and
// the message "Cannot decode <path>: the decoder stopped (<signal>)" and the like, a stop kills it
// at once, and when no decoder can start the load is refused with the reason.
FIBITMAP *FreeImage_LoadCBU(FREE_IMAGE_FORMAT fif, const QString &path, FreeImageCB *cb, int flags = 0);
// The same for bytes in memory (an embedded or stored picture); name stands for them in messages.
FIBITMAP *FreeImage_LoadMemoryCBU(FREE_IMAGE_FORMAT fif, const QByteArray &bytes, const QString &name,
                                  FreeImageCB *cb, int flags = 0);
// Saves through a temporary beside path that replaces it only on success: a failed or stopped
// save leaves an existing file as it was. Nonzero on success.
BOOL FreeImage_SaveCBU(FREE_IMAGE_FORMAT fif, FIBITMAP *dib, const QString &path, FreeImageCB *cb,
                       int flags = 0);
// FreeImage_Rescale that asks the continue test before and after; null when stopped, on failure
// or for a null source. A null record falls back to the one attached to src.
FIBITMAP *FreeImage_RescaleCB(FIBITMAP *src, int width, int height, int filter, FreeImageCB *cb);

// Attaches cb to dib (null detaches). Whoever unloads an attached bitmap detaches it first.
void FreeImage_SetCallback(FIBITMAP *dib, FreeImageCB *cb);
// Moves the record attached to from onto to; a null to only detaches, to == from does nothing.
void FreeImage_MoveCallback(FIBITMAP *to, FIBITMAP *from);
// The record attached to dib, or null.
FreeImageCB *FreeImage_GetCallback(FIBITMAP *dib);

// Exchanges red and blue in every pixel of a 24- or 32-bit bitmap; FALSE for other layouts.
BOOL SwapRedBlue32(FIBITMAP *dib);

// Progress and cancel bookkeeping over a record, for loops that may run on several threads.
// A stop is latched; the continue test is asked at most once per interval so hot loops that
// call isCanceled() per row stay cheap. With a null record nothing is reported, nothing stops.
class CallbackHelper
{
public:
    // intervalMs: least time between two questions to the continue test; 0 picks the default.
    explicit CallbackHelper(FreeImageCB *cb, int intervalMs = 0);
    CallbackHelper(const CallbackHelper &) = delete;
    CallbackHelper &operator=(const CallbackHelper &) = delete;
    ~CallbackHelper() = default;

    bool isCanceled();
    double currProgress() const;
    // Reports progress (0 to 1); false when the work is to stop.
    bool reportProgress(double progress);
    // The following step reports run from the current progress up to end in steps equal parts.
    void setupStepProgress(int steps, double end);
    // Reports that step (counted from 0) is done; false when the work is to stop.
    bool reportStepProgress(int step);

private:
    bool ask(double progress, bool force);

    FreeImageCB *const m_cb;
    const qint64 m_intervalNs;
    std::atomic<bool> m_canceled{false};
    std::atomic<qint64> m_nextAskNs{0};
    std::atomic<double> m_progress{0.0};
    std::atomic<double> m_stepStart{0.0};
    std::atomic<double> m_stepEnd{1.0};
    std::atomic<int> m_steps{1};
};
