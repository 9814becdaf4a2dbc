#include "app/Application.h"

#include "app/EventTypes.h"
#include "items/ToolTipEvent.h"
#include "items/ToolTipWidget.h"

#include <QCursor>
#include <QFileOpenEvent>
#include <QMouseEvent>
#include <QTimerEvent>
#include <QWheelEvent>

namespace {

// The interval of the running show timer, for tests and diagnostics.
int lastShowDelay = -1;

bool tipContains(const QPoint &global)
{
    QWidget *tip = ToolTipWidget::widget();
    return tip->rect().contains(tip->mapFromGlobal(global));
}

bool isMouseEvent(QEvent::Type t)
{
    return t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease ||
           t == QEvent::MouseButtonDblClick || t == QEvent::MouseMove;
}

// A popup grabs the mouse; input that falls on the visible tooltip goes to the tooltip.
bool forwardToTip(QApplication *app, QEvent *e, bool &handled)
{
    QWidget *tip = ToolTipWidget::widget();
    if (isMouseEvent(e->type())) {
        auto *me = static_cast<QMouseEvent *>(e);
        const QPoint local = tip->mapFromGlobal(me->globalPos());
        if (!tip->rect().contains(local))
            return false;
        tip->activateWindow();
        tip->setFocus(Qt::OtherFocusReason);
        QMouseEvent copy(me->type(), local, me->globalPos(), me->button(), me->buttons(), me->modifiers());
        const bool result = app->notify(tip, &copy);
        e->setAccepted(copy.isAccepted());
        handled = true;
        return result;
    }
    if (e->type() == QEvent::Wheel) {
        auto *we = static_cast<QWheelEvent *>(e);
        const QPoint local = tip->mapFromGlobal(we->globalPosition().toPoint());
        if (!tip->rect().contains(local))
            return false;
        tip->activateWindow();
        tip->setFocus(Qt::OtherFocusReason);
        QWheelEvent copy(local, we->globalPosition(), we->pixelDelta(), we->angleDelta(), we->buttons(),
                         we->modifiers(), we->phase(), we->inverted());
        const bool result = app->notify(tip, &copy);
        e->setAccepted(copy.isAccepted());
        handled = true;
        return result;
    }
    return false;
}

void restartShowTimer(QApplication *app, int delay)
{
    ToolTipWidget::instance()->showTimer.start(delay, app);
    lastShowDelay = delay;
}

void stopShowTimer()
{
    ToolTipWidget::stopShowTimer();
    lastShowDelay = -1;
}

// Clicks, wheels, activation and gestures end a pending tooltip, and hide the shown one unless
// they happen on it.
void endTip(QObject *receiver)
{
    stopShowTimer();
    if (ToolTipWidget::isShown() && !tipContains(QCursor::pos()) && receiver != ToolTipWidget::widget())
        ToolTipWidget::hideText();
}

} // namespace

namespace AppDetail {

void escPopup(QWidget *activeView)
{
    if (activeView)
        QMetaObject::invokeMethod(activeView, "escPopup", Q_ARG(bool, true));
}

bool notifyHook(QApplication *app, QObject *receiver, QEvent *e, QPointer<QObject> &target, int delay,
                int shortDelay, QWidget *activeView, bool &handled)
{
    const QEvent::Type type = e->type();
    if (receiver == QApplication::activePopupWidget() && receiver) {
        if (type == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape)
            escPopup(activeView);
        if (ToolTipWidget::isShown()) {
            const bool result = forwardToTip(app, e, handled);
            if (handled)
                return result;
        }
    }

    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::ActivationChange:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
        endTip(receiver);
        break;
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(e);
        if (me->buttons() != Qt::NoButton)
            break;
        if (ToolTipWidget::isShown() && tipContains(me->globalPos())) {
            stopShowTimer();
            ToolTipWidget::stopHideTimer();
        } else {
            restartShowTimer(app, ToolTipWidget::isShown() ? shortDelay : delay);
            target = receiver;
        }
        break;
    }
    case QEvent::Leave:
        if (receiver == ToolTipWidget::widget() && ToolTipWidget::widget()->isActiveWindow()) {
            QApplication::setActiveWindow(QApplication::widgetAt(QCursor::pos()));
            handled = true;
            return true;
        }
        break;
    case QEvent::ToolTip:
        handled = true;
        return true;
    case QEvent::Close:
        if (receiver && receiver->property(Application<QApplication>::closedByEscape).toBool())
            escPopup(activeView);
        break;
    default:
        if (type == EventTypes::gestureScroll())
            endTip(receiver);
        break;
    }
    return false;
}

bool timerHook(QTimerEvent *e, QPointer<QObject> &target)
{
    ToolTipWidget *tip = ToolTipWidget::instance();
    if (e->timerId() != tip->showTimer.timerId())
        return false;
    stopShowTimer();
    if (!target) {
        ToolTipWidget::hideText();
        return true;
    }
    QWidget *widget = qobject_cast<QWidget *>(target.data());
    const QPoint global = QCursor::pos();
    ToolTipEvent event(widget ? widget->mapFromGlobal(global) : global, global);
    QCoreApplication::sendEvent(target, &event);
    if (event.isAccepted())
        return true;
    const QString text = widget ? widget->toolTip() : QString();
    if (!text.isEmpty())
        ToolTipWidget::showText(text, QPoint());
    else
        ToolTipWidget::hideLater();
    return true;
}

bool fileOpenHook(QEvent *e, const std::function<void(const QString &)> &open)
{
    if (e->type() != QEvent::FileOpen)
        return false;
    if (open)
        open(static_cast<QFileOpenEvent *>(e)->file());
    return true;
}

} // namespace AppDetail

template <typename T>
int Application<T>::pendingTooltipDelay() const
{
    return ToolTipWidget::instance()->showTimer.isActive() ? lastShowDelay : -1;
}
template class Application<QApplication>;
template class Application<SingleApplication>;

StandardApp::StandardApp(int &argc, char **argv)
    : Application<QApplication>(argc, argv)
{}

void StandardApp::setActiveView(QWidget *view)
{
    activeView = view;
}

void StandardApp::showOptions()
{
    forward("showOptions");
}

void StandardApp::showAbout()
{
    forward("showAbout");
}

SingleApp::SingleApp(int &argc, char **argv)
    : Application<SingleApplication>(argc, argv)
{}

void SingleApp::setActiveView(QWidget *view)
{
    activeView = view;
}

void SingleApp::showOptions()
{
    forward("showOptions");
}

void SingleApp::showAbout()
{
    forward("showAbout");
}
