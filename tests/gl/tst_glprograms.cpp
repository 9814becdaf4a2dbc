// The program cache: built-in shaders compile and link once per pair, custom shaders get fresh
// ids, and compile and link failures are reported with their text.
#include "tests/gl/GLTestView.h"

#include "gl/GLPrograms.h"

#include <QtTest/QtTest>

#include <memory>

using Manager = GLTools::ProgramManager;

namespace {

QStringList messages;

void collect(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtDebugMsg)
        messages << text;
}

class MessageCapture
{
public:
    MessageCapture() : previous(qInstallMessageHandler(collect)) { messages.clear(); }
    ~MessageCapture() { qInstallMessageHandler(previous); }

private:
    QtMessageHandler previous;
};

const char *const badPixelSource = "#version 120\nvoid main(){gl_FragColor = undefinedThing;}";
// Compiles alone but reads a varying that no vertex shader writes.
const char *const unlinkablePixelSource =
    "#version 120\nvarying vec3 nowhere;void main(){gl_FragColor = vec4(nowhere, 1.0);}";

} // namespace

class TestGLPrograms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyBuiltInProgramLinks_data();
    void everyBuiltInProgramLinks();
    void samePairIsBuiltOnce();
    void cacheKeyIgnoresTheClass();
    void customShadersGetFreshIds();
    void compileFailureLogsTheSource();
    void linkFailureIsLogged();
    void quadBuffersHoldTheUnitSquare();

private:
    std::unique_ptr<GLTestView> view;
};

void TestGLPrograms::initTestCase()
{
    view.reset(new GLTestView(QSize(64, 64)));
    QVERIFY(view->start());
}

void TestGLPrograms::everyBuiltInProgramLinks_data()
{
    QTest::addColumn<int>("vertex");
    QTest::addColumn<int>("pixel");
    // The two masking shaders read the second texture's coordinates of vertex shader 1.
    for (int pixel : {0, 1, 2, 3, 4, 7})
        QTest::addRow("0, %d", pixel) << 0 << pixel;
    QTest::newRow("1, 5") << 1 << 5;
    QTest::newRow("1, 6") << 1 << 6;
}

void TestGLPrograms::everyBuiltInProgramLinks()
{
    QFETCH(int, vertex);
    QFETCH(int, pixel);
    view->makeCurrent();
    Manager manager;
    Manager::BasicProgram *program =
        vertex == 1 ? manager.getProgram<Manager::BasicProgramWithTwoTex>(vertex, nullptr, pixel, nullptr)
                    : manager.getProgram<Manager::BasicProgramWithFill>(vertex, nullptr, pixel, nullptr);
    QVERIFY(program);
    QVERIFY(glIsProgram(program->program));
    QCOMPARE(program->vertexShader, vertex);
    QCOMPARE(program->pixelShader, pixel);
    QVERIFY(program->posLoc >= 0);
    QVERIFY(program->coordLoc >= 0);
    QVERIFY(program->mvLoc >= 0 && program->pLoc >= 0 && program->coordTransLoc >= 0);
    QVERIFY(program->texLoc >= 0);
    if (vertex == 1) {
        auto *two = dynamic_cast<Manager::BasicProgramWithTwoTex *>(program);
        QVERIFY(two && two->coord2Loc >= 0 && two->tex2Loc >= 0);
    }
}

void TestGLPrograms::samePairIsBuiltOnce()
{
    view->makeCurrent();
    Manager manager;
    MessageCapture capture;
    Manager::BasicProgram *first = manager.getProgram<Manager::BasicProgram>(0, nullptr, 4, nullptr);
    QVERIFY(first);
    GLint programs = 0;
    Manager::BasicProgram *again = manager.getProgram<Manager::BasicProgram>(0, nullptr, 4, nullptr);
    QCOMPARE(again, first);
    QCOMPARE(again->program, first->program);

    // The vertex shader of the pair is reused by the next pair: both programs carry the one
    // shader object that was compiled for id 0.
    Manager::BasicProgram *other = manager.getProgram<Manager::BasicProgram>(0, nullptr, 0, nullptr);
    QVERIFY(other && other != first);
    QVERIFY(other->program != first->program);
    GLuint attached[2] = {};
    glGetAttachedShaders(other->program, 2, &programs, attached);
    QCOMPARE(programs, 0); // shaders are detached after linking and kept for reuse
    QVERIFY(messages.isEmpty());
}

void TestGLPrograms::cacheKeyIgnoresTheClass()
{
    view->makeCurrent();
    Manager manager;
    Manager::BasicProgram *basic = manager.getProgram<Manager::BasicProgram>(0, nullptr, 0, nullptr);
    Manager::BasicProgram *fill = manager.getProgram<Manager::BasicProgramWithFill>(0, nullptr, 0, nullptr);
    QCOMPARE(fill, basic);
    QVERIFY(!dynamic_cast<Manager::BasicProgramWithFill *>(fill));
}

void TestGLPrograms::customShadersGetFreshIds()
{
    view->makeCurrent();
    Manager manager;
    const char *tint = "#version 120\nvarying vec2 coords;uniform sampler2D tex;uniform float a;"
                       "void main(){gl_FragColor = vec4(texture2D(tex, coords).rgb, a);}";
    Manager::BasicProgram *custom = manager.getProgram<Manager::BasicProgram>(0, nullptr, 42, tint);
    QVERIFY(custom);
    QCOMPARE(custom->pixelShader, 8);
    QCOMPARE(manager.getProgram<Manager::BasicProgram>(0, nullptr, 42, tint), custom);
    // The registered id names the shader from now on.
    Manager::BasicProgram *byId = manager.getProgram<Manager::BasicProgram>(1, nullptr, 8, nullptr);
    QVERIFY(byId);
    QCOMPARE(byId->pixelShader, 8);
    Manager::BasicProgram *second = manager.getProgram<Manager::BasicProgram>(1, nullptr, 42, tint);
    QVERIFY(second);
    QCOMPARE(second->pixelShader, 9);
}

void TestGLPrograms::compileFailureLogsTheSource()
{
    view->makeCurrent();
    Manager manager;
    {
        MessageCapture capture;
        QVERIFY(!manager.getProgram<Manager::BasicProgram>(0, nullptr, 9, badPixelSource));
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().startsWith("Shader compile failed \""), qPrintable(messages.first()));
        QVERIFY2(messages.first().contains("undefinedThing;}\""), qPrintable(messages.first()));
    }
    // Nothing cached for the pair; the good vertex shader stays for the next request.
    MessageCapture capture;
    QVERIFY(!manager.getProgram<Manager::BasicProgram>(0, nullptr, 9, nullptr));
    QVERIFY(manager.getProgram<Manager::BasicProgram>(0, nullptr, 0, nullptr));
}

void TestGLPrograms::linkFailureIsLogged()
{
    view->makeCurrent();
    Manager manager;
    MessageCapture capture;
    QVERIFY(!manager.getProgram<Manager::BasicProgram>(0, nullptr, 20, unlinkablePixelSource));
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().startsWith("Link Failed: \""), qPrintable(messages.first()));
}

void TestGLPrograms::quadBuffersHoldTheUnitSquare()
{
    view->makeCurrent();
    const GLuint quad = GLTools::createQuadVBO(GL_STATIC_DRAW);
    const GLuint textured = GLTools::createTexturedQuadVBO(GL_STATIC_DRAW);
    GLint bound = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    QCOMPARE(bound, 0);

    float vertices[12] = {};
    glBindBuffer(GL_ARRAY_BUFFER, quad);
    GLint bytes = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
    QCOMPARE(bytes, 48);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, 48, vertices);
    const float expected[12] = {0, 0, 0, 1, 1, 0, 1, 0, 0, 1, 1, 1};
    QVERIFY(std::equal(vertices, vertices + 12, expected));

    float withCoords[24] = {};
    glBindBuffer(GL_ARRAY_BUFFER, textured);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
    QCOMPARE(bytes, 96);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, 96, withCoords);
    for (int v = 0; v < 6; ++v) {
        QCOMPARE(withCoords[4 * v], expected[2 * v]);
        QCOMPARE(withCoords[4 * v + 1], expected[2 * v + 1]);
        QCOMPARE(withCoords[4 * v + 2], expected[2 * v]);
        QCOMPARE(withCoords[4 * v + 3], expected[2 * v + 1]);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &quad);
    glDeleteBuffers(1, &textured);
}

QTEST_MAIN(TestGLPrograms)
#include "tst_glprograms.moc"
