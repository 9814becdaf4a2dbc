#pragma once
// The program's window at 800 x 600 showing a red picture of that size, and its frames read
// back from the GL viewport: for the GL tests of HUD items drawn over a shown image. Header
// only: for tests that link lumo_view and lumo_gltest.
#include "app/Settings.h"
#include "background/BgOpts.h"
#include "db/DbManager2.h"
#include "tests/gl/GLTestView.h"
#include "tests/support/RedPicture.h"
#include "tests/support/WindowStage.h"

#include <QGLWidget>

namespace TestSupport {

struct PictureWindowStage : WindowStage
{
    // For initTestCase: the settings as new, but without the logo, which would lie over the
    // picture.
    static void startSettings()
    {
        SettingsClass settings;
        settings.clear();
        BgOpts bg;
        bg.logotype = LogoNone;
        saveBgOpts(settings, bg, bg);
    }
    // For cleanupTestCase: the model's loads started the database thread.
    static void stopDatabase() { DbManager2::instance()->shutDown(); }

    // Loads the picture, then shows the window; false when either fails. The picture may still
    // be on its way to the screen.
    bool show()
    {
        const QString path = RedPicture::write(800, 600);
        if (path.isEmpty() || !settle(path))
            return false;
        view = std::make_unique<SceneView>(provider, 800, 600, &options, &background);
        view->setFixedSize(800, 600);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            return false;
        gl = qobject_cast<QGLWidget *>(view->viewport());
        return gl;
    }
    // A fresh frame of the window, top row first.
    QImage grab() const { return readFrame(gl); }
    GraphicsScene *scene() const { return view->graphicsScene(); }

    QGLWidget *gl = nullptr;
};

} // namespace TestSupport
