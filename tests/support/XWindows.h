#pragma once
// Drives another process's windows on the test's X display, as a user without a window manager
// would: find a window by process and title, give it the focus, type keys, ask it to close.
#include <QString>

namespace XWindows {

// The shown top-level window of process pid titled title (any title when empty), waiting up to
// timeout ms; 0 if none.
unsigned long findWindow(qint64 pid, const QString &title, int timeout = 20000);
// Gives window the keyboard focus, so the toolkit counts it as the active window.
void focus(unsigned long window);
// Presses and releases a key (an X keysym name: "space", "Return", "Tab", "Down", "Escape").
void sendKey(unsigned long window, const char *keysym, bool shift = false);
// Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW).
void close(unsigned long window);

} // namespace XWindows
