#include "gl/ColorItem.h"

#include "gl/GraphicsScene.h"

void ColorItem::init()
{
    if (buffer)
        return;
    buffer = GLTools::createQuadVBO(GL_STATIC_DRAW);
    const GLubyte white = 255;
    texture.setData(&white, 1, 1, GL_RED, GL_UNSIGNED_BYTE, false, false);
}

void ColorItem::releaseGL()
{
    glDeleteBuffers(1, &buffer);
    buffer = 0;
    texture.release();
}

void ColorItem::draw(const QMatrix4x4 &projection)
{
    if (!scene)
        return;
    using Program = GLTools::ProgramManager::BasicProgramWithFill;
    auto *program =
        dynamic_cast<Program *>(scene->programManager.getProgram<Program>(0, nullptr, 4, nullptr));
    if (!program)
        return;
    glUseProgram(program->program);
    program->setAlpha(float(opacity));
    program->bindBuffer(buffer);
    program->setPosPointer(0, 0);
    program->setTexture(texture.id);
    program->setCoordPointer(0, 0);
    program->setCoordTrans(0, 0, 1, 1);
    program->setFill(colour);
    program->setP(projection.constData());
    program->setMV(modelView(false));
    glDrawArrays(GL_TRIANGLES, 0, 6);
    program->unbindBuffer();
}
