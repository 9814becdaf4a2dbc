#pragma once
// The window's edge panels (Browse on top, View left, Edit right) with what they hold, the bar
// the closed top panel shows, the load throbber and the info box, and where they stand. The
// main window makes one, builds it on its first polish and lays it out with its HUD; the panels
// see the window only through IPanelsView. GUI thread only.
#include <QIcon>
#include <QObject>
#include <QPalette>
#include <QPolygonF>

#include <array>

class ButtonPair;
class CropButton;
class EdgePanel;
class HeaderThumbs;
class HistoryButtons;
class IPanelsView;
class SimpleProvider;
class ImageItemGL;
class ImageProvider;
class LoaderItem;
class MenuButtonBase;
class PanZoom;
class QAction;
class QGraphicsScene;
class QParallelAnimationGroup;
class QPropertyAnimation;
class RotButton;
class TabItem;
class ZoomButton;
struct WindowSettings;

// The window's commands that the panels' buttons, bars and menus trigger.
struct PanelCommands
{
    QAction *prev = nullptr;
    QAction *next = nullptr;
    QAction *back = nullptr;
    QAction *forw = nullptr;
    QAction *open = nullptr;
    QAction *save = nullptr;
    // The file menu's rows, in menu order, and the path row of the tabs' context menu.
    QAction *openWith = nullptr;
    QAction *share = nullptr;
    QAction *reveal = nullptr;
    QAction *remove = nullptr;
    QAction *copyPath = nullptr;
    // The View panel's fit button and its menu, and the zoom button.
    QAction *cycleFit = nullptr;
    QAction *fitWindow = nullptr;
    QAction *fitMode = nullptr;
    QAction *fillMode = nullptr;
    QAction *freeMode = nullptr;
    QAction *alwaysFit = nullptr;
    QAction *zoom100 = nullptr;
    // The Edit panel's buttons.
    QAction *crop = nullptr;
    QAction *rotate90 = nullptr;
};

class WindowPanels : public QObject
{
    Q_OBJECT

public:
    // Follows the folder's count and position from now on, for the Browse panel's handle.
    WindowPanels(IPanelsView &view, ImageProvider *provider, SimpleProvider *simple, QGraphicsScene *scene,
                 QObject *parent);
    // The Browse bar reads the narrow model: the top panel goes with the panels, before the scene.
    ~WindowPanels() override;

    // The three panels and the Browse bar, in the HUD's palette (WindowPanels.cpp).
    void build(const QPalette &hud, const PanelCommands &commands);
    // Once the picture items exist: the View panel's buttons show and drive them; a panel that
    // a load opened before them gets its contents now (WindowPanelContents.cpp).
    void setPicture(ImageItemGL *item, PanZoom *zoom);
    // The Edit panel's crop and rotate buttons, made before the panel first opens.
    void buildEditButtons();
    // The load throbber with its messages and the info box, under the panels.
    void buildMessages();

    // Places the panels and the info box in the scene rectangle; nothing before build.
    void layout();
    // Opens all three, or closes all when any is open (Tab alone).
    void toggleAll();
    // The side panels open as the user left them in an earlier run; store writes their state.
    void openStored(const WindowSettings &stored);
    void store(WindowSettings &state) const;

    // The fit button's icon for the mode and fit axis, or the fit-window icon while Shift is
    // held; lightUp shows the button over its faded panel.
    void selectFitIcon(bool shiftPressed = false, bool lightUp = true);
    // Shift held: the fit button shows the fit-window icon and the rotate button its other way.
    void setShiftLook(bool on);
    // The zoom button shows the zoom level of valid content, and none otherwise.
    void showContentValid(bool valid);
    // The rotate button's orientation marker: none while a picture loads, then the picture's.
    void hideOrientation();
    void showOrientation(int orientation);

    EdgePanel *browsePanel() const { return topPanel; }
    EdgePanel *viewPanel() const { return leftPanel; }
    EdgePanel *editPanel() const { return rightPanel; }
    // The side panels' palette, also the crop overlay's and the folder peek's.
    const QPalette &sidePalette() const { return rightPanelPalette; }
    // Made by buildEditButtons and buildMessages; null before.
    CropButton *cropButton() const { return cropButtonItem; }
    RotButton *rotButton() const { return rotButtonItem; }
    LoaderItem *loader() const { return loaderItem; }

signals:
    // The Browse panel opened, its contents built and the current thumbnail under its handle.
    void browseOpened();

private:
    void buildBrowseBar();
    void updateEdgeHandle();
    void onCountChanged(int count);
    void onAnimInfoFinished();
    void onLeftExpandedChanged();
    void onTopExpandedChanged();
    void onRightExpandedChanged();
    // What the panels hold, made the first time each opens (WindowPanelContents.cpp).
    void buildFitButton();
    void buildZoomButton();
    void buildBrowseContents();
    void placeSelectedThumb();

    IPanelsView &view;
    ImageProvider *const provider;
    SimpleProvider *const simple;
    QGraphicsScene *const scene;
    QPalette hudPalette;
    PanelCommands commands;
    ImageItemGL *imageItem = nullptr;
    PanZoom *panZoom = nullptr;
    // Built on the first polish, owned by the scene.
    EdgePanel *topPanel = nullptr;
    EdgePanel *leftPanel = nullptr;
    EdgePanel *rightPanel = nullptr;
    QPalette leftPanelPalette;
    QPalette rightPanelPalette;
    ButtonPair *navButtons = nullptr;
    HistoryButtons *historyButtons = nullptr;
    TabItem *barTab = nullptr;
    LoaderItem *loaderItem = nullptr;
    // The first count change with more than one image flashes the previous/next pair.
    bool navHintPending = true;
    // The View panel's contents; null until it first opens.
    MenuButtonBase *fitButton = nullptr;
    ZoomButton *zoomButton = nullptr;
    // Free, fit, fill-width and fill-height, as the fit modes show them.
    std::array<QIcon, 4> fitButtonIcons;
    QIcon fitShiftIcon;
    // The Edit panel's buttons.
    CropButton *cropButtonItem = nullptr;
    RotButton *rotButtonItem = nullptr;
    // The Browse panel's strip; null until the panel first opens.
    HeaderThumbs *headerThumbs = nullptr;
    bool topPanelBuilt = false;
    QPropertyAnimation *infoYAnimation = nullptr;
    QPropertyAnimation *infoOpacityAnimation = nullptr;
    QParallelAnimationGroup *infoAnimation = nullptr;
};

// Panel operations for the crop editor (WindowPanels.cpp).
void setPanelZValue(EdgePanel *panel, double z);
void setPanelDimmed(EdgePanel *panel, bool dimmed);
// The scene area the panel covers: its handle and what it shows.
QPolygonF panelSceneArea(EdgePanel *panel);
