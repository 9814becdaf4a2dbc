#include <GL/glew.h>

#include "view/GLCheck.h"

#include <QGLWidget>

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
                QString::fromLatin1(reinterpret_cast<const char *>(glewGetErrorString(code)))};
    }
    if (!GLEW_VERSION_2_1)
        return {GLCheck::Result::NoOpenGL21, QString()};
    return {};
}

std::function<GLCheck::Result(QGLWidget *)> &current()
{
    static std::function<GLCheck::Result(QGLWidget *)> fn = realCheck;
    return fn;
}

} // namespace

namespace GLCheck {

Result check(QGLWidget *viewport)
{
    return current()(viewport);
}

void replace(std::function<Result(QGLWidget *)> check)
{
    current() = check ? std::move(check) : realCheck;
}

} // namespace GLCheck
