// The window's commands with their keys, icons, tooltips and enabled states, and the items that
// show the image: the logo, the image item and the pan-and-zoom controller. Built once, on the
// first polish. Also the options and About panels that the application asks for by name.
#include "view/SceneView.h"

#include "gl/GraphicsScene.h"
#include "gl/ImageItemGL.h"
#include "gl/LogoItemGL.h"
#include "gl/PanZoom.h"
#include "items/FileActions.h"
#include "items/IconFactory.h"
#include "items/OpenWithMenuItemAction.h"
#include "items/TooltipText.h"
#include "items/UploadersMenuItemAction.h"
#include "loading/ImageProvider.h"
#include "view/OptsMediator.h"
#include "view/WindowMovie.h"
#include "view/WindowNavigation.h"
#include "view/WindowPanels.h"
#include "view/WindowSettings.h"

#include <QAction>
#include <QActionGroup>
#include <QGraphicsSceneMouseEvent>
#include <QSettings>
#include <QShortcut>

namespace {
constexpr int tipPadding = 24;
} // namespace

void SceneView::showOptions()
{
    optsMediator->openOptions();
}

void SceneView::showAbout()
{
    optsMediator->openAbout();
}

QShortcut *SceneView::windowShortcut(const QKeySequence &keys)
{
    auto *shortcut = new QShortcut(keys, this);
    shortcut->setContext(Qt::WindowShortcut);
    return shortcut;
}

void SceneView::triggerOnKeys(QAction *action, const QList<QKeySequence> &keys)
{
    for (const QKeySequence &k : keys) {
        QShortcut *shortcut = windowShortcut(k);
        connect(shortcut, &QShortcut::activated, action, &QAction::trigger);
        shortcuts.push_back(shortcut);
    }
}

bool SceneView::hasImageReady() const
{
    return !provider->isLoading() && !provider->currentImage().image.isNull();
}

void SceneView::buildCommands(QSettings &settings)
{
    const QColor window(251, 205, 90, 255);
    hudPalette.setBrush(QPalette::All, QPalette::Window, window);
    hudPalette.setBrush(QPalette::All, QPalette::WindowText, QColor(230, 230, 230, 255));
    hudPalette.setBrush(QPalette::All, QPalette::Button, QColor(9, 9, 20, 130));
    hudPalette.setBrush(QPalette::All, QPalette::Base, QColor(9, 9, 20, 200));
    hudPalette.setBrush(QPalette::All, QPalette::ButtonText, QColor(232, 219, 163, 255));
    hudPalette.setBrush(QPalette::All, QPalette::Dark, QColor(200, 155, 45, 192));
    const QColor accent = hudPalette.brush(QPalette::Window).color();

    bgAction->setIcon(IconFactory::icon(IconKind::BgOpts, accent));

    // Closing and full screen: never repeated by a held key.
    QShortcut *quit = windowShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setAutoRepeat(false);
    connect(quit, &QShortcut::activated, this, &QWidget::close);
    auto *closeAction = new QAction(this);
    closeAction->setShortcuts(QKeySequence::Close);
    closeAction->setAutoRepeat(false);
    connect(closeAction, &QAction::triggered, this, &QWidget::close);
    addAction(closeAction);
    for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::Key_Return),
                                     QKeySequence(Qt::CTRL | Qt::Key_Enter), QKeySequence(Qt::Key_F11)}) {
        QShortcut *fullScreen = windowShortcut(keys);
        fullScreen->setAutoRepeat(false);
        connect(fullScreen, &QShortcut::activated, this, &SceneView::toggleFullScreen);
    }

    cycleFitAction->setAutoRepeat(false);
    cycleFitAction->setShortcuts({QKeySequence(Qt::Key_F), QKeySequence(Qt::ALT | Qt::Key_1)});
    addAction(cycleFitAction);
    connect(cycleFitAction, &QAction::triggered, this, &SceneView::cycleFit);
    for (QAction *mode : {fitModeAction, fillModeAction, freeModeAction}) {
        mode->setCheckable(true);
        fitModeGroup->addAction(mode);
    }
    zoom100Action->setAutoRepeat(false);
    zoom100Action->setShortcut(QKeySequence(Qt::Key_1));
    addAction(zoom100Action);
    alwaysFitAction->setCheckable(true);
    alwaysFitAction->setChecked(WindowSettings::read(settings).alwaysFit);
    connect(alwaysFitAction, &QAction::toggled, optsMediator, &OptsMediator::onOpAlwaysFitToggled);
    fitWindowAction->setAutoRepeat(false);
    fitWindowAction->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F));
    connect(fitWindowAction, &QAction::triggered, this, &SceneView::fitWindowToImage);
    addAction(fitWindowAction);

    nextAction->setIcon(IconFactory::icon(IconKind::Next, accent));
    prevAction->setIcon(IconFactory::icon(IconKind::NextMirrored, accent));
    prevAction->setEnabled(false);
    connect(prevAction, &QAction::triggered, navigation.get(), &WindowNavigation::loadPrev);
    addAction(prevAction);
    nextAction->setEnabled(false);
    connect(nextAction, &QAction::triggered, navigation.get(), &WindowNavigation::loadNext);
    addAction(nextAction);

    // History and folder-up keys are separate shortcuts so that the crop editor can switch
    // them off together.
    const QList<QKeySequence> backKeys = QKeySequence::keyBindings(QKeySequence::Back);
    triggerOnKeys(backAction, backKeys);
    backAction->setToolTip(TooltipText::withShortcut(tr("<b>Back</b> to a recent image"),
                                                     TooltipText::joinedKeys(backKeys), tipPadding));
    backAction->setEnabled(false);
    connect(provider, &ImageProvider::hasBackChanged, backAction, &QAction::setEnabled);
    connect(backAction, &QAction::triggered, provider, &ImageProvider::back);

    const QList<QKeySequence> forwKeys = QKeySequence::keyBindings(QKeySequence::Forward);
    triggerOnKeys(forwAction, forwKeys);
    forwAction->setToolTip(
        TooltipText::withShortcut(tr("<b>Forward</b>"), TooltipText::joinedKeys(forwKeys), tipPadding));
    forwAction->setEnabled(false);
    connect(provider, &ImageProvider::hasForwChanged, forwAction, &QAction::setEnabled);
    connect(forwAction, &QAction::triggered, provider, &ImageProvider::forw);

    const QList<QKeySequence> upKeys{QKeySequence(Qt::ALT | Qt::Key_Up)};
    triggerOnKeys(cdUpAction, upKeys);
    cdUpAction->setToolTip(
        TooltipText::withShortcut(tr("<b>Up one Folder</b>"), TooltipText::joinedKeys(upKeys), tipPadding));
    connect(provider, &ImageProvider::hasCdUpChanged, cdUpAction, &QAction::setEnabled);
    connect(cdUpAction, &QAction::triggered, provider, &ImageProvider::cdUp);

    addAction(optionsAction);

    openAction->setAutoRepeat(false);
    openAction->setShortcut(QKeySequence::Open);
    openAction->setIcon(QIcon());
    openAction->setToolTip(TooltipText::withShortcut(
        tr("Open file or folder"), QKeySequence(QKeySequence::Open).toString(QKeySequence::NativeText),
        tipPadding));
    connect(openAction, &QAction::triggered, navigation.get(), &WindowNavigation::openFileOrFolder);
    addAction(openAction);

    saveAction->setAutoRepeat(false);
    saveAction->setVisible(false);
    saveAction->setShortcuts(
        {QKeySequence(QKeySequence::Save), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)});
    saveAction->setProperty("override", false);
    saveAction->setData(QVariant::fromValue<QObject *>(&savingQueue));
    addAction(saveAction);

    buildFileCommands();
}

void SceneView::buildFileCommands()
{
    const QColor accent = hudPalette.brush(QPalette::Window).color();
    const bool hasFile = !provider->filename().isEmpty();
    // Empty names: each acts on the file current when it is triggered.
    deleteAction = (new DeleteAction(QString(), accent, this, true))->action;
    deleteAction->setAutoRepeat(false);
    deleteAction->setEnabled(hasFile);
    connect(provider, &ImageProvider::filepathValidChanged, deleteAction, &QAction::setEnabled);
    addAction(deleteAction);
    copyPathAction = (new CopyPathAction(QString(), accent, this))->action;
    revealAction = (new RevealAction(this, QString(), accent, this))->action;
    revealAction->setEnabled(hasFile);
    connect(provider, &ImageProvider::filepathValidChanged, revealAction, &QAction::setEnabled);
    // The Open With and Share rows of the file menus.
    openWithAction = new OpenWithMenuItemAction(QString(), hudPalette, this);
    shareAction = new UploadersMenuItemAction(QString(), hudPalette, this);
    for (QAction *row : {openWithAction, shareAction}) {
        row->setEnabled(hasFile);
        connect(provider, &ImageProvider::filepathValidChanged, row, &QAction::setEnabled);
    }
}

PanelCommands SceneView::panelCommands() const
{
    PanelCommands commands;
    commands.prev = prevAction;
    commands.next = nextAction;
    commands.back = backAction;
    commands.forw = forwAction;
    commands.open = openAction;
    commands.save = saveAction;
    commands.openWith = openWithAction;
    commands.share = shareAction;
    commands.reveal = revealAction;
    commands.remove = deleteAction;
    commands.copyPath = copyPathAction;
    commands.cycleFit = cycleFitAction;
    commands.fitWindow = fitWindowAction;
    commands.fitMode = fitModeAction;
    commands.fillMode = fillModeAction;
    commands.freeMode = freeModeAction;
    commands.alwaysFit = alwaysFitAction;
    commands.zoom100 = zoom100Action;
    commands.crop = cropAction;
    commands.rotate90 = rotate90Action;
    return commands;
}

void SceneView::buildImageItems(QSettings &settings)
{
    logo = new LogoItemGL;
    ownedItemsGL.emplace_back(logo);
    logo->setTargetRect(sceneRect());
    connect(scene, &QGraphicsScene::sceneRectChanged, logo, &LogoItemGL::setTargetRect);
    logo->toolTip = optionsAction->toolTip();
    connect(logo, &LogoItemGL::clicked, optionsAction, &QAction::trigger);
    connect(optsMediator, &OptsMediator::optionsOpenChanged, logo, &LogoItemGL::setHidden);
    scene->addItemGL(logo);

    imageItem = new ImageItemGL;
    imageItem->fitFirst = true;
    imageItem->uploadAtFirstDraw = drawsInSoftware();
    ownedItemsGL.emplace_back(imageItem);
    ImageProvider *p = provider;
    imageItem->needsPreview = [p] { return !p->isCurrentPreloaded(); };
    imageItem->currentFilePath = [p] { return p->filepath(); };
    movie->start(imageItem, hudPalette);
    if (provider->isLoading())
        imageItem->onLoadStarted(provider->filename());
    connect(provider, &ImageProvider::loadStarted, imageItem, &ImageItemGL::onLoadStarted);
    // A load that finished before the first polish is shown now, and only once.
    const bool ready = hasImageReady();
    if (ready)
        imageItem->setImage(provider->currentImage().image);
    connect(provider, &ImageProvider::newImage, imageItem, &ImageItemGL::setImage);
    connect(provider, &ImageProvider::neighbourPreloaded, imageItem, &ImageItemGL::prepareNeighbour);
    // So does one that failed (a missing or undecodable file): its title is the bare name.
    if (ready || (!provider->isLoading() && !provider->filename().isEmpty()))
        navigation->onLoadFinished();
    connect(provider, &ImageProvider::newImage, navigation.get(), &WindowNavigation::onLoadFinished);
    scene->addItemGL(imageItem);

    panZoom = new PanZoom(imageItem, nullptr);
    panZoom->hasBack = [p] { return p->hasBack(); };
    panZoom->hasForw = [p] { return p->hasForw(); };
    imageItem->scaleForSize = [zoom = panZoom](QSize size) { return zoom->scaleForSize(size); };
    optsMediator->setPanZoom(panZoom);
    panZoom->setZValue(-2);
    panZoom->setOpacity(1);
    panZoom->setDevicePixelRatio(viewport()->devicePixelRatioF());
    panZoom->wheelBrowses = settings.value(QStringLiteral("wheelBound"), 0).toInt() == 1;

    const QColor accent = hudPalette.brush(QPalette::Window).color();
    panZoom->setSwipeIcons(
        IconFactory::icon(IconKind::Next, accent), IconFactory::icon(IconKind::NextMirrored, accent),
        IconFactory::icon(IconKind::Back, accent), IconFactory::icon(IconKind::BackMirrored, accent));

    panZoom->setModeFit(true);
    panZoom->setGeometry(sceneRect());
    connect(scene, &QGraphicsScene::sceneRectChanged, panZoom, &PanZoom::setGeometry);
    connect(panZoom, &PanZoom::doubleClicked, this, &SceneView::onDblCicked);
    connect(panZoom, &PanZoom::contentIsValidChanged, panels.get(), &WindowPanels::showContentValid);
    connect(panZoom, &PanZoom::contentIsValidChanged, fitWindowAction, &QAction::setEnabled);
    connect(panZoom, &PanZoom::contentClicked, movie.get(), &WindowMovie::onContentClicked);
    connect(panZoom, &PanZoom::nextNeeded, navigation.get(), &WindowNavigation::loadNextOrForward);
    connect(panZoom, &PanZoom::prevNeeded, navigation.get(), &WindowNavigation::loadPrevOrBack);
    connect(panZoom, &PanZoom::fitChanged, panels.get(), [this] { panels->selectFitIcon(); });
    connect(panZoom, &PanZoom::modeChanged, panels.get(), [this] { panels->selectFitIcon(); });

    for (QAction *a : {cycleFitAction, freeModeAction, fitModeAction, fillModeAction, zoom100Action}) {
        a->setEnabled(panZoom->isInteractive());
        connect(panZoom, &PanZoom::interactiveChanged, a, &QAction::setEnabled);
    }
    const PanZoom::Mode mode = panZoom->mode();
    freeModeAction->setChecked(mode == PanZoom::ModeFree);
    connect(freeModeAction, &QAction::triggered, panZoom, qOverload<>(&PanZoom::setModeFree));
    connect(panZoom, &PanZoom::modeIsFreeChanged, freeModeAction, &QAction::setChecked);
    fitModeAction->setChecked(mode == PanZoom::ModeFit);
    connect(fitModeAction, &QAction::triggered, panZoom, qOverload<bool>(&PanZoom::setModeFit));
    connect(panZoom, &PanZoom::modeIsFitChanged, fitModeAction, &QAction::setChecked);
    fillModeAction->setChecked(mode == PanZoom::ModeFill);
    connect(fillModeAction, &QAction::triggered, panZoom, qOverload<bool>(&PanZoom::setModeFill));
    connect(panZoom, &PanZoom::modeIsFillChanged, fillModeAction, &QAction::setChecked);
    connect(zoom100Action, &QAction::triggered, panZoom, &PanZoom::toggleZoomTo100);

    fitWindowAction->setEnabled(imageItem->size.width() > 0 && imageItem->size.height() > 0);

    logo->setActive(panZoom->isCenterVisible());
    connect(panZoom, &PanZoom::centerVisibleChanged, logo, &LogoItemGL::setActive);
    scene->addItem(panZoom);
}

void SceneView::buildEditAndBrowseCommands()
{
    rotate90Action->setAutoRepeat(false);
    rotate90Action->setShortcuts({QKeySequence(Qt::Key_R), QKeySequence(Qt::SHIFT | Qt::Key_R)});
    rotate90Action->setEnabled(hasImageReady());
    connect(provider, &ImageProvider::hasImageReadyChanged, rotate90Action, &QAction::setEnabled);
    connect(rotate90Action, &QAction::triggered, this, &SceneView::rotate90);
    addAction(rotate90Action);

    cropAction->setEnabled(hasImageReady());
    connect(provider, &ImageProvider::hasImageReadyChanged, cropAction, &QAction::setEnabled);
    cropAction->setCheckable(true);

    for (const QKeySequence &k : QKeySequence::keyBindings(QKeySequence::ZoomIn))
        connect(windowShortcut(k), &QShortcut::activated, panZoom, qOverload<>(&PanZoom::zoomIn));
    for (const QKeySequence &k : QKeySequence::keyBindings(QKeySequence::ZoomOut))
        connect(windowShortcut(k), &QShortcut::activated, panZoom, qOverload<>(&PanZoom::zoomOut));

    QList<QKeySequence> firstKeys = QKeySequence::keyBindings(QKeySequence::MoveToStartOfBlock);
    firstKeys << QKeySequence(Qt::Key_Home);
    QList<QKeySequence> lastKeys = QKeySequence::keyBindings(QKeySequence::MoveToEndOfBlock);
    lastKeys << QKeySequence(Qt::Key_End);
    auto *firstAction = new QAction(this);
    firstAction->setObjectName(QStringLiteral("firstAction"));
    firstAction->setShortcuts(firstKeys);
    firstAction->setToolTip(tr("<b>First</b> image"));
    connect(firstAction, &QAction::triggered, navigation.get(), &WindowNavigation::gotoFirst);
    auto *lastAction = new QAction(this);
    lastAction->setObjectName(QStringLiteral("lastAction"));
    lastAction->setShortcuts(lastKeys);
    lastAction->setToolTip(tr("<b>Last</b> image"));
    connect(lastAction, &QAction::triggered, navigation.get(), &WindowNavigation::gotoLast);
    for (QAction *a : {firstAction, lastAction}) {
        a->setAutoRepeat(false);
        addAction(a);
    }

    // Left, Right, Space and Shift+Space are handled as keys, yet the tooltips name them.
    prevAction->setToolTip(TooltipText::shortcutRows(
        tr("<b>Prev.</b> image in folder"),
        TooltipText::joinedKeys({QKeySequence(Qt::Key_Left), QKeySequence(Qt::SHIFT | Qt::Key_Space)}),
        firstAction->toolTip(), TooltipText::joinedKeys(firstAction->shortcuts())));
    nextAction->setToolTip(TooltipText::shortcutRows(
        tr("<b>Next</b> image in folder"),
        TooltipText::joinedKeys({QKeySequence(Qt::Key_Right), QKeySequence(Qt::Key_Space)}),
        lastAction->toolTip(), TooltipText::joinedKeys(lastAction->shortcuts())));
}

void SceneView::cycleFit()
{
    if (!panZoom)
        return;
    switch (panZoom->mode()) {
    case PanZoom::ModeFit:
        panZoom->setMode(PanZoom::ModeFill);
        break;
    case PanZoom::ModeFill:
        panZoom->setMode(PanZoom::ModeFree);
        break;
    case PanZoom::ModeFree:
        panZoom->setMode(PanZoom::ModeFit);
        break;
    }
}
