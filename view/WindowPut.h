#pragma once
// Pixels put straight on a native X11 window, on the application's connection: from memory
// shared with the server where it shares some, else in core requests.
// Before a software GL driver has compiled the programs of a frame (a tenth of a second and more
// per program), the window can show that frame's pixels this way.
#include <QImage>
#include <QWidget>

namespace WindowPut {

// A Format_RGB32 frame of that size for putOver(): in memory shared with the X server where it shares
// some (the server then reads the pixels in place instead of from the socket), else a plain image.
QImage frame(QSize size);

// Has the server write a shared frame's memory once (the screen's pixels at its top-left), so that
// the first put of the frame does not wait for the server to make its pages. Returns at once,
// with what wait() takes, on any thread, before anything writes the frame; 0 (nothing to wait
// for) for other frames or where the screen is smaller than the frame.
unsigned warm(const QImage &frame);

// Puts frame (Format_RGB32) at the window's origin, where it is the colour around outside
// picture: the server fills the rest of the window with it itself and reads only the frame's
// pixels inside picture (none when empty; a frame it does not share goes whole). Returns once the
// server has it. False without an X11 display, for a window of another size or of a visual other
// than 24-bit true colour in the usual byte order, or when a request fails. With pending, a
// shared frame's put is not waited for: *pending is what wait() takes before the frame changes (0
// when the put was waited for), and an error of the put itself goes unreported.
bool putOver(WId window, const QImage &frame, const QRect &picture, QRgb around, unsigned *pending = nullptr);

// Waits until the server is done with the frame of warm() or of a put left pending.
void wait(unsigned pending);

} // namespace WindowPut
