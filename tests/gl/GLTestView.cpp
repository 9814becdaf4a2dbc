#include "tests/gl/GLTestView.h"

#include "tests/support/TestSupport.h"

#include <FreeImage.h>

#include <QGLWidget>
#include <QSettings>
#include <QtTest/QtTest>

namespace {
// Frames stay in the back buffer until the test has read them.
class UnswappedGLWidget : public QGLWidget
{
public:
    UnswappedGLWidget()
        : QGLWidget(QGLFormat(QGL::NoDepthBuffer))
    {
        setAutoBufferSwap(false);
    }
};
} // namespace

GLTestView::GLTestView(QSize viewportSize, QPoint position)
    : graphicsScene(new GraphicsScene(this))
    , glWidget(new UnswappedGLWidget)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setViewport(glWidget);
    setScene(graphicsScene);
    graphicsScene->setSceneRect(0, 0, viewportSize.width(), viewportSize.height());
    setFixedSize(viewportSize);
    move(position);
}

bool GLTestView::start()
{
    show();
    if (!QTest::qWaitForWindowExposed(this))
        return false;
    makeCurrent();
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK || !GLEW_VERSION_2_1)
        return false;
    QSettings settings(TestSupport::makeTempDir() + "/settings.ini", QSettings::IniFormat);
    graphicsScene->initGL(settings);
    return true;
}

QImage GLTestView::grabFrame()
{
    return readFrame(glWidget);
}

void GLTestView::makeCurrent()
{
    glWidget->makeCurrent();
}

QImage readFrame(QGLWidget *widget)
{
    widget->repaint();
    widget->makeCurrent();
    glFinish();
    // Device pixels: more than the widget's size on a screen of a higher pixel ratio.
    const QSize size = widget->size() * widget->devicePixelRatioF();
    QImage frame(size, QImage::Format_RGBA8888);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, size.width(), size.height(), GL_RGBA, GL_UNSIGNED_BYTE, frame.bits());
    return frame.mirrored().convertToFormat(QImage::Format_RGB32);
}

GLint texParameter(GLuint texture, GLenum name)
{
    GLint value = -1;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

QString writeBitmap(FIBITMAP *bitmap, const QString &name)
{
    const QString path = TestSupport::makeTempDir() + "/" + name;
    const bool saved = TestSupport::saveBitmap(bitmap, path);
    FreeImage_Unload(bitmap);
    return saved ? path : QString();
}

FIBITMAP *makeBitmap(int width, int height, QRgb (*colour)(int x, int y))
{
    FIBITMAP *dib = FreeImage_Allocate(width, height, 24);
    for (int y = 0; y < height; ++y) {
        BYTE *row = FreeImage_GetScanLine(dib, height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const QRgb c = colour(x, y);
            row[3 * x + FI_RGBA_RED] = BYTE(qRed(c));
            row[3 * x + FI_RGBA_GREEN] = BYTE(qGreen(c));
            row[3 * x + FI_RGBA_BLUE] = BYTE(qBlue(c));
        }
    }
    return dib;
}
