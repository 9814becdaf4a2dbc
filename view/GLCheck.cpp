#include <GL/glew.h>

#include "view/GLCheck.h"

#include <QGLWidget>
#include <QGuiApplication>

namespace {

GLCheck::Result realCheck(QGLWidget *viewport)
{
    if (viewport)
        viewport->makeCurrent();
    // The entry points of the extensions the driver names only: asking for every one GLEW knows
    // took a software driver's start 5 ms.
    glewExperimental = GL_FALSE;
    const GLenum code = glewInit();
    if (code != GLEW_OK) {
        return {GLCheck::Result::GlewFailed,
                QString::fromLatin1(reinterpret_cast<const char *>(glewGetErrorString(code))),
                GLCheck::reasonFor(viewport && viewport->isValid(), code, QGuiApplication::platformName())};
    }
    if (!GLEW_VERSION_2_1)
        return {GLCheck::Result::NoOpenGL21, QString(), QString()};
    return {};
}

std::function<GLCheck::Result(QGLWidget *)> &current()
{
    static std::function<GLCheck::Result(QGLWidget *)> fn = realCheck;
    return fn;
}

} // namespace

namespace GLCheck {

QString reasonFor(bool contextMade, unsigned glewCode, const QString &platform)
{
    if (platform != QLatin1String("xcb"))
        return QStringLiteral("The window is on the \"%1\" platform, and the viewer draws through X11 (GLX): "
                              "start it on an X display or XWayland (QT_QPA_PLATFORM=xcb).")
            .arg(platform);
    if (!contextMade)
        return QStringLiteral("The X server gave the window no OpenGL context (GLX): its driver or "
                              "the GLX extension is missing.");
    if (glewCode == GLEW_ERROR_NO_GLX_DISPLAY)
        return QStringLiteral("The window's OpenGL context is on no X display.");
    if (glewCode == GLEW_ERROR_NO_GL_VERSION)
        return QStringLiteral("The OpenGL driver did not tell its version.");
    return QString();
}

QString failureText(const Result &result)
{
    return result.reason.isEmpty() ? result.glewError
                                   : result.glewError + QStringLiteral("\n\n") + result.reason;
}

Result check(QGLWidget *viewport)
{
    return current()(viewport);
}

void replace(std::function<Result(QGLWidget *)> check)
{
    current() = check ? std::move(check) : realCheck;
}

} // namespace GLCheck
