#pragma once
// What start-up decides before the window exists: the command line's answers, the platform,
// single-instance mode, the one path this process opens (further paths start copies of the
// program), and the first window size.
#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <thread>

namespace Startup {

// What a command line asks for before anything starts.
enum class Request { Start, Help, Version, UnknownOption };
// The first answer the arguments ask for: "--help" and "-h", "--version", or another argument
// starting with "--" that names no file in workingDir; a start when none does. Arguments after
// "--" are paths. Single-dash switches ("-spawn", Qt's own) are the start's.
Request requestOf(const QStringList &arguments, const QString &workingDir);
// The usage: what a path may be, the settings file and the variables that matter.
QString usageText();
// "Lumovira Image Viewer <version>".
QString versionText();
// Prints what the command line asks for (the usage on stderr for an unknown option) and returns
// the exit code, 0 or 2; -1 when it asks for a start. Before the application object.
int answerCommandLine(int argc, char **argv);

// The platform a start takes. The window is an X11 program (GLX, the X shared-memory first
// frame): in a Wayland session it runs on the session's X server (XWayland), and without one it
// cannot run at all.
enum class Platform { AsSet, X11, NoXDisplay };
struct Session
{
    QByteArray platform;       // QT_QPA_PLATFORM
    QByteArray waylandDisplay; // WAYLAND_DISPLAY
    QByteArray sessionType;    // XDG_SESSION_TYPE
};
// X11 where a Wayland platform is asked for, or none is and the session is Wayland's, and an X
// display answers; NoXDisplay where none does. xDisplayReachable is asked only then.
Platform platformFor(const Session &session, const std::function<bool()> &xDisplayReachable);
// Whether the X server of $DISPLAY accepts a connection.
bool xDisplayReachable();

// The session of the environment through platformFor, before the application object. For X11 it
// sets QT_QPA_PLATFORM to "xcb" until restore(), once the application object exists, so that the
// programs started from the window see the session's own value. For NoXDisplay, ok() is false
// after one line on stderr.
class X11Platform
{
public:
    X11Platform();
    X11Platform(const X11Platform &) = delete;
    X11Platform &operator=(const X11Platform &) = delete;
    ~X11Platform() = default;

    bool ok() const { return m_ok; }
    void restore();

private:
    bool m_ok = true;
    bool m_set = false;   // QT_QPA_PLATFORM was set here
    QByteArray m_session; // the value it replaced
    bool m_sessionSet = false;
};

// reuseWindow is 1 and the first argument is not "-spawn".
bool isSingleInstance(int argc, char **argv);
// The program's arguments as the application object decodes them.
QStringList argumentsOf(int argc, char **argv);
// arguments[0] is the program and is dropped. Relative paths resolve against workingDir;
// only local files stay. Arguments after "--" are paths, and so is one starting with '-' that
// names an existing file; other such arguments are switches.
QStringList pathsFromArguments(const QStringList &arguments, const QString &workingDir);
// The first of them; the paths beyond it go to spawnInstances.
QString pathFromArguments(const QStringList &arguments, const QString &workingDir);
// Whether an argument's bytes do not survive decoding (a name that is not valid UTF-8): the
// decoded path names another file of the folder or none, so it must not be opened.
bool hasUndecodableArgument(int argc, char **argv);
// What the window shows instead of such a path.
QString undecodableNameText(const QString &path);
// One detached copy of the program per path, with "-spawn" in single-instance mode; returns
// the paths whose copy did not start.
QStringList spawnInstances(const QStringList &paths);

// Starts a detached program (program, arguments, working folder); replaceable for tests.
using Launcher = std::function<bool(const QString &, const QStringList &, const QString &)>;
void setLauncher(Launcher launcher);
// Starts a program detached through the launcher; true when it started.
bool startDetached(const QString &program, const QStringList &arguments, const QString &workingDir);

// The size the first image wants, from its header: at least 800 x 600, sides swapped for
// EXIF orientations that turn by 90 degrees.
QSize firstWindowSize(const QString &path);

// The primary monitor's size as the X server of $DISPLAY says it (its first monitor when none
// is primary, its screen's size on a server without RandR 1.5), for work that wants it before
// the application object has its screens; empty when no X display answers. Any thread.
QSize primaryScreenSize();

// An X server without direct rendering (neither DRI3 nor DRI2, as a virtual framebuffer or a
// remote display): GL there is drawn in software. False off X11. Once the application object
// exists.
bool serverLacksDirectRendering();

// Fontconfig's configuration and font caches read on a pool thread, before the application
// object: its font database reads them first when it is made (some 5 ms). Nothing happens where
// they were read already.
void readFontConfig();

// Mesa's software rasteriser compiles every shader with LLVM at its first draw, most of the time
// to the first frame. Interpreted vertex shaders (the window draws quads of a few vertices) and
// unoptimised pixel shaders bring that frame about 0.3 s sooner for a few per cent more per
// frame. Set before the first GL context, for the variables the user has not set; restore() takes
// them out again once the context exists, so programs started from here do not inherit them.
// Hardware drivers do not read them.
class SoftwareGLTuning
{
public:
    SoftwareGLTuning();
    SoftwareGLTuning(const SoftwareGLTuning &) = delete;
    SoftwareGLTuning &operator=(const SoftwareGLTuning &) = delete;
    ~SoftwareGLTuning() = default;

    void restore();

private:
    QStringList m_set; // the variables set here
};

// Loading Mesa's GL driver (its libraries and LLVM's, tens of milliseconds of relocations) on a
// thread of its own, while the application object and the window are made; the window's GL
// context then finds them loaded. Every DRI driver of a Mesa build is one file. Nothing happens
// where Mesa's libraries are missing.
class GLDriverPreload
{
public:
    GLDriverPreload();
    GLDriverPreload(const GLDriverPreload &) = delete;
    GLDriverPreload &operator=(const GLDriverPreload &) = delete;
    ~GLDriverPreload() { wait(); }

    // Once the application object has its X display: the driver sets up its screen for that
    // display (its configurations, some 20 ms on a software driver) on the same thread, while
    // the window is built. Nothing happens off X11.
    void setUpDisplay();

    // Returns once the libraries are loaded (or found missing) and the display set up.
    void wait();

private:
    std::thread m_loader;
};

} // namespace Startup
