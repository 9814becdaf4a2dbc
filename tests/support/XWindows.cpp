#include "tests/support/XWindows.h"

#include <QElapsedTimer>
#include <QtTest/QtTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

Display *display()
{
    static Display *d = XOpenDisplay(nullptr);
    return d;
}

QByteArray property(Window window, const char *name, Atom type, long length = 1024)
{
    Atom actual = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    QByteArray value;
    const Atom atom = XInternAtom(display(), name, False);
    if (XGetWindowProperty(display(), window, atom, 0, length, False, type, &actual, &format, &items, &after,
                           &data) == Success &&
        data) {
        value =
            QByteArray(reinterpret_cast<const char *>(data), int(items * (format == 32 ? sizeof(long) : 1)));
        XFree(data);
    }
    return value;
}

Window matching(qint64 pid, const QString &title)
{
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(display(), DefaultRootWindow(display()), &root, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display(), children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        const QByteArray pidValue = property(children[i], "_NET_WM_PID", XA_CARDINAL);
        if (pidValue.size() < int(sizeof(long)) ||
            *reinterpret_cast<const long *>(pidValue.constData()) != pid)
            continue;
        const QByteArray name =
            property(children[i], "_NET_WM_NAME", XInternAtom(display(), "UTF8_STRING", False));
        if (title.isEmpty() || QString::fromUtf8(name) == title)
            found = children[i];
    }
    if (children)
        XFree(children);
    return found;
}

} // namespace

namespace XWindows {

unsigned long findWindow(qint64 pid, const QString &title, int timeout)
{
    if (!display())
        return 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeout) {
        if (const Window window = matching(pid, title))
            return window;
        QTest::qWait(50);
    }
    return 0;
}

void focus(unsigned long window)
{
    XSetInputFocus(display(), window, RevertToParent, CurrentTime);
    XFlush(display());
    QTest::qWait(200);
}

void sendKey(unsigned long window, const char *keysym, bool shift)
{
    XKeyEvent event = {};
    event.display = display();
    event.window = window;
    event.root = DefaultRootWindow(display());
    event.time = CurrentTime;
    event.x = event.y = event.x_root = event.y_root = 1;
    event.same_screen = True;
    event.state = shift ? ShiftMask : 0;
    event.keycode = XKeysymToKeycode(display(), XStringToKeysym(keysym));
    event.type = KeyPress;
    XSendEvent(display(), window, True, KeyPressMask, reinterpret_cast<XEvent *>(&event));
    event.type = KeyRelease;
    XSendEvent(display(), window, True, KeyReleaseMask, reinterpret_cast<XEvent *>(&event));
    XFlush(display());
    // One key at a time, as typed.
    QTest::qWait(100);
}

void close(unsigned long window)
{
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display(), "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display(), "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display(), window, False, NoEventMask, &event);
    XFlush(display());
}

} // namespace XWindows
