#pragma once
// Drags a file out of the main window as a file URL, copy or move offered, copy by default.
// The drag can be replaced, so that its start is seen without the platform's blocking loop.
#include <functional>

class QDrag;
class QUrl;
class QWidget;

namespace DragOut {

// Blocks until the drop or the cancel.
void start(QWidget *source, const QUrl &url);
// What start() runs with the drag it made; an empty function restores the real drag.
void replace(std::function<void(QDrag *)> run);

} // namespace DragOut
