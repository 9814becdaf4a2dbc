#include "app/Startup.h"

#include "app/FImage.h"
#include "app/LogCategories.h"
#include "app/Settings.h"
#include "bits/FIutils.h"

#include <FreeImage.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QUrl>
#include <QX11Info>
#include <QtConcurrent>

#include <GL/glx.h>
#include <fontconfig/fontconfig.h>
#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace {

constexpr int minWidth = 800;
constexpr int minHeight = 600;
constexpr int headerOnly = 0x8000; // FIF_LOAD_NOPIXELS

bool reuseWindow()
{
    SettingsClass settings;
    return settings.contains(QStringLiteral("reuseWindow")) &&
           settings.value(QStringLiteral("reuseWindow")).toInt() == 1;
}

Startup::Launcher &launcher()
{
    static Startup::Launcher start = [](const QString &program, const QStringList &args, const QString &dir) {
        return QProcess::startDetached(program, args, dir);
    };
    return start;
}

bool turnsSideways(FIBITMAP *dib)
{
    return FI::exifOrientation(dib) >= 5;
}

// The primary monitor's size, else the first monitor's; empty without RandR 1.5.
QSize monitorSize(xcb_connection_t *connection, xcb_window_t root)
{
    const xcb_query_extension_reply_t *randr = xcb_get_extension_data(connection, &xcb_randr_id);
    if (!randr || !randr->present)
        return QSize();
    xcb_randr_query_version_reply_t *version =
        xcb_randr_query_version_reply(connection, xcb_randr_query_version(connection, 1, 5), nullptr);
    const bool hasMonitors = version && (version->major_version > 1 || version->minor_version >= 5);
    std::free(version);
    xcb_randr_get_monitors_reply_t *monitors =
        hasMonitors
            ? xcb_randr_get_monitors_reply(connection, xcb_randr_get_monitors(connection, root, 1), nullptr)
            : nullptr;
    if (!monitors)
        return QSize();
    QSize size;
    for (auto m = xcb_randr_get_monitors_monitors_iterator(monitors); m.rem > 0;
         xcb_randr_monitor_info_next(&m)) {
        if (size.isEmpty() || m.data->primary)
            size = QSize(m.data->width, m.data->height);
        if (m.data->primary)
            break;
    }
    std::free(monitors);
    return size;
}

void print(FILE *to, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), to);
}

} // namespace

namespace Startup {

Request requestOf(const QStringList &arguments, const QString &workingDir)
{
    const QDir dir(workingDir);
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (arg == QLatin1String("--"))
            break;
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h"))
            return Request::Help;
        if (arg == QLatin1String("--version"))
            return Request::Version;
        if (arg.startsWith(QLatin1String("--")) && !QFileInfo::exists(dir.filePath(arg)))
            return Request::UnknownOption;
    }
    return Request::Start;
}

QString usageText()
{
    return QStringLiteral(
               "Usage: Lumovira [PATH]...\n"
               "Shows PATH, an image or a folder (a relative or absolute path, or a file: URL), in a\n"
               "window of its own; each further PATH opens another window. Write -- before a PATH that\n"
               "begins with a dash.\n"
               "\n"
               "  -h, --help     show this text\n"
               "  --version      show the version\n"
               "\n"
               "Settings: %1\n"
               "  reuseWindow=1 there hands PATH to the window that runs already.\n"
               "\n"
               "Environment:\n"
               "  LUMO_DEBUG=1        debug lines of every part on stderr\n"
               "  QT_LOGGING_RULES    debug lines of some parts, as \"lumo.db.debug=true\"\n"
               "  LUMO_TRACE=1        the start's milestones and their times on stderr\n"
               "  QT_QPA_PLATFORM     the viewer is an X11 program: in a Wayland session it takes\n"
               "                      \"xcb\" (XWayland) by itself\n")
        .arg(QDir::toNativeSeparators(settingsFilePath()));
}

QString versionText()
{
    return QStringLiteral("Lumovira Image Viewer " LUMO_VERSION);
}

int answerCommandLine(int argc, char **argv)
{
    switch (requestOf(argumentsOf(argc, argv), QDir::currentPath())) {
    case Request::Start:
        return -1;
    case Request::Help:
        print(stdout, usageText());
        return 0;
    case Request::Version:
        print(stdout, versionText() + QLatin1Char('\n'));
        return 0;
    case Request::UnknownOption:
        print(stderr, usageText());
        return 2;
    }
    return -1;
}

Platform platformFor(const Session &session, const std::function<bool()> &xDisplayReachable)
{
    // The first of a list ("wayland;xcb") is the one Qt tries.
    const bool asksWayland = session.platform.startsWith("wayland");
    const bool waylandSession = !session.waylandDisplay.isEmpty() || session.sessionType == "wayland";
    if (!asksWayland && !(session.platform.isEmpty() && waylandSession))
        return Platform::AsSet;
    return xDisplayReachable() ? Platform::X11 : Platform::NoXDisplay;
}

bool xDisplayReachable()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const bool reached = !xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    return reached;
}

bool isSingleInstance(int argc, char **argv)
{
    bool single = reuseWindow();
    if (single && argc > 1 && argv[1][0] == '-')
        single = std::strcmp(argv[1], "-spawn") != 0;
    return single;
}

QStringList argumentsOf(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

QStringList pathsFromArguments(const QStringList &arguments, const QString &workingDir)
{
    QStringList paths;
    const QDir dir(workingDir);
    bool onlyPaths = false;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (arg.isEmpty())
            continue;
        if (!onlyPaths && arg == QLatin1String("--")) {
            onlyPaths = true;
            continue;
        }
        // A name starting with '-' is a switch unless it follows "--" or names a file.
        const bool dashed = arg.startsWith(QLatin1Char('-'));
        if (dashed && !onlyPaths && (arg == QLatin1String("-spawn") || !QFileInfo::exists(dir.filePath(arg))))
            continue;
        if (dashed || onlyPaths) {
            paths << QDir::cleanPath(dir.absoluteFilePath(arg));
            continue;
        }
        const QUrl url = QUrl::fromUserInput(arg, workingDir, QUrl::AssumeLocalFile);
        if (url.scheme() == QLatin1String("file"))
            paths << QDir::cleanPath(url.toLocalFile());
    }
    return paths;
}

QString pathFromArguments(const QStringList &arguments, const QString &workingDir)
{
    QStringList paths = pathsFromArguments(arguments, workingDir);
    if (paths.isEmpty())
        return QString();
    const QString first = paths.takeFirst();
    for (const QString &lost : spawnInstances(paths))
        qCWarning(lcApp).noquote() << "Could not start a new window for" << lost;
    return first;
}

bool hasUndecodableArgument(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray raw(argv[i]);
        if (QFile::encodeName(QFile::decodeName(raw)) != raw)
            return true;
    }
    return false;
}

QString undecodableNameText(const QString &path)
{
    return QCoreApplication::translate("Startup", "%1 cannot be opened: its name is not valid UTF-8")
        .arg(QFileInfo(path).fileName());
}

QStringList spawnInstances(const QStringList &paths)
{
    QStringList failed;
    const bool single = reuseWindow();
    const QString program = QCoreApplication::applicationFilePath();
    const QString dir = QCoreApplication::applicationDirPath();
    for (const QString &path : paths) {
        QStringList args;
        if (single)
            args << QStringLiteral("-spawn");
        args << path;
        if (!launcher()(program, args, dir))
            failed << path;
    }
    return failed;
}

void setLauncher(Launcher start)
{
    launcher() = std::move(start);
}

bool startDetached(const QString &program, const QStringList &arguments, const QString &workingDir)
{
    return launcher()(program, arguments, workingDir);
}

QSize firstWindowSize(const QString &path)
{
    const QSize least(minWidth, minHeight);
    if (path.isEmpty())
        return least;
    const QByteArray name = QFile::encodeName(path);
    FREE_IMAGE_FORMAT fif = FreeImage_GetFileType(name.constData(), 0);
    if (fif == FIF_UNKNOWN)
        fif = FreeImage_GetFIFFromFilename(name.constData());
    if (fif == FIF_UNKNOWN)
        return least;

    unsigned w = 0;
    unsigned h = 0;
    if (fif == FIF_GIF) {
        // FreeImage reads no GIF header alone; the toolkit decodes the first frame.
        QImageReader reader(path, "gif");
        const QImage image = reader.read();
        if (image.isNull())
            return least;
        w = unsigned(image.width());
        h = unsigned(image.height());
    } else {
        if (!FreeImage_FIFSupportsNoPixels(fif))
            return least;
        const FImage header(FreeImage_LoadCBU(fif, path, nullptr, headerOnly));
        if (!header.bitmap())
            return least;
        w = FreeImage_GetWidth(header.bitmap());
        h = FreeImage_GetHeight(header.bitmap());
        if (turnsSideways(header.bitmap()))
            std::swap(w, h);
    }
    return QSize(int(qMax(w, unsigned(minWidth))), int(qMax(h, unsigned(minHeight))));
}

} // namespace Startup

Startup::X11Platform::X11Platform()
{
    const Session session{qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"),
                          qgetenv("XDG_SESSION_TYPE")};
    switch (platformFor(session, xDisplayReachable)) {
    case Platform::AsSet:
        break;
    case Platform::X11:
        m_sessionSet = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
        m_session = session.platform;
        m_set = true;
        qputenv("QT_QPA_PLATFORM", "xcb");
        break;
    case Platform::NoXDisplay: {
        const QByteArray display = qgetenv("DISPLAY");
        const QByteArray why =
            display.isEmpty() ? QByteArray("DISPLAY is not set") : "DISPLAY=" + display + " does not answer";
        std::fprintf(stderr,
                     "Lumovira: no X display is reachable (%s); the viewer is an X11 program and runs in a "
                     "Wayland session through XWayland\n",
                     why.constData());
        m_ok = false;
        break;
    }
    }
}

void Startup::X11Platform::restore()
{
    if (!m_set)
        return;
    if (m_sessionSet)
        qputenv("QT_QPA_PLATFORM", m_session);
    else
        qunsetenv("QT_QPA_PLATFORM");
    m_set = false;
}

Startup::SoftwareGLTuning::SoftwareGLTuning()
{
    const std::pair<const char *, const char *> tuning[] = {{"DRAW_USE_LLVM", "0"}, {"GALLIVM_PERF", "nopt"}};
    for (const auto &[name, value] : tuning) {
        if (qEnvironmentVariableIsSet(name))
            continue;
        qputenv(name, value);
        m_set.append(QString::fromLatin1(name));
    }
}

void Startup::SoftwareGLTuning::restore()
{
    for (const QString &name : qAsConst(m_set))
        qunsetenv(name.toLatin1().constData());
    m_set.clear();
}

Startup::GLDriverPreload::GLDriverPreload()
    : m_loader([] {
        // The handles stay open: the window's context loads the same files.
        void *vendor = dlopen("libGLX_mesa.so.0", RTLD_LAZY | RTLD_LOCAL);
        char origin[4096] = {};
        if (!vendor || dlinfo(vendor, RTLD_DI_ORIGIN, origin) != 0)
            return;
        const char *driverPath = std::getenv("LIBGL_DRIVERS_PATH");
        std::string folder =
            driverPath && *driverPath ? std::string(driverPath) : std::string(origin) + "/dri";
        folder = folder.substr(0, folder.find(':'));
        dlopen((folder + "/swrast_dri.so").c_str(), RTLD_LAZY | RTLD_LOCAL);
        StartTrace::mark("GL driver loaded");
    })
{}

void Startup::readFontConfig()
{
    QtConcurrent::run([] { FcInit(); });
}

QSize Startup::primaryScreenSize()
{
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    QSize size;
    if (!xcb_connection_has_error(connection)) {
        xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (; screen.rem > 0 && screenNumber > 0; --screenNumber)
            xcb_screen_next(&screen);
        if (screen.rem > 0) {
            size = monitorSize(connection, screen.data->root);
            if (size.isEmpty())
                size = QSize(screen.data->width_in_pixels, screen.data->height_in_pixels);
        }
    }
    xcb_disconnect(connection);
    return size;
}

bool Startup::serverLacksDirectRendering()
{
    if (!QX11Info::isPlatformX11() || !QX11Info::connection())
        return false;
    xcb_connection_t *connection = QX11Info::connection();
    const char *const names[] = {"DRI3", "DRI2"};
    xcb_query_extension_cookie_t cookies[2];
    for (int i = 0; i < 2; ++i)
        cookies[i] = xcb_query_extension(connection, uint16_t(std::strlen(names[i])), names[i]);
    bool direct = false;
    for (const xcb_query_extension_cookie_t cookie : cookies) {
        xcb_query_extension_reply_t *reply = xcb_query_extension_reply(connection, cookie, nullptr);
        direct = direct || (reply && reply->present);
        std::free(reply);
    }
    return !direct;
}

void Startup::GLDriverPreload::setUpDisplay()
{
    wait();
    if (!QX11Info::isPlatformX11() || !QX11Info::display())
        return;
    m_loader = std::thread([display = QX11Info::display(), screen = QX11Info::appScreen()] {
        // The first GLX call on a display sets up the driver's screen for it; Xlib's display
        // takes calls from any thread (libX11 makes itself thread-safe when loaded).
        glXQueryExtensionsString(display, screen);
        StartTrace::mark("GL display set up");
    });
}

void Startup::GLDriverPreload::wait()
{
    if (m_loader.joinable())
        m_loader.join();
}
