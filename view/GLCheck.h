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
    QString reason;    // why it failed, in the user's words, where that is known
};

// The reason for a GLEW failure: whether the viewport made its context, GLEW's code and the Qt
// platform the window is on.
QString reasonFor(bool contextMade, unsigned glewCode, const QString &platform);
// The failure box's text: GLEW's, then the reason.
QString failureText(const Result &result);

// Makes the viewport's context current, initialises GLEW and checks the version.
Result check(QGLWidget *viewport);
// What check() runs; an empty function restores the real check.
void replace(std::function<Result(QGLWidget *)> check);

} // namespace GLCheck
