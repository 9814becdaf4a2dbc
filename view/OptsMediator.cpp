#include "view/OptsMediator.h"

#include "view/SceneView.h"

OptsMediator::OptsMediator(SceneView *window, QObject *parent)
    : QObject(parent)
    , window(window)
{}

void OptsMediator::onInfoLinkActivated(const QUrl &link)
{
    recorded << QStringLiteral("onInfoLinkActivated ") + link.toString();
    // Closing the wheel question without an answer: not again in this run.
    if (link == QUrl(QStringLiteral("pref:wheel?browse=cancel")))
        window->setWheelPromptPending(false);
}

void OptsMediator::onOpAlwaysFitToggled(bool on)
{
    recorded << QStringLiteral("onOpAlwaysFitToggled ") +
                    (on ? QStringLiteral("true") : QStringLiteral("false"));
}

void OptsMediator::openOptions()
{
    recorded << QStringLiteral("openOptions");
}

void OptsMediator::openAbout()
{
    recorded << QStringLiteral("openAbout");
}
