// The window's edge panels (Browse on top, View left, Edit right) with the bar the closed top
// panel shows, the load throbber with its first-use prompt, the info box, and where they stand.
#include "view/SceneView.h"

#include "app/Names.h"
#include "gl/GraphicsScene.h"
#include "gl/ImageItemGL.h"
#include "items/ButtonPair.h"
#include "items/EdgePanel.h"
#include "items/HBox.h"
#include "items/HistoryButtons.h"
#include "items/IconFactory.h"
#include "items/InfoItem.h"
#include "items/LoaderItem.h"
#include "items/OpenWithMenuItemAction.h"
#include "items/TabItem.h"
#include "items/TooltipText.h"
#include "items/UploadersMenuItemAction.h"
#include "loading/ImageProvider.h"
#include "view/WindowMovie.h"

#include <QAction>
#include <QGraphicsLinearLayout>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

#include <algorithm>
#include <cmath>

namespace {

constexpr int tipPadding = 24;
constexpr qreal infoMargin = 10;
// The status item and the info box lie under the panels (z 0), so that a message never covers
// an open panel, and over the crop overlay (z -1).
constexpr qreal messageZ = -0.5;
// Side panels start no lower than this share of the scene height.
constexpr qreal sideTopShare = 0.6;

void setEdgeTips(EdgePanel *panel, const QString &name, const QString &key)
{
    const QString keys = QStringLiteral("Tab, Tab+") + key;
    panel->setEdgeToolTips(
        TooltipText::withShortcut(QStringLiteral("Close <b>%1</b> panel").arg(name), keys, tipPadding),
        TooltipText::withShortcut(QStringLiteral("Open <b>%1</b> panel").arg(name), keys, tipPadding));
}

QPalette sidePanelPalette(const QPalette &hud)
{
    QPalette p;
    const QColor window(237, 237, 237, 255);
    p.setBrush(QPalette::All, QPalette::Window, QBrush(window));
    p.setBrush(QPalette::All, QPalette::WindowText, QBrush(hud.color(QPalette::WindowText)));
    p.setBrush(QPalette::All, QPalette::Button, QBrush(hud.color(QPalette::Button)));
    p.setBrush(QPalette::All, QPalette::Base, QBrush(hud.color(QPalette::Base)));
    p.setBrush(QPalette::All, QPalette::ButtonText, QBrush(window));
    p.setBrush(QPalette::All, QPalette::Dark, QBrush(QColor(121, 121, 130, 192)));
    return p;
}

// Both clear the transient flag: a panel opened by the keys stays open.
void setExpandedByKey(EdgePanel *panel, bool expanded)
{
    if (expanded)
        panel->openPanel();
    else
        panel->closePanel();
}

} // namespace

void SceneView::buildPanels()
{
    auto relayout = [this] { layoutPanels(); };

    topPanel = new EdgePanel(Qt::AlignTop);
    topPanel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    topPanel->setPalette(hudPalette);
    setEdgeTips(topPanel, QStringLiteral("Browse"), KeyNames::up);
    // Files dragged over the handle open the panel.
    topPanel->setEdgeAcceptDrops(true);
    topPanel->relayoutHandler = relayout;
    connect(topPanel, &EdgePanel::expandedChanged, this, &SceneView::onTopExpandedChanged);
    installTrackHandlers();
    buildBrowseBar();
    scene->addItem(topPanel);

    leftPanelPalette = sidePanelPalette(hudPalette);
    leftPanel = new EdgePanel(Qt::AlignLeft);
    leftPanel->setPalette(leftPanelPalette);
    setEdgeTips(leftPanel, QStringLiteral("View"), KeyNames::left);
    leftPanel->relayoutHandler = relayout;
    connect(leftPanel, &EdgePanel::expandedChanged, this, &SceneView::onLeftExpandedChanged);
    scene->addItem(leftPanel);

    rightPanelPalette = leftPanelPalette;
    rightPanel = new EdgePanel(Qt::AlignRight);
    rightPanel->setPalette(rightPanelPalette);
    setEdgeTips(rightPanel, QStringLiteral("Edit"), KeyNames::right);
    rightPanel->relayoutHandler = relayout;
    connect(rightPanel, &EdgePanel::expandedChanged, this, &SceneView::onRightExpandedChanged);
    scene->addItem(rightPanel);

    updateEdgeHandle();
}

void SceneView::buildBrowseBar()
{
    auto *bar = new QGraphicsLinearLayout(Qt::Horizontal);
    bar->setContentsMargins(14, 15, 14, 8);
    bar->setSpacing(0);
    topPanel->peekPlane->setLayout(bar);
    topPanel->setPeekPlaneVisible(provider->count() <= 0);
    connect(provider, &ImageProvider::dirIsEmptyChanged, topPanel, &EdgePanel::setPeekPlaneVisible);
    connect(topPanel, &EdgePanel::next, nextAction, &QAction::trigger);
    connect(topPanel, &EdgePanel::prev, prevAction, &QAction::trigger);

    navButtons = new ButtonPair(1);
    navButtons->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    navButtons->setPalette(hudPalette);
    navButtons->setAction(prevAction);
    navButtons->setSecondAction(nextAction);

    const QColor accent = hudPalette.brush(QPalette::Window).color();
    backAction->setIcon(IconFactory::icon(IconKind::Back, accent));
    forwAction->setIcon(IconFactory::icon(IconKind::BackMirrored, accent));

    historyButtons = new HistoryButtons(simpleProvider.get());
    historyButtons->setAction(backAction);
    historyButtons->setSecondAction(forwAction);
    historyButtons->setVisible(provider->hasBack() || provider->hasForw());
    connect(provider, &ImageProvider::hasHistoryChanged, historyButtons, &HistoryButtons::setVisible);

    barTab = new TabItem(simpleProvider.get(), nullptr);
    barTab->setDirname(provider->dirname());
    connect(provider, &ImageProvider::dirnameChanged, barTab, &TabItem::setDirname);
    connect(provider, &ImageProvider::dirNoAccessChanged, barTab, &TabItem::setOpenFolderVisible);
    barTab->setOpenAction(openAction);
    barTab->addAction(openAction);
    barTab->setSaveAction(saveAction);
    barTab->addAction(saveAction);
    buildFileRows();
    for (QAction *action : {openWithAction, shareAction, revealAction, deleteAction})
        barTab->addMenuAction(action);
    barTab->addContextAction(copyPathAction);
    barTab->setFilename(provider->filename());
    connect(provider, &ImageProvider::loadStarted, barTab, &TabItem::setFilename);

    auto *box = new HBox(0.5, false);
    box->setFirstItem(navButtons);
    box->setSecondItem(barTab);
    historyButtons->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    bar->addItem(historyButtons);
    bar->addStretch(1);
    bar->addItem(box);
    // The pair sits where it would with the history buttons' width: the tab stays centred.
    bar->setItemSpacing(2, historyButtons->effectiveSizeHint(Qt::PreferredSize).width() -
                               navButtons->effectiveSizeHint(Qt::PreferredSize).width());
    bar->addStretch(1);
}

void SceneView::buildFileRows()
{
    const bool hasFile = !provider->filename().isEmpty();
    openWithAction = new OpenWithMenuItemAction(QString(), hudPalette, this);
    shareAction = new UploadersMenuItemAction(QString(), hudPalette, this);
    for (QAction *row : {openWithAction, shareAction}) {
        row->setEnabled(hasFile);
        connect(provider, &ImageProvider::filepathValidChanged, row, &QAction::setEnabled);
    }
}

void SceneView::buildLoader()
{
    loader = new LoaderItem(hudPalette, nullptr);
    loader->setZValue(messageZ);
    if (provider->isLoading())
        loader->onLoadStarted(provider->filename());
    connect(provider, &ImageProvider::loadStarted, loader, &LoaderItem::onLoadStarted);
    connect(provider, &ImageProvider::canceled, loader, &LoaderItem::onLoadCanceled);
    connect(loader, &LoaderItem::canceled, provider, &ImageProvider::cancel);
    // The picture item has reported nothing yet.
    loader->supressThrobber(false);
    connect(imageItem, &ImageItemGL::needsThrobberChanged, loader, &LoaderItem::supressThrobber);
    if (!provider->isLoading() && hasImageReady())
        loader->onLoadFinished();
    connect(provider, &ImageProvider::newImage, loader, &LoaderItem::onLoadFinished);
    if (!provider->dirname().isEmpty())
        loader->onDirnameChanged(provider->dirname());
    connect(provider, &ImageProvider::dirnameChanged, loader, &LoaderItem::onDirnameChanged);
    connect(provider, &ImageProvider::infoMessage, loader, qOverload<QString>(&LoaderItem::displayMessage));
    loader->setTargetRect(sceneRect());
    connect(scene, &QGraphicsScene::sceneRectChanged, loader, &LoaderItem::setTargetRect);

    if (provider->rawDirpath().isEmpty() && provider->filename().isEmpty())
        loader->displayMessage(tr("To begin, use the Browse panel above or Drag and Drop files here"), 4000);
    else if (!provider->lastInfoMessage().isEmpty())
        loader->displayMessage(provider->lastInfoMessage(), 0);
    scene->addItem(loader);
}

void SceneView::buildInfoBox()
{
    InfoItem *info = InfoItem::instance();
    info->stateChanged = [this] { layoutPanels(); };
    info->setOpacity(0);
    info->setZValue(messageZ);
    info->hide();
    scene->addItem(info);

    infoYAnimation = new QPropertyAnimation(info, "y", this);
    infoYAnimation->setDuration(1000);
    infoOpacityAnimation = new QPropertyAnimation(info, "opacity", this);
    infoOpacityAnimation->setStartValue(0.0);
    infoOpacityAnimation->setEndValue(1.0);
    infoOpacityAnimation->setDuration(2 * infoYAnimation->duration());
    infoAnimation = new QParallelAnimationGroup(this);
    infoAnimation->addAnimation(infoYAnimation);
    infoAnimation->addAnimation(infoOpacityAnimation);
    connect(infoYAnimation, &QAbstractAnimation::finished, this, &SceneView::onAnimInfoFinished);
}

void SceneView::layoutPanels()
{
    if (!topPanel)
        return;
    const QRectF area = sceneRect();
    const qreal x = area.x();
    const qreal y = area.y();
    const qreal w = area.width();
    const qreal h = area.height();

    const QSizeF top = topPanel->effectiveSizeHint(Qt::PreferredSize);
    const bool wide = topPanel->sizePolicy().horizontalPolicy() == QSizePolicy::Expanding;
    topPanel->setGeometry(QRectF(0, 0, wide ? w : top.width(), top.height()));

    InfoItem *info = InfoItem::instance();
    if (info->scene() == scene && infoAnimation) {
        const QRectF box = info->boundingRect();
        const qreal targetX = x + w - box.width() - infoMargin;
        const qreal targetY = y + h - (box.top() + box.height()) - infoMargin;
        int state = info->state;
        if (state == InfoItem::Shown && !info->isVisible()) {
            info->show();
            info->setX(targetX);
            if (infoYAnimation->state() != QAbstractAnimation::Running)
                infoYAnimation->setStartValue(y + h);
            infoYAnimation->setEndValue(targetY);
            infoAnimation->setDirection(QAbstractAnimation::Forward);
            infoAnimation->start();
        } else if (state == InfoItem::Closed) {
            info->hide();
            info->setPos(targetX, y + h);
        } else if (infoYAnimation->state() != QAbstractAnimation::Running) {
            info->setPos(targetX, targetY);
        }
        // In a narrow window the box reaches the bottom centre: the load messages stay above it.
        if (loader)
            loader->setClearOf(info->isVisible() ? box.translated(targetX, targetY) : QRectF());
    }

    const QSizeF left = leftPanel->effectiveSizeHint(Qt::PreferredSize);
    const qreal sideTop = std::trunc(std::min(h - left.height(), sideTopShare * h));
    leftPanel->setGeometry(QRectF(QPointF(0, sideTop), left));
    const QSizeF right = rightPanel->effectiveSizeHint(Qt::PreferredSize);
    rightPanel->setGeometry(QRectF(QPointF(std::trunc(w - right.width()), sideTop), right));
    movie->layout();
}

void SceneView::onAnimInfoFinished()
{
    InfoItem::instance()->state = InfoItem::NeverShown;
    layoutPanels();
}

void SceneView::toggleAllPanels()
{
    if (!topPanel)
        return;
    const bool anyOpen = topPanel->isExpanded() || leftPanel->isExpanded() || rightPanel->isExpanded();
    for (EdgePanel *panel : {topPanel, leftPanel, rightPanel})
        setExpandedByKey(panel, !anyOpen);
}

void SceneView::toggleTopPanel()
{
    if (topPanel)
        topPanel->togglePanel();
}

void SceneView::toggleLeftPanel()
{
    if (leftPanel)
        leftPanel->togglePanel();
}

void SceneView::toggleRightPanel()
{
    if (rightPanel)
        rightPanel->togglePanel();
}

void SceneView::updateEdgeHandle()
{
    if (!topPanel)
        return;
    const int count = provider->count();
    topPanel->setEdgeEnabled(count > 1);
    // Index -1 (the shown file was removed) must not put the grip before the track.
    const double strength = count > 1 ? double(provider->index()) / (count - 1) : 0.0;
    topPanel->setEdgeStrength(std::clamp(strength, 0.0, 1.0));
    topPanel->setEdgeAnimated(count > 2);
}

void SceneView::onIndexChanged(int)
{
    updateEdgeHandle();
}

void setPanelZValue(EdgePanel *panel, double z)
{
    panel->setZValue(z);
}

void setPanelDimmed(EdgePanel *panel, bool dimmed)
{
    panel->setDimmed(dimmed);
}

QPolygonF panelSceneArea(EdgePanel *panel)
{
    return panel->hoverRegion();
}

void closeEdgePanel(EdgePanel *panel)
{
    // closePanel clears the transient flag first, so the panel does not reopen on a resting pointer.
    panel->closePanel();
}
