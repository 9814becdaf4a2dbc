#include "app/DecoderPool.h"

#include "app/LogCategories.h"
#include "app/PixelBlocks.h"
#include "app/PixelBudget.h"
#include "app/Settings.h"
#include "decoder/DecodeWire.h"
#include "decoder/DecoderStart.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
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
constexpr int TickMs = 10; // the continue test is asked this often while no message comes

struct Process
{
    pid_t pid = -1;
    int sock = -1;
};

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

// Waits for a message up to the deadline; 1 with one, 0 at the deadline, -1 at the end.
int receiveBy(int sock, qint64 deadline, DecodeWire::Message &message, int *fd)
{
    for (;;) {
        const qint64 left = deadline - nowMs();
        if (left <= 0)
            return 0;
        pollfd p = {sock, POLLIN, 0};
        const int ready = poll(&p, 1, int(qMin<qint64>(left, 1000 * 1000)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return -1;
        if (ready == 0)
            continue;
        return DecodeWire::receive(sock, message, fd) == 1 ? 1 : -1;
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

// Rebuilds the bitmap from the answer: the header from the memfd, the pixels from there or, when
// left in place, straight out of the decoder's memory. Either way one copy, into pixel memory of
// our own in huge pages; false when the answer is malformed.
bool readAnswer(int memfd, pid_t pid, const DecodeWire::Message &done, DecoderPool::Answer &answer)
{
    struct stat info = {};
    if (memfd < 0 || fstat(memfd, &info) != 0)
        return false;
    const auto size = quint64(info.st_size);
    const bool inPlace = done.pixelAddress != 0;
    if (done.blobSize > size || (!inPlace && (done.pixelOffset < done.blobSize || done.pixelOffset > size ||
                                              done.pixelSize > size - done.pixelOffset)))
        return false;
    std::string blob(done.blobSize, '\0');
    if (!readBlock(memfd, &blob[0], blob.size(), 0))
        return false;
    std::vector<DecodeWire::Note> notes;
    bool loaded = false;
    // Formats without a header read are measured here, before the pixels are taken.
    answer.overBudget = done.pixelSize > PixelBudget::bytes();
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
    const quint64 bytes = DecodeWire::pixelBytes(answer.bitmap);
    char *bits = reinterpret_cast<char *>(FreeImage_GetBits(answer.bitmap));
    if (bytes > done.pixelSize)
        return false;
    return inPlace ? readAcross(pid, bits, bytes, done.pixelAddress)
                   : readBlock(memfd, bits, bytes, done.pixelOffset);
}

} // namespace

struct DecoderPool::Private
{
    QString program = QFile::decodeName(DecoderStart::programPath().c_str());
    int timeLimitMs = 30 * 1000;
    unsigned long memoryLimitMb = 4096;
    int maxCount = qMax(2, QThreadPool::globalInstance()->maxThreadCount());
    std::atomic<int> state{0};   // 0 not known yet, 1 decoder processes, -1 in-process
    std::atomic<int> inPlace{0}; // 0 not known yet, 1 the pixels are read across, -1 by memfd
    const std::vector<std::string> environment = DecoderStart::environment();

    mutable std::mutex mutex;
    std::condition_variable freed;
    std::vector<Process> idle;
    std::set<pid_t> alive;
    int count = 0;    // alive or starting
    int starting = 0; // asked of the starter thread, not settled yet
    int waiting = 0;  // acquire calls waiting for an idle decoder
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
        memoryLimitMb = qMax(64u, settings.value(QStringLiteral("decoderMemoryLimit"), 4096).toUInt());
        const bool wanted = qgetenv("LUMO_DECODE_SANDBOX") == "1" ||
                            settings.value(QStringLiteral("decodeSandbox"), true).toBool();
        if (qgetenv("LUMO_DECODE_BY_MEMFD") == "1")
            inPlace = -1; // the road taken where this process may not read a decoder's memory
        if (!wanted || qgetenv("LUMO_DECODE_INPROCESS") == "1") {
            qCDebug(lcCore) << "decoding in-process";
            state = -1;
        } else if (!QFileInfo(program).isExecutable()) {
            qCWarning(lcCore).noquote() << "no decoder program at" << program << "- decoding in-process";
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
                jobsReady.wait(lock, [this] { return !jobs.empty(); });
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            job();
        }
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
            DecoderStart::spawn(QFile::encodeName(program).toStdString(), memoryLimitMb, environment);
        return ready({started.pid, started.sock}, started.error, false);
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
    // answer is let go with a warning, decoding staying with the processes: one started here may
    // still answer.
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
            close(p.sock);
        }
        if (handedOver)
            qCWarning(lcCore).noquote() << "the decoder the launcher started did not answer:" << why;
        else if (state.exchange(-1) != -1)
            qCWarning(lcCore).noquote()
                << "cannot start the decoder program" << program << ":" << why << "- decoding in-process";
        return Process();
    }

    // Adds a started decoder to the idle ones, or forgets a failed start.
    void settle(const Process &p)
    {
        std::lock_guard<std::mutex> lock(mutex);
        --starting;
        if (p.pid > 0) {
            alive.insert(p.pid);
            idle.push_back(p);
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

    // Takes an idle decoder, starts one while below the limit, else waits for one.
    bool acquire(Process &out)
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            if (state.load() < 0)
                return false;
            while (!idle.empty()) {
                out = idle.back();
                idle.pop_back();
                int status = 0;
                if (waitpid(out.pid, &status, WNOHANG) != out.pid)
                    return true;
                // It died while idle (a memory shortage, say): no request was lost.
                qCWarning(lcCore).noquote() << "an idle decoder stopped (" + stopReason(status) + ")";
                close(out.sock);
                alive.erase(out.pid);
                --count;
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
        idle.push_back(p);
        freed.notify_one();
    }

    // Kills p (when still running), reaps it and starts its replacement, all off this thread.
    void replace(const Process &p, bool reaped)
    {
        if (!reaped)
            kill(p.pid, SIGKILL);
        close(p.sock);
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
                idle.push_back(next);
            } else {
                --count;
            }
            freed.notify_all();
        });
    }

    // Reaps a decoder whose channel closed and says why it stopped.
    QString reapDead(const Process &p)
    {
        int status = 0;
        if (waitpid(p.pid, &status, 0) != p.pid) {
            kill(p.pid, SIGKILL);
            waitpid(p.pid, &status, 0);
            return QStringLiteral("the decoder stopped (its channel closed)");
        }
        return QStringLiteral("the decoder stopped (%1)").arg(stopReason(status));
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
    close(p.sock);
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
    if (!answered && !d->acquire(p))
        return answer; // Unavailable

    const bool inPlace = d->inPlace.load() > 0;
    request.options = inPlace ? uint32_t(DecodeWire::InPlace) : 0u;
    const qint64 deadline = nowMs() + d->timeLimitMs;
    bool sent = answered || DecodeWire::send(p.sock, request, fd);
    for (;;) {
        DecodeWire::Message message;
        int memfd = -1;
        const qint64 tick = qMin(deadline, nowMs() + TickMs);
        const int got = sent ? receiveBy(p.sock, tick, message, &memfd) : -1;
        if (got == 0 && tick < deadline) {
            if (goOn && !goOn(answer.transferred, true)) {
                answer.outcome = Stopped;
                d->replace(p, false);
                return answer;
            }
            continue;
        }
        if (got == 0) {
            answer.outcome = Failed;
            answer.reason = QStringLiteral("the decoder took longer than %1 s").arg(d->timeLimitMs / 1000);
            d->replace(p, false);
            return answer;
        }
        if (got < 0) {
            answer.outcome = Failed;
            answer.reason = d->reapDead(p);
            d->replace(p, true);
            return answer;
        }
        if (message.kind == DecodeWire::Progress) {
            answer.transferred = qint64(message.value);
            if (goOn && !goOn(answer.transferred, false)) {
                answer.outcome = Stopped;
                d->replace(p, false);
                return answer;
            }
            if (memfd >= 0)
                close(memfd);
            continue;
        }
        const bool read = message.kind == DecodeWire::Done && readAnswer(memfd, p.pid, message, answer);
        if (memfd >= 0)
            close(memfd);
        if (read && message.pixelAddress != 0) {
            DecodeWire::Message release;
            release.kind = DecodeWire::Release;
            DecodeWire::send(p.sock, release); // a decoder gone by now is found at its next use
        }
        if (!read) {
            if (answer.bitmap)
                FreeImage_Unload(answer.bitmap);
            answer = Answer();
            answer.outcome = Failed;
            answer.reason = QStringLiteral("the decoder answered nonsense");
            d->replace(p, false);
            return answer;
        }
        answer.outcome = Decoded;
        d->giveBack(p);
        return answer;
    }
}

QList<qint64> DecoderPool::processIds() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    QList<qint64> ids;
    for (pid_t pid : d->alive)
        ids.append(qint64(pid));
    return ids;
}
