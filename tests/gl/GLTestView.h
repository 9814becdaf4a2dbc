#pragma once
// A real top-level QGraphicsView with a QGLWidget viewport and a GraphicsScene, for tests that
// draw and read the framebuffer back. Buffers are not swapped, so the back buffer holds the
// last frame when it is read.
#include "gl/GraphicsScene.h"

#include <QGraphicsView>
#include <QImage>

class QGLWidget;
struct FIBITMAP;

class GLTestView : public QGraphicsView
{
public:
    explicit GLTestView(QSize viewportSize = QSize(400, 300), QPoint position = QPoint(40, 40));

    // Shows the window, waits for it, makes the context current and initialises GLEW and the
    // scene; false when no GL 2.1 context could be had.
    bool start();
    // Paints one frame and returns it, top row first.
    QImage grabFrame();
    void makeCurrent();

    GraphicsScene *graphicsScene;
    QGLWidget *glWidget;
};

// Paints a fresh frame of a QGLWidget and reads its back buffer, top row first, in device
// pixels; for the program's windows as well as GLTestView.
QImage readFrame(QGLWidget *widget);
// A parameter of a 2D texture; binds the texture.
GLint texParameter(GLuint texture, GLenum name);

// Writes bitmap to a fresh file (format by extension) and releases it; the path.
QString writeBitmap(FIBITMAP *bitmap, const QString &name);
// A 24-bit bitmap whose picture pixel (x, y), y counted from the top, is colour(x, y).
FIBITMAP *makeBitmap(int width, int height, QRgb (*colour)(int x, int y));
