#include "app/DecoderPool.h"

#include "app/LogCategories.h"
#include "app/PixelBlocks.h"
#include "app/PixelBudget.h"
#include "app/Settings.h"
#include "decoder/DecodeWire.h"
#include "decoder/DecoderStart.h"

#include <QDebug>
#include <QFile>
#include <QThreadPool>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <future>
#include <mutex>
#include <poll.h>
#include <set>
#include <string>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int StartTimeoutMs = 10000;
constexpr int TickMs = 10;      // the continue test is asked this often, messages or none
constexpr int ReapWaitMs = 200; // a decoder whose channel closed has this long to be seen ended
// An answer's header, metadata, ICC profile and embedded thumbnail take a few megabytes; a
// decoder may claim any size for it (a sparse memfd costs it nothing).
constexpr quint64 MaxBlobBytes = quint64(64) << 20;
constexpr quint64 BlobStepBytes = quint64(1) << 20;
constexpr qint64 MaxErrorBytes = 16 * 1024; // of a decoder's standard error, kept for the log
// Decoders idle for a while end, but for the few a start or a browse step needs; one started
// again costs some 5 ms.
constexpr int KeptAlive = 2;

struct Process
{
    pid_t pid = -1;
    int sock = -1;
    int errors = -1;      // its standard error, or -1
    qint64 idleSince = 0; // when it last became idle
};

void closeChannels(const Process &p)
{
    if (p.sock >= 0)
        close(p.sock);
    if (p.errors >= 0)
        close(p.errors);
}

// What the decoder wrote on its standard error so far, control characters shown as '?': its
// text reaches a terminal through the log.
QString drainErrors(const Process &p)
{
    if (p.errors < 0)
        return QString();
    QByteArray text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(p.errors, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        if (text.size() < MaxErrorBytes)
            text.append(buffer, int(qMin<qint64>(got, MaxErrorBytes - text.size())));
    }
    for (char &c : text)
        if ((uchar(c) < 0x20 && c != '\n') || uchar(c) == 0x7f)
            c = '?';
    return QString::fromLocal8Bit(text.trimmed());
}

qint64 nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

QString stopReason(int status)
{
    if (WIFSIGNALED(status)) {
        const char *name = sigabbrev_np(WTERMSIG(status));
        return name ? QStringLiteral("SIG") + QLatin1String(name)
                    : QStringLiteral("signal %1").arg(WTERMSIG(status));
    }
    if (WIFEXITED(status))
        return QStringLiteral("exit code %1").arg(WEXITSTATUS(status));
    return QStringLiteral("unknown status");
}

enum Received { Malformed = -2, Ended = -1, NoneYet = 0, Got = 1 };

// Waits for a message up to the deadline.
Received receiveBy(int sock, qint64 deadline, DecodeWire::Message &message, int *fd)
{
    for (;;) {
        const qint64 left = deadline - nowMs();
        if (left <= 0)
            return NoneYet;
        pollfd p = {sock, POLLIN, 0};
        const int ready = poll(&p, 1, int(qMin<qint64>(left, 1000 * 1000)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return Ended;
        if (ready == 0)
            continue;
        const int got = DecodeWire::receive(sock, message, fd);
        return got == 1 ? Got : got == 0 ? Ended : Malformed;
    }
}

// Reads a block of the answer's memfd; false when it comes short.
bool readBlock(int memfd, char *into, quint64 size, quint64 at)
{
    while (size > 0) {
        const ssize_t got = pread(memfd, into, size, off_t(at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        into += got;
        size -= quint64(got);
        at += quint64(got);
    }
    return true;
}

// Reads size bytes at address in process pid; false when they cannot all be read.
bool readAcross(pid_t pid, char *into, quint64 size, quint64 address)
{
    while (size > 0) {
        iovec local = {into, size_t(size)};
        iovec remote = {reinterpret_cast<void *>(uintptr_t(address)), size_t(size)};
        const ssize_t got = process_vm_readv(pid, &local, 1, &remote, 1, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        into += got;
        size -= quint64(got);
        address += quint64(got);
    }
    return true;
}

// Whether this process may read the decoder's memory, by the probe block its Ready names.
bool canReadAcross(pid_t pid, const DecodeWire::Message &ready)
{
    char probe[sizeof DecodeWire::Probe] = {};
    return ready.pixelSize == sizeof probe && readAcross(pid, probe, sizeof probe, ready.value) &&
           std::memcmp(probe, DecodeWire::Probe, sizeof probe) == 0;
}

// Reads the answer's header part, in steps, so that what is allocated follows what came.
bool readBlob(int memfd, quint64 size, std::string &blob)
{
    blob.clear();
    while (blob.size() < size) {
        const size_t at = blob.size();
        blob.resize(at + size_t(qMin(BlobStepBytes, size - at)));
        if (!readBlock(memfd, &blob[at], blob.size() - at, at))
            return false;
    }
    return true;
}

// Rebuilds the bitmap from the answer: the header from the memfd, the pixels from there or, when
// left in place, straight out of the decoder's memory. Either way one copy, into pixel memory of
// our own in huge pages. Nothing the decoder claims is taken on trust: the pixel block is
// measured from the bitmap's own header, which must agree with the answer and fit the budget
// before anything is allocated. False when the answer is malformed.
bool readAnswer(int memfd, pid_t pid, const DecodeWire::Message &done, DecoderPool::Answer &answer)
{
    struct stat info = {};
    if (memfd < 0 || fstat(memfd, &info) != 0)
        return false;
    const auto size = quint64(info.st_size);
    const bool inPlace = done.pixelAddress != 0;
    if (done.blobSize > MaxBlobBytes || done.blobSize > size ||
        (!inPlace && (done.pixelOffset < done.blobSize || done.pixelOffset > size ||
                      done.pixelSize > size - done.pixelOffset)))
        return false;
    std::string blob;
    DecodeWire::Shape shape;
    if (!readBlob(memfd, done.blobSize, blob) || !DecodeWire::shape(blob.data(), blob.size(), shape))
        return false;
    const quint64 bytes = shape.hasPixels ? quint64(shape.pitch) * shape.height : 0;
    if (bytes != done.pixelSize)
        return false;
    // Formats without a header read are measured here, before the pixels are taken: the block
    // here and the decoder's own count against the budget.
    answer.overBudget = 2 * bytes > PixelBudget::bytes();
    std::vector<DecodeWire::Note> notes;
    bool loaded = false;
    answer.bitmap =
        DecodeWire::decode(blob.data(), blob.size(), notes, loaded, answer.overBudget, PixelBlocks::make);
    for (const DecodeWire::Note &note : notes)
        answer.notes.append({note.format, QString::fromLocal8Bit(note.text.data(), int(note.text.size()))});
    answer.hitEnd = done.flags & DecodeWire::HitEnd;
    answer.againAfterShort = done.flags & DecodeWire::AgainAfterShort;
    answer.transferred = qint64(done.value);
    if (!answer.bitmap)
        return !loaded;
    if (answer.overBudget)
        return true;
    if (DecodeWire::pixelBytes(answer.bitmap) != bytes)
        return false;
    char *bits = reinterpret_cast<char *>(FreeImage_GetBits(answer.bitmap));
    return inPlace ? readAcross(pid, bits, bytes, done.pixelAddress)
                   : readBlock(memfd, bits, bytes, done.pixelOffset);
}

} // namespace

struct DecoderPool::Private
{
    QString program = QFile::decodeName(DecoderStart::programPath().c_str());
    int timeLimitMs = 30 * 1000;
    qint64 idleEndMs = 5 * 1000;
    unsigned long memoryLimitMb = 4096;
    int maxCount = qMax(2, QThreadPool::globalInstance()->maxThreadCount());
    std::atomic<int> state{0};   // 0 not known yet, 1 decoder processes, -1 in-process as asked
    std::atomic<int> inPlace{0}; // 0 not known yet, 1 the pixels are read across, -1 by memfd
    const std::vector<std::string> environment = DecoderStart::environment();

    mutable std::mutex mutex;
    std::condition_variable freed;
    std::vector<Process> idle;
    std::set<pid_t> alive;
    int count = 0;        // alive or starting
    int starting = 0;     // asked of the starter thread, not settled yet
    int waiting = 0;      // acquire calls waiting for an idle decoder
    int failedStarts = 0; // starts that gave no decoder, and why the last one failed
    QString startFailure;
    // The decoder the launcher asked for the command line's picture, kept out of the idle ones
    // until the first decode takes its answer or lets it go.
    enum AskedState { NoneAsked, AskedStarting, AskedReady } askedState = NoneAsked;
    Process asked;
    DecoderStart::Asked askedRequest; // its answer not read yet

    // Decoders are started from this one thread: the parent death signal follows the thread
    // that started a process, and pool threads come and go.
    std::mutex jobsMutex;
    std::condition_variable jobsReady;
    std::deque<std::function<void()>> jobs;
    std::thread starter;

    Private()
    {
        SettingsClass settings;
        timeLimitMs = qMax(1, settings.value(QStringLiteral("decoderTimeLimit"), 30).toInt()) * 1000;
        idleEndMs = qMax(1, settings.value(QStringLiteral("decoderIdleTime"), 5).toInt()) * 1000;
        memoryLimitMb = qMax(64u, settings.value(QStringLiteral("decoderMemoryLimit"), 4096).toUInt());
        const bool wanted = qgetenv("LUMO_DECODE_SANDBOX") == "1" ||
                            settings.value(QStringLiteral("decodeSandbox"), true).toBool();
        if (qgetenv("LUMO_DECODE_BY_MEMFD") == "1")
            inPlace = -1; // the road taken where this process may not read a decoder's memory
        // Only a user's choice decodes in this process: a sandbox that cannot start refuses.
        if (!wanted || qgetenv("LUMO_DECODE_INPROCESS") == "1") {
            qCDebug(lcCore) << "decoding in-process";
            state = -1;
        }
        starter = std::thread([this] { runJobs(); });
    }

    void runJobs()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> lock(jobsMutex);
                if (jobsReady.wait_for(lock, std::chrono::seconds(1), [this] { return !jobs.empty(); })) {
                    job = std::move(jobs.front());
                    jobs.pop_front();
                }
            }
            if (job)
                job();
            endIdle();
        }
    }

    // Ends the decoders idle for idleEndMs beyond the KeptAlive; a later decode starts them again.
    void endIdle()
    {
        std::vector<Process> ending;
        {
            std::lock_guard<std::mutex> lock(mutex);
            const qint64 now = nowMs();
            // The least recently used first: acquire takes from the back.
            while (count > KeptAlive && !idle.empty() && now - idle.front().idleSince >= idleEndMs) {
                ending.push_back(idle.front());
                idle.erase(idle.begin());
                alive.erase(ending.back().pid);
                --count;
            }
        }
        for (const Process &p : ending) {
            kill(p.pid, SIGKILL);
            waitpid(p.pid, nullptr, 0);
            closeChannels(p);
        }
    }

    void becomeIdle(Process p)
    {
        p.idleSince = nowMs();
        idle.push_back(p);
    }

    void post(std::function<void()> job)
    {
        std::lock_guard<std::mutex> lock(jobsMutex);
        jobs.push_back(std::move(job));
        jobsReady.notify_one();
    }

    // On the starter thread: a decoder process that is up and sandboxed, or pid -1.
    Process spawn()
    {
        const DecoderStart::Started started =
            DecoderStart::spawn(QFile::encodeName(program).toStdString(), memoryLimitMb, environment, true);
        return ready({started.pid, started.sock, started.errors}, started.error, false);
    }

    // The decoder the launcher started, once it said Ready; else one started here.
    Process adopt(const Process &handedOver)
    {
        const Process p = ready(handedOver, 0, true);
        if (p.pid > 0)
            qCDebug(lcCore) << "took the decoder the launcher started";
        return p.pid > 0 ? p : spawn();
    }

    // Waits for a started decoder's Ready. A decoder the launcher handed over that does not
    // answer is let go with a warning: one started here may still answer. A start that fails is
    // counted, so that the decodes waiting for it are refused with its reason.
    Process ready(Process p, int error, bool handedOver)
    {
        DecodeWire::Message ready;
        int fd = -1;
        if (error == 0 && receiveBy(p.sock, nowMs() + StartTimeoutMs, ready, &fd) == 1 &&
            ready.kind == DecodeWire::Ready) {
            if (inPlace.load() == 0) {
                const bool can = canReadAcross(p.pid, ready);
                qCDebug(lcCore) << (can ? "decoded pixels are read across" : "decoded pixels come by memfd");
                inPlace.store(can ? 1 : -1);
            }
            return p;
        }
        if (fd >= 0)
            close(fd);
        QString why = error ? QString::fromLocal8Bit(std::strerror(error)) : QStringLiteral("no answer");
        if (error == 0) {
            kill(p.pid, SIGKILL);
            int status = 0;
            if (waitpid(p.pid, &status, 0) == p.pid)
                why = stopReason(status);
            const QString said = drainErrors(p);
            if (!said.isEmpty())
                why += QStringLiteral(": ") + said;
            closeChannels(p);
        }
        if (handedOver) {
            qCWarning(lcCore).noquote() << "the decoder the launcher started did not answer:" << why;
            return Process();
        }
        std::lock_guard<std::mutex> lock(mutex);
        if (failedStarts++ == 0 || why != startFailure)
            qCWarning(lcCore).noquote() << "cannot start the decoder program" << program << ":" << why;
        startFailure = why;
        return Process();
    }

    // Adds a started decoder to the idle ones, or forgets a failed start.
    void settle(const Process &p)
    {
        std::lock_guard<std::mutex> lock(mutex);
        --starting;
        if (p.pid > 0) {
            alive.insert(p.pid);
            becomeIdle(p);
            state.store(1);
        } else {
            --count;
        }
        freed.notify_all();
    }

    // The launcher's decoder, once ready, waits for the first decode when it was asked one; one
    // asked nothing, or started in its place, is settled as any other.
    void settleAsked(const Process &p, pid_t handed, const DecoderStart::Asked &request)
    {
        if (request.format < 0 || p.pid != handed) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                askedState = NoneAsked;
            }
            settle(p);
            return;
        }
        std::lock_guard<std::mutex> lock(mutex);
        --starting;
        alive.insert(p.pid);
        asked = p;
        askedRequest = request;
        askedState = AskedReady;
        state.store(1);
        freed.notify_all();
    }

    // The first decode of pixels of another file, or the same decode: the launcher's decoder
    // when it was asked the same (its answer then is this decode's); else it goes, replaced, and
    // the decode takes another. Later decodes find none.
    bool takeAsked(DecoderStart::Asked request, Process &out)
    {
        std::unique_lock<std::mutex> lock(mutex);
        freed.wait(lock, [this] { return askedState != AskedStarting; });
        if (askedState == NoneAsked)
            return false;
        // Header reads (the pixel budget's, the window's size) may come first; a decode decides.
        if (request.flags & FIF_LOAD_NOPIXELS)
            return false;
        // Known once a decoder said Ready.
        request.options = inPlace.load() > 0 ? uint32_t(DecodeWire::InPlace) : 0u;
        // The same file read otherwise (the early look's reduced decode, begun beside the file's
        // own decode) leaves the answer to the decode that asks for it.
        if (DecoderStart::sameFile(askedRequest, request) &&
            !DecoderStart::sameRequest(askedRequest, request))
            return false;
        askedState = NoneAsked;
        const Process p = std::exchange(asked, Process());
        if (DecoderStart::sameRequest(std::exchange(askedRequest, DecoderStart::Asked()), request)) {
            out = p;
            qCDebug(lcCore) << "the decode the launcher asked is this one";
            return true;
        }
        lock.unlock();
        qCDebug(lcCore) << "the launcher asked its decoder for another picture; it is replaced";
        replace(p, false);
        return false;
    }

    void startOne()
    {
        ++starting;
        post([this] { settle(spawn()); });
    }

    // Takes an idle decoder, starts one while below the limit, else waits for one. False, with
    // why, when none is alive and a start this call waited for failed.
    bool acquire(Process &out, QString &why)
    {
        std::unique_lock<std::mutex> lock(mutex);
        const int failedBefore = failedStarts;
        for (;;) {
            while (!idle.empty()) {
                out = idle.back();
                idle.pop_back();
                int status = 0;
                if (waitpid(out.pid, &status, WNOHANG) != out.pid)
                    return true;
                // It died while idle (a memory shortage, say): no request was lost.
                qCWarning(lcCore).noquote() << "an idle decoder stopped (" + stopReason(status) + ")";
                closeChannels(out);
                alive.erase(out.pid);
                --count;
            }
            if (failedStarts != failedBefore && count == 0) {
                why = QStringLiteral("no decoder process could be started (%1)").arg(startFailure);
                return false;
            }
            // One start for each waiting call: a woken call that finds the decoder taken waits
            // for the start already asked, rather than asking another.
            ++waiting;
            if (count < maxCount && starting < waiting) {
                ++count;
                startOne();
            }
            freed.wait(lock);
            --waiting;
        }
    }

    void giveBack(const Process &p)
    {
        std::lock_guard<std::mutex> lock(mutex);
        becomeIdle(p);
        freed.notify_one();
    }

    // Kills p (when still running), reaps it and starts its replacement, all off this thread.
    void replace(const Process &p, bool reaped)
    {
        if (!reaped)
            kill(p.pid, SIGKILL);
        const QString said = drainErrors(p);
        if (!said.isEmpty())
            qCDebug(lcCore).noquote() << "a decoder said:" << said;
        closeChannels(p);
        post([this, p, reaped] {
            if (!reaped) {
                int status = 0;
                waitpid(p.pid, &status, 0);
            }
            {
                std::lock_guard<std::mutex> lock(mutex);
                alive.erase(p.pid);
            }
            const Process next = spawn();
            std::lock_guard<std::mutex> lock(mutex);
            if (next.pid > 0) {
                alive.insert(next.pid);
                becomeIdle(next);
            } else {
                --count;
            }
            freed.notify_all();
        });
    }

    // A decoder whose channel closed: reaped when it ends within a moment, and why it stopped;
    // one that lives on (it closed its end and went on) is left to replace() to kill.
    QString reapDead(const Process &p, qint64 deadline, bool &reaped)
    {
        const qint64 until = qMin(deadline, nowMs() + ReapWaitMs);
        int status = 0;
        pid_t got;
        for (;;) {
            got = waitpid(p.pid, &status, WNOHANG);
            if (got == p.pid || got < 0)
                break;
            if (nowMs() >= until) {
                reaped = false;
                return QStringLiteral("the decoder stopped (its channel closed)");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        reaped = true;
        const QString why = got == p.pid ? stopReason(status) : QStringLiteral("its channel closed");
        const QString said = drainErrors(p);
        if (!said.isEmpty())
            qCDebug(lcCore).noquote() << "the stopped decoder said:" << said;
        return QStringLiteral("the decoder stopped (%1)").arg(why);
    }
};

DecoderPool::DecoderPool()
    : d(new Private)
{}

DecoderPool::~DecoderPool() = default;

DecoderPool &DecoderPool::instance()
{
    // Never destroyed: its starter thread and processes live as long as the program.
    static DecoderPool *pool = new DecoderPool;
    return *pool;
}

namespace {

// The decoder the launcher handed over, until start() takes it.
struct HandedOver
{
    Process process;
    unsigned long limitMb = 0;
    DecoderStart::Asked asked;
};

std::mutex handedOverMutex;
HandedOver handedOver;

// The socket is one this process made (the launcher, before its exec, is this process).
bool isOwnSocket(int sock)
{
    struct stat info = {};
    ucred peer = {};
    socklen_t length = sizeof peer;
    return fstat(sock, &info) == 0 && S_ISSOCK(info.st_mode) &&
           getsockopt(sock, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.pid == getpid();
}

void letGo(const Process &p)
{
    if (p.pid <= 0)
        return;
    kill(p.pid, SIGKILL);
    waitpid(p.pid, nullptr, 0);
    closeChannels(p);
}

} // namespace

void DecoderPool::takeHandedOver()
{
    const char *text = std::getenv(DecoderStart::HandOverVariable);
    if (!text)
        return;
    DecoderStart::Started started;
    unsigned long limitMb = 0;
    DecoderStart::Asked asked;
    const bool parsed = DecoderStart::parseHandOver(text, &started, &limitMb, &asked);
    unsetenv(DecoderStart::HandOverVariable); // no child of this process takes it for its own
    if (!parsed || !isOwnSocket(started.sock))
        return;
    fcntl(started.sock, F_SETFD, FD_CLOEXEC);
    // Alive and this process's child; one that died meanwhile is reaped here.
    if (waitpid(started.pid, nullptr, WNOHANG) != 0) {
        close(started.sock);
        return;
    }
    std::lock_guard<std::mutex> lock(handedOverMutex);
    letGo(handedOver.process);
    handedOver = {{started.pid, started.sock}, limitMb, asked};
}

void DecoderPool::start(int count)
{
    Private &p = *instance().d;
    HandedOver taken;
    {
        std::lock_guard<std::mutex> lock(handedOverMutex);
        taken = std::exchange(handedOver, HandedOver());
    }
    std::lock_guard<std::mutex> lock(p.mutex);
    // Started with another limit than the settings', or not wanted: it goes.
    if (p.state.load() < 0 || p.count > 0 || taken.limitMb != p.memoryLimitMb) {
        letGo(taken.process);
        taken = HandedOver();
    }
    if (p.state.load() < 0 || p.count > 0)
        return;
    for (int i = 0; i < qBound(1, count, p.maxCount); ++i) {
        ++p.count;
        if (i == 0 && taken.process.pid > 0) {
            ++p.starting;
            if (taken.asked.format >= 0)
                p.askedState = Private::AskedStarting;
            p.post([&p, process = taken.process, asked = taken.asked] {
                p.settleAsked(p.adopt(process), process.pid, asked);
            });
        } else {
            p.startOne();
        }
    }
}

bool DecoderPool::available()
{
    return d->state.load() >= 0;
}

DecoderPool::Answer DecoderPool::decode(int fd, qint64 size, int format, int flags,
                                        const std::function<bool(qint64, bool)> &goOn)
{
    Answer answer;
    Process p;
    DecodeWire::Message request;
    request.kind = DecodeWire::Request;
    request.format = format;
    request.flags = flags;
    request.value = quint64(qMax<qint64>(0, size));

    // The launcher's request, already sent, when it is this one.
    DecoderStart::Asked asking;
    if (DecoderStart::identify(fd, &asking) && asking.size == request.value)
        asking.format = format;
    asking.flags = flags;
    const bool answered = d->takeAsked(asking, p);
    if (!answered && d->state.load() < 0)
        return answer; // Unavailable: in-process, as asked
    if (!answered && !d->acquire(p, answer.reason)) {
        answer.outcome = Failed;
        return answer;
    }

    const bool inPlace = d->inPlace.load() > 0;
    request.options = inPlace ? uint32_t(DecodeWire::InPlace) : 0u;
    const qint64 deadline = nowMs() + d->timeLimitMs;
    const auto fail = [&](const QString &reason, bool reaped) {
        if (answer.bitmap)
            FreeImage_Unload(answer.bitmap);
        answer = Answer();
        answer.outcome = Failed;
        answer.reason = reason;
        d->replace(p, reaped);
        return answer;
    };
    const auto stop = [&] {
        answer.outcome = Stopped;
        d->replace(p, false);
        return answer;
    };
    if (!answered && !DecodeWire::send(p.sock, request, fd)) {
        bool reaped = false;
        const QString reason = d->reapDead(p, deadline, reaped);
        return fail(reason, reaped);
    }
    // Asked by the clock, not by what the decoder sends: a decoder flooding the channel with
    // messages cannot keep a stop from being noticed.
    qint64 nextTick = nowMs() + TickMs;
    quint64 progressed = 0;
    for (;;) {
        DecodeWire::Message message;
        int memfd = -1;
        const Received got = receiveBy(p.sock, qMin(deadline, nextTick), message, &memfd);
        if (nowMs() >= nextTick) {
            nextTick = nowMs() + TickMs;
            if (goOn && !goOn(answer.transferred, true)) {
                if (memfd >= 0)
                    close(memfd);
                return stop();
            }
        }
        if (got == NoneYet) {
            if (nowMs() >= deadline)
                return fail(QStringLiteral("the decoder took longer than %1 s").arg(d->timeLimitMs / 1000),
                            false);
            continue;
        }
        if (got == Malformed)
            return fail(QStringLiteral("the decoder answered nonsense"), false);
        if (got == Ended) {
            bool reaped = false;
            const QString reason = d->reapDead(p, deadline, reaped);
            return fail(reason, reaped);
        }
        if (message.kind == DecodeWire::Progress) {
            // The decoder says how far it read every AskEveryBytes; anything else is no reader's.
            const bool sane = memfd < 0 && message.value >= progressed + DecodeWire::AskEveryBytes;
            if (memfd >= 0)
                close(memfd);
            if (!sane)
                return fail(QStringLiteral("the decoder answered nonsense"), false);
            progressed = message.value;
            answer.transferred = qint64(message.value);
            if (goOn && !goOn(answer.transferred, false))
                return stop();
            continue;
        }
        const bool read = message.kind == DecodeWire::Done && readAnswer(memfd, p.pid, message, answer);
        if (memfd >= 0)
            close(memfd);
        if (!read)
            return fail(QStringLiteral("the decoder answered nonsense"), false);
        if (message.pixelAddress != 0) {
            DecodeWire::Message release;
            release.kind = DecodeWire::Release;
            DecodeWire::send(p.sock, release); // a decoder gone by now is found at its next use
        }
        const QString said = drainErrors(p);
        if (!said.isEmpty())
            qCDebug(lcCore).noquote() << "a decoder said:" << said;
        answer.outcome = Decoded;
        d->giveBack(p);
        return answer;
    }
}

void DecoderPool::forgoAsked(int fd)
{
    DecoderStart::Asked file;
    if (!DecoderStart::identify(fd, &file))
        return;
    std::unique_lock<std::mutex> lock(d->mutex);
    d->freed.wait(lock, [this] { return d->askedState != Private::AskedStarting; });
    if (d->askedState == Private::NoneAsked || !DecoderStart::sameFile(d->askedRequest, file))
        return;
    d->askedState = Private::NoneAsked;
    d->askedRequest = DecoderStart::Asked();
    const Process p = std::exchange(d->asked, Process());
    lock.unlock();
    qCDebug(lcCore) << "the picture the launcher asked for is decoded otherwise; its decoder is replaced";
    d->replace(p, false);
}

quint64 DecoderPool::pictureRoom() const
{
    return quint64(d->memoryLimitMb) * 1024 * 1024 / 2;
}

QList<qint64> DecoderPool::processIds() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    QList<qint64> ids;
    for (pid_t pid : d->alive)
        ids.append(qint64(pid));
    return ids;
}
