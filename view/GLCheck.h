#pragma once
// The start-up check for OpenGL 2.1. It can be replaced, so that its failure path can be
// exercised on a machine that has OpenGL.
#include <QString>

#include <functional>

class QGLWidget;

namespace GLCheck {

struct Result
{
    enum Kind { Ok, GlewFailed, NoOpenGL21 };
    Kind kind = Ok;
    QString glewError; // GLEW's text for a failed initialisation
};

// Makes the viewport's context current, initialises GLEW and checks the version.
Result check(QGLWidget *viewport);
// What check() runs; an empty function restores the real check.
void replace(std::function<Result(QGLWidget *)> check);

} // namespace GLCheck
