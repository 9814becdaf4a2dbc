#include "view/OptsMediator.h"

#include "app/Settings.h"
#include "gl/PanZoom.h"
#include "items/TooltipText.h"
#include "options/LogoWidget.h"
#include "options/PanelButtons.h"
#include "view/DefaultViewerCheck.h"
#include "view/SceneView.h"
#include "view/WindowPlacement.h"

#include <QIcon>
#include <QLayout>
#include <QUrlQuery>

namespace {

const QString wheelKey = QStringLiteral("wheelBound");
const QString reuseKey = QStringLiteral("reuseWindow");

bool onOneScreen(const QWidget *panel, const QWidget *window)
{
    return WindowPlacement::screenUnder(panel) == WindowPlacement::screenUnder(window);
}

} // namespace

OptsMediator::OptsMediator(SceneView *window, QObject *parent)
    : QObject(parent)
    , window(window)
    , sameScreen(onOneScreen)
{
    connect(window, &SceneView::closing, this, &OptsMediator::closeOptions);
}

LogoWidget *OptsMediator::optionsPanel() const
{
    return panel;
}

void OptsMediator::onOpAlwaysFitToggled(bool checked)
{
    if (checked && panZoom)
        panZoom->setModeFit(true);
}

void OptsMediator::onInfoLinkActivated(const QUrl &link)
{
    if (link.scheme() != QLatin1String("pref"))
        return;
    const QString topic = link.path();
    const QUrlQuery query(link);
    if (topic == QLatin1String("wheel"))
        wheelLink(query.queryItemValue(QStringLiteral("browse")));
    else if (topic == QLatin1String("assoc"))
        assocLink(query.queryItemValue(QStringLiteral("default")));
    else if (topic == QLatin1String("sanboxed") && query.queryItemValue(QStringLiteral("info")) == "accept")
        SettingsClass().setValue(QStringLiteral("sandboxInfo"), 1);
}

void OptsMediator::wheelLink(const QString &value)
{
    if (value == QLatin1String("cancel")) {
        window->setWheelPromptPending(false);
        return;
    }
    const bool zoom = value == QLatin1String("zoom");
    if (!zoom && value != QLatin1String("browse"))
        return;
    // While the panel is open its radios carry the choice, stored when it closes.
    if (panel) {
        (zoom ? zoomRadio : browseRadio)->setChecked(true);
        return;
    }
    if (panZoom)
        panZoom->wheelBrowses = !zoom;
    SettingsClass().setValue(wheelKey, zoom ? 0 : 1);
}

void OptsMediator::assocLink(const QString &value)
{
    const Associations &assoc = window->fileAssociations();
    if (value == QLatin1String("All")) {
        // A failure stores nothing, so that the start-up check asks again.
        if (assoc.makeDefaultForAll())
            storeAssociations();
    } else if (value == QLatin1String("UI")) {
        launchKavrosel();
    } else if (value == QLatin1String("store")) {
        storeAssociations();
    }
}

void OptsMediator::storeAssociations()
{
    SettingsClass settings;
    DefaultViewerCheck::storeCurrent(settings, window->fileAssociations());
}

void OptsMediator::onCloseOptions()
{
    SettingsClass().setValue(wheelKey, zoomRadio && zoomRadio->isChecked() ? 0 : 1);
    panel = nullptr;
    zoomRadio = nullptr;
    browseRadio = nullptr;
    emit optionsOpenChanged(false);
}

void OptsMediator::setOptionsOpen(bool open)
{
    if (open)
        openOptions();
    else if (panel)
        panel->close();
}

void OptsMediator::setOptionsOpen()
{
    setOptionsOpen(true);
}

void OptsMediator::closeOptions()
{
    setOptionsOpen(false);
}

void OptsMediator::onWheelZoomToggled(bool checked)
{
    if (panZoom)
        panZoom->wheelBrowses = !checked;
}

void OptsMediator::onReuseWindowToggled(bool checked)
{
    SettingsClass().setValue(reuseKey, checked ? 1 : 0);
}

void OptsMediator::launchKavrosel()
{
    if (window->fileAssociations().launchSelector())
        SettingsClass().setValue(QStringLiteral("pendingAssocStore"), true);
}

void OptsMediator::openOptions()
{
    if (!panel) {
        createOptions();
        return;
    }
    panel->raise();
    if (!sameScreen(panel, window))
        centerOptions();
}

void OptsMediator::openAbout()
{
    openOptions();
    panel->switchToAbout();
}

void OptsMediator::centerOptions()
{
    if (!panel)
        return;
    panel->move(WindowPlacement::overWindow(window->windowPosition(), window->size(), panel->width(),
                                            panel->sizeHint().height()));
}

void OptsMediator::createOptions()
{
    if (panel)
        return;
    panel = new LogoWidget(window);
    connect(panel, &LogoWidget::closed, this, &OptsMediator::onCloseOptions);

    panel->beginGroup(tr("Mouse wheel"));
    zoomRadio = panel->addRadioButton(
        tr("Zoom in and out"), tr("Scrolling the mouse wheel will<br>zoom the image in and out"), QIcon());
    browseRadio = panel->addRadioButton(
        tr("Browse next and prev."), tr("Scrolling the mouse wheel will<br>browse next and previous image"),
        QIcon());
    const bool browses = panZoom && panZoom->wheelBrowses;
    zoomRadio->setChecked(!browses);
    browseRadio->setChecked(browses);
    connect(zoomRadio, &QAbstractButton::toggled, this, &OptsMediator::onWheelZoomToggled);
    panel->endGroup();

    panel->beginGroup(QStringLiteral("Open new images"));
    QAbstractButton *separate =
        panel->addRadioButton(tr("In a separate window"),
                              tr("When you double click an image<br>it will open in a new window"), QIcon());
    QAbstractButton *reuse = panel->addRadioButton(
        tr("Reuse the application window"),
        tr("When you double click an image<br>it will open in a previously opened window") +
            TooltipText::withHint(QStringLiteral(":/bulb.png"),
                                  tr("To open an image in a new window<br>hold down <b>shift and drag</b> it "
                                     "into<br>the application window")),
        QIcon());
    separate->setChecked(true);
    SettingsClass settings;
    if (settings.contains(reuseKey) && settings.value(reuseKey).toInt() == 1)
        reuse->setChecked(true);
    connect(reuse, &QAbstractButton::toggled, this, &OptsMediator::onReuseWindowToggled);
    panel->endGroup();

    QAbstractButton *assoc = panel->addPushButton(
        tr("Manage file associations"), tr("Choose file formats, opened<br>with this program by default"),
        QIcon(QStringLiteral(":/set32.png")));
    connect(assoc, &QAbstractButton::clicked, this, &OptsMediator::launchKavrosel);

    // Rows added to a panel not yet shown count in no layout until it shows: shown first, then
    // sized and placed before the window system draws it.
    panel->show();
    panel->layout()->invalidate();
    panel->layout()->activate();
    panel->resize(panel->sizeHint());
    centerOptions();
    emit optionsOpenChanged(true);
}
