#include "view/SceneView.h"

#include "app/GestureEvents.h"
#include "app/LogCategories.h"
#include "app/Settings.h"
#include "crop/CropButton.h"
#include "crop/CropHelper.h"
#include "crop/RotButton.h"
#include "gl/GLInfo.h"
#include "gl/GraphicsScene.h"
#include "gl/ImageItemGL.h"
#include "gl/LogoItemGL.h"
#include "gl/PanZoom.h"
#include "items/CurrentFile.h"
#include "items/EdgePanel.h"
#include "items/IconFactory.h"
#include "items/InfoItem.h"
#include "items/PopupMenu.h"
#include "items/ToolTipEvent.h"
#include "loading/ImageProvider.h"
#include "view/GLCheck.h"
#include "view/OptsMediator.h"
#include "view/TaskAutoRot.h"
#include "view/WindowBackground.h"
#include "view/WindowMovie.h"
#include "view/WindowNavigation.h"
#include "view/WindowNotices.h"
#include "view/WindowPanels.h"
#include "view/WindowPut.h"
#include "view/WindowSettings.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGLWidget>
#include <QMessageBox>
#include <QPainter>
#include <QTimer>
#include <QtConcurrent>
#include <QTimerEvent>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {
// How long a window with a software GL driver waits for a decoding picture before its HUD.
constexpr int pictureHoldMs = 500;

QAction *namedAction(const char *name, QObject *parent, const QString &text = QString())
{
    auto *action = new QAction(text, parent);
    action->setObjectName(QLatin1String(name));
    return action;
}

// The window's viewport before its GL one: the frames put on its window stay, as nothing paints
// over them, and the X server keeps them under the GL window that replaces it.
class PutViewport : public QWidget
{
public:
    PutViewport()
    {
        setAttribute(Qt::WA_NativeWindow);
        setAttribute(Qt::WA_PaintOnScreen);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    QPaintEngine *paintEngine() const override { return nullptr; }
};

qint64 monotonicNs()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.nsecsElapsed();
}
} // namespace

SceneView::SceneView(ImageProvider *provider, int width, int height, QAction *optionsAction,
                     QAction *bgAction, QWidget *parent)
    : SceneView(provider, width, height, optionsAction, bgAction, ViewportLater{}, parent)
{
    takeViewport(makeViewport());
}

QGLWidget *SceneView::makeViewport()
{
    return new QGLWidget(QGLFormat(QGL::NoDepthBuffer));
}

void SceneView::takeViewport(QGLWidget *glViewport)
{
    setViewport(glViewport);
    viewport()->setAttribute(Qt::WA_AcceptTouchEvents);
}

void SceneView::takeViewportAfterFirstFrame(std::function<QGLWidget *()> makeGL)
{
    laterViewport = std::move(makeGL);
    setViewport(new PutViewport);
    setAttribute(Qt::WA_NoSystemBackground);
}

// The GL viewport's window keeps what the plain one shows until its first GL frame.
void SceneView::takeLaterViewport()
{
    if (!laterViewport)
        return;
    QGLWidget *gl = std::exchange(laterViewport, nullptr)();
    // Its window at its size in the view before its context is first made current (a widget not
    // shown keeps its window's size to itself): a software driver draws at the size it first
    // sees, and the black frame that makes it look again would cover the picture.
    gl->windowHandle()->resize(viewport()->size());
    checkOpenGL(gl);
    windowFrameFill.waitForFinished();
    WindowPut::wait(std::exchange(windowFramePut, 0u)); // the plain viewport's window goes
    setAttribute(Qt::WA_NoSystemBackground, false);
    takeViewport(gl);
    SettingsClass settings;
    scene->initGL(settings);
    if (imageItem)
        imageItem->uploadAtFirstDraw = drawsInSoftware();
    viewport()->update();
}

// Only frames put straight from the picture's pixels: the viewport has no GL yet.
bool SceneView::paintBeforeGL()
{
    if (!std::exchange(firstFramePainted, true)) {
        if (!(hasPictureToShow() && putPictureOnWindow()) && !holdForPicture() && canPutOnWindow())
            putOnWindow(FImage(), QPoint());
    } else if (holdingForPicture && !pictureDecoding()) {
        holdingForPicture = false;
        putPictureOnWindow();
    }
    // Making the GL viewport holds this thread for some 20 ms: not while the window shows its
    // background and waits for the picture or its early look, which would wait for it.
    if (!holdingForPicture || (imageItem && imageItem->hasEarlyLook()))
        QTimer::singleShot(0, this, &SceneView::takeLaterViewport);
    return true;
}

SceneView::SceneView(ImageProvider *provider, int width, int height, QAction *optionsAction,
                     QAction *bgAction, ViewportLater, QWidget *parent)
    : QGraphicsView(parent)
    , provider(provider)
    , simpleProvider(std::make_unique<SimpleProvider>(provider))
    , cycleFitAction(namedAction("cycleFitAction", this))
    , freeModeAction(namedAction("freeModeAction", this))
    , fitModeAction(namedAction("fitModeAction", this))
    , fillModeAction(namedAction("fillModeAction", this))
    , fitModeGroup(new QActionGroup(this))
    , fitWindowAction(namedAction("fitWindowAction", this))
    , zoom100Action(namedAction("zoom100Action", this))
    , prevAction(namedAction("prevAction", this))
    , nextAction(namedAction("nextAction", this))
    , backAction(namedAction("backAction", this, tr("back")))
    , forwAction(namedAction("forwAction", this))
    , bgAction(bgAction)
    , optionsAction(optionsAction)
    , openAction(namedAction("openAction", this, tr("Open...")))
    , cdUpAction(namedAction("cdUpAction", this, tr("Up one folder")))
    , rotate90Action(namedAction("rotate90Action", this))
    , cropAction(namedAction("cropAction", this))
    , saveAction(namedAction("saveAction", this))
    , alwaysFitAction(namedAction("alwaysFitAction", this))
{
    provider->attachWindow(this, Fn<bool()>::bind<&SceneView::canClose>(this),
                           [this](const QString &path) { return ITaskWeak(savingQueue.find(path)); });
    optsMediator = new OptsMediator(this, this);
    clock = monotonicNs;
    rotate90Action->setData(false);

    setStyleSheet(QStringLiteral("QGraphicsView{background-color: black;}"));
    setFrameStyle(0);
    setWindowTitle(QCoreApplication::applicationName());
    setMinimumHeight(100);
    // The GL layer is redrawn whole each frame; a partial HUD repaint over a swapped buffer
    // flickers on drivers that do not keep the back buffer.
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setOptimizationFlag(QGraphicsView::DontSavePainterState);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // The file menus' rows and commands act on this window's current file.
    CurrentFile::install(simpleProvider.get());
    simpleProvider->written = [this](const QString &path) { onFileWritten(path); };
    initPlacement(width, height);

    scene = new GraphicsScene(this);
    setScene(scene);
    // Set before any item: a scene without a rectangle of its own grows over its items' bounds,
    // and the picture would be placed in that before the window has its size.
    scene->setSceneRect(0, 0, size().width(), size().height());
    scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    scene->setStickyFocus(true);

    // The navigation follows the model's loads at once: what a load reaches exists before it.
    notices = std::make_unique<WindowNotices>(provider, this);
    movie = std::make_unique<WindowMovie>(*this, provider, scene, this);
    background = std::make_unique<WindowBackground>(*this, scene, this);
    panels = std::make_unique<WindowPanels>(*this, provider, simpleProvider.get(), scene, this);
    navigation = std::make_unique<WindowNavigation>(*this, provider, prevAction, nextAction, this);
    connect(panels.get(), &WindowPanels::browseOpened, notices.get(), [this] {
        if (!navigation->isFirstLoadPending())
            notices->offerSandboxInfo();
    });
    connect(InfoItem::instance(), &InfoItem::linkActivated, optsMediator, &OptsMediator::onInfoLinkActivated);
    // Shift released in another program's window never reaches this one.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            setShiftLook(false);
    });
}

SceneView::~SceneView()
{
    // The editor holds the image item and the window's services: it goes before them.
    delete cropHelper;
    cropHelper = nullptr;
    stopBackgroundWork();
    windowFrameFill.waitForFinished();
    provider->detachWindow(this);
    if (CurrentFile::installed() == simpleProvider.get())
        CurrentFile::install(nullptr);
    // The Browse bar reads the narrow model, which goes before the scene does.
    panels.reset();
    background.reset();
}

void SceneView::setClock(Clock now)
{
    clock = now ? std::move(now) : monotonicNs;
}

bool SceneView::canClose()
{
    return !isCropRunning() || cropHelper->askSaveChanges();
}

bool SceneView::event(QEvent *e)
{
    const QEvent::Type type = e->type();
    if (type == GestureScrollEvent::eventType() || type == GestureSwipeEvent::eventType() ||
        type == GestureDoubleTapEvent::eventType()) {
        QCoreApplication::sendEvent(scene, e);
        return true;
    }
    watchShift(e);
    switch (type) {
    case QEvent::Wheel:
        // Nothing in the scene took the wheel: it browses.
        wheelFallback(static_cast<QWheelEvent *>(e));
        break;
    case QEvent::Show:
        shown = true;
        placeAgainWhenFramed();
        background->windowShown();
        break;
    case QEvent::WindowActivate:
        // The program's application objects send commands and Escape to the active window; a
        // plain QApplication has nowhere to keep it.
        if (qApp->metaObject()->indexOfSlot("setActiveView(QWidget*)") >= 0)
            QMetaObject::invokeMethod(qApp, "setActiveView", Q_ARG(QWidget *, this));
        break;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent *>(e)->key() == Qt::Key_Tab && !scene->focusItem()) {
            // Tab is a modifier of the arrow keys here, never focus traversal.
            if (!static_cast<QKeyEvent *>(e)->isAutoRepeat()) {
                tabHeld = true;
                tabAlone = true;
            }
            return true;
        }
        break;
    case QEvent::ContextMenu:
        if (cropContextMenu(static_cast<QContextMenuEvent *>(e)))
            return true;
        contextMenu(static_cast<QContextMenuEvent *>(e));
        break;
    case QEvent::WindowStateChange: {
        const Qt::WindowStates old = static_cast<QWindowStateChangeEvent *>(e)->oldState();
        if (old & Qt::WindowFullScreen)
            background->setFullScreen(false);
        else if (windowState() & Qt::WindowFullScreen)
            background->setFullScreen(true);
        break;
    }
    case QEvent::Polish:
        polish();
        break;
    default:
        break;
    }
    return QGraphicsView::event(e);
}

bool SceneView::viewportEvent(QEvent *e)
{
    // Queued, it runs once this paint is done, outside it: the first image's set-up may ask the
    // user something.
    if (e->type() == QEvent::Paint && std::exchange(firstLoadAfterPaint, false))
        QTimer::singleShot(0, navigation.get(), &WindowNavigation::finishFirstLoad);
    switch (e->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return touchEvent(static_cast<QTouchEvent *>(e));
    case QEvent::MouseButtonPress:
        navigation->hidePeek();
        break;
    case QEvent::Wheel:
        navigation->hidePeek();
        askWheelBinding();
        break;
    default:
        if (e->type() == ToolTipEvent::eventType())
            return viewportToolTip(e);
        break;
    }
    if (e->type() == QEvent::Paint && laterViewport)
        return paintBeforeGL();
    if (e->type() == QEvent::Paint && !std::exchange(firstFramePainted, true)) {
        renewDrawable();
        if (hasPictureToShow()) {
            if (!putPictureOnWindow())
                paintPictureAlone();
            return true;
        }
        if (holdForPicture())
            return true;
    } else if (e->type() == QEvent::Paint && holdingForPicture) {
        if (pictureDecoding())
            return true;
        holdingForPicture = false;
        if (putPictureOnWindow())
            return true;
    }
    const bool handled = QGraphicsView::viewportEvent(e);
    if (e->type() == QEvent::Paint) {
        windowFrameFill.waitForFinished();
        WindowPut::wait(std::exchange(windowFramePut, 0u));
        windowFrame = QImage(); // the GL frames draw from here on
        if (imageItem)
            imageItem->uploadAtFirstDraw = false;
    }
    // The viewport's painter swaps the buffers when it ends, within the paint event.
    if (e->type() == QEvent::Paint && std::exchange(traceNextFrame, false))
        StartTrace::mark("frame swapped");
    return handled;
}

// Mesa's software drivers learn the window's size at the first swap: the first frame would be
// drawn at the size the viewport had when its context was first used, in a corner of the window.
// A black frame swapped first, on a window still black, makes them look.
void SceneView::renewDrawable()
{
    auto *gl = qobject_cast<QGLWidget *>(viewport());
    if (!gl)
        return;
    gl->makeCurrent();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    gl->swapBuffers();
}

// A software rasteriser compiles a program at its first use, one for each kind of HUD paint:
// the window's first frame, when it has a picture, shows the picture alone, and the HUD follows in
// the next.
void SceneView::paintPictureAlone()
{
    {
        QPainter painter(viewport());
        scene->paintGLLayer(&painter);
    }
    if (traceNextFrame)
        StartTrace::mark("frame swapped", "the picture alone");
    viewport()->update();
}

// Even the picture's own program takes a software driver a tenth of a second to compile at its
// first draw. A picture drawn one texel per pixel (unscaled, or its copy for the screen) goes on
// the window straight from its pixels, the same the GL frames that follow show.
bool SceneView::putPictureOnWindow()
{
    QPoint at;
    const FImage picture = canPutOnWindow() ? imageItem->exactPixels(&at) : FImage();
    if (picture.isNull() || !putOnWindow(picture, at))
        return false;
    if (traceNextFrame)
        StartTrace::mark("frame put on the window", "the picture alone");
    viewport()->update();
    return true;
}

// The background with picture over it (none when null) at at. A pending put returns before the
// server has read the frame: the main thread goes on to the picture meanwhile.
bool SceneView::putOnWindow(const FImage &picture, QPoint at, bool pending)
{
    // The background's frame, put while the picture decodes, is filled again for the picture:
    // a new frame of the window's size would cost its page faults on the way to the picture.
    windowFrameFill.waitForFinished();
    WindowPut::wait(std::exchange(windowFramePut, 0u));
    if (windowFrame.size() != viewport()->size())
        windowFrame = WindowPut::frame(viewport()->size());
    const QRgb background = scene->plainBackground().rgb();
    windowFrame.fill(background);
    // 24-bit pictures only: the GL frames blend others' alpha over the background.
    if (!picture.isNull() && !FImage::copy24Into(picture, &windowFrame, at))
        return false;
    const QRect placed =
        picture.isNull() ? QRect() : QRect(at, QSize(int(picture.width()), int(picture.height())));
    if (!WindowPut::putOver(viewport()->winId(), windowFrame, placed, background,
                            pending ? &windowFramePut : nullptr))
        return false;
    ++framesPut;
    return true;
}

// A fresh frame of the window's size costs its first put 15 ms of page faults, in the server as it
// reads the frame and in this process as it fills it. Both happen while the window is built, from
// the polish's start: the server writes the frame, then a pool thread fills it.
void SceneView::allocateWindowFrame()
{
    if (!drawsInSoftware() || !windowFrame.isNull())
        return;
    windowFrame = WindowPut::frame(size());
    const unsigned warming = WindowPut::warm(windowFrame);
    auto *pixels = reinterpret_cast<QRgb *>(windowFrame.bits());
    const qsizetype count = windowFrame.sizeInBytes() / qsizetype(sizeof(QRgb));
    windowFrameFill = QtConcurrent::run([warming, pixels, count] {
        WindowPut::wait(warming);
        std::fill_n(pixels, count, qRgb(0, 0, 0));
    });
}

void SceneView::prepareWindowFrame()
{
    if (canPutOnWindow())
        return;
    windowFrameFill.waitForFinished();
    windowFrame = QImage(); // no put will come
}

bool SceneView::hasPictureToShow() const
{
    return imageItem && (imageItem->hasImage() || imageItem->hasPreview());
}

bool SceneView::pictureDecoding() const
{
    return imageItem && !imageItem->hasImage() && provider->isLoading();
}

bool SceneView::drawsInSoftware() const
{
    return (laterViewport || GLTools::isSoftwareRenderer()) && viewport()->devicePixelRatioF() == 1;
}

bool SceneView::canPutOnWindow() const
{
    return imageItem && drawsInSoftware() && scene->plainBackground().isValid();
}

// The HUD's first frame takes a software driver a fifth of a second of program compiles, and a
// picture that comes meanwhile waits for it: while the picture decodes, the window shows its
// early look or its background put straight on it, and the picture the same way once it comes.
bool SceneView::holdForPicture()
{
    if (!provider->isLoading() || !canPutOnWindow())
        return false;
    QPoint at;
    const FImage look = imageItem->hasEarlyLook() ? imageItem->exactPixels(&at) : FImage();
    if (!putOnWindow(look, at, true))
        return false;
    holdingForPicture = true;
    QTimer::singleShot(pictureHoldMs, this, [this] {
        if (std::exchange(holdingForPicture, false))
            viewport()->update();
    });
    return true;
}

void SceneView::setEarlyLook(const QFuture<EarlyLook> &look)
{
    if (look.isCanceled())
        return; // none was started
    connect(&earlyLook, &QFutureWatcherBase::finished, this, &SceneView::onEarlyLook, Qt::UniqueConnection);
    earlyLook.setFuture(look);
}

void SceneView::onEarlyLook()
{
    const EarlyLook look = earlyLook.result();
    // Lets go of the picture; the empty future's own finish comes to nobody.
    earlyLook.disconnect(this);
    earlyLook.setFuture(QFuture<EarlyLook>());
    if (look.picture.isNull() || !imageItem || imageItem->hasImage() || !provider->isLoading() ||
        QFileInfo(look.path).absoluteFilePath() != QFileInfo(provider->filepath()).absoluteFilePath())
        return;
    imageItem->setEarlyLook(look.picture, look.fullSize);
    if (!holdingForPicture || !putPictureOnWindow())
        viewport()->update();
}

bool SceneView::cropContextMenu(QContextMenuEvent *e)
{
    if (!isCropRunning() || !cropHelper->isOverlayVisible())
        return false;
    // A drawn crop keeps every menu from the window, also one the editor did not take.
    const bool drawing = cropHelper->drawingCrop();
    QCoreApplication::sendEvent(cropHelper, e);
    return drawing || e->isAccepted();
}

void SceneView::contextMenu(QContextMenuEvent *e)
{
    // The image has the file menu; the logo has none; the window's is for the empty area.
    if (panZoom && panZoom->opacity() > 0 && panZoom->isMouseOverContent()) {
        fileMenu();
        return;
    }
    if ((logo && logo->isUnderMouse()) || background->isPanelUnderMouse())
        return;
    windowMenu(e);
}

void SceneView::fileMenu()
{
    contextMenuOpen = true;
    PopupMenu::execActions({openWithAction, shareAction, revealAction, deleteAction},
                           panels->browsePanel()->palette(), QCursor::pos());
    contextMenuOpen = false;
}

void SceneView::windowMenu(QContextMenuEvent *e)
{
    PopupMenu menu(hudPalette, Qt::AlignTop, nullptr);
    menu.addAction(bgAction);
    menu.addAction(optionsAction);
    if (isFullScreen()) {
        menu.addSeparator();
        QAction *close =
            menu.addAction(IconFactory::icon(IconKind::Close16, QColor("#ffffff")), tr("Close Lumovira"));
        close->setToolTip(tr("<b>Close</b> the application.<br><i>Will open in Fullscreen next "
                             "time.</i>"));
        connect(close, &QAction::triggered, this, &QWidget::close);
    }
    bgAction->setIconVisibleInMenu(true);
    optionsAction->setIconVisibleInMenu(true);
    // The background panel opens where the pointer is now.
    background->setMenuPoint(mapFromGlobal(QCursor::pos()));
    contextMenuOpen = true;
    menu.execAt(e->pos(), viewport(), nullptr);
    contextMenuOpen = false;
    bgAction->setIconVisibleInMenu(false);
    optionsAction->setIconVisibleInMenu(false);
}

void SceneView::timerEvent(QTimerEvent *e)
{
    if (windowTimerEvent(e))
        return;
    QGraphicsView::timerEvent(e);
}

void SceneView::checkOpenGL(QGLWidget *gl)
{
    const GLCheck::Result result = GLCheck::check(gl);
    if (result.kind == GLCheck::Result::GlewFailed) {
        QMessageBox::critical(nullptr, QStringLiteral("GLEW init Error:"), GLCheck::failureText(result),
                              QMessageBox::Ok);
        std::exit(1);
    }
    if (result.kind == GLCheck::Result::NoOpenGL21) {
        QMessageBox::critical(this, QStringLiteral("OpenGL:"),
                              tr("This application needs a OpenGL 2.1/Direct3D 9 class graphics "
                                 "card. Also, make sure you have the latest drivers!"),
                              QMessageBox::Ok);
        std::exit(1);
    }
}

void SceneView::polish()
{
    StartTrace::mark("polish: GL context and check");
    SettingsClass settings;
    background->load(settings);
    const bool fullScreen = WindowSettings::read(settings).fullscreen;
    if (laterViewport && !background->opts(fullScreen).imagepath.isEmpty())
        takeLaterViewport();
    else if (!laterViewport) {
        checkOpenGL(qobject_cast<QGLWidget *>(viewport()));
        scene->initGL(settings);
    }
    allocateWindowFrame();
    StartTrace::mark("polish: GL checked");
    buildCommands(settings);
    StartTrace::mark("polish: commands built");
    onScreenChange();
    // Before the image items: a load that finished already opens the side panels.
    panels->build(hudPalette, panelCommands());
    navigation->attachTrack(panels->browsePanel(), panels->sidePalette());
    buildImageItems(settings);
    panels->setPicture(imageItem, panZoom);
    background->setPicture(panZoom, logo, hudPalette);
    // With the image faded out, a double click beside the panel reaches the background.
    connect(scene, &GraphicsScene::backgroundDoubleClicked, this, &SceneView::onDblCicked);
    background->show(isFullScreen());
    buildEditAndBrowseCommands();
    panels->buildEditButtons();
    connect(panels->rotButton(), &RotButton::applayOrientation, this, &SceneView::applayOrientation);
    connect(panels->cropButton(), &CropButton::clicked, this, &SceneView::crop);
    connect(panels->rotButton(), &RotButton::rotStarted, this, &SceneView::rotatePreciseStarted);
    StartTrace::mark("polish: items built");

    panels->buildMessages();
    StartTrace::mark("polish: panels built");
    layoutHud();
    prepareWindowFrame();

    // Last, so that the window first shows in full screen with everything built.
    if (fullScreen)
        enterFullScreen();
}

void SceneView::applayOrientation()
{
    const ImageProvider::CurrentImage shown = provider->currentImage();
    const int orientation = TaskAutoRot::orientationOf(shown.image);
    // Orientation 1 needs no transformation; rewriting the file would only risk it.
    if (orientation == 1 || shown.path.isEmpty())
        return;
    auto *task =
        new TaskAutoRot(exif, shown.path, orientation, FnVariant::bind<&SceneView::onOrientationFailed>(this),
                        FnVariant::bind<&SceneView::onOrientationNotLossless>(this));
    savingQueue.add(task, shown.path);
}

void SceneView::onOrientationNotLossless(const QVariant &path)
{
    InfoItem::showInfo(tr("Cannot turn %1 without loss: its size is not a multiple of the JPEG block")
                           .arg(QFileInfo(path.toString()).fileName().toHtmlEscaped()),
                       QString(), path.toString());
}

void SceneView::onOrientationFailed(const QVariant &path)
{
    InfoItem::showInfo(tr("The orientation could not be applied to <b>%1</b>; the file is "
                          "unchanged.")
                           .arg(QFileInfo(path.toString()).fileName().toHtmlEscaped()),
                       QString(), path.toString());
}
