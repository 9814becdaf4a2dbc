// What the panels hold, built the first time each opens: the View panel's fit button with its
// mode menu and the zoom button, and the fit button's icon for the current mode.
#include "view/SceneView.h"

#include "gl/ImageItemGL.h"
#include "gl/PanZoom.h"
#include "items/AlphaIconEngine.h"
#include "items/EdgePanel.h"
#include "items/IconFactory.h"
#include "items/MenuButtonBase.h"
#include "items/TooltipText.h"
#include "items/ZoomButton.h"

#include <QAction>
#include <QGraphicsLinearLayout>

namespace {

constexpr int tipPadding = 24;
constexpr int buttonHeight = 30;

enum FitIcon { FreeIcon, FitModeIcon, FillWidthIcon, FillHeightIcon };

} // namespace

void SceneView::onLeftExpandedChanged()
{
    // A load finished before the first polish opens the panel before pan and zoom exist; the
    // polish builds it then.
    if (!leftPanel->isExpanded() || !panZoom)
        return;
    disconnect(leftPanel, &EdgePanel::expandedChanged, this, &SceneView::onLeftExpandedChanged);
    auto *layout = new QGraphicsLinearLayout(Qt::Vertical);
    layout->setContentsMargins(14, 8, 14, 8);
    leftPanel->contentPlane->setLayout(layout);
    buildFitButton();
    layout->addItem(fitButton);
    buildZoomButton();
    layout->addItem(zoomButton);
}

void SceneView::buildFitButton()
{
    const QColor tint = leftPanelPalette.color(QPalette::Current, QPalette::Window);
    fitButton = new MenuButtonBase(Qt::AlignLeft, true);
    fitButton->setPreferredHeight(buttonHeight);
    fitButton->setPalette(leftPanelPalette);
    fitButton->setSecondIcon(IconFactory::icon(IconKind::Menu, tint));
    fitButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    fitButton->setAction(cycleFitAction);
    fitButton->setAltAction(fitWindowAction);

    const QString bulb = QStringLiteral(":/bulb.png");
    cycleFitAction->setToolTip(TooltipText::withShortcut(
        tr("Cycle <b>Fit</b>, <b>Fill</b>, <b>None</b><br>Shift click: <b>Fit window</b> to image") +
            TooltipText::withHint(bulb, tr("Slide right for menu")),
        joinedKeys(cycleFitAction->shortcuts()), tipPadding));

    fitButtonIcons[FreeIcon] = QIcon(AlphaIconEngine::shadedFromPath(":/alphas/fitN.png", tint));
    fitButtonIcons[FitModeIcon] = IconFactory::icon(IconKind::Fit, tint);
    fitButtonIcons[FillWidthIcon] = QIcon(AlphaIconEngine::shadedFromPath(":/alphas/fillW.png", tint));
    fitButtonIcons[FillHeightIcon] = QIcon(AlphaIconEngine::shadedFromPath(":/alphas/fillH.png", tint));
    fitShiftIcon = IconFactory::icon(IconKind::FitWindow, tint);
    selectFitIcon(false, true);

    const auto shortcutText = [](QAction *a) { return a->shortcut().toString(QKeySequence::NativeText); };
    fitModeAction->setIcon(fitButtonIcons[FitModeIcon]);
    fitModeAction->setText(tr("Fit Image\t") + shortcutText(fitModeAction));
    fitModeAction->setToolTip(tr("<b>Fit</b> the whole image in view,<br><b>scaling</b> it down if needed."));
    fillModeAction->setText(tr("Fill View\t") + shortcutText(fillModeAction));
    fillModeAction->setToolTip(
        tr("<b>Fill</b> the view, <b>cropping</b> the image on two sides if needed.") +
        TooltipText::withHint(bulb, tr("This mode is similar to <a "
                                       "href=\"https://en.wikipedia.org/wiki/Pan_and_scan\">Pan and Scan</a> "
                                       "and is useful for<br>very tall or very wide images like "
                                       "<b>panoramas</b>.")));
    freeModeAction->setText(tr("No Fit or Fill\t") + shortcutText(freeModeAction));
    freeModeAction->setToolTip(
        tr("Turn off any constrain.The image can<br>be freely zoomed and moved around.</b>"));
    alwaysFitAction->setText(tr("Always Fit new images"));
    alwaysFitAction->setToolTip(
        tr("Apply <b>Fit</b> to newly loaded images,<br>so they show up entirely in view."));
    fitWindowAction->setIcon(fitShiftIcon);
    fitWindowAction->setText(tr("Fit window to image"));
    fitWindowAction->setToolTip(tr("Resize the application window to match the image size."));

    auto *separator = new QAction(this);
    separator->setSeparator(true);
    fitButton->menuActions = {fillModeAction,  fitModeAction, freeModeAction,
                              alwaysFitAction, separator,     fitWindowAction};
}

void SceneView::buildZoomButton()
{
    const QColor tint = leftPanelPalette.color(QPalette::Current, QPalette::Window);
    zoomButton = new ZoomButton(Qt::AlignLeft);
    zoomButton->setPreferredHeight(buttonHeight);
    zoomButton->setPalette(leftPanelPalette);
    zoomButton->setSecondIcon(IconFactory::icon(IconKind::UpDown, tint));
    // Both buttons keep the kit's default padding, so their icons line up.
    zoomButton->setAction(zoom100Action);

    // Double click: centre at actual size.
    auto *centre100 = new QAction(this);
    centre100->setObjectName(QStringLiteral("zoom100CenterAction"));
    centre100->setAutoRepeat(false);
    centre100->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_0), QKeySequence(Qt::CTRL | Qt::Key_1)});
    addAction(centre100);
    connect(centre100, &QAction::triggered, panZoom, &PanZoom::zoomTo100AndCenter);
    centre100->setEnabled(panZoom->isInteractive());
    connect(panZoom, &PanZoom::interactiveChanged, centre100, &QAction::setEnabled);
    zoomButton->setSecondAction(centre100);

    zoomButton->setToolTip(
        TooltipText::withShortcut(
            tr("Toggle <b>Actual size</b><br>Double click: <b>Center</b> and <b>Actual size</b>"),
            zoom100Action->shortcut().toString(QKeySequence::NativeText), tipPadding) +
        QStringLiteral("<br>Slide up|down: zoom in|out"));

    connect(zoomButton, &ZoomButton::zoomStarted, panZoom, &PanZoom::startZoom);
    connect(zoomButton, &ZoomButton::zoomChanged, panZoom, qOverload<qreal>(&PanZoom::zooming));
    connect(zoomButton, &ZoomButton::zoomFinished, panZoom, &PanZoom::endZoom);
    connect(panZoom, &PanZoom::contentZoomChanged, zoomButton, &ZoomButton::showZoomLevel);
    connect(panZoom, &PanZoom::interactiveChanged, zoomButton, &ZoomButton::setInteractive);
    if (imageItem->size.width() > 0 && imageItem->size.height() > 0)
        zoomButton->showZoomLevel(panZoom->contentScale());
    else
        zoomButton->clearZoomLevel();
    zoomButton->setInteractive(panZoom->isInteractive());
}

void SceneView::selectFitIcon(bool shiftPressed, bool lightUp)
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
    fillModeAction->setIcon(fitButtonIcons[fillsWidth ? FillWidthIcon : FillHeightIcon]);
    if (lightUp)
        fitButton->showOverFade();
}
