// The window's edge panels with the bar the closed top panel shows, the load throbber with its
// first-use prompt, the info box, and where they stand.
#include "view/WindowPanels.h"

#include "app/Names.h"
#include "crop/CropButton.h"
#include "crop/RotButton.h"
#include "gl/ImageItemGL.h"
#include "items/ButtonPair.h"
#include "items/EdgePanel.h"
#include "items/HBox.h"
#include "items/HistoryButtons.h"
#include "items/IconFactory.h"
#include "items/InfoItem.h"
#include "items/LoaderItem.h"
#include "items/TabItem.h"
#include "items/TooltipText.h"
#include "loading/ImageProvider.h"
#include "view/IPanelsView.h"
#include "view/SimpleProvider.h"
#include "view/WindowSettings.h"

#include <QAction>
#include <QGraphicsLinearLayout>
#include <QGraphicsScene>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

#include <algorithm>
#include <cmath>
#include <utility>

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

bool hasImageReady(const ImageProvider *provider)
{
    return !provider->isLoading() && !provider->currentImage().image.isNull();
}

} // namespace

WindowPanels::WindowPanels(IPanelsView &view, ImageProvider *provider, SimpleProvider *simple,
                           QGraphicsScene *scene, QObject *parent)
    : QObject(parent)
    , view(view)
    , provider(provider)
    , simple(simple)
    , scene(scene)
{
    connect(provider, &ImageProvider::countChanged, this, &WindowPanels::onCountChanged);
    connect(provider, &ImageProvider::indexChanged, this, &WindowPanels::updateEdgeHandle);
}

WindowPanels::~WindowPanels()
{
    // The info box lives for the run; the scene must not delete it, nor may it call back here.
    InfoItem *info = infoAnimation ? InfoItem::instance() : nullptr;
    if (info && info->scene() == scene) {
        info->stateChanged = nullptr;
        scene->removeItem(info);
    }
    delete topPanel;
    // The Edit panel's buttons join the scene at its first opening; never opened, they are ours.
    if (cropButtonItem && !cropButtonItem->scene())
        delete cropButtonItem;
    if (rotButtonItem && !rotButtonItem->scene())
        delete rotButtonItem;
}

void WindowPanels::build(const QPalette &hud, const PanelCommands &windowCommands)
{
    hudPalette = hud;
    commands = windowCommands;
    auto relayout = [this] { view.layoutHud(); };

    topPanel = new EdgePanel(Qt::AlignTop);
    topPanel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    topPanel->setPalette(hudPalette);
    setEdgeTips(topPanel, QStringLiteral("Browse"), KeyNames::up);
    // Files dragged over the handle open the panel.
    topPanel->setEdgeAcceptDrops(true);
    topPanel->relayoutHandler = relayout;
    connect(topPanel, &EdgePanel::expandedChanged, this, &WindowPanels::onTopExpandedChanged);
    buildBrowseBar();
    scene->addItem(topPanel);

    leftPanelPalette = sidePanelPalette(hudPalette);
    leftPanel = new EdgePanel(Qt::AlignLeft);
    leftPanel->setPalette(leftPanelPalette);
    setEdgeTips(leftPanel, QStringLiteral("View"), KeyNames::left);
    leftPanel->relayoutHandler = relayout;
    connect(leftPanel, &EdgePanel::expandedChanged, this, &WindowPanels::onLeftExpandedChanged);
    scene->addItem(leftPanel);

    rightPanelPalette = leftPanelPalette;
    rightPanel = new EdgePanel(Qt::AlignRight);
    rightPanel->setPalette(rightPanelPalette);
    setEdgeTips(rightPanel, QStringLiteral("Edit"), KeyNames::right);
    rightPanel->relayoutHandler = relayout;
    connect(rightPanel, &EdgePanel::expandedChanged, this, &WindowPanels::onRightExpandedChanged);
    scene->addItem(rightPanel);

    updateEdgeHandle();
}

void WindowPanels::buildBrowseBar()
{
    auto *bar = new QGraphicsLinearLayout(Qt::Horizontal);
    bar->setContentsMargins(14, 15, 14, 8);
    bar->setSpacing(0);
    topPanel->peekPlane->setLayout(bar);
    topPanel->setPeekPlaneVisible(provider->count() <= 0);
    connect(provider, &ImageProvider::dirIsEmptyChanged, topPanel, &EdgePanel::setPeekPlaneVisible);
    connect(topPanel, &EdgePanel::next, commands.next, &QAction::trigger);
    connect(topPanel, &EdgePanel::prev, commands.prev, &QAction::trigger);

    navButtons = new ButtonPair(1);
    navButtons->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    navButtons->setPalette(hudPalette);
    navButtons->setAction(commands.prev);
    navButtons->setSecondAction(commands.next);

    const QColor accent = hudPalette.brush(QPalette::Window).color();
    commands.back->setIcon(IconFactory::icon(IconKind::Back, accent));
    commands.forw->setIcon(IconFactory::icon(IconKind::BackMirrored, accent));

    historyButtons = new HistoryButtons(simple);
    historyButtons->setAction(commands.back);
    historyButtons->setSecondAction(commands.forw);
    historyButtons->setVisible(provider->hasBack() || provider->hasForw());
    connect(provider, &ImageProvider::hasHistoryChanged, historyButtons, &HistoryButtons::setVisible);

    barTab = new TabItem(simple, nullptr);
    barTab->setDirname(provider->dirname());
    connect(provider, &ImageProvider::dirnameChanged, barTab, &TabItem::setDirname);
    connect(provider, &ImageProvider::dirNoAccessChanged, barTab, &TabItem::setOpenFolderVisible);
    barTab->setOpenAction(commands.open);
    barTab->addAction(commands.open);
    barTab->setSaveAction(commands.save);
    barTab->addAction(commands.save);
    for (QAction *action : {commands.openWith, commands.share, commands.reveal, commands.remove})
        barTab->addMenuAction(action);
    barTab->addContextAction(commands.copyPath);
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

void WindowPanels::buildMessages()
{
    loaderItem = new LoaderItem(hudPalette, nullptr);
    loaderItem->setZValue(messageZ);
    if (provider->isLoading())
        loaderItem->onLoadStarted(provider->filename());
    connect(provider, &ImageProvider::loadStarted, loaderItem, &LoaderItem::onLoadStarted);
    connect(provider, &ImageProvider::canceled, loaderItem, &LoaderItem::onLoadCanceled);
    connect(loaderItem, &LoaderItem::canceled, provider, &ImageProvider::cancel);
    // The picture item has reported nothing yet.
    loaderItem->supressThrobber(false);
    connect(imageItem, &ImageItemGL::needsThrobberChanged, loaderItem, &LoaderItem::supressThrobber);
    if (!provider->isLoading() && hasImageReady(provider))
        loaderItem->onLoadFinished();
    connect(provider, &ImageProvider::newImage, loaderItem, &LoaderItem::onLoadFinished);
    if (!provider->dirname().isEmpty())
        loaderItem->onDirnameChanged(provider->dirname());
    connect(provider, &ImageProvider::dirnameChanged, loaderItem, &LoaderItem::onDirnameChanged);
    connect(provider, &ImageProvider::infoMessage, loaderItem,
            qOverload<QString>(&LoaderItem::displayMessage));
    loaderItem->setTargetRect(scene->sceneRect());
    connect(scene, &QGraphicsScene::sceneRectChanged, loaderItem, &LoaderItem::setTargetRect);

    if (provider->rawDirpath().isEmpty() && provider->filename().isEmpty())
        loaderItem->displayMessage(tr("To begin, use the Browse panel above or Drag and Drop files here"),
                                   4000);
    else if (!provider->lastInfoMessage().isEmpty())
        loaderItem->displayMessage(provider->lastInfoMessage(), 0);
    scene->addItem(loaderItem);

    InfoItem *info = InfoItem::instance();
    info->stateChanged = [this] { view.layoutHud(); };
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
    connect(infoYAnimation, &QAbstractAnimation::finished, this, &WindowPanels::onAnimInfoFinished);
}

void WindowPanels::layout()
{
    if (!topPanel)
        return;
    const QRectF area = scene->sceneRect();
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
        if (loaderItem)
            loaderItem->setClearOf(info->isVisible() ? box.translated(targetX, targetY) : QRectF());
    }

    const QSizeF left = leftPanel->effectiveSizeHint(Qt::PreferredSize);
    const qreal sideTop = std::trunc(std::min(h - left.height(), sideTopShare * h));
    leftPanel->setGeometry(QRectF(QPointF(0, sideTop), left));
    const QSizeF right = rightPanel->effectiveSizeHint(Qt::PreferredSize);
    rightPanel->setGeometry(QRectF(QPointF(std::trunc(w - right.width()), sideTop), right));
}

void WindowPanels::onAnimInfoFinished()
{
    InfoItem::instance()->state = InfoItem::NeverShown;
    view.layoutHud();
}

void WindowPanels::toggleAll()
{
    if (!topPanel)
        return;
    const bool anyOpen = topPanel->isExpanded() || leftPanel->isExpanded() || rightPanel->isExpanded();
    for (EdgePanel *panel : {topPanel, leftPanel, rightPanel})
        setExpandedByKey(panel, !anyOpen);
}

void WindowPanels::openStored(const WindowSettings &stored)
{
    if (leftPanel && !stored.leftClosed)
        leftPanel->openPanel();
    if (rightPanel && !stored.rightClosed)
        rightPanel->openPanel();
}

void WindowPanels::store(WindowSettings &state) const
{
    if (!leftPanel)
        return;
    state.leftClosed = !leftPanel->isExpanded();
    state.rightClosed = !rightPanel->isExpanded();
}

void WindowPanels::hideOrientation()
{
    if (rotButtonItem)
        rotButtonItem->setOrientationVisible(false);
}

void WindowPanels::showOrientation(int orientation)
{
    if (!rotButtonItem)
        return;
    rotButtonItem->setOrientationVisible(true);
    rotButtonItem->setOrientation(orientation);
}

void WindowPanels::updateEdgeHandle()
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

void WindowPanels::onCountChanged(int count)
{
    updateEdgeHandle();
    if (std::exchange(navHintPending, false) && count > 1 && navButtons && topPanel &&
        !topPanel->isExpanded())
        navButtons->showOverFade();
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
