// The window's first polish under a real GL context: its commands and keys, their enabled
// states, the logo, image and pan-and-zoom items, and the fitted image in the framebuffer.
#include "app/Settings.h"
#include "background/BgOpts.h"
#include "db/DbManager2.h"
#include "gl/GraphicsScene.h"
#include "gl/ImageItemGL.h"
#include "gl/LogoItemGL.h"
#include "gl/PanZoom.h"
#include "items/TooltipText.h"
#include "loading/ImageProvider.h"
#include "loading/ListLoader.h"
#include "tests/gl/GLTestView.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowStage.h"
#include "view/SceneView.h"

#include <FreeImage.h>
#include <GL/glew.h>
#include <QAction>
#include <QDir>
#include <QGLWidget>
#include <QShortcut>
#include <QtTest/QtTest>

#include <memory>

namespace {

constexpr int Patience = 30000; // ms; decodes under the sanitizers are slow

// A 24-bit picture of width x height whose left half is red and right half blue.
QString writeHalves(const QString &folder, const QString &name, int width, int height)
{
    FIBITMAP *dib = FreeImage_Allocate(width, height, 24);
    for (int y = 0; y < height; ++y) {
        BYTE *row = FreeImage_GetScanLine(dib, y);
        for (int x = 0; x < width; ++x) {
            const bool left = x < width / 2;
            row[3 * x + FI_RGBA_RED] = left ? 255 : 0;
            row[3 * x + FI_RGBA_GREEN] = 0;
            row[3 * x + FI_RGBA_BLUE] = left ? 0 : 255;
        }
    }
    const QString path = QDir(folder).filePath(name);
    const bool saved = TestSupport::saveBitmap(dib, path, JPEG_QUALITYSUPERB | JPEG_SUBSAMPLING_444);
    FreeImage_Unload(dib);
    return saved ? path : QString();
}

// A folder of names.size() small JPEGs, each a different width.
QString writeFolder(const QStringList &names)
{
    const QString folder = TestSupport::makeTempDir();
    int width = 40;
    for (const QString &name : names)
        writeHalves(folder, name, width += 4, 30);
    return folder;
}

QString joined(const QList<QKeySequence> &keys)
{
    QStringList texts;
    for (const QKeySequence &k : keys)
        texts << k.toString(QKeySequence::NativeText);
    return texts.join(QLatin1Char(','));
}

void writeSettings(const QVariantMap &values, LogoType logo = LogoNone)
{
    SettingsClass settings;
    settings.clear();
    for (auto it = values.begin(); it != values.end(); ++it)
        settings.setValue(it.key(), it.value());
    BgOpts bg;
    bg.logotype = logo;
    saveBgOpts(settings, bg, bg);
}

// A window over the program's one model, or over a fresh model that never loads; the window
// is polished by show().
struct Fixture : TestSupport::WindowStage
{
    using WindowStage::WindowStage;

    SceneView *make()
    {
        view = std::make_unique<SceneView>(provider, 800, 600, &options, &background);
        view->setFixedSize(800, 600);
        return view.get();
    }

    bool show()
    {
        if (!view)
            make();
        view->show();
        return QTest::qWaitForWindowExposed(view.get());
    }

    PanZoom *panZoom() const
    {
        for (QGraphicsItem *item : view->graphicsScene()->items()) {
            if (auto *pz = qobject_cast<PanZoom *>(item->toGraphicsObject()))
                return pz;
        }
        return nullptr;
    }

    QShortcut *shortcut(const QKeySequence &keys) const
    {
        for (QShortcut *s : view->findChildren<QShortcut *>()) {
            if (s->key() == keys)
                return s;
        }
        return nullptr;
    }

    // The frame on screen, top row first: a fresh one is painted and swapped to the front.
    QImage grabFrame() { return readFrame(qobject_cast<QGLWidget *>(view->viewport())); }
};

bool near(QRgb a, QRgb b, int tolerance = 24)
{
    return TestSupport::near(a, b, tolerance);
}

} // namespace

class TestSceneViewActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { writeSettings({}); }
    void cleanupTestCase() { DbManager2::instance()->shutDown(); }

    void fittedImageOnScreen();
    void itemsAndLoadBeforePolish();
    void loadRunningAtPolish();
    void fitKeyCyclesModes();
    void zoomKeys();
    void firstAndLastKeys();
    void historyKeys();
    void fullScreenKeys_data();
    void fullScreenKeys();
    void closeKeys_data();
    void closeKeys();
    void enabledWithoutImage();
    void enabledWhileLoading();
    void settingsAtPolish_data();
    void settingsAtPolish();
    void autoRepeat();
    void tooltipsFromBindings();

private:
    QString wide;    // 1600 x 900, red left half, blue right half
    QString folderA; // a1.jpg .. a3.jpg
    QString folderB; // b1.jpg, b2.jpg
};

void TestSceneViewActions::initTestCase()
{
    wide = writeHalves(TestSupport::makeTempDir(), QStringLiteral("wide.jpg"), 1600, 900);
    QVERIFY(!wide.isEmpty());
    folderA = writeFolder({"a1.jpg", "a2.jpg", "a3.jpg"});
    folderB = writeFolder({"b1.jpg", "b2.jpg"});
}

void TestSceneViewActions::fittedImageOnScreen()
{
    Fixture f;
    QVERIFY(f.load(wide));
    QVERIFY(f.show());
    PanZoom *pz = f.panZoom();
    QVERIFY(pz);
    // The fit leaves a margin of at most 2 pixels at the edges it meets.
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(pz->contentWidth() - 800) <= 4 && qAbs(pz->contentX()) <= 2 &&
                                 qAbs(pz->contentY() - 75) <= 2,
                             Patience);

    // The blue bands that mark the fitted edges fade out first; the HUD stands aside, so the
    // background shows up to the window's edges.
    QTRY_COMPARE_WITH_TIMEOUT(pz->boundsOpacity(), 0.0, Patience);
    for (QGraphicsItem *item : pz->scene()->items())
        if (item != pz && !item->parentItem())
            item->hide();
    QTRY_VERIFY_WITH_TIMEOUT(near(f.grabFrame().pixel(200, 5), qRgb(48, 48, 48), 2), Patience);
    const QImage frame = f.grabFrame();
    QCOMPARE(frame.size(), QSize(800, 600));
    const QRgb bg = qRgb(48, 48, 48);
    const QRgb red = qRgb(255, 0, 0);
    const QRgb blue = qRgb(0, 0, 255);
    // Fit: 1600 x 900 into 800 x 600 is 800 x 450, rows 75 to 524, centred.
    for (int x : {5, 200, 390, 410, 600, 795}) {
        for (int y : {0, 40, 72})
            QVERIFY2(near(frame.pixel(x, y), bg, 2),
                     qPrintable(QStringLiteral("above at %1,%2").arg(x).arg(y)));
        for (int y : {527, 560, 599})
            QVERIFY2(near(frame.pixel(x, y), bg, 2),
                     qPrintable(QStringLiteral("below at %1,%2").arg(x).arg(y)));
        for (int y : {78, 300, 521})
            QVERIFY2(near(frame.pixel(x, y), x < 400 ? red : blue),
                     qPrintable(QStringLiteral("image at %1,%2").arg(x).arg(y)));
    }
    // The edges, found by scanning, stand within 2 pixels of the fit.
    auto firstRow = [&](int x, int from, int step) {
        for (int y = from; y >= 0 && y < 600; y += step) {
            if (!near(frame.pixel(x, y), bg, 8))
                return y;
        }
        return -1;
    };
    QVERIFY(qAbs(firstRow(200, 0, 1) - 75) <= 2);
    QVERIFY(qAbs(firstRow(600, 599, -1) - 524) <= 2);
    int boundary = -1;
    for (int x = 0; x < 800 && boundary < 0; ++x) {
        if (qBlue(frame.pixel(x, 300)) > qRed(frame.pixel(x, 300)))
            boundary = x;
    }
    QVERIFY2(qAbs(boundary - 400) <= 2, qPrintable(QString::number(boundary)));
}

void TestSceneViewActions::itemsAndLoadBeforePolish()
{
    Fixture f;
    QVERIFY(f.load(QDir(folderA).filePath("a2.jpg")));
    SceneView *view = f.make();
    QSignalSpy titles(view, &QWidget::windowTitleChanged);
    QVERIFY(f.show());
    // Shown during polish: the image item has the picture and the title names the file.
    const QList<SimpleItemGL *> &gl = view->graphicsScene()->itemsGL();
    QVERIFY(gl.size() >= 2);
    QVERIFY(qobject_cast<LogoItemGL *>(gl.at(0)));
    auto *image = qobject_cast<ImageItemGL *>(gl.at(1));
    QVERIFY(image);
    QVERIFY(image->hasImage());
    QCOMPARE(image->size, QSize(48, 30));
    QCOMPARE(titles.count(), 1);
    QVERIFY(view->windowTitle().startsWith(QStringLiteral("a2.jpg (48x30)")));
    QCOMPARE(f.panZoom()->content(), image);
    QVERIFY(f.action("fitWindowAction")->isEnabled());
}

void TestSceneViewActions::loadRunningAtPolish()
{
    Fixture f;
    QVERIFY(f.load(QDir(folderB).filePath("b1.jpg")));
    f.provider->loadPath(wide);
    QVERIFY(f.provider->isLoading());
    QVERIFY(f.show());
    auto *image = qobject_cast<ImageItemGL *>(f.view->graphicsScene()->itemsGL().value(1));
    QVERIFY(image);
    if (f.provider->isLoading()) {
        QCOMPARE(image->loadingFileName(), QStringLiteral("wide.jpg"));
        QVERIFY(!f.action("rotate90Action")->isEnabled());
        QVERIFY(!f.action("cropAction")->isEnabled());
    }
    QTRY_VERIFY_WITH_TIMEOUT(image->hasImage(), Patience);
    QCOMPARE(image->size, QSize(1600, 900));
    QVERIFY(f.action("rotate90Action")->isEnabled());
    QVERIFY(f.action("cropAction")->isEnabled());
}

void TestSceneViewActions::fitKeyCyclesModes()
{
    Fixture f;
    QVERIFY(f.load(wide));
    QVERIFY(f.show());
    f.view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.view.get()));
    PanZoom *pz = f.panZoom();
    QAction *fit = f.action("fitModeAction");
    QAction *fill = f.action("fillModeAction");
    QAction *free = f.action("freeModeAction");
    QCOMPARE(pz->mode(), PanZoom::ModeFit);
    QVERIFY(fit->isChecked());
    QTRY_VERIFY_WITH_TIMEOUT(pz->isInteractive(), Patience);
    const struct
    {
        PanZoom::Mode mode;
        QAction *checked;
    } cycle[] = {{PanZoom::ModeFill, fill},
                 {PanZoom::ModeFree, free},
                 {PanZoom::ModeFit, fit},
                 {PanZoom::ModeFill, fill}};
    for (const auto &step : cycle) {
        // A mode change animates; the command waits for the controller to be interactive.
        QTRY_VERIFY_WITH_TIMEOUT(f.action("cycleFitAction")->isEnabled(), Patience);
        QTest::keyClick(f.view.get(), Qt::Key_F);
        QCOMPARE(pz->mode(), step.mode);
        for (QAction *a : {fit, fill, free})
            QCOMPARE(a->isChecked(), a == step.checked);
    }
    // Alt+1 is the second key of the same command.
    QTRY_VERIFY_WITH_TIMEOUT(f.action("cycleFitAction")->isEnabled(), Patience);
    QTest::keyClick(f.view.get(), Qt::Key_1, Qt::AltModifier);
    QCOMPARE(pz->mode(), PanZoom::ModeFree);
    QVERIFY(free->isChecked());
}

void TestSceneViewActions::zoomKeys()
{
    Fixture f;
    QVERIFY(f.load(wide));
    QVERIFY(f.show());
    f.view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.view.get()));
    PanZoom *pz = f.panZoom();
    QTRY_VERIFY_WITH_TIMEOUT(pz->isInteractive() && qAbs(pz->contentWidth() - 800) <= 4, Patience);
    const qreal fitted = pz->contentScale();

    auto press = [&](const QKeySequence &keys, qreal expected) {
        QTRY_VERIFY_WITH_TIMEOUT(pz->isInteractive(), Patience);
        QTest::keySequence(f.view.get(), keys);
        QTRY_VERIFY2(qAbs(pz->contentScale() - expected) < 1e-6,
                     qPrintable(QStringLiteral("%1 after %2").arg(pz->contentScale()).arg(keys.toString())));
    };
    const QKeySequence one(Qt::Key_1);
    press(one, 1.0);
    press(one, fitted);
    press(one, 1.0);

    const QList<QKeySequence> in = QKeySequence::keyBindings(QKeySequence::ZoomIn);
    const QList<QKeySequence> out = QKeySequence::keyBindings(QKeySequence::ZoomOut);
    QVERIFY(!in.isEmpty() && !out.isEmpty());
    press(in.first(), 1.25);
    press(in.last(), 1.25 * 1.25);
    press(out.first(), 1.25);
    press(out.last(), 1.0);
    press(out.first(), 0.8);
}

void TestSceneViewActions::firstAndLastKeys()
{
    Fixture f;
    QVERIFY(f.load(QDir(folderA).filePath("a2.jpg")));
    QTRY_COMPARE_WITH_TIMEOUT(f.provider->count(), 3, Patience);
    QVERIFY(f.show());
    f.view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.view.get()));
    QTest::keyClick(f.view.get(), Qt::Key_Home);
    QTRY_COMPARE_WITH_TIMEOUT(f.provider->filename(), QStringLiteral("a1.jpg"), Patience);
    QTest::keyClick(f.view.get(), Qt::Key_End);
    QTRY_COMPARE_WITH_TIMEOUT(f.provider->filename(), QStringLiteral("a3.jpg"), Patience);
}

void TestSceneViewActions::historyKeys()
{
    Fixture f;
    QVERIFY(f.load(QDir(folderA).filePath("a1.jpg")));
    QVERIFY(f.show());
    f.view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.view.get()));
    QAction *back = f.action("backAction");
    QAction *forw = f.action("forwAction");
    QVERIFY(f.load(QDir(folderB).filePath("b2.jpg")));
    QVERIFY(back->isEnabled());
    QVERIFY(!forw->isEnabled());

    const QList<QKeySequence> backKeys = QKeySequence::keyBindings(QKeySequence::Back);
    const QList<QKeySequence> forwKeys = QKeySequence::keyBindings(QKeySequence::Forward);
    QVERIFY(!backKeys.isEmpty() && !forwKeys.isEmpty());
    for (int i = 0; i < qMax(backKeys.size(), forwKeys.size()); ++i) {
        QTest::keySequence(f.view.get(), backKeys.value(i, backKeys.last()));
        QTRY_COMPARE_WITH_TIMEOUT(f.provider->filename(), QStringLiteral("a1.jpg"), Patience);
        QTRY_VERIFY_WITH_TIMEOUT(f.idle(), Patience);
        QTRY_VERIFY_WITH_TIMEOUT(forw->isEnabled(), Patience);
        QTest::keySequence(f.view.get(), forwKeys.value(i, forwKeys.last()));
        QTRY_COMPARE_WITH_TIMEOUT(f.provider->filename(), QStringLiteral("b2.jpg"), Patience);
        QTRY_VERIFY(f.idle());
    }
}

void TestSceneViewActions::fullScreenKeys_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::newRow("Ctrl+Return") << QKeySequence(Qt::CTRL | Qt::Key_Return);
    QTest::newRow("Ctrl+Enter") << QKeySequence(Qt::CTRL | Qt::Key_Enter);
    QTest::newRow("F11") << QKeySequence(Qt::Key_F11);
}

void TestSceneViewActions::fullScreenKeys()
{
    QFETCH(QKeySequence, keys);
    Fixture f;
    f.make();
    f.view->setMinimumSize(200, 200);
    f.view->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    QVERIFY(f.show());
    f.view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.view.get()));
    QVERIFY(!f.view->isFullScreen());
    QTest::keySequence(f.view.get(), keys);
    QTRY_VERIFY(f.view->windowState() & Qt::WindowFullScreen);
    QTest::keySequence(f.view.get(), keys);
    QTRY_VERIFY(!(f.view->windowState() & Qt::WindowFullScreen));
}

void TestSceneViewActions::closeKeys_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::newRow("Ctrl+Q") << QKeySequence(Qt::CTRL | Qt::Key_Q);
    for (const QKeySequence &k : QKeySequence::keyBindings(QKeySequence::Close))
        QTest::newRow(qPrintable(k.toString())) << k;
}

void TestSceneViewActions::closeKeys()
{
    QFETCH(QKeySequence, keys);
    Fixture f;
    QVERIFY(f.show());
    f.view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.view.get()));
    QTest::keySequence(f.view.get(), keys);
    QTRY_VERIFY(!f.view->isVisible());
}

void TestSceneViewActions::enabledWithoutImage()
{
    Fixture f(true);
    QVERIFY(f.show());
    PanZoom *pz = f.panZoom();
    QVERIFY(pz);
    QVERIFY(!pz->contentIsValid());
    for (const char *name : {"fitWindowAction", "rotate90Action", "cropAction", "backAction", "forwAction",
                             "prevAction", "nextAction"})
        QVERIFY2(!f.action(name)->isEnabled(), name);
    for (const char *name :
         {"cycleFitAction", "zoom100Action", "fitModeAction", "fillModeAction", "freeModeAction"})
        QVERIFY2(f.action(name)->isEnabled() == pz->isInteractive(), name);
    QVERIFY(f.action("fitModeAction")->isChecked());
}

void TestSceneViewActions::enabledWhileLoading()
{
    Fixture f;
    QVERIFY(f.load(QDir(folderA).filePath("a1.jpg")));
    QVERIFY(f.show());
    QAction *rotate = f.action("rotate90Action");
    QAction *crop = f.action("cropAction");
    QVERIFY(rotate->isEnabled());
    QVERIFY(crop->isEnabled());
    QVERIFY(f.action("fitWindowAction")->isEnabled());
    // The previous image stays on screen while the next decodes, yet it cannot be edited.
    f.provider->loadPath(wide);
    QVERIFY(f.provider->isLoading());
    QVERIFY(!rotate->isEnabled());
    QVERIFY(!crop->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(f.idle(), Patience);
    QVERIFY(rotate->isEnabled());
    QVERIFY(crop->isEnabled());
}

void TestSceneViewActions::settingsAtPolish_data()
{
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<bool>("wheelBrowses");
    QTest::addColumn<bool>("alwaysFit");
    QTest::newRow("absent") << QVariantMap() << false << false;
    QTest::newRow("wheel zooms") << QVariantMap{{"wheelBound", 0}} << false << false;
    QTest::newRow("wheel browses") << QVariantMap{{"wheelBound", 1}} << true << false;
    QTest::newRow("other value") << QVariantMap{{"wheelBound", 2}} << false << false;
    QTest::newRow("always fit") << QVariantMap{{"doAwaysFit", true}} << false << true;
    QTest::newRow("both") << QVariantMap{{"doAwaysFit", true}, {"wheelBound", 1}} << true << true;
}

void TestSceneViewActions::settingsAtPolish()
{
    QFETCH(QVariantMap, settings);
    QFETCH(bool, wheelBrowses);
    QFETCH(bool, alwaysFit);
    writeSettings(settings);
    Fixture f;
    QVERIFY(f.show());
    QCOMPARE(f.panZoom()->wheelBrowses, wheelBrowses);
    QAction *always = f.action("alwaysFitAction");
    QVERIFY(always->isCheckable());
    QCOMPARE(always->isChecked(), alwaysFit);
}

void TestSceneViewActions::autoRepeat()
{
    Fixture f;
    QVERIFY(f.show());
    for (const char *name : {"cycleFitAction", "zoom100Action", "fitWindowAction", "openAction", "saveAction",
                             "rotate90Action", "firstAction", "lastAction"})
        QVERIFY2(!f.action(name)->autoRepeat(), name);
    // The nameless close action.
    const QList<QKeySequence> close = QKeySequence::keyBindings(QKeySequence::Close);
    bool closeFound = false;
    for (QAction *a : f.view->actions()) {
        if (a->objectName().isEmpty() && a->shortcuts() == close) {
            closeFound = true;
            QVERIFY(!a->autoRepeat());
        }
    }
    QVERIFY(closeFound);

    for (const QKeySequence &k : {QKeySequence(Qt::CTRL | Qt::Key_Q), QKeySequence(Qt::CTRL | Qt::Key_Return),
                                  QKeySequence(Qt::CTRL | Qt::Key_Enter), QKeySequence(Qt::Key_F11)}) {
        QShortcut *s = f.shortcut(k);
        QVERIFY2(s, qPrintable(k.toString()));
        QVERIFY2(!s->autoRepeat(), qPrintable(k.toString()));
    }
    // Holding a history, folder-up or zoom key repeats it.
    QList<QKeySequence> repeating =
        QKeySequence::keyBindings(QKeySequence::Back) + QKeySequence::keyBindings(QKeySequence::Forward) +
        QKeySequence::keyBindings(QKeySequence::ZoomIn) + QKeySequence::keyBindings(QKeySequence::ZoomOut);
    repeating << QKeySequence(Qt::ALT | Qt::Key_Up);
    for (const QKeySequence &k : repeating) {
        QShortcut *s = f.shortcut(k);
        QVERIFY2(s, qPrintable(k.toString()));
        QVERIFY2(s->autoRepeat(), qPrintable(k.toString()));
        QCOMPARE(s->context(), Qt::WindowShortcut);
    }
    // The window's keys work anywhere in it.
    for (const char *name : {"cycleFitAction", "zoom100Action", "fitWindowAction", "prevAction", "nextAction",
                             "openAction", "saveAction", "rotate90Action", "firstAction", "lastAction"})
        QVERIFY2(f.view->actions().contains(f.action(name)), name);
    QVERIFY(f.view->actions().contains(&f.options));
    QAction *save = f.action("saveAction");
    QVERIFY(!save->isVisible());
    QCOMPARE(save->property("override").toBool(), false);
    QVERIFY(save->data().value<QObject *>());
    QCOMPARE(save->shortcuts(), (QList<QKeySequence>{QKeySequence(QKeySequence::Save),
                                                     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}));
}

void TestSceneViewActions::tooltipsFromBindings()
{
    Fixture f;
    QVERIFY(f.show());
    const QList<QKeySequence> back = QKeySequence::keyBindings(QKeySequence::Back);
    const QList<QKeySequence> forw = QKeySequence::keyBindings(QKeySequence::Forward);
    QCOMPARE(f.action("backAction")->toolTip(),
             TooltipText::withShortcut(QStringLiteral("<b>Back</b> to a recent image"), joined(back), 24));
    QCOMPARE(f.action("forwAction")->toolTip(),
             TooltipText::withShortcut(QStringLiteral("<b>Forward</b>"), joined(forw), 24));
    QCOMPARE(f.action("cdUpAction")->toolTip(),
             TooltipText::withShortcut(QStringLiteral("<b>Up one Folder</b>"),
                                       joined({QKeySequence(Qt::ALT | Qt::Key_Up)}), 24));
    QCOMPARE(f.action("openAction")->toolTip(),
             TooltipText::withShortcut(QStringLiteral("Open file or folder"),
                                       QKeySequence(QKeySequence::Open).toString(QKeySequence::NativeText),
                                       24));

    QList<QKeySequence> first = QKeySequence::keyBindings(QKeySequence::MoveToStartOfBlock);
    first << QKeySequence(Qt::Key_Home);
    QList<QKeySequence> last = QKeySequence::keyBindings(QKeySequence::MoveToEndOfBlock);
    last << QKeySequence(Qt::Key_End);
    QCOMPARE(f.action("firstAction")->shortcuts(), first);
    QCOMPARE(f.action("lastAction")->shortcuts(), last);
    QCOMPARE(f.action("prevAction")->toolTip(),
             TooltipText::shortcutRows(
                 QStringLiteral("<b>Prev.</b> image in folder"),
                 joined({QKeySequence(Qt::Key_Left), QKeySequence(Qt::SHIFT | Qt::Key_Space)}),
                 QStringLiteral("<b>First</b> image"), joined(first)));
    QCOMPARE(f.action("nextAction")->toolTip(),
             TooltipText::shortcutRows(QStringLiteral("<b>Next</b> image in folder"),
                                       joined({QKeySequence(Qt::Key_Right), QKeySequence(Qt::Key_Space)}),
                                       QStringLiteral("<b>Last</b> image"), joined(last)));
}

QTEST_MAIN(TestSceneViewActions)
#include "tst_sceneviewactions.moc"
