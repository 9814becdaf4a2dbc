#pragma once
// Shader programs for textured unit quads, and the cache that compiles each shader and links
// each pair once per run.
#include <GL/glew.h>

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QPair>

namespace GLTools {

class ProgramManager
{
public:
    class BasicProgram
    {
    public:
        BasicProgram(GLuint program, int vertexShader, int pixelShader);
        virtual ~BasicProgram() = default;
        virtual void bindBuffer(GLuint vbo);
        virtual void unbindBuffer();

        void setPosPointer(int stride, int offset);
        void setCoordPointer(int stride, int offset);
        void setMV(const float *m);
        void setP(const float *m);
        void setCoordTrans(float x, float y, float z, float w);
        void setAlpha(float a);
        void setTexture(GLuint texture);

        const GLuint program;
        const GLint posLoc, coordLoc;
        const GLint mvLoc, pLoc, coordTransLoc, texLoc, alphaLoc;
        const int vertexShader, pixelShader;
    };

    class BasicProgramWithFill : public BasicProgram
    {
    public:
        BasicProgramWithFill(GLuint program, int vertexShader, int pixelShader);
        void setFill(const QColor &c);

        const GLint fillLoc;
    };

    class BasicProgramWithTwoTex : public BasicProgram
    {
    public:
        BasicProgramWithTwoTex(GLuint program, int vertexShader, int pixelShader);
        void bindBuffer(GLuint vbo) override;
        void unbindBuffer() override;

        void setCoord2Pointer(int stride, int offset);
        void setCoordTrans2(float x, float y, float z, float w);
        void setTexture2(GLuint texture);

        const GLint coord2Loc, coordTrans2Loc, tex2Loc;
    };

    ProgramManager() = default;
    ~ProgramManager();
    ProgramManager(const ProgramManager &) = delete;
    ProgramManager &operator=(const ProgramManager &) = delete;

    // Vertex ids 0 and 1 and pixel ids 0 to 7 are built in; for those the sources are not read
    // (pass null). The pair is the cache key: a cached program is returned whatever class it
    // was made as, so callers that need a subclass check with dynamic_cast.
    template <class T>
    BasicProgram *getProgram(int vertexShader, const char *vertexSource, int pixelShader,
                             const char *pixelSource)
    {
        const Key key(vertexShader, pixelShader);
        if (BasicProgram *cached = programs.value(key))
            return cached;
        int vertexId = vertexShader;
        int pixelId = pixelShader;
        const GLuint program = buildProgram(vertexId, vertexSource, pixelId, pixelSource);
        if (!program)
            return nullptr;
        BasicProgram *made = new T(program, vertexId, pixelId);
        programs.insert(key, made);
        return made;
    }

private:
    using Key = QPair<int, int>;
    using Shader = QPair<GLuint, QByteArray>; // GL name, source text

    GLuint buildProgram(int &vertexId, const char *vertexSource, int &pixelId, const char *pixelSource);
    GLuint shader(QHash<int, Shader> &shaders, GLenum kind, int &id, const char *source, int builtInCount,
                  int &customCount);

    QHash<Key, BasicProgram *> programs;
    QHash<int, Shader> vertexShaders;
    QHash<int, Shader> pixelShaders;
    int customVertexCount = 0;
    int customPixelCount = 0;
};

// The unit quad as two triangles: (x, y) per vertex, 48 bytes; with texture coordinates
// (x, y, s, t), 96 bytes. Each function leaves no array buffer bound.
GLuint createQuadVBO(GLenum usage);
GLuint createTexturedQuadVBO(GLenum usage);
GLuint createVBO(const void *data, int bytes, GLenum usage);

// 0 on failure, after logging the compiler's or linker's message.
GLuint compileShader(GLenum kind, const char *source);
GLuint linkProgram(GLuint vertexShader, GLuint pixelShader);

} // namespace GLTools
