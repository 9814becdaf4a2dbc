// The program cache: built-in shaders compile and link once per pair, custom shaders get fresh
// ids, and compile and link failures are reported with their text.
#include "tests/gl/GLTestView.h"

#include "gl/GLPrograms.h"
#include "gl/GLTexture.h"
#include "gl/SimpleItemGL.h"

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
    MessageCapture()
        : previous(qInstallMessageHandler(collect))
    {
        messages.clear();
    }
    ~MessageCapture() { qInstallMessageHandler(previous); }

private:
    QtMessageHandler previous;
};

const char *const badPixelSource = "#version 120\nvoid main(){gl_FragColor = undefinedThing;}";
// Compiles alone but reads a varying that no vertex shader writes.
const char *const unlinkablePixelSource =
    "#version 120\nvarying vec3 nowhere;void main(){gl_FragColor = vec4(nowhere, 1.0);}";

// A full-view quad drawn with one program over one-pixel textures.
class ShaderQuad : public SimpleItemGL
{
public:
    ShaderQuad(int vertex, int pixel)
        : vertex(vertex)
        , pixel(pixel)
    {}

    void init() override
    {
        vbo = GLTools::createQuadVBO(GL_STATIC_DRAW);
        image.setImage(onePixel(imageColour), false, false);
        mask.setImage(onePixel(maskColour), false, false);
    }

    void releaseGL() override
    {
        glDeleteBuffers(1, &vbo);
        image.release();
        mask.release();
    }

    void draw(const QMatrix4x4 &projection) override
    {
        Manager &manager = scene->programManager;
        Manager::BasicProgram *program =
            vertex == 1 ? manager.getProgram<Manager::BasicProgramWithTwoTex>(vertex, nullptr, pixel, nullptr)
                        : manager.getProgram<Manager::BasicProgramWithFill>(vertex, nullptr, pixel, nullptr);
        if (!program)
            return;
        glUseProgram(program->program);
        program->setAlpha(float(opacity));
        program->bindBuffer(vbo);
        program->setPosPointer(8, 0);
        program->setCoordPointer(8, 0);
        program->setCoordTrans(0, 0, 1, 1);
        if (auto *two = dynamic_cast<Manager::BasicProgramWithTwoTex *>(program)) {
            two->setCoord2Pointer(8, 0);
            two->setCoordTrans2(0, 0, 1, 1);
            two->setTexture2(mask.id);
        }
        if (auto *withFill = dynamic_cast<Manager::BasicProgramWithFill *>(program))
            withFill->setFill(fill);
        program->setTexture(image.id);
        program->setP(projection.constData());
        program->setMV(modelView(false));
        glDrawArrays(GL_TRIANGLES, 0, 6);
        program->unbindBuffer();
    }

    QColor imageColour, maskColour, fill;

private:
    static QImage onePixel(const QColor &c)
    {
        QImage pixel(1, 1, QImage::Format_ARGB32);
        pixel.setPixel(0, 0, c.rgba());
        return pixel;
    }

    const int vertex, pixel;
    GLuint vbo = 0;
    GLTools::Texture image, mask;
};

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
    void pixelShadersComputeTheirColours_data();
    void pixelShadersComputeTheirColours();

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

void TestGLPrograms::pixelShadersComputeTheirColours_data()
{
    QTest::addColumn<int>("vertex");
    QTest::addColumn<int>("pixel");
    QTest::addColumn<QColor>("image");
    QTest::addColumn<QColor>("mask");
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<double>("alpha");
    QTest::addColumn<QColor>("expected"); // the shader's output, alpha included

    const QColor none;
    QTest::newRow("0 image with alpha")
        << 0 << 0 << QColor(200, 100, 50, 128) << none << none << 1.0 << QColor(200, 100, 50, 128);
    QTest::newRow("1 red as grey") << 0 << 1 << QColor(90, 10, 20, 255) << none << none << 0.5
                                   << QColor(90, 90, 90, 128);
    QTest::newRow("2 red as grey and alpha")
        << 0 << 2 << QColor(100, 0, 0, 255) << none << none << 1.0 << QColor(100, 100, 100, 100);
    QTest::newRow("3 image over fill") << 0 << 3 << QColor(50, 100, 0, 128) << none << QColor(100, 50, 25)
                                       << 0.3 << QColor(150, 150, 25, 255);
    QTest::newRow("4 fill masked by red") << 0 << 4 << QColor(255, 0, 0, 255) << none
                                          << QColor(10, 200, 30, 255) << 0.5 << QColor(10, 200, 30, 128);
    QTest::newRow("5 masked by red of the second")
        << 1 << 5 << QColor(200, 100, 50, 255) << QColor(128, 0, 0, 255) << none << 1.0
        << QColor(200, 100, 50, 128);
    QTest::newRow("6 masked by inverse alpha") << 1 << 6 << QColor(200, 100, 50, 255) << QColor(0, 0, 0, 64)
                                               << none << 1.0 << QColor(200, 100, 50, 191);
    QTest::newRow("7 luminance") << 0 << 7 << QColor(200, 100, 50, 255) << none << none << 1.0
                                 << QColor(124, 124, 124, 255);
}

void TestGLPrograms::pixelShadersComputeTheirColours()
{
    QFETCH(int, vertex);
    QFETCH(int, pixel);
    QFETCH(QColor, image);
    QFETCH(QColor, mask);
    QFETCH(QColor, fill);
    QFETCH(double, alpha);
    QFETCH(QColor, expected);

    ShaderQuad quad(vertex, pixel);
    quad.imageColour = image;
    quad.maskColour = mask.isValid() ? mask : QColor(Qt::white);
    quad.fill = fill.isValid() ? fill : QColor(Qt::black);
    quad.setSize(view->size());
    quad.setOpacity(alpha);
    view->graphicsScene->addItemGL(&quad);

    // Blended over black and over white, the frame tells the colour and its alpha apart.
    const double a = expected.alphaF();
    for (const QColor &under : {QColor(Qt::black), QColor(Qt::white)}) {
        view->graphicsScene->setBgCol(under);
        const QRgb got = view->grabFrame().pixel(32, 32);
        const double u = under.red();
        const QRgb want =
            qRgb(qRound(expected.red() * a + u * (1 - a)), qRound(expected.green() * a + u * (1 - a)),
                 qRound(expected.blue() * a + u * (1 - a)));
        QVERIFY2(std::abs(qRed(got) - qRed(want)) <= 2 && std::abs(qGreen(got) - qGreen(want)) <= 2 &&
                     std::abs(qBlue(got) - qBlue(want)) <= 2,
                 qPrintable(QStringLiteral("over %1: got %2, want %3")
                                .arg(under.name(), QColor(got).name(), QColor(want).name())));
    }
    view->graphicsScene->removeItemGL(&quad);
    view->makeCurrent();
    quad.releaseGL();
}

QTEST_MAIN(TestGLPrograms)
#include "tst_glprograms.moc"
