#include "gl/GLPrograms.h"

#include "app/LogCategories.h"

#include <QDebug>

namespace GLTools {

namespace {

const char *const vertexTexts[] = {
    "#version 120\nattribute vec4 Pos;attribute vec2 Coord;uniform mat4 MV;uniform mat4 P;"
    "uniform vec4 coordTrans;varying vec2 coords;void main(){gl_Position = P * floor(MV * Pos);"
    "coords = vec2(Coord.x * coordTrans.z, (1 - Coord.y) * coordTrans.w) + coordTrans.xy;}",

    "#version 120\nattribute vec4 Pos;attribute vec2 Coord;attribute vec2 Coord2;uniform mat4 MV;"
    "uniform mat4 P;uniform vec4 coordTrans;uniform vec4 coordTrans2;varying vec2 coords;"
    "varying vec2 coords2;void main(){gl_Position = P * floor(MV * Pos);"
    "coords = vec2(Coord.x * coordTrans.z, (1 - Coord.y) * coordTrans.w) + coordTrans.xy;"
    "coords2 = vec2(Coord2.x * coordTrans2.z, (1 - Coord2.y) * coordTrans2.w) + coordTrans2.xy;}",
};

#define LUMO_PIXEL_HEAD "#version 120\nvarying vec2 coords;uniform sampler2D tex;uniform float a;"
#define LUMO_PIXEL_TWO_TEX_HEAD                                                                              \
    "#version 120\nvarying vec2 coords;varying vec2 coords2;uniform sampler2D tex;"                          \
    "uniform sampler2D tex2;uniform float a;uniform vec4 fill;"
#define LUMO_SAMPLE "vec4 image = texture2D(tex, coords);"

const char *const pixelTexts[] = {
    // 0: image with alpha
    LUMO_PIXEL_HEAD "void main(){" LUMO_SAMPLE "gl_FragColor = vec4(image.rgb, image.a * a);}",
    // 1: red channel as grey, alpha from the texture
    LUMO_PIXEL_HEAD "void main(){" LUMO_SAMPLE
                    "gl_FragColor = vec4(image.r, image.r, image.r, image.a * a);}",
    // 2: red channel as grey and as alpha
    LUMO_PIXEL_HEAD "void main(){" LUMO_SAMPLE
                    "gl_FragColor = vec4(image.r, image.r, image.r, image.r * a);}",
    // 3: image over a fill colour
    LUMO_PIXEL_HEAD "uniform vec4 fill;void main(){" LUMO_SAMPLE
                    "gl_FragColor = image.rgba + vec4(fill.rgb, 1.0 - image.a);}",
    // 4: fill colour masked by the red channel
    LUMO_PIXEL_HEAD "uniform vec4 fill;void main(){" LUMO_SAMPLE
                    "gl_FragColor = vec4(fill.rgb, image.r * fill.a * a);}",
    // 5: image masked by the second texture's red channel
    LUMO_PIXEL_TWO_TEX_HEAD "void main(){" LUMO_SAMPLE "vec4 mask = texture2D(tex2, coords2);"
                            "gl_FragColor = vec4(image.rgb, image.a * mask.r * a);}",
    // 6: image masked by the inverse of the second texture's alpha
    LUMO_PIXEL_TWO_TEX_HEAD "void main(){" LUMO_SAMPLE "vec4 mask = texture2D(tex2, coords2);"
                            "gl_FragColor = vec4(image.rgb, image.a * (1.0 - mask.a) * a);}",
    // 7: luminance grey
    LUMO_PIXEL_HEAD "void main(){" LUMO_SAMPLE
                    "float g = image.r * 0.299 + image.g * 0.587 + image.b * 0.114;"
                    "gl_FragColor = vec4(g, g, g, image.a * a);}",
};

const int builtInVertexCount = int(sizeof(vertexTexts) / sizeof(vertexTexts[0]));
const int builtInPixelCount = int(sizeof(pixelTexts) / sizeof(pixelTexts[0]));

void enable(GLint location)
{
    if (location >= 0)
        glEnableVertexAttribArray(GLuint(location));
}

void disable(GLint location)
{
    if (location >= 0)
        glDisableVertexAttribArray(GLuint(location));
}

void attribPointer(GLint location, int stride, int offset)
{
    if (location >= 0)
        glVertexAttribPointer(GLuint(location), 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void *>(intptr_t(offset)));
}

QByteArray infoLog(GLuint object, bool isShader)
{
    GLint length = 0;
    if (isShader)
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0)
        return QByteArray();
    QByteArray log(length, '\0');
    if (isShader)
        glGetShaderInfoLog(object, length, nullptr, log.data());
    else
        glGetProgramInfoLog(object, length, nullptr, log.data());
    return QByteArray(log.constData());
}

} // namespace

ProgramManager::BasicProgram::BasicProgram(GLuint program, int vertexShader, int pixelShader)
    : program(program)
    , posLoc(glGetAttribLocation(program, "Pos"))
    , coordLoc(glGetAttribLocation(program, "Coord"))
    , mvLoc(glGetUniformLocation(program, "MV"))
    , pLoc(glGetUniformLocation(program, "P"))
    , coordTransLoc(glGetUniformLocation(program, "coordTrans"))
    , texLoc(glGetUniformLocation(program, "tex"))
    , alphaLoc(glGetUniformLocation(program, "a"))
    , vertexShader(vertexShader)
    , pixelShader(pixelShader)
{}

void ProgramManager::BasicProgram::bindBuffer(GLuint vbo)
{
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    enable(posLoc);
    enable(coordLoc);
}

void ProgramManager::BasicProgram::unbindBuffer()
{
    disable(posLoc);
    disable(coordLoc);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void ProgramManager::BasicProgram::setPosPointer(int stride, int offset)
{
    attribPointer(posLoc, stride, offset);
}

void ProgramManager::BasicProgram::setCoordPointer(int stride, int offset)
{
    attribPointer(coordLoc, stride, offset);
}

void ProgramManager::BasicProgram::setMV(const float *m)
{
    glUniformMatrix4fv(mvLoc, 1, GL_FALSE, m);
}

void ProgramManager::BasicProgram::setP(const float *m)
{
    glUniformMatrix4fv(pLoc, 1, GL_FALSE, m);
}

void ProgramManager::BasicProgram::setCoordTrans(float x, float y, float z, float w)
{
    const float v[4] = {x, y, z, w};
    glUniform4fv(coordTransLoc, 1, v);
}

void ProgramManager::BasicProgram::setAlpha(float a)
{
    glUniform1f(alphaLoc, a);
}

void ProgramManager::BasicProgram::setTexture(GLuint texture)
{
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(texLoc, 0);
    glBindTexture(GL_TEXTURE_2D, texture);
}

ProgramManager::BasicProgramWithFill::BasicProgramWithFill(GLuint program, int vertexShader, int pixelShader)
    : BasicProgram(program, vertexShader, pixelShader)
    , fillLoc(glGetUniformLocation(program, "fill"))
{}

void ProgramManager::BasicProgramWithFill::setFill(const QColor &c)
{
    const float v[4] = {float(c.redF()), float(c.greenF()), float(c.blueF()), float(c.alphaF())};
    glUniform4fv(fillLoc, 1, v);
}

ProgramManager::BasicProgramWithTwoTex::BasicProgramWithTwoTex(GLuint program, int vertexShader,
                                                               int pixelShader)
    : BasicProgram(program, vertexShader, pixelShader)
    , coord2Loc(glGetAttribLocation(program, "Coord2"))
    , coordTrans2Loc(glGetUniformLocation(program, "coordTrans2"))
    , tex2Loc(glGetUniformLocation(program, "tex2"))
{}

void ProgramManager::BasicProgramWithTwoTex::bindBuffer(GLuint vbo)
{
    BasicProgram::bindBuffer(vbo);
    enable(coord2Loc);
}

void ProgramManager::BasicProgramWithTwoTex::unbindBuffer()
{
    disable(coord2Loc);
    BasicProgram::unbindBuffer();
}

void ProgramManager::BasicProgramWithTwoTex::setCoord2Pointer(int stride, int offset)
{
    attribPointer(coord2Loc, stride, offset);
}

void ProgramManager::BasicProgramWithTwoTex::setCoordTrans2(float x, float y, float z, float w)
{
    const float v[4] = {x, y, z, w};
    glUniform4fv(coordTrans2Loc, 1, v);
}

void ProgramManager::BasicProgramWithTwoTex::setTexture2(GLuint texture)
{
    glActiveTexture(GL_TEXTURE1);
    glUniform1i(tex2Loc, 1);
    glBindTexture(GL_TEXTURE_2D, texture);
    glActiveTexture(GL_TEXTURE0);
}

ProgramManager::~ProgramManager()
{
    // GL shaders and programs live as long as the context; only the records go.
    qDeleteAll(programs);
}

GLuint ProgramManager::buildProgram(int &vertexId, const char *vertexSource, int &pixelId,
                                    const char *pixelSource)
{
    const GLuint vs = shader(vertexShaders, GL_VERTEX_SHADER, vertexId, vertexSource, builtInVertexCount,
                             customVertexCount);
    if (!vs)
        return 0;
    const GLuint ps =
        shader(pixelShaders, GL_FRAGMENT_SHADER, pixelId, pixelSource, builtInPixelCount, customPixelCount);
    if (!ps)
        return 0;
    const GLuint program = linkProgram(vs, ps);
    StartTrace::mark("shader program linked", QStringLiteral("%1/%2").arg(vertexId).arg(pixelId));
    return program;
}

GLuint ProgramManager::shader(QHash<int, Shader> &shaders, GLenum kind, int &id, const char *source,
                              int builtInCount, int &customCount)
{
    const Shader known = shaders.value(id);
    if (known.first)
        return known.first;
    const bool builtIn = id >= 0 && id < builtInCount;
    const char *text = builtIn ? (kind == GL_VERTEX_SHADER ? vertexTexts[id] : pixelTexts[id]) : source;
    if (!text) {
        qCDebug(lcGl) << "Shader compile failed"
                      << "no source for shader" << id;
        return 0;
    }
    if (!builtIn)
        id = builtInCount + customCount++;
    const GLuint name = compileShader(kind, text);
    if (!name)
        return 0;
    shaders.insert(id, Shader(name, QByteArray(text)));
    return name;
}

GLuint createVBO(const void *data, int bytes, GLenum usage)
{
    GLuint vbo = 0;
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, bytes, data, usage);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return vbo;
}

GLuint createQuadVBO(GLenum usage)
{
    static const GLfloat quad[] = {0, 0, 0, 1, 1, 0, 1, 0, 0, 1, 1, 1};
    return createVBO(quad, sizeof(quad), usage);
}

GLuint createTexturedQuadVBO(GLenum usage)
{
    static const GLfloat quad[] = {0, 0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 1, 1, 1, 1};
    return createVBO(quad, sizeof(quad), usage);
}

GLuint compileShader(GLenum kind, const char *source)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE)
        return shader;
    const QByteArray log = infoLog(shader, true);
    glDeleteShader(shader);
    qCDebug(lcGl) << "Shader compile failed" << QString::fromUtf8(log) << "\n" << QString::fromUtf8(source);
    return 0;
}

GLuint linkProgram(GLuint vertexShader, GLuint pixelShader)
{
    if (!vertexShader || !pixelShader)
        return 0;
    const GLuint program = glCreateProgram();
    if (!program)
        return 0;
    glAttachShader(program, vertexShader);
    glAttachShader(program, pixelShader);
    glLinkProgram(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) {
        glDetachShader(program, vertexShader);
        glDetachShader(program, pixelShader);
        return program;
    }
    const QByteArray log = infoLog(program, false);
    qCDebug(lcGl) << "Link Failed:" << QString::fromUtf8(log);
    glDeleteProgram(program);
    return 0;
}

} // namespace GLTools
