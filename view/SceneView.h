#pragma once
// The viewer's one window: a graphics view with an OpenGL viewport that owns the scene and its
// items, the commands, the save queue and the plug-in proxies, and wires the image model to
// the renderer and the HUD. One controller per concern (the panels, the navigation, the movie,
// the background, the notices) reaches it through the narrow interface it implements for that
// controller. Everything visible is built on the first polish event, after the OpenGL check.
#include "app/Edit.h"
#include "app/FImage.h"
#include "app/Metadata.h"
#include "app/SavingQueue.h"
#include "loading/EarlyLook.h"
#include "view/DefaultViewerCheck.h"
#include "view/IBackgroundView.h"
#include "view/ICropView.h"
#include "view/IMovieView.h"
#include "view/INavigationView.h"
#include "view/IPanelsView.h"
#include "view/SimpleProvider.h"
#include "view/TouchScroll.h"
#include "items/WheelSteps.h"

#include <QBasicTimer>
#include <QFutureWatcher>
#include <QImage>
#include <QGraphicsView>
#include <QPalette>
#include <QPoint>
#include <QPolygonF>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class AutoAction;
class CropHelper;
class EdgePanel;
class GraphicsScene;
class ImageItemGL;
class ImageProvider;
class LogoItemGL;
class OptsMediator;
class PanZoom;
class QAction;
class QActionGroup;
class QKeySequence;
class QSettings;
class QMimeData;
class QShortcut;
class QTouchEvent;
class QWheelEvent;
class SimpleItemGL;
class QGLWidget;
class WindowBackground;
class WindowMovie;
class WindowNavigation;
class WindowNotices;
class WindowPanels;
struct PanelCommands;

class SceneView : public QGraphicsView,
                  public ICropView,
                  public IPanelsView,
                  public INavigationView,
                  public IMovieView,
                  public IBackgroundView
{
    Q_OBJECT

public:
    SceneView(ImageProvider *provider, int width, int height, QAction *optionsAction, QAction *bgAction,
              QWidget *parent = nullptr);
    // Without its GL viewport until takeViewport() gives it one, before the window is shown: the
    // window is built while a software driver sets up the display for the viewport's GL context
    // (some 20 ms).
    struct ViewportLater
    {};
    SceneView(ImageProvider *provider, int width, int height, QAction *optionsAction, QAction *bgAction,
              ViewportLater, QWidget *parent = nullptr);
    static QGLWidget *makeViewport();
    void takeViewport(QGLWidget *glViewport);
    // Where GL is drawn in software: the window's first frame goes on its plain viewport straight
    // from the picture's pixels, and the GL viewport that makeGL makes replaces it after that
    // frame. A background picture, which only GL draws, takes the GL viewport before the window's
    // first frame instead.
    void takeViewportAfterFirstFrame(std::function<QGLWidget *()> makeGL);
    ~SceneView() override;

    ISimpleProvider *imageSource() const { return simpleProvider.get(); }
    GraphicsScene *graphicsScene() const { return scene; }
    bool isTabHeld() const { return tabHeld; }
    bool isContextMenuOpen() const override { return contextMenuOpen; }
    // The leave guard of the image model and of the close: true unless the running editor keeps
    // the image (the user stays, or a save that was asked for failed).
    bool canClose();

    // The crop and rotate editor, made on first use and kept (SceneViewEdit.cpp). Starts it
    // unless it runs; false when the editor went while it started (the window closed).
    bool activateCrop(bool startInCrop);
    bool isCropRunning() const;
    void deactivateCrop();

    // While pending, the first wheel over a shown image asks what the wheel should do; the
    // options mediator ends it for this run.
    void setWheelPromptPending(bool pending) { wheelPromptPending = pending; }
    // Starts a copy of the program per path and returns the paths that did not start; set by
    // the start-up code (dropped files beyond the first open in new windows).
    using Spawner = std::function<QStringList(const QStringList &)>;
    void setSpawner(Spawner spawn) { spawner = std::move(spawn); }
    // Monotonic nanoseconds for the timing of touch and wheel input; tests replace it.
    using Clock = std::function<qint64()>;
    void setClock(Clock now);
    // The desktop's file associations, for the default-viewer check; tests fake them.
    void setAssociations(Associations assoc);
    const Associations &fileAssociations() const;
    bool isWheelPromptPending() const { return wheelPromptPending; }
    // The window's position as recorded on its last move.
    QPoint windowPosition() const { return windowPos; }
    // Frames put on the window straight from the picture's pixels, not drawn with GL.
    int framesPutOnWindow() const { return framesPut; }
    // The first look at the picture the start opens, shown until the picture comes.
    void setEarlyLook(const QFuture<EarlyLook> &look);

    // What the crop editor asks of the window (SceneViewEdit.cpp; what other controllers answer
    // in SceneViewControllers.cpp).
    void addItem(QGraphicsItem *item) override;
    void addItemGL(SimpleItemGL *item) override;
    void setShortcutsEnabled(bool enabled) override;
    void setEditingFlag(bool editing) override;
    void hidePeekThumb() override;
    EdgePanel *browsePanel() const override;
    EdgePanel *viewPanel() const override;
    EdgePanel *editPanel() const override;
    QPolygonF panelSceneArea(EdgePanel *panel) const override;
    void setPanelDimmed(EdgePanel *panel, bool dimmed) override;
    void setPanelZValue(EdgePanel *panel, qreal z) override;
    std::pair<QPalette, QPalette> hudPalettes() const override;
    QGraphicsView *graphicsView() override { return this; }
    // Answered by the animation player's controller.
    void setMovieControlsSuppressed(bool on) override;
    std::vector<FImage> movieFrames() const override;

signals:
    void closing();
    // C pressed and released, without auto-repeats; the crop editor listens.
    void cropPress();
    void cropRelease();

public slots:
    // Invoked by name by the application object (SceneViewActions.cpp).
    void showOptions();
    void showAbout();
    void onDblCicked();
    void toggleFullScreen();
    void fitWindowToImage();
    void escPopup(bool isGuarded);
    void onScreenChange();
    // The rotate action's quarter turn, in the direction of its data; the rotate button's
    // precise rotation; the crop button's crop overlay (SceneViewEdit.cpp).
    void rotate90();
    void rotatePreciseStarted();
    void crop();
    void applayOrientation();
    // The background action: the background panel opens (WindowBackground).
    void showBgOptions();

private slots:
    void exitFullScreen();
    void enterFullScreen();

protected:
    bool event(QEvent *e) override;
    bool viewportEvent(QEvent *e) override;
    void timerEvent(QTimerEvent *e) override;
    // Keys, mouse, drags and drops, the wheel question and touch (SceneViewInput.cpp).
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    void moveEvent(QMoveEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void polish();
    void checkOpenGL(QGLWidget *gl);
    bool paintBeforeGL();
    void takeLaterViewport();
    void renewDrawable();
    void paintPictureAlone();
    bool putPictureOnWindow();
    // The image item has the picture or its preview; it waits for the picture the model decodes.
    bool hasPictureToShow() const;
    bool pictureDecoding() const;
    bool drawsInSoftware() const;
    bool canPutOnWindow() const;
    bool putOnWindow(const FImage &picture, QPoint at, bool pending = false);
    void allocateWindowFrame();
    void prepareWindowFrame();
    bool holdForPicture();
    void onEarlyLook();
    // Sizes and moves the window for content of width x height on a screen (-1 the primary).
    void placeWindow(int width, int height, int screenIndex, bool centre, bool keepAspect, int margin,
                     int padW, int padH);
    // Window placement, full screen, Escape and closing (SceneViewWindow.cpp).
    void initPlacement(int width, int height);
    void placeFirst();
    void placeAgainWhenFramed();
    void placeForImage();
    bool windowTimerEvent(QTimerEvent *e);
    // The Escape that e carries; the editor, while it runs, takes it first.
    void escPopup(QKeyEvent *e, bool isGuarded);
    bool waitForSaves();
    void closeWhenSaved();
    void saveSettings();
    void stopBackgroundWork();
    // The running editor's overlay takes the menu first; true when it kept it.
    bool cropContextMenu(QContextMenuEvent *e);
    void contextMenu(QContextMenuEvent *e);
    void windowMenu(QContextMenuEvent *e);
    // The file menu over the shown image.
    void fileMenu();
    void onOrientationFailed(const QVariant &path);
    void onOrientationNotLossless(const QVariant &path);
    // A save succeeded: the word of one that failed goes, with the notices about the file
    // (SceneViewEdit.cpp).
    void onFileWritten(const QString &path);

    // What the controllers ask of the window (SceneViewControllers.cpp).
    void addCommand(QAction *action) override;
    void layoutHud() override;
    QSize viewSize() const override;
    bool inFullScreen() const override;
    QWidget *windowWidget() override { return this; }
    void pictureLeaving() override;
    void pictureArrived(const FImage &image) override;
    bool holdFirstLoad() override;
    void firstLoadFinished() override;
    bool showFirstFrame() override;
    bool showLastFrame() override;
    void browseDenied() override;
    bool editorTakesClicks() const override;

    // Input (SceneViewInput.cpp).
    // Sends the key to the running editor, auto-repeats excepted.
    void forwardToCrop(QKeyEvent *e);
    // Save and rotate take their other meaning while Shift is held, and never longer.
    void setShiftLook(bool on);
    // An arrow while Tab is held toggles its panel; the Tab release then does nothing more.
    void tabToggle(QKeyEvent *e, EdgePanel *panel);
    // Ends the Shift look at any sign that Shift is no longer held.
    void watchShift(QEvent *e);
    void wheelFallback(QWheelEvent *e);
    void askWheelBinding();
    bool viewportToolTip(QEvent *e);
    // Whether the dragged data opens here: asked once per drag, for its first URL.
    bool dragLoadable(const QMimeData *data);
    void openDropped(QList<QUrl> urls, bool firstHere);
    void spawnWindows(const QStringList &paths);
    bool touchEvent(QTouchEvent *e);
    void sendScroll(const QPointF &pos, const QPointF &delta, int phase);

    // The commands and the items that show the image, built on the first polish.
    void buildCommands(QSettings &settings);
    void buildImageItems(QSettings &settings);
    void buildEditAndBrowseCommands();
    void buildFileCommands();
    // The commands the panels' buttons, bars and menus trigger.
    PanelCommands panelCommands() const;
    QShortcut *windowShortcut(const QKeySequence &keys);
    // One shortcut per key that triggers action, kept in `shortcuts`.
    void triggerOnKeys(QAction *action, const QList<QKeySequence> &keys);
    bool hasImageReady() const;
    void cycleFit();

    ImageProvider *provider;
    std::unique_ptr<SimpleProvider> simpleProvider;
    GraphicsScene *scene = nullptr;
    // Built with the image items; the menus and the background switch use them when present.
    LogoItemGL *logo = nullptr;
    PanZoom *panZoom = nullptr;
    QPalette hudPalette;
    ImageItemGL *imageItem = nullptr;
    // One controller per concern, made in the constructor; the panels and the background go
    // early in the destructor, before the model's narrow view and the scene.
    std::unique_ptr<WindowNotices> notices;
    std::unique_ptr<WindowNavigation> navigation;
    std::unique_ptr<WindowMovie> movie;
    std::unique_ptr<WindowBackground> background;
    std::unique_ptr<WindowPanels> panels;

    bool shown = false;
    bool tabHeld = false;
    // Tab was pressed and no arrow came while it was held.
    bool tabAlone = false;
    bool wheelPromptPending = true;
    bool shiftLook = false;
    // A C press emitted cropPress(); only then does its release emit cropRelease().
    bool cropKeyDown = false;
    // The press that may start a drag-out, in viewport coordinates; (-1, -1) for none.
    QPoint dragOrigin{-1, -1};
    // The current file is being dragged out: a drop here is the window's own.
    bool draggingOut = false;
    // No scene item took the running drag.
    bool dropToView = false;
    QUrl dragProbeUrl;
    bool dragProbeLoadable = false;
    WheelSteps wheelSteps;
    // A two-finger scroll runs; its clock at the last step.
    bool touchScrolling = false;
    qint64 touchTimer = 0;
    TouchScroll touchState;
    Clock clock;
    Spawner spawner;
    OptsMediator *optsMediator = nullptr;
    bool leftFullScreenByEsc = false;
    bool contextMenuOpen = false;
    int screenId = -1;
    QPoint windowPos;
    QBasicTimer screenCheckTimer;
    // Fits the window to the image once a left full screen or maximized state has settled.
    QBasicTimer placeTimer;
    // The first image's size until the window manager's frame is known, and the frame then.
    QSize firstPlacement;
    QSize placedFrameExtras;
    bool closeAfterSaves = false;
    // The start-up trace marks the first frame, and the first after each new picture.
    bool traceNextFrame = true;
    int framesPut = 0;
    QImage windowFrame;            // the last frame put on the window
    QFuture<void> windowFrameFill; // writes windowFrame's pixels while the window is built
    unsigned windowFramePut = 0;   // a put of windowFrame the server may still read
    bool holdingForPicture = false;
    QFutureWatcher<EarlyLook> earlyLook;
    bool firstFramePainted = false;
    // Makes the GL viewport that the plain one waits for; empty once it is taken, or with none.
    std::function<QGLWidget *()> laterViewport;
    bool firstLoadAfterPaint = false; // the navigation's finishFirstLoad() once the next paint is done

    QAction *cycleFitAction;
    QAction *freeModeAction;
    QAction *fitModeAction;
    QAction *fillModeAction;
    QActionGroup *fitModeGroup;
    QAction *fitWindowAction;
    QAction *zoom100Action;
    QAction *prevAction;
    QAction *nextAction;
    QAction *backAction;
    QAction *forwAction;
    QAction *bgAction;
    QAction *optionsAction;
    QAction *openAction;
    QAction *cdUpAction;
    QAction *rotate90Action;
    QAction *cropAction;
    QAction *saveAction;
    QAction *alwaysFitAction;
    // The file commands and menu rows of the current file, made on the first polish.
    QAction *deleteAction = nullptr;
    QAction *copyPathAction = nullptr;
    QAction *revealAction = nullptr;
    QAction *openWithAction = nullptr;
    QAction *shareAction = nullptr;

    QBasicTimer escTimer;

    SavingQueue savingQueue;
    Metadata exif;
    Edit edit;
    // Made by the first activateCrop; deleted first by the destructor.
    CropHelper *cropHelper = nullptr;
    // The message of the last failed save, until a save succeeds.
    QString saveFailure;

    // The history and folder-up shortcuts, switched off together while the crop editor runs.
    std::vector<QShortcut *> shortcuts;
    // The GL items made here; they go before the scene they are drawn in.
    std::vector<std::unique_ptr<SimpleItemGL>> ownedItemsGL;
};
