// Times launch to picture and the next preloaded image of this viewer and, where installed, of
// feh, nsxiv and qimgv, on a private Xvfb (1920x1080, black root), each run with a fresh home
// folder. The screen is read back as fast as the X server gives it: "close" is the first frame
// within a few levels of the settled picture, "final" the start of the settled picture itself,
// judged in the screen's central quarter: the HUD around it (the file tab, the panels' handles,
// notices, the folder's name under a small picture) fades on its own schedule, seconds after the
// picture is complete. The small mark at the centre that shows with a change of fit is left out.
//
//   bench_start [viewer...] [--rounds N]   (default: bin/Lumovira beside this program's folder, 7)
//
// The images are the corpus's ($LUMO_CORPUS) 6028x3391 JPEG, 620x465 JPEG and 2268x1512 PNG;
// the next step goes from the large JPEG to a 4096x2304 one in a folder of their two links.
#include <QBitArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <numeric>
#include <random>
#include <vector>

namespace {

constexpr int screenW = 1920;
constexpr int screenH = 1080;
constexpr int thumbStep = 8;
constexpr qint64 settleMs = 1500;
constexpr qint64 timeoutMs = 10000;
constexpr double closeLevels = 3.0;

struct Viewer
{
    QString name;
    QString program;
    KeySym nextKey; // 0: a wheel step
};

struct Grab
{
    qint64 ms = 0;
    quint64 hash = 0;
    quint64 middleHash = 0; // of the central quarter of the screen, where the picture is
    std::vector<quint8> thumb;
    bool black = true;
};

// The bounds indication's centre mark (15 x 14) over the window's centre, which is the
// screen's for a window that fills it: it shows for 0.6 s whenever the fit changes, the first
// picture's fit included.
bool inCentreMark(int x, int y)
{
    return std::abs(x - screenW / 2) <= 12 && std::abs(y - screenH / 2) <= 12;
}

// Reads the root window through shared memory.
class ScreenReader
{
public:
    explicit ScreenReader(Display *display)
        : display(display)
    {
        image = XShmCreateImage(display, DefaultVisual(display, 0), unsigned(DefaultDepth(display, 0)),
                                ZPixmap, nullptr, &info, screenW, screenH);
        info.shmid = shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * screenH, IPC_CREAT | 0600);
        info.shmaddr = image->data = static_cast<char *>(shmat(info.shmid, nullptr, 0));
        info.readOnly = False;
        XShmAttach(display, &info);
        XSync(display, False);
        shmctl(info.shmid, IPC_RMID, nullptr);
    }
    ~ScreenReader()
    {
        XShmDetach(display, &info);
        XDestroyImage(image);
        shmdt(info.shmaddr);
    }

    Grab grab(qint64 ms)
    {
        XShmGetImage(display, DefaultRootWindow(display), image, 0, 0, AllPlanes);
        Grab g;
        g.ms = ms;
        quint64 h = 1469598103934665603ull;
        quint64 middle = h;
        const int tw = screenW / thumbStep;
        const int th = screenH / thumbStep;
        std::vector<quint32> sums(size_t(tw) * th * 3, 0);
        for (int y = 0; y < screenH; ++y) {
            const auto *row =
                reinterpret_cast<const quint32 *>(image->data + size_t(y) * image->bytes_per_line);
            quint32 *sumRow = sums.data() + size_t(y / thumbStep) * tw * 3;
            for (int x = 0; x < screenW; ++x) {
                const quint32 p = row[x] & 0xffffff;
                h = (h ^ p) * 1099511628211ull;
                if (x >= screenW * 3 / 8 && x < screenW * 5 / 8 && y >= screenH * 3 / 8 &&
                    y < screenH * 5 / 8 && !inCentreMark(x, y))
                    middle = (middle ^ p) * 1099511628211ull;
                quint32 *s = sumRow + (x / thumbStep) * 3;
                s[0] += p >> 16;
                s[1] += (p >> 8) & 0xff;
                s[2] += p & 0xff;
                if (p)
                    g.black = false;
            }
        }
        g.hash = h;
        g.middleHash = middle;
        g.thumb.resize(sums.size());
        for (size_t i = 0; i < sums.size(); ++i)
            g.thumb[i] = quint8(sums[i] / (thumbStep * thumbStep));
        return g;
    }

private:
    Display *display;
    XShmSegmentInfo info{};
    XImage *image = nullptr;
};

double meanDifference(const Grab &a, const Grab &b)
{
    double sum = 0;
    for (size_t i = 0; i < a.thumb.size(); ++i)
        sum += std::abs(int(a.thumb[i]) - int(b.thumb[i]));
    return sum / double(a.thumb.size());
}

// Grabs until the screen has not changed for settleMs after it changed from `from`.
std::vector<Grab> watch(ScreenReader &screen, const QElapsedTimer &clock, quint64 from)
{
    std::vector<Grab> grabs;
    qint64 changedAt = -1;
    while (clock.elapsed() < timeoutMs) {
        Grab g = screen.grab(clock.elapsed());
        const bool changed = grabs.empty() ? g.hash != from : g.hash != grabs.back().hash;
        if (changed && !g.black)
            changedAt = g.ms;
        grabs.push_back(std::move(g));
        if (changedAt >= 0 && grabs.back().ms - changedAt >= settleMs)
            break;
    }
    return grabs;
}

struct Times
{
    double close = -1;
    double final = -1;
};

// The settled picture's first moment, and the first frame close to it, in seconds from base.
Times timesOf(const std::vector<Grab> &grabs, qint64 base)
{
    Times t;
    if (grabs.empty() || grabs.back().black)
        return t;
    const Grab &last = grabs.back();
    size_t first = grabs.size() - 1;
    while (first > 0 && grabs[first - 1].middleHash == last.middleHash)
        --first;
    t.final = double(grabs[first].ms - base) / 1000.0;
    for (const Grab &g : grabs) {
        if (!g.black && meanDifference(g, last) <= closeLevels) {
            t.close = double(g.ms - base) / 1000.0;
            break;
        }
    }
    // A window that does not reach the screen's centre (a small picture in a window of its
    // size) settles there at once: the picture is final no sooner than close to it.
    t.final = std::max(t.final, t.close);
    return t;
}

Window viewerWindow(Display *display)
{
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable && a.width > 200)
                found = children[i];
        }
        XFree(children);
    }
    return found;
}

// The focus and the pointer on the window's centre, and time for hover effects to settle.
void pointAt(Display *display, Window window)
{
    XWindowAttributes a;
    XGetWindowAttributes(display, window, &a);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XTestFakeMotionEvent(display, 0, a.x + a.width / 2, a.y + a.height / 2, CurrentTime);
    XSync(display, False);
    QThread::msleep(1000);
}

// A wheel step down when key is 0, else a press of key, through XTest.
void sendStep(Display *display, KeySym key)
{
    if (key == 0) {
        XTestFakeButtonEvent(display, 5, True, CurrentTime);
        XTestFakeButtonEvent(display, 5, False, CurrentTime);
    } else {
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), True, CurrentTime);
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), False, CurrentTime);
    }
    XFlush(display);
}

struct Run
{
    Times start;
    double next = -1;
};

Run runOnce(Display *display, ScreenReader &screen, const QString &displayName, const Viewer &viewer,
            const QString &file, bool stepNext)
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), displayName);
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    if (qEnvironmentVariableIsEmpty("BENCH_VERBOSE"))
        env.remove(QStringLiteral("LUMO_TRACE"));
    if (viewer.nextKey == 0) {
        // This viewer browses with the wheel only when told to; otherwise the wheel zooms. The
        // home is one whose user has answered the default-viewer question, which a first run
        // otherwise slides in 3 s after the picture, well inside "final".
        const QString settings = home.path() + QStringLiteral("/Documents/Lumovira Image Viewer");
        QDir().mkpath(settings);
        QSettings ini(settings + QStringLiteral("/UserSettings.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("wheelBound"), 1);
        ini.setValue(QStringLiteral("assocBitArray"), QBitArray());
    }
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    if (qEnvironmentVariableIsEmpty("BENCH_VERBOSE"))
        process.setStandardErrorFile(QProcess::nullDevice());
    else
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);

    const quint64 empty = screen.grab(0).hash;
    QElapsedTimer clock;
    clock.start();
    process.start(viewer.program, {file});
    Run run;
    const std::vector<Grab> grabs = watch(screen, clock, empty);
    run.start = timesOf(grabs, 0);
    if (stepNext && run.start.final >= 0) {
        while (clock.elapsed() < qint64(run.start.final * 1000) + 3000)
            QThread::msleep(20);
        if (const Window w = viewerWindow(display)) {
            pointAt(display, w);
            const quint64 shown = screen.grab(0).hash;
            sendStep(display, viewer.nextKey);
            const qint64 pressed = clock.elapsed();
            const std::vector<Grab> after = watch(screen, clock, shown);
            if (!after.empty() && after.back().hash != shown)
                run.next = timesOf(after, pressed).final;
        }
    }
    process.terminate();
    if (!process.waitForFinished(2000)) {
        process.kill();
        process.waitForFinished(2000);
    }
    // The next run starts on an empty screen.
    for (int i = 0; i < 100 && !screen.grab(0).black; ++i)
        QThread::msleep(20);
    return run;
}

double median(std::vector<double> values)
{
    values.erase(std::remove(values.begin(), values.end(), -1.0), values.end());
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QString seconds(double s)
{
    return s < 0 ? QStringLiteral("-") : QString::number(s, 'f', 3);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int rounds = 7;
    const int roundsAt = int(args.indexOf(QStringLiteral("--rounds")));
    if (roundsAt >= 0 && roundsAt + 1 < args.size()) {
        rounds = args.at(roundsAt + 1).toInt();
        args.erase(args.begin() + roundsAt, args.begin() + roundsAt + 2);
    }
    // Several builds of this viewer side by side: before and after a change.
    const QStringList own =
        args.isEmpty() ? QStringList{app.applicationDirPath() + QStringLiteral("/../bin/Lumovira")} : args;

    QString corpus = qEnvironmentVariable("LUMO_CORPUS");
    if (corpus.isEmpty())
        corpus = QDir::homePath() + QStringLiteral("/.cache/lumovira/corpus");
    const QString large =
        corpus + QStringLiteral("/deb-lomiri-wallpapers-20.04/Kleiber_by_Lukas_Baubkus.jpg");
    const QString second = corpus + QStringLiteral("/deb-lomiri-wallpapers-20.04/Fossa_by_Jasper_Roks.jpg");
    const QString small = corpus + QStringLiteral("/npm-ij-test/cat.jpg");
    const QString png = corpus + QStringLiteral("/deb-libjxl-testdata/jxl/flower/flower.png");
    for (const QString &f : {large, second, small, png}) {
        if (!QFile::exists(f)) {
            std::fprintf(stderr, "missing %s\n", qPrintable(f));
            return 1;
        }
    }
    QTemporaryDir folder;
    QFile::link(large, folder.filePath(QStringLiteral("a.jpg")));
    QFile::link(second, folder.filePath(QStringLiteral("b.jpg")));
    const QString first = folder.filePath(QStringLiteral("a.jpg"));

    std::vector<Viewer> viewers;
    const size_t ownCount = size_t(own.size());
    for (const QString &build : own)
        viewers.push_back({own.size() > 1 ? build : QStringLiteral("this viewer"), build, 0});
    const std::vector<Viewer> peers{{QStringLiteral("feh"), QStringLiteral("feh"), XK_Right},
                                    {QStringLiteral("nsxiv"), QStringLiteral("nsxiv"), XK_n},
                                    {QStringLiteral("qimgv"), QStringLiteral("qimgv"), XK_Right}};
    for (const Viewer &peer : peers) {
        const QString found = QStandardPaths::findExecutable(peer.program);
        if (found.isEmpty())
            std::printf("%s is not installed: skipped\n", qPrintable(peer.name));
        else
            viewers.push_back({peer.name, found, peer.nextKey});
    }

    QProcess xvfb;
    xvfb.start(QStringLiteral("Xvfb"),
               {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(screenW).arg(screenH),
                QStringLiteral("+extension"), QStringLiteral("GLX"), QStringLiteral("-br"),
                QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!xvfb.waitForReadyRead(10000)) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    const QString displayName = QLatin1Char(':') + QString::fromLatin1(xvfb.readLine().trimmed());
    Display *display = XOpenDisplay(displayName.toLatin1().constData());
    if (!display) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(displayName));
        return 1;
    }

    struct Case
    {
        const char *label;
        QString file;
        bool next;
    };
    const std::vector<Case> cases{
        {"6028x3391 JPEG", first, true}, {"620x465 JPEG", small, false}, {"2268x1512 PNG", png, false}};
    // [case][viewer] -> runs; the rounds interleave the viewers. A start's time depends on the
    // run before it (the large JPEG's by 40 ms, whichever build of this viewer starts: slower as
    // a case's first or after another program), so each case of each round takes the viewers in
    // an order of its own, the same from one bench to the next.
    std::map<std::pair<size_t, size_t>, std::vector<Run>> runs;
    {
        ScreenReader screen(display);
        std::mt19937 shuffler(20);
        std::vector<size_t> order(viewers.size());
        std::iota(order.begin(), order.end(), size_t(0));
        for (int round = 0; round < rounds; ++round) {
            for (size_t c = 0; c < cases.size(); ++c) {
                std::shuffle(order.begin(), order.end(), shuffler);
                for (const size_t v : order)
                    runs[{c, v}].push_back(
                        runOnce(display, screen, displayName, viewers[v], cases[c].file, cases[c].next));
            }
            std::fprintf(stderr, "round %d of %d\n", round + 1, rounds);
        }
    }
    XCloseDisplay(display);
    xvfb.terminate();
    xvfb.waitForFinished(3000);

    std::printf("\nMedians of %d runs, seconds; close / final\n\n| case |", rounds);
    for (const Viewer &v : viewers)
        std::printf(" %s |", qPrintable(v.name));
    std::printf(viewers.size() > ownCount ? " ratio of the last build to the fastest peer (final) |\n|---|"
                                          : "\n|---|");
    for (size_t v = 0; v < viewers.size(); ++v)
        std::printf("---|");
    std::printf(viewers.size() > ownCount ? "---|\n" : "\n");
    auto row = [&](const char *label,
                   const std::function<std::pair<double, double>(const std::vector<Run> &)> &of, size_t c) {
        std::printf("| %s |", label);
        double own = -1;
        double best = -1;
        for (size_t v = 0; v < viewers.size(); ++v) {
            const auto value = of(runs[{c, v}]);
            if (value.first >= 0 && value.first != value.second)
                std::printf(" %s / %s |", qPrintable(seconds(value.first)),
                            qPrintable(seconds(value.second)));
            else
                std::printf(" %s |", qPrintable(seconds(value.second)));
            if (v + 1 == ownCount)
                own = value.second;
            else if (v >= ownCount && value.second >= 0 && (best < 0 || value.second < best))
                best = value.second;
        }
        if (viewers.size() > ownCount)
            std::printf(" %s |", own > 0 && best > 0 ? qPrintable(QString::number(own / best, 'f', 2)) : "-");
        std::printf("\n");
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        const QByteArray label = QByteArray("launch → picture, ") + cases[c].label;
        row(
            label.constData(),
            [](const std::vector<Run> &r) {
                std::vector<double> close;
                std::vector<double> final;
                for (const Run &one : r) {
                    close.push_back(one.start.close);
                    final.push_back(one.start.final);
                }
                return std::make_pair(median(close), median(final));
            },
            c);
        if (cases[c].next)
            row(
                "next image, neighbour preloaded",
                [](const std::vector<Run> &r) {
                    std::vector<double> next;
                    for (const Run &one : r)
                        next.push_back(one.next);
                    return std::make_pair(-1.0, median(next));
                },
                c);
    }
    return 0;
}
