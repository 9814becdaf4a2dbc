// The OpenGL check's failure box: the reason it names beside GLEW's text, by the window's
// platform, its context and GLEW's code.
#include "view/GLCheck.h"

#include <GL/glew.h>
#include <QtTest/QtTest>

class TestGLCheck : public QObject
{
    Q_OBJECT

private slots:
    void reason_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("context");
        QTest::addColumn<unsigned>("code");
        QTest::addColumn<QString>("names");
        QTest::newRow("a window on Wayland names its platform and the way out")
            << "wayland" << false << unsigned(GLEW_ERROR_NO_GLX_DISPLAY) << "\"wayland\" platform";
        QTest::newRow("any other platform too, context or not")
            << "eglfs" << true << unsigned(GLEW_ERROR_NO_GL_VERSION) << "QT_QPA_PLATFORM=xcb";
        QTest::newRow("an X display without GLX names the missing context")
            << "xcb" << false << unsigned(GLEW_ERROR_NO_GL_VERSION) << "no OpenGL context";
        QTest::newRow("a context on no X display")
            << "xcb" << true << unsigned(GLEW_ERROR_NO_GLX_DISPLAY) << "on no X display";
        QTest::newRow("a driver without its version")
            << "xcb" << true << unsigned(GLEW_ERROR_NO_GL_VERSION) << "did not tell its version";
        QTest::newRow("GLEW's own text is enough for an old GLX")
            << "xcb" << true << unsigned(GLEW_ERROR_GLX_VERSION_11_ONLY) << QString();
    }
    void reason()
    {
        QFETCH(QString, platform);
        QFETCH(bool, context);
        QFETCH(unsigned, code);
        QFETCH(QString, names);
        const QString reason = GLCheck::reasonFor(context, code, platform);
        if (names.isEmpty())
            QVERIFY2(reason.isEmpty(), qPrintable(reason));
        else
            QVERIFY2(reason.contains(names), qPrintable(reason));
    }

    void failureTextPutsTheReasonAfterGlewsText()
    {
        GLCheck::Result result{GLCheck::Result::GlewFailed, "Unknown error", "Why it failed."};
        QCOMPARE(GLCheck::failureText(result), QStringLiteral("Unknown error\n\nWhy it failed."));
        result.reason.clear();
        QCOMPARE(GLCheck::failureText(result), QStringLiteral("Unknown error"));
    }
};

QTEST_GUILESS_MAIN(TestGLCheck)
#include "tst_glcheck.moc"
