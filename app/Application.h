#pragma once
// The program's application object: runs the rich tooltip scheme in place of the toolkit's
// tooltips, keeps the tooltip window usable while a popup is open, turns Escape in popups into
// a guarded Escape of the main window, opens files handed over by file-open events, and
// forwards menu commands to the active main window.
#include "app/SingleApplication.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <functional>

class QTimerEvent;

namespace AppDetail {
// The template's work, shared by both application classes. notifyHook sets handled when the
// event was consumed or delivered here; its result is then notify's result.
bool notifyHook(QApplication *app, QObject *receiver, QEvent *e, QPointer<QObject> &target, int delay,
                int shortDelay, QWidget *activeView, bool &handled);
bool timerHook(QTimerEvent *e, QPointer<QObject> &target);
bool fileOpenHook(QEvent *e, const std::function<void(const QString &)> &open);
} // namespace AppDetail

template <typename T>
class Application : public T
{
public:
    Application(int &argc, char **argv)
        : T(argc, argv)
    {}

    // Where file-open events go; set by start-up to the image model.
    std::function<void(const QString &)> openFile;
    // A window that closes because Escape was pressed in it sets this dynamic property
    // before it closes, so that the same Escape does not also reach the main window.
    static constexpr const char *closedByEscape = "closedByEscape";

    // The interval the tooltip show timer was last started with; -1 when it is not running.
    int pendingTooltipDelay() const;

protected:
    bool event(QEvent *e) override
    {
        AppDetail::fileOpenHook(e, openFile);
        return T::event(e);
    }

    void timerEvent(QTimerEvent *e) override
    {
        // The toolkit's own tooltip timers still need stopping by the base.
        if (!AppDetail::timerHook(e, tooltipTarget))
            T::timerEvent(e);
    }

    bool notify(QObject *receiver, QEvent *e) override
    {
        bool handled = false;
        const bool result = AppDetail::notifyHook(this, receiver, e, tooltipTarget, tooltipDelay,
                                                  tooltipShortDelay, activeView, handled);
        if (handled)
            return result;
        return T::notify(receiver, e);
    }

    void forward(const char *method)
    {
        if (activeView)
            QMetaObject::invokeMethod(activeView, method);
    }

    // Cleared by the window's destruction, so no command reaches a closed window.
    QPointer<QWidget> activeView;
    QPointer<QObject> tooltipTarget;
    int tooltipDelay = 1000;
    int tooltipShortDelay = 100;
};

class StandardApp : public Application<QApplication>
{
    Q_OBJECT

public:
    StandardApp(int &argc, char **argv);

    QWidget *view() const { return activeView; }

public slots:
    void setActiveView(QWidget *view);
    // Invoked by name on the active view: SceneView::showOptions and SceneView::showAbout.
    void showOptions();
    void showAbout();
};

class SingleApp : public Application<SingleApplication>
{
    Q_OBJECT

public:
    SingleApp(int &argc, char **argv);

    QWidget *view() const { return activeView; }

public slots:
    void setActiveView(QWidget *view);
    // Invoked by name on the active view: SceneView::showOptions and SceneView::showAbout.
    void showOptions();
    void showAbout();
};
