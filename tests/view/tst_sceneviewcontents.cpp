// What the window's panels hold under a real GL viewport: the View panel's fit button with its
// mode menu, icons and Shift look, the zoom button with the zoom level, the swipe arrows, the
// Edit panel's crop and rotate buttons, and the top track loading images of a folder as the grip
// is pressed, dragged and released.
#include "app/GestureEvents.h"
#include "app/Settings.h"
#include "crop/CropButton.h"
#include "crop/RotButton.h"
#include "db/DbManager2.h"
#include "db/FolderAccess.h"
#include "gl/GraphicsScene.h"
#include "gl/PanZoom.h"
#include "items/AlphaIconEngine.h"
#include "items/EdgePanel.h"
#include "items/HBox.h"
#include "items/HeaderThumbs.h"
#include "items/HistoryButtons.h"
#include "items/IconFactory.h"
#include "items/InfoItem.h"
#include "items/MenuButtonBase.h"
#include "items/ZoomButton.h"
#include "loading/ImageProvider.h"
#include "loading/ImageWorker.h"
#include "loading/ListLoader.h"
#include "items/OpenWithMenuItemAction.h"
#include "items/PopupMenu.h"
#include "items/TabItem.h"
#include "items/ThumbsItem.h"
#include "items/UploadersMenuItemAction.h"
#include "movie/PeekThumb.h"
#include "tests/gl/GLTestView.h"
#include "tests/support/ExifJpeg.h"
#include "tests/support/SceneEvents.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowStage.h"
#include "view/Notices.h"
#include "view/SceneView.h"

#include <QAction>
#include <QDir>
#include <QGLWidget>
#include <QGraphicsLinearLayout>
#include <QKeyEvent>
#include <QtTest/QtTest>

#include <cmath>
#include <memory>

namespace {

constexpr int Patience = 30000; // ms; decodes under the sanitizers are slow
const QColor sideTint(237, 237, 237);

using TestSupport::writeImage;

template <typename T>
T *sceneItem(SceneView *view)
{
    for (QGraphicsItem *item : view->graphicsScene()->items()) {
        if (auto *found = dynamic_cast<T *>(item))
            return found;
    }
    return nullptr;
}

template <typename T>
int sceneCount(SceneView *view)
{
    int n = 0;
    for (QGraphicsItem *item : view->graphicsScene()->items())
        n += dynamic_cast<T *>(item) != nullptr;
    return n;
}

QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(QSize(20, 18)).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage maskIcon(const char *path)
{
    return iconImage(QIcon(AlphaIconEngine::shadedFromPath(path, sideTint)));
}

// A leave guard that keeps the image and counts the questions.
struct Refuser
{
    int asked = 0;
    bool allow()
    {
        ++asked;
        return false;
    }
};

struct Window : TestSupport::WindowStage
{
    using WindowStage::WindowStage;

    bool show()
    {
        view = std::make_unique<SceneView>(provider, 1024, 768, &options, &background);
        view->setFixedSize(1024, 768);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            return false;
        view->activateWindow();
        return QTest::qWaitForWindowActive(view.get());
    }

    PanZoom *panZoom() const { return sceneItem<PanZoom>(view.get()); }
    MenuButtonBase *fitButton() const
    {
        for (QGraphicsItem *item : view->graphicsScene()->items()) {
            auto *b = dynamic_cast<MenuButtonBase *>(item);
            if (b && !dynamic_cast<ZoomButton *>(item) && !dynamic_cast<RotButton *>(item))
                return b;
        }
        return nullptr;
    }
    ZoomButton *zoomButton() const { return sceneItem<ZoomButton>(view.get()); }
    CropButton *cropButton() const { return sceneItem<CropButton>(view.get()); }
    RotButton *rotButton() const { return sceneItem<RotButton>(view.get()); }

    // Opens the View panel and lets its slide end.
    void openView()
    {
        EdgePanel *left = panel(Qt::AlignLeft);
        left->openPanel();
        QTest::qWait(50);
    }
    HeaderThumbs *strip() const { return sceneItem<HeaderThumbs>(view.get()); }
    PeekThumb *peek() const { return sceneItem<PeekThumb>(view.get()); }
    // The Browse panel's box of strip and tab.
    HBox *browseBox() const
    {
        auto *layout = static_cast<QGraphicsLinearLayout *>(panel(Qt::AlignTop)->contentPlane->layout());
        return layout && layout->count() > 1 ? static_cast<HBox *>(layout->itemAt(1)) : nullptr;
    }
    void openBrowse()
    {
        panel(Qt::AlignTop)->openPanel();
        QTest::qWait(50);
    }
    void openEdit()
    {
        EdgePanel *edit = panel(Qt::AlignRight);
        edit->openPanel();
        QTest::qWait(50);
        // The sliding content takes no clicks.
        QTRY_VERIFY_WITH_TIMEOUT(edit->contentPlane->interactive, 10000);
    }

    void key(QEvent::Type type, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent e(type, key, mods);
        QApplication::sendEvent(view.get(), &e);
    }
};

} // namespace

class TestSceneViewContents : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase() { DbManager2::instance()->shutDown(); }

    void viewPanelBuiltOnce();
    void fitMenuTexts();
    void fitIcon_data();
    void fitIcon();
    void shiftShowsFitWindowIcon();
    void zoomLevel();
    void swipeArrowInAccentTint();
    void editPanelBuiltOnce();
    void editTooltips();
    void rotateShiftIconIsMirrored();
    void cropClickReports();
    void orientationMarkerFollowsLoads();
    void applyOrientationRowStartsTheTask();
    void browsePanelBuiltOnce();
    void browseStripGetsTheFolder_data();
    void browseStripGetsTheFolder();
    void stripSelectionLoads();
    void unreadableFolderNoticeAtEveryOpening();
    void peekFollowsHover();
    void peekHiddenByPress();
    void trackPressDragRelease();
    void trackOnShrunkFolder();
    void trackRefusedGestureAsksOnce();

private:
    QString wide;
    QString tall;
    QString small; // fitted at about 0.3: a 1.5 times zoom crosses no snapping step
    QString fifty;
};

void TestSceneViewContents::initTestCase()
{
    const QString pictures = TestSupport::makeTempDir();
    wide = writeImage(pictures, QStringLiteral("wide.png"), 1600, 400);
    tall = writeImage(pictures, QStringLiteral("tall.png"), 300, 1500);
    small = writeImage(pictures, QStringLiteral("small.png"), 3400, 850);
    fifty = TestSupport::makeTempDir();
    for (int i = 0; i < 50; ++i)
        QVERIFY(
            !writeImage(fifty, QStringLiteral("f%1.jpg").arg(i, 2, 10, QLatin1Char('0')), 32, 24).isEmpty());
}

void TestSceneViewContents::init()
{
    QFile::remove(settingsFilePath());
    SettingsClass settings;
    settings.setValue(QStringLiteral("wheelBound"), 0);
    settings.setValue(QStringLiteral("leftClosed"), true);
    settings.setValue(QStringLiteral("rightClosed"), true);
}

void TestSceneViewContents::viewPanelBuiltOnce()
{
    Window w(true);
    QVERIFY(w.show());
    QVERIFY(!w.fitButton());
    EdgePanel *left = w.panel(Qt::AlignLeft);
    for (int i = 0; i < 2; ++i) {
        left->openPanel();
        left->closePanel();
    }
    QCOMPARE(sceneCount<ZoomButton>(w.view.get()), 1);
    auto *layout = static_cast<QGraphicsLinearLayout *>(left->contentPlane->layout());
    QVERIFY(layout);
    QCOMPARE(layout->orientation(), Qt::Vertical);
    QCOMPARE(layout->count(), 2);
    QCOMPARE(static_cast<QGraphicsLayoutItem *>(w.fitButton()), layout->itemAt(0));
    QCOMPARE(static_cast<QGraphicsLayoutItem *>(w.zoomButton()), layout->itemAt(1));
    qreal l, t, r, b;
    layout->getContentsMargins(&l, &t, &r, &b);
    QCOMPARE(QList<qreal>({l, t, r, b}), QList<qreal>({14, 8, 14, 8}));
    QCOMPARE(w.fitButton()->preferredHeight(), 30.0);
    QCOMPARE(w.zoomButton()->preferredHeight(), 30.0);
}

void TestSceneViewContents::fitMenuTexts()
{
    Window w(true);
    QVERIFY(w.show());
    w.openView();
    QStringList texts;
    QStringList tips;
    for (QAction *a : w.fitButton()->menuActions) {
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        tips << a->toolTip();
    }
    QCOMPARE(texts, QStringList({"Fill View\t", "Fit Image\t", "No Fit or Fill\t", "Always Fit new images",
                                 "-", "Fit window to image"}));
    QVERIFY(tips[0].startsWith("<b>Fill</b> the view, <b>cropping</b> the image on two sides if needed."));
    QVERIFY(tips[0].contains("<a href=\"https://en.wikipedia.org/wiki/Pan_and_scan\">Pan and Scan</a> and is "
                             "useful for<br>very tall or very wide images like <b>panoramas</b>."));
    QCOMPARE(tips[1],
             QStringLiteral("<b>Fit</b> the whole image in view,<br><b>scaling</b> it down if needed."));
    QCOMPARE(tips[2], QStringLiteral(
                          "Turn off any constrain.The image can<br>be freely zoomed and moved around.</b>"));
    QCOMPARE(tips[3],
             QStringLiteral("Apply <b>Fit</b> to newly loaded images,<br>so they show up entirely in view."));
    QCOMPARE(tips[5], QStringLiteral("Resize the application window to match the image size."));
    const QString cycleTip = w.action("cycleFitAction")->toolTip();
    QVERIFY(cycleTip.contains(
        "Cycle <b>Fit</b>, <b>Fill</b>, <b>None</b><br>Shift click: <b>Fit window</b> to image"));
    QVERIFY(cycleTip.contains("Slide right for menu"));
    QVERIFY(cycleTip.contains(":/bulb.png"));
    QVERIFY(cycleTip.contains(QKeySequence(Qt::Key_F).toString(QKeySequence::NativeText) + "," +
                              QKeySequence(Qt::ALT | Qt::Key_1).toString(QKeySequence::NativeText)));
    QVERIFY(!QIcon(":/bulb.png").isNull());
}

void TestSceneViewContents::fitIcon_data()
{
    QTest::addColumn<bool>("wideImage");
    QTest::addColumn<int>("mode");
    QTest::newRow("Fit shows the fit icon") << true << int(PanZoom::ModeFit);
    QTest::newRow("Fill of a wide image shows the fill icon of its axis") << true << int(PanZoom::ModeFill);
    QTest::newRow("Fill of a tall image shows the fill icon of its axis") << false << int(PanZoom::ModeFill);
    QTest::newRow("Free shows the free icon") << true << int(PanZoom::ModeFree);
}

void TestSceneViewContents::fitIcon()
{
    QFETCH(bool, wideImage);
    QFETCH(int, mode);
    Window w(true);
    QVERIFY(w.show());
    QVERIFY(w.load(wideImage ? wide : tall));
    w.openView();
    PanZoom *pz = w.panZoom();
    QTRY_VERIFY(pz->isInteractive());
    pz->setMode(PanZoom::Mode(mode));
    QTRY_VERIFY(pz->isInteractive());

    const QIcon shown = w.fitButton()->mainIcon();
    const QImage fillW = maskIcon(":/alphas/fillW.png");
    const QImage fillH = maskIcon(":/alphas/fillH.png");
    QVERIFY(fillW != fillH);
    switch (PanZoom::Mode(mode)) {
    case PanZoom::ModeFit:
        QCOMPARE(shown.cacheKey(), IconFactory::icon(IconKind::Fit, sideTint).cacheKey());
        break;
    case PanZoom::ModeFill:
        QVERIFY(pz->fit() != PanZoom::FitNone);
        QCOMPARE(iconImage(shown), pz->fit() == PanZoom::FitWidth ? fillW : fillH);
        break;
    case PanZoom::ModeFree:
        QCOMPARE(iconImage(shown), maskIcon(":/alphas/fitN.png"));
        break;
    }
    // The fill row's icon names the axis Fill would fit for this image.
    const QImage fillRow = iconImage(w.action("fillModeAction")->icon());
    QCOMPARE(fillRow, pz->fitForMode(PanZoom::ModeFill) == PanZoom::FitWidth ? fillW : fillH);
}

void TestSceneViewContents::shiftShowsFitWindowIcon()
{
    Window w(true);
    QVERIFY(w.show());
    QVERIFY(w.load(wide));
    w.openView();
    const qint64 modeIcon = w.fitButton()->mainIcon().cacheKey();
    w.key(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QCOMPARE(w.fitButton()->mainIcon().cacheKey(),
             IconFactory::icon(IconKind::FitWindow, sideTint).cacheKey());
    w.key(QEvent::KeyRelease, Qt::Key_Shift);
    QCOMPARE(w.fitButton()->mainIcon().cacheKey(), modeIcon);
}

void TestSceneViewContents::zoomLevel()
{
    Window w(true);
    QVERIFY(w.show());
    w.openView();
    ZoomButton *zoom = w.zoomButton();
    QCOMPARE(zoom->zoomLevel(), -1);
    QAction *centre = w.view->findChild<QAction *>(QStringLiteral("zoom100CenterAction"));
    QVERIFY(centre);
    QCOMPARE(centre->shortcuts(),
             QList<QKeySequence>({QKeySequence(Qt::CTRL | Qt::Key_0), QKeySequence(Qt::CTRL | Qt::Key_1)}));
    // Nothing shown: nothing to centre.
    QVERIFY(!centre->isEnabled());

    QVERIFY(w.load(small));
    PanZoom *pz = w.panZoom();
    QTRY_VERIFY(pz->isInteractive());
    QVERIFY(pz->contentScale() > 0.26 && pz->contentScale() < 0.33);
    QTRY_COMPARE(zoom->zoomLevel(), int(std::floor(pz->contentScale() * 100 + 0.5)));
    QVERIFY(centre->isEnabled());

    // A slide on the button zooms through the controller.
    const qreal before = pz->contentScale();
    emit zoom->zoomStarted();
    emit zoom->zoomChanged(1.5);
    emit zoom->zoomFinished();
    QTRY_COMPARE(pz->contentScale(), before * 1.5);
    QCOMPARE(zoom->zoomLevel(), int(std::floor(before * 150 + 0.5)));

    centre->trigger();
    QTRY_VERIFY(pz->isInteractive());
    QTRY_COMPARE(pz->contentScale(), 1.0);

    // Content that is no longer valid clears the level.
    QVERIFY(w.settle(TestSupport::makeTempDir()));
    QTRY_COMPARE(zoom->zoomLevel(), -1);
}

void TestSceneViewContents::swipeArrowInAccentTint()
{
    Window w(true);
    QVERIFY(w.show());
    QVERIFY(w.load(wide));
    QTRY_VERIFY(w.panZoom()->isInteractive());
    auto *gl = qobject_cast<QGLWidget *>(w.view->viewport());
    // The right arrow's box, by the controller's placement of it.
    const QRect arrow(1024 - 20 - 9 - 5 - 3 - 4, 768 / 2 - 10, 20, 20);
    const auto warmPixels = [&](const QImage &frame) {
        int n = 0;
        for (int y = arrow.top(); y <= arrow.bottom(); ++y) {
            for (int x = arrow.left(); x <= arrow.right(); ++x) {
                const QColor c = frame.pixelColor(x, y);
                n += c.red() > 120 && c.red() - c.blue() > 60 && c.green() > c.blue();
            }
        }
        return n;
    };
    QCOMPARE(warmPixels(readFrame(gl)), 0);
    GestureSwipeEvent swipe(QPointF(512, 384), QPointF(-1, 0), 0, 0);
    QApplication::sendEvent(w.view.get(), &swipe);
    QTest::qWait(50);
    QVERIFY(warmPixels(readFrame(gl)) > 0);
}

void TestSceneViewContents::editPanelBuiltOnce()
{
    Window w(true);
    QVERIFY(w.show());
    // Made on the polish, placed at the first opening.
    QVERIFY(!w.cropButton() && !w.rotButton());
    EdgePanel *right = w.panel(Qt::AlignRight);
    for (int i = 0; i < 2; ++i) {
        right->openPanel();
        right->closePanel();
    }
    QCOMPARE(sceneCount<CropButton>(w.view.get()), 1);
    QCOMPARE(sceneCount<RotButton>(w.view.get()), 1);
    auto *layout = static_cast<QGraphicsLinearLayout *>(right->contentPlane->layout());
    QVERIFY(layout);
    QCOMPARE(layout->orientation(), Qt::Vertical);
    QCOMPARE(layout->count(), 2);
    QCOMPARE(static_cast<QGraphicsLayoutItem *>(w.cropButton()), layout->itemAt(0));
    QCOMPARE(static_cast<QGraphicsLayoutItem *>(w.rotButton()), layout->itemAt(1));
    for (int i = 0; i < 2; ++i)
        QCOMPARE(layout->alignment(layout->itemAt(i)), Qt::AlignRight | Qt::AlignTop);
    qreal l, t, r, b;
    layout->getContentsMargins(&l, &t, &r, &b);
    QCOMPARE(QList<qreal>({l, t, r, b}), QList<qreal>({8, 14, 8, 14}));
    QCOMPARE(w.cropButton()->preferredHeight(), 30.0);
    QCOMPARE(w.cropButton()->mainIcon().cacheKey(), w.action("cropAction")->icon().cacheKey());
    // No stored choice: the largest-area crop.
    QCOMPARE(w.rotButton()->autocropMode, 1);
}

void TestSceneViewContents::editTooltips()
{
    Window w(true);
    QVERIFY(w.show());
    w.openEdit();
    const QString cropTip = w.action("cropAction")->toolTip();
    QVERIFY(cropTip.contains("<b>Crop or Extend</b> image"));
    QVERIFY(cropTip.contains("Draw Crop Rectangle"));
    QVERIFY(cropTip.contains(">C<"));
    const QString rotTip = w.action("rotate90Action")->toolTip();
    QVERIFY(rotTip.contains("<b>Rotate</b> image"));
    QVERIFY(rotTip.contains(QKeySequence(Qt::Key_R).toString(QKeySequence::NativeText) + "," +
                            QKeySequence(Qt::SHIFT | Qt::Key_R).toString(QKeySequence::NativeText)));
    QVERIFY(rotTip.endsWith("<br>Shift | Right click: <b>opposite</b> direction"
                            "<br>Double click: <b>restore</b> angle"
                            "<br>Slide up|down: <b>precise</b> rotation"));
    QCOMPARE(w.rotButton()->mainToolTip, rotTip);
    QCOMPARE(w.rotButton()->toolTip(), rotTip);
}

void TestSceneViewContents::rotateShiftIconIsMirrored()
{
    Window w(true);
    QVERIFY(w.show());
    w.openEdit();
    const QImage normal = iconImage(w.rotButton()->mainIcon());
    const QImage shifted = iconImage(w.rotButton()->shiftHeldIcon());
    QVERIFY(normal != shifted);
    QCOMPARE(shifted, normal.mirrored(true, false));
    for (int y = 0; y < normal.height(); ++y) {
        for (int x = 0; x < normal.width(); ++x)
            QCOMPARE(shifted.pixel(x, y), normal.pixel(normal.width() - 1 - x, y));
    }
}

void TestSceneViewContents::cropClickReports()
{
    Window w(true);
    QVERIFY(w.show());
    QVERIFY(w.load(wide));
    w.openEdit();
    // The panel's content takes no input while it slides in.
    QTRY_VERIFY(w.panel(Qt::AlignRight)->contentPlane->interactive);
    CropButton *crop = w.cropButton();
    QSignalSpy clicked(crop, &CropButton::clicked);
    const QPointF inside = crop->boundingRect().center();
    SceneEvents::hoverEnter(crop, inside);
    SceneEvents::press(crop, inside);
    SceneEvents::release(crop, inside);
    QCOMPARE(clicked.count(), 1);
}

void TestSceneViewContents::orientationMarkerFollowsLoads()
{
    const QString dir = TestSupport::makeTempDir();
    const QString turned = dir + "/turned.jpg";
    const QString upright = dir + "/upright.jpg";
    QVERIFY(ExifJpeg::write(turned, 64, 32, 6));
    QVERIFY(ExifJpeg::write(upright, 64, 32, 1));
    Window w(true);
    QVERIFY(w.show());
    w.openEdit();
    RotButton *rot = w.rotButton();
    QVERIFY(w.load(turned));
    QTRY_VERIFY(rot->isMarkerShown());
    EdgePanel *right = w.panel(Qt::AlignRight);
    // A button that changes its size places the panels again.
    const QRectF placed = right->geometry();
    right->setGeometry(QRectF(0, 0, 10, 10));
    rot->setOrientation(1);
    QTRY_COMPARE(right->geometry(), placed);

    QSignalSpy started(w.provider, &ImageProvider::loadStarted);
    bool hiddenAtStart = false;
    QObject::connect(w.provider, &ImageProvider::loadStarted, rot,
                     [&](const QString &) { hiddenAtStart = !rot->isMarkerShown(); });
    QVERIFY(w.load(upright));
    QVERIFY(started.count() > 0);
    QVERIFY(hiddenAtStart);
    QVERIFY(!rot->isMarkerShown());
}

void TestSceneViewContents::applyOrientationRowStartsTheTask()
{
    const QString path = TestSupport::makeTempDir() + "/turn.jpg";
    QVERIFY(ExifJpeg::write(path, 64, 32, 6));
    Window w(true);
    QVERIFY(w.show());
    w.openEdit();
    QVERIFY(w.load(path));
    RotButton *rot = w.rotButton();
    QTRY_VERIFY(rot->isMarkerShown());
    // The layout grows the button for the marker in a later pass.
    QTRY_COMPARE(rot->size().height(), rot->effectiveSizeHint(Qt::PreferredSize).height());
    QStringList rows;
    rot->execMenu = [&rows](PopupMenu &menu, QPointF) {
        for (QAction *a : menu.actions())
            rows << a->text();
        if (!menu.actions().isEmpty())
            menu.actions().first()->trigger();
    };
    // The marker sits in the bottom right corner.
    const QPointF marker(rot->size().width() - 4, rot->size().height() - 4);
    SceneEvents::hoverEnter(rot, marker);
    SceneEvents::press(rot, marker);
    SceneEvents::release(rot, marker);
    QCOMPARE(rows, QStringList({"Apply Orientation"}));
    QVERIFY(!w.provider->loader->waitTaskOf(path).expired());
    QTRY_VERIFY_WITH_TIMEOUT(w.provider->loader->waitTaskOf(path).expired(), Patience);
}

void TestSceneViewContents::browsePanelBuiltOnce()
{
    Window w(true);
    QVERIFY(w.show());
    QVERIFY(!w.strip());
    EdgePanel *top = w.panel(Qt::AlignTop);
    for (int i = 0; i < 2; ++i) {
        top->openPanel();
        top->closePanel();
    }
    QCOMPARE(sceneCount<HeaderThumbs>(w.view.get()), 1);
    auto *layout = static_cast<QGraphicsLinearLayout *>(top->contentPlane->layout());
    QVERIFY(layout);
    QCOMPARE(layout->orientation(), Qt::Horizontal);
    QCOMPARE(layout->count(), 2);
    auto *history = dynamic_cast<HistoryButtons *>(layout->itemAt(0));
    QVERIFY(history);
    QVERIFY(top->contentPlane->isAncestorOf(history));
    HBox *box = w.browseBox();
    QCOMPARE(box->firstItem, static_cast<QGraphicsLayoutItem *>(w.strip()));
    auto *tab = dynamic_cast<TabItem *>(box->secondItem);
    QVERIFY(tab);
    qreal l, t, r, b;
    layout->getContentsMargins(&l, &t, &r, &b);
    QCOMPARE(QList<qreal>({l, t, r, b}), QList<qreal>({14, 8, 14, 8}));

    QCOMPARE(w.strip()->actions(),
             QList<QAction *>({w.action("prevAction"), w.action("nextAction"), w.action("openAction")}));
    // The same rows as the Browse bar's tab: Open With, Share, Reveal, Delete.
    TabItem *barTab = nullptr;
    for (QGraphicsItem *item : w.view->graphicsScene()->items()) {
        if (auto *other = dynamic_cast<TabItem *>(item); other && other != tab)
            barTab = other;
    }
    QVERIFY(barTab);
    const QList<QAction *> rows = tab->fileMenuActions();
    QCOMPARE(rows, barTab->fileMenuActions());
    QCOMPARE(rows.size(), 4);
    QVERIFY(dynamic_cast<OpenWithMenuItemAction *>(rows[0]));
    QVERIFY(dynamic_cast<UploadersMenuItemAction *>(rows[1]));
    QCOMPARE(rows[2]->text(), QStringLiteral("Show in File Manager"));
    QCOMPARE(rows[3]->text(), QStringLiteral("Delete"));
    QVERIFY(tab->actions().contains(w.action("openAction")));
}

void TestSceneViewContents::browseStripGetsTheFolder_data()
{
    QTest::addColumn<bool>("openFirst");
    QTest::newRow("The panel opened before the folder was read gets its listing") << true;
    QTest::newRow("The panel opened after the listing arrived gets it too") << false;
}

void TestSceneViewContents::browseStripGetsTheFolder()
{
    QFETCH(bool, openFirst);
    const QString folder = TestSupport::makeTempDir();
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        QVERIFY(!writeImage(folder, QLatin1String(name), 32, 24).isEmpty());
    Window w(true);
    QVERIFY(w.show());
    if (openFirst)
        w.openBrowse();
    QVERIFY(w.load(QDir(folder).filePath("c.jpg")));
    QTRY_COMPARE_WITH_TIMEOUT(w.provider->count(), 4, Patience);
    if (!openFirst)
        w.openBrowse();
    ThumbsItem *thumbs = w.strip()->thumbs;
    QTRY_COMPARE(thumbs->cells.size(), 4);
    QTRY_COMPARE(thumbs->selectedIndex, 2);
}

void TestSceneViewContents::stripSelectionLoads()
{
    Window w(true);
    QVERIFY(w.show());
    QVERIFY(w.load(QDir(fifty).filePath("f00.jpg")));
    QTRY_COMPARE_WITH_TIMEOUT(w.provider->count(), 50, Patience);
    w.openBrowse();
    QVERIFY((*w.strip()->selectCallbackSlot)(3));
    QTRY_VERIFY_WITH_TIMEOUT(w.idle() && w.provider->index() == 3, Patience);
    QCOMPARE(w.provider->filename(), QStringLiteral("f03.jpg"));
    QTRY_COMPARE(w.strip()->thumbs->selectedIndex, 3);
}

void TestSceneViewContents::unreadableFolderNoticeAtEveryOpening()
{
    const QString locked = TestSupport::makeTempDir();
    QVERIFY(!writeImage(locked, QStringLiteral("l1.jpg"), 64, 48).isEmpty());
    const QString lockedPath = QDir::toNativeSeparators(QDir(locked).absolutePath());
    FolderAccess::setReadableProbe([lockedPath](const QString &path) {
        return QDir::toNativeSeparators(QDir(path).absolutePath()) != lockedPath;
    });
    Window w(true);
    QVERIFY(w.show());
    QVERIFY(w.load(QDir(locked).filePath(QStringLiteral("l1.jpg"))));
    QVERIFY(!w.provider->isDirReadable());
    InfoItem *info = InfoItem::instance();
    const auto clear = [info] {
        for (int i = 0; i < 20 && info->state != InfoItem::Closed && !info->html().isEmpty(); ++i)
            info->closeClicked();
    };
    const QString notice = Notices::sandboxInfo(w.provider->dirname());
    EdgePanel *top = w.panel(Qt::AlignTop);
    for (int i = 0; i < 2; ++i) {
        clear();
        top->openPanel();
        QCOMPARE(info->html(), notice);
        top->closePanel();
    }
    clear();
    SettingsClass().setValue(QStringLiteral("sandboxInfo"), true);
    top->openPanel();
    QVERIFY(info->html() != notice || info->state == InfoItem::Closed);
    FolderAccess::setReadableProbe({});
}

void TestSceneViewContents::peekFollowsHover()
{
    Window w(true);
    QVERIFY(w.show());
    QVERIFY(w.load(QDir(fifty).filePath("f00.jpg")));
    QTRY_COMPARE_WITH_TIMEOUT(w.provider->count(), 50, Patience);
    EdgePanel *top = w.panel(Qt::AlignTop);
    QCOMPARE(top->trackHoverHandler(10 / 49.0), 10 / 49.0);
    PeekThumb *peek = w.peek();
    QVERIFY(peek);
    QVERIFY(!peek->isVisible());
    QTest::qWait(150);
    QVERIFY(!peek->isVisible());
    QTRY_VERIFY(peek->isVisible());
    QCOMPARE(peek->shownTitle(), QStringLiteral("f10.jpg"));
    QCOMPARE(peek->shownNumber(), 11);

    // Visible: the next hover updates at the shorter pace.
    QCOMPARE(top->trackHoverHandler(20 / 49.0), 20 / 49.0);
    QCOMPARE(peek->shownNumber(), 11);
    QTRY_COMPARE_WITH_TIMEOUT(peek->shownNumber(), 21, 250);
    QCOMPARE(peek->shownTitle(), QStringLiteral("f20.jpg"));
    // Nothing was loaded by hovering.
    QCOMPARE(w.provider->index(), 0);

    top->trackLeaveHandler();
    QVERIFY(peek->isVisible());
    QCoreApplication::processEvents();
    QTRY_VERIFY_WITH_TIMEOUT(!peek->isVisible(), 50);
}

void TestSceneViewContents::peekHiddenByPress()
{
    Window w(true);
    QVERIFY(w.show());
    QVERIFY(w.load(QDir(fifty).filePath("f00.jpg")));
    QTRY_COMPARE_WITH_TIMEOUT(w.provider->count(), 50, Patience);
    EdgePanel *top = w.panel(Qt::AlignTop);
    top->trackHoverHandler(0.5);
    PeekThumb *peek = w.peek();
    QTRY_VERIFY(peek->isVisible());
    QTest::mousePress(w.view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(512, 600));
    QVERIFY(!peek->isVisible());
    QTest::mouseRelease(w.view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(512, 600));
    // A hover that comes back shows it again; the wheel hides it too.
    top->trackHoverHandler(0.5);
    QTRY_VERIFY(peek->isVisible());
    QWheelEvent wheel(QPointF(512, 600), w.view->viewport()->mapToGlobal(QPoint(512, 600)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.view->viewport(), &wheel);
    QVERIFY(!peek->isVisible());
}

void TestSceneViewContents::trackPressDragRelease()
{
    Window w(true);
    QVERIFY(w.show());
    QVERIFY(w.load(QDir(fifty).filePath("f00.jpg")));
    QTRY_COMPARE_WITH_TIMEOUT(w.provider->count(), 50, Patience);
    EdgePanel *top = w.panel(Qt::AlignTop);
    ImageWorker *worker = w.provider->loader->imageWorker();

    QCOMPARE(top->trackPressHandler(0.5), 25.0 / 49);
    QTRY_VERIFY_WITH_TIMEOUT(w.idle() && w.provider->index() == 25, Patience);
    QCOMPARE(w.provider->filename(), QStringLiteral("f25.jpg"));

    // A fast drag: every step within the rest delay; only where it rests is decoded.
    const int before = worker->decodeCount();
    double last = 0;
    for (int i = 26; i <= 40; ++i)
        last = top->trackDragHandler(i / 49.0);
    QCOMPARE(last, 40.0 / 49);
    QTRY_VERIFY_WITH_TIMEOUT(w.idle() && w.provider->index() == 40, Patience);
    QTest::qWait(200);
    QVERIFY(w.idle());
    // The image where it rests, and at most its neighbour preloaded.
    QVERIFY2(worker->decodeCount() - before <= 2,
             qPrintable(QString::number(worker->decodeCount() - before)));

    top->setEdgeAnimated(false);
    QCOMPARE(top->trackReleaseHandler(10 / 49.0), 10.0 / 49);
    QTRY_VERIFY_WITH_TIMEOUT(w.idle() && w.provider->index() == 10, Patience);
}

void TestSceneViewContents::trackOnShrunkFolder()
{
    Window w(true);
    QVERIFY(w.show());
    const QString folder = TestSupport::makeTempDir();
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg"})
        QVERIFY(!writeImage(folder, QLatin1String(name), 32, 24).isEmpty());
    QVERIFY(w.load(QDir(folder).filePath("a.jpg")));
    QTRY_COMPARE_WITH_TIMEOUT(w.provider->count(), 3, Patience);
    EdgePanel *top = w.panel(Qt::AlignTop);
    QCOMPARE(top->trackPressHandler(0), 0.0);
    // Files go while the grip is held: one image left.
    QVERIFY(QFile::remove(QDir(folder).filePath("b.jpg")));
    QVERIFY(QFile::remove(QDir(folder).filePath("c.jpg")));
    QTRY_COMPARE_WITH_TIMEOUT(w.provider->count(), 1, Patience);
    const QString shown = w.provider->filename();
    QCOMPARE(top->trackDragHandler(0.9), 0.0);
    QCOMPARE(top->trackReleaseHandler(0.9), 0.0);
    QTest::qWait(150);
    QCOMPARE(w.provider->filename(), shown);
}

void TestSceneViewContents::trackRefusedGestureAsksOnce()
{
    Window w(true);
    QVERIFY(w.show());
    QVERIFY(w.load(QDir(fifty).filePath("f00.jpg")));
    QTRY_COMPARE_WITH_TIMEOUT(w.provider->count(), 50, Patience);
    EdgePanel *top = w.panel(Qt::AlignTop);
    top->setEdgeStrength(0);
    Refuser refuser;
    const Fn<bool()> kept = w.provider->guard;
    w.provider->guard = Fn<bool()>::bind<&Refuser::allow>(&refuser);
    QCOMPARE(top->trackPressHandler(0.5), 0.0);
    for (int i = 26; i <= 40; ++i)
        QCOMPARE(top->trackDragHandler(i / 49.0), 0.0);
    QTest::qWait(150);
    QCOMPARE(top->trackReleaseHandler(0.8), 0.0);
    QCOMPARE(refuser.asked, 1);
    QCOMPARE(w.provider->index(), 0);
    w.provider->guard = kept;
}

QTEST_MAIN(TestSceneViewContents)
#include "tst_sceneviewcontents.moc"
