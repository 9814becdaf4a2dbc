#pragma once
// The decoder processes (the lumo_decoder program beside the viewer) that run FreeImage's readers
// on user files for the FreeImage layer, so that a hostile file crashes, hangs or exhausts one
// sandboxed process instead of the viewer. Some are started at program start, more on demand up
// to the thread pool's size; each serves many requests, and all but two end when idle for
// "decoderIdleTime" (seconds, default 5). A decoder that dies, overruns the time
// limit ("decoderTimeLimit", seconds, default 30), answers nonsense or is stopped is killed and
// replaced: nothing a decoder sends is trusted before it is checked. Only "decodeSandbox=false"
// in the settings, or LUMO_DECODE_INPROCESS=1, decodes in-process; when no decoder can be
// started, decodes are refused. The decoded pixels are read straight out of the decoder's memory
// (process_vm_readv) where the system allows, else they come in the answer's memfd (forced by
// LUMO_DECODE_BY_MEMFD=1).
#include <FreeImage.h>
#include <QList>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>

class DecoderPool
{
public:
    enum Outcome {
        Decoded,     // the decoder answered; bitmap may still be null
        Stopped,     // the continue test said stop
        Failed,      // the decoder died, overran the time limit, answered nonsense or none could
                     // be started: see reason
        Unavailable, // decoding in-process was asked for: decode in-process
    };
    struct Note
    {
        int format = -1;
        QString text;
    };
    struct Answer
    {
        Outcome outcome = Unavailable;
        FIBITMAP *bitmap = nullptr;
        bool hitEnd = false;          // the reader asked for bytes past the end of the file and got none
        bool againAfterShort = false; // the reader asked for more after a request came back short
        bool overBudget = false;      // the pixels exceed PixelBudget: bitmap is their header only
        qint64 transferred = 0;
        QVector<Note> notes; // the readers' messages, in order
        QString reason;      // Failed: "the decoder stopped (SIGABRT)" and the like
    };

    static DecoderPool &instance();
    // Takes the decoder the launcher started while this program loaded, named in the
    // environment, for start() to use; removes the variable. First thing in main, before any
    // thread. A decoder not this process's own (no child of it, no socket made by it) is left
    // alone.
    static void takeHandedOver();
    // Starts count decoder processes in the background, the first the one taken over when there
    // is one; nothing once any was started.
    static void start(int count = 1);

    // False when decoding runs in-process, as the user asked ("decodeSandbox=false" or
    // LUMO_DECODE_INPROCESS=1); a missing or broken decoder program refuses decodes instead.
    bool available();
    // Decodes the open file fd of size bytes. goOn(bytesRead, tick) is asked where the in-process
    // reader asks its continue test (every 64 KiB read, tick false) and every 10 ms between
    // (tick true), so a stop is noticed while a reader computes; false kills the decoder at once.
    Answer decode(int fd, qint64 size, int format, int flags, const std::function<bool(qint64, bool)> &goOn);
    // The decode the launcher asked for the file of fd will not be taken: the viewer decodes that
    // file reduced, or not at all. The decoder that holds its answer goes.
    void forgoAsked(int fd);
    // The largest picture a decoder may be asked to make: half its address-space limit
    // ("decoderMemoryLimit", MB, default 4096), for a reader may make a second block of it (an
    // EXIF turn, a conversion).
    quint64 pictureRoom() const;
    // Process ids of the decoders alive or starting now, for the tests.
    QList<qint64> processIds() const;

    DecoderPool(const DecoderPool &) = delete;
    DecoderPool &operator=(const DecoderPool &) = delete;

private:
    DecoderPool();
    ~DecoderPool();

    struct Private;
    std::unique_ptr<Private> d;
};
