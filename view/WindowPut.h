#pragma once
// Pixels put straight on a native X11 window with core requests, on the application's connection.
// Before a software GL driver has compiled the programs of a frame (a tenth of a second and more
// per program), the window can show that frame's pixels this way.
#include <QImage>
#include <QWidget>

namespace WindowPut {

// Puts frame (Format_RGB32) at the window's origin and returns once the server has it. False
// without an X11 display, for a window of another size or of a visual other than 24-bit true
// colour in the usual byte order, or when a request fails.
bool put(WId window, const QImage &frame);

} // namespace WindowPut
