// Times the frames of the edit mode's picture while the angle changes every frame, against the
// same picture standing still: turning costs no pixel work, only the transform and the stencil
// mask, so both frame times should be about the same even for a 6000 x 4000 picture.
//
//   bench_croprotate [frames]   (default 300; needs an X display with GLX)
#include "app/FImage.h"
#include "crop/CropRotateItemGL.h"
#include "gl/GraphicsScene.h"
#include "gl/ImageItemGL.h"

#include <FreeImage.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGLWidget>
#include <QGraphicsView>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>

namespace {

// Frames stay in the back buffer: only the drawing is timed, not the swap's wait for the screen.
class UnswappedGLWidget : public QGLWidget
{
public:
    UnswappedGLWidget()
        : QGLWidget(QGLFormat(QGL::NoDepthBuffer))
    {
        setAutoBufferSwap(false);
    }
};

FImage stripes(int w, int h)
{
    FIBITMAP *dib = FreeImage_Allocate(w, h, 24);
    for (int y = 0; y < h; ++y) {
        BYTE *row = FreeImage_GetScanLine(dib, y);
        for (int x = 0; x < w; ++x) {
            row[3 * x] = BYTE(x);
            row[3 * x + 1] = BYTE(y);
            row[3 * x + 2] = BYTE((x / 64 + y / 64) & 1 ? 220 : 30);
        }
    }
    return FImage(dib);
}

// Milliseconds per frame over frames repaints, with step called before each.
double timeFrames(QGLWidget *widget, int frames, const std::function<void(int)> &step)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < frames; ++i) {
        step(i);
        widget->repaint();
        widget->makeCurrent();
        glFinish();
    }
    return double(timer.nsecsElapsed()) / 1e6 / frames;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int frames = argc > 1 ? std::max(1, atoi(argv[1])) : 300;
    QTextStream out(stdout);

    QGraphicsView view;
    auto *widget = new UnswappedGLWidget;
    GraphicsScene scene;
    view.setViewport(widget);
    view.setScene(&scene);
    view.setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    view.setFixedSize(1280, 800);
    scene.setSceneRect(0, 0, 1280, 800);
    view.show();
    app.processEvents();
    widget->makeCurrent();
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK || !GLEW_VERSION_2_1) {
        out << "no OpenGL 2.1 context\n";
        return 1;
    }
    QTemporaryDir dir;
    QSettings settings(dir.filePath("settings.ini"), QSettings::IniFormat);
    scene.initGL(settings);

    QObject owner;
    auto *image = new ImageItemGL(&owner);
    image->thumbRequests = nullptr;
    scene.addItemGL(image);
    QElapsedTimer upload;
    upload.start();
    image->setImage(stripes(6000, 4000));
    image->setScale(0.18);
    image->setPos(100, 40);
    out << "upload of 6000 x 4000: " << upload.elapsed() << " ms\n";
    scene.removeItemGL(image);

    CropRotateItemGL item;
    item.acquireImage(image);
    item.setBackgroundColor(Qt::black);
    item.setAutocropOn(false);
    item.applyCropRect(QRect(800, 600, 4400, 2800));
    scene.addItemGL(&item);
    timeFrames(widget, 10, [](int) {});

    const double still = timeFrames(widget, frames, [](int) {});
    const double turning = timeFrames(widget, frames, [&item](int i) { item.setAngle(0.37 * (i + 1)); });
    item.setAutocropOn(true);
    const double autocrop = timeFrames(widget, frames, [&item](int i) { item.setAngle(0.37 * (i + 1)); });
    out << "frames: " << frames << "\n"
        << "still:               " << still << " ms per frame\n"
        << "turning:             " << turning << " ms per frame\n"
        << "turning, auto-crop:  " << autocrop << " ms per frame\n";

    scene.removeItemGL(&item);
    widget->makeCurrent();
    item.releaseImage();
    item.releaseGL();
    return 0;
}
