// What the panels hold, built the first time each opens: the View panel's fit button with its
// mode menu and the zoom button, the fit button's icon for the current mode, the Edit panel's
// crop and rotate buttons, and the Browse panel's history buttons, thumbnail strip and file tab.
#include "view/WindowPanels.h"

#include "crop/Autocrop.h"
#include "crop/CropButton.h"
#include "crop/RotButton.h"
#include "gl/ImageItemGL.h"
#include "gl/PanZoom.h"
#include "items/AlphaIconEngine.h"
#include "items/EdgePanel.h"
#include "items/HBox.h"
#include "items/HeaderThumbs.h"
#include "items/HistoryButtons.h"
#include "items/IconFactory.h"
#include "items/MenuButtonBase.h"
#include "items/TabItem.h"
#include "items/TooltipText.h"
#include "items/ZoomButton.h"
#include "loading/ImageProvider.h"
#include "view/IPanelsView.h"
#include "view/SimpleProvider.h"
#include "view/PanelGeometry.h"

#include <QAction>
#include <QGraphicsLinearLayout>
#include <QTransform>

#include <functional>
#include <utility>

namespace {

constexpr int tipPadding = 24;
constexpr int buttonHeight = 30;

enum FitIcon { FreeIcon, FitModeIcon, FillWidthIcon, FillHeightIcon };

// The Edit panel's layout: a button that grows (the rotate button's orientation marker) moves
// the panels with it.
class PanelLayout : public QGraphicsLinearLayout
{
public:
    PanelLayout(Qt::Orientation orientation, std::function<void()> relayout)
        : QGraphicsLinearLayout(orientation)
        , relayout(std::move(relayout))
    {}

    void updateGeometry() override
    {
        QGraphicsLinearLayout::updateGeometry();
        QGraphicsLayoutItem *owner = parentLayoutItem();
        QGraphicsItem *item = owner ? owner->graphicsItem() : nullptr;
        if (item && item->scene())
            relayout();
    }

private:
    const std::function<void()> relayout;
};

} // namespace

void WindowPanels::setPicture(ImageItemGL *item, PanZoom *zoom)
{
    imageItem = item;
    panZoom = zoom;
    onLeftExpandedChanged();
}

void WindowPanels::onLeftExpandedChanged()
{
    // A load finished before the first polish opens the panel before pan and zoom exist; the
    // polish builds it then.
    if (!leftPanel->isExpanded() || !panZoom)
        return;
    disconnect(leftPanel, &EdgePanel::expandedChanged, this, &WindowPanels::onLeftExpandedChanged);
    auto *layout = new QGraphicsLinearLayout(Qt::Vertical);
    layout->setContentsMargins(14, 8, 14, 8);
    leftPanel->contentPlane->setLayout(layout);
    buildFitButton();
    layout->addItem(fitButton);
    buildZoomButton();
    layout->addItem(zoomButton);
}

void WindowPanels::onTopExpandedChanged()
{
    if (!topPanel->isExpanded())
        return;
    if (!topPanelBuilt)
        buildBrowseContents();
    // Every opening: the current image's thumbnail under the handle.
    placeSelectedThumb();
    emit browseOpened();
}

void WindowPanels::buildBrowseContents()
{
    auto *layout = new QGraphicsLinearLayout(Qt::Horizontal);
    layout->setContentsMargins(14, 8, 14, 8);
    topPanel->contentPlane->setLayout(layout);

    auto *history = new HistoryButtons(simple, nullptr);
    history->setAction(commands.back);
    history->setSecondAction(commands.forw);
    layout->addItem(history);
    auto *box = new HBox(-1, true);
    layout->addItem(box);

    headerThumbs = new HeaderThumbs(simple, PanelGeometry::stripScale(view.viewSize().height()), nullptr);
    box->setFirstItem(headerThumbs);
    connect(provider, &ImageProvider::dirUpdated, headerThumbs, &HeaderThumbs::setThumbs);
    connect(provider, &ImageProvider::indexChanged, headerThumbs, &HeaderThumbs::selectAndScrollInView);
    *headerThumbs->selectCallbackSlot = Fn<bool(int)>::bind<&ImageProvider::loadPos>(provider);
    // The strip's arrows and the link of its empty-folder text, in this order.
    for (QAction *action : {commands.prev, commands.next, commands.open})
        headerThumbs->addAction(action);

    auto *tab = new TabItem(simple, nullptr);
    box->setSecondItem(tab);
    tab->setDirname(provider->dirname());
    connect(provider, &ImageProvider::dirnameChanged, tab, &TabItem::setDirname);
    tab->setOpenFolderVisible(!provider->isDirReadable());
    connect(provider, &ImageProvider::dirNoAccessChanged, tab, &TabItem::setOpenFolderVisible);
    tab->setOpenAction(commands.open);
    tab->addAction(commands.open);
    tab->setSaveAction(commands.save);
    tab->addAction(commands.save);
    for (QAction *action : {commands.openWith, commands.share, commands.reveal, commands.remove})
        tab->addMenuAction(action);
    tab->addContextAction(commands.copyPath);
    tab->setFilename(provider->filename());
    connect(provider, &ImageProvider::loadStarted, tab, &TabItem::setFilename);

    layout->activate();
    // A listing that went out before the panel first opened.
    if (provider->count() > 0) {
        headerThumbs->setThumbs(provider->entries());
        headerThumbs->selectIndex(provider->index());
    }
    topPanelBuilt = true;
}

void WindowPanels::placeSelectedThumb()
{
    const double left = headerThumbs->mapToScene(QPointF(0, 0)).x();
    const double right = headerThumbs->mapToScene(QPointF(headerThumbs->size().width(), 0)).x();
    const double grip = topPanel->edgeCenterInScene().x();
    headerThumbs->scrollSelectedTo(PanelGeometry::selectionPlace(left, right, grip));
}

void WindowPanels::buildEditButtons()
{
    cropButtonItem = new CropButton(nullptr);
    cropButtonItem->setAction(commands.crop);
    rotButtonItem = new RotButton(false, Qt::AlignRight, nullptr);
    rotButtonItem->autocropMode = readAutocropSetting();
    rotButtonItem->setAction(commands.rotate90);
    onRightExpandedChanged();
}

void WindowPanels::onRightExpandedChanged()
{
    // As the View panel: a load finished before the first polish opens the panel early.
    if (!rightPanel->isExpanded() || !rotButtonItem)
        return;
    disconnect(rightPanel, &EdgePanel::expandedChanged, this, &WindowPanels::onRightExpandedChanged);
    auto *layout = new PanelLayout(Qt::Vertical, [this] { view.layoutHud(); });
    layout->setContentsMargins(8, 14, 8, 14);
    rightPanel->contentPlane->setLayout(layout);
    const QColor tint = rightPanelPalette.color(QPalette::Current, QPalette::Window);

    cropButtonItem->setPreferredHeight(buttonHeight);
    cropButtonItem->setPalette(rightPanelPalette);
    commands.crop->setIcon(QIcon(AlphaIconEngine::shadedFromPath(":/alphas/crop-m.png", tint)));
    commands.crop->setToolTip(TooltipText::shortcutRows(tr("<b>Crop or Extend</b> image"), QString(),
                                                        QStringLiteral("Draw Crop Rectangle"),
                                                        QStringLiteral("C")));
    cropButtonItem->setIcon(commands.crop->icon());
    layout->addItem(cropButtonItem);
    layout->setAlignment(cropButtonItem, Qt::AlignRight | Qt::AlignTop);

    rotButtonItem->setPreferredHeight(-1);
    rotButtonItem->setPalette(rightPanelPalette);
    rotButtonItem->setSecondIcon(IconFactory::icon(IconKind::UpDown, tint));
    commands.rotate90->setToolTip(
        TooltipText::withShortcut(tr("<b>Rotate</b> image"),
                                  TooltipText::joinedKeys(commands.rotate90->shortcuts()), tipPadding) +
        QStringLiteral("<br>Shift | Right click: <b>opposite</b> direction") +
        QStringLiteral("<br>Double click: <b>restore</b> angle") +
        QStringLiteral("<br>Slide up|down: <b>precise</b> rotation"));
    const QImage mask = AlphaIconEngine::maskImage(QStringLiteral(":/alphas/rotate-m.png"));
    rotButtonItem->setIcon(QIcon(AlphaIconEngine::shadedFromImage(mask, tint)));
    rotButtonItem->setShiftIcon(
        QIcon(AlphaIconEngine::shadedFromImage(mask.transformed(QTransform::fromScale(-1, 1)), tint)));
    rotButtonItem->setToolTip(commands.rotate90->toolTip());
    rotButtonItem->mainToolTip = commands.rotate90->toolTip();
    layout->addItem(rotButtonItem);
    layout->setAlignment(rotButtonItem, Qt::AlignRight | Qt::AlignTop);
}

void WindowPanels::buildFitButton()
{
    const QColor tint = leftPanelPalette.color(QPalette::Current, QPalette::Window);
    fitButton = new MenuButtonBase(Qt::AlignLeft, true);
    fitButton->setPreferredHeight(buttonHeight);
    fitButton->setPalette(leftPanelPalette);
    fitButton->setSecondIcon(IconFactory::icon(IconKind::Menu, tint));
    fitButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    fitButton->setAction(commands.cycleFit);
    fitButton->setAltAction(commands.fitWindow);

    const QString bulb = QStringLiteral(":/bulb.png");
    commands.cycleFit->setToolTip(TooltipText::withShortcut(
        tr("Cycle <b>Fit</b>, <b>Fill</b>, <b>None</b><br>Shift click: <b>Fit window</b> to image") +
            TooltipText::withHint(bulb, tr("Slide right for menu")),
        TooltipText::joinedKeys(commands.cycleFit->shortcuts()), tipPadding));

    fitButtonIcons[FreeIcon] = QIcon(AlphaIconEngine::shadedFromPath(":/alphas/fitN.png", tint));
    fitButtonIcons[FitModeIcon] = IconFactory::icon(IconKind::Fit, tint);
    fitButtonIcons[FillWidthIcon] = QIcon(AlphaIconEngine::shadedFromPath(":/alphas/fillW.png", tint));
    fitButtonIcons[FillHeightIcon] = QIcon(AlphaIconEngine::shadedFromPath(":/alphas/fillH.png", tint));
    fitShiftIcon = IconFactory::icon(IconKind::FitWindow, tint);
    selectFitIcon(false, true);

    const auto shortcutText = [](QAction *a) { return a->shortcut().toString(QKeySequence::NativeText); };
    commands.fitMode->setIcon(fitButtonIcons[FitModeIcon]);
    commands.fitMode->setText(tr("Fit Image\t") + shortcutText(commands.fitMode));
    commands.fitMode->setToolTip(
        tr("<b>Fit</b> the whole image in view,<br><b>scaling</b> it down if needed."));
    commands.fillMode->setText(tr("Fill View\t") + shortcutText(commands.fillMode));
    commands.fillMode->setToolTip(
        tr("<b>Fill</b> the view, <b>cropping</b> the image on two sides if needed.") +
        TooltipText::withHint(bulb, tr("This mode is similar to <a "
                                       "href=\"https://en.wikipedia.org/wiki/Pan_and_scan\">Pan and Scan</a> "
                                       "and is useful for<br>very tall or very wide images like "
                                       "<b>panoramas</b>.")));
    commands.freeMode->setText(tr("No Fit or Fill\t") + shortcutText(commands.freeMode));
    commands.freeMode->setToolTip(
        tr("Turn off any constrain.The image can<br>be freely zoomed and moved around.</b>"));
    commands.alwaysFit->setText(tr("Always Fit new images"));
    commands.alwaysFit->setToolTip(
        tr("Apply <b>Fit</b> to newly loaded images,<br>so they show up entirely in view."));
    commands.fitWindow->setIcon(fitShiftIcon);
    commands.fitWindow->setText(tr("Fit window to image"));
    commands.fitWindow->setToolTip(tr("Resize the application window to match the image size."));

    auto *separator = new QAction(this);
    separator->setSeparator(true);
    fitButton->menuActions = {commands.fillMode,  commands.fitMode, commands.freeMode,
                              commands.alwaysFit, separator,        commands.fitWindow};
}

void WindowPanels::buildZoomButton()
{
    const QColor tint = leftPanelPalette.color(QPalette::Current, QPalette::Window);
    zoomButton = new ZoomButton(Qt::AlignLeft);
    zoomButton->setPreferredHeight(buttonHeight);
    zoomButton->setPalette(leftPanelPalette);
    zoomButton->setSecondIcon(IconFactory::icon(IconKind::UpDown, tint));
    // Both buttons keep the kit's default padding, so their icons line up.
    zoomButton->setAction(commands.zoom100);

    // Double click: centre at actual size.
    auto *centre100 = new QAction(this);
    centre100->setObjectName(QStringLiteral("zoom100CenterAction"));
    centre100->setAutoRepeat(false);
    centre100->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_0), QKeySequence(Qt::CTRL | Qt::Key_1)});
    view.addCommand(centre100);
    connect(centre100, &QAction::triggered, panZoom, &PanZoom::zoomTo100AndCenter);
    centre100->setEnabled(panZoom->isInteractive());
    connect(panZoom, &PanZoom::interactiveChanged, centre100, &QAction::setEnabled);
    zoomButton->setSecondAction(centre100);

    zoomButton->setToolTip(
        TooltipText::withShortcut(
            tr("Toggle <b>Actual size</b><br>Double click: <b>Center</b> and <b>Actual size</b>"),
            commands.zoom100->shortcut().toString(QKeySequence::NativeText), tipPadding) +
        QStringLiteral("<br>Slide up|down: zoom in|out"));

    connect(zoomButton, &ZoomButton::zoomStarted, panZoom, &PanZoom::startZoom);
    connect(zoomButton, &ZoomButton::zoomChanged, panZoom, qOverload<qreal>(&PanZoom::zooming));
    connect(zoomButton, &ZoomButton::zoomFinished, panZoom, &PanZoom::endZoom);
    connect(panZoom, &PanZoom::contentZoomChanged, zoomButton, &ZoomButton::showZoomLevel);
    connect(panZoom, &PanZoom::interactiveChanged, zoomButton, &ZoomButton::setInteractive);
    if (imageItem->size.width() > 0 && imageItem->size.height() > 0)
        zoomButton->showZoomLevel(panZoom->contentZoom());
    else
        zoomButton->clearZoomLevel();
    zoomButton->setInteractive(panZoom->isInteractive());
}

void WindowPanels::selectFitIcon(bool shiftPressed, bool lightUp)
{
    if (!fitButton)
        return;
    if (shiftPressed) {
        fitButton->setIcon(fitShiftIcon);
        return;
    }
    switch (panZoom->mode()) {
    case PanZoom::ModeFit:
        fitButton->setIcon(fitButtonIcons[FitModeIcon]);
        break;
    case PanZoom::ModeFill:
        switch (panZoom->fit()) {
        case PanZoom::FitWidth:
            fitButton->setIcon(fitButtonIcons[FillWidthIcon]);
            break;
        case PanZoom::FitHeight:
            fitButton->setIcon(fitButtonIcons[FillHeightIcon]);
            break;
        case PanZoom::FitNone:
            fitButton->setIcon(fitButtonIcons[FitModeIcon]);
            break;
        }
        break;
    case PanZoom::ModeFree:
        fitButton->setIcon(fitButtonIcons[FreeIcon]);
        break;
    }
    const bool fillsWidth = panZoom->fitForMode(PanZoom::ModeFill) == PanZoom::FitWidth;
    commands.fillMode->setIcon(fitButtonIcons[fillsWidth ? FillWidthIcon : FillHeightIcon]);
    if (lightUp)
        fitButton->showOverFade();
}

void WindowPanels::setShiftLook(bool on)
{
    if (on && fitButton)
        fitButton->setIcon(fitShiftIcon);
    else if (!on)
        selectFitIcon(false, false);
    if (rotButtonItem)
        rotButtonItem->setShiftHeld(on);
}

void WindowPanels::showContentValid(bool valid)
{
    if (zoomButton && valid)
        zoomButton->showZoomLevel(panZoom->contentZoom());
    else if (zoomButton)
        zoomButton->clearZoomLevel();
}
