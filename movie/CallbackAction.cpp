#include "movie/CallbackAction.h"

CallbackAction::CallbackAction(const QString &text, QObject *parent)
    : QAction(text, parent)
{}

CallbackAction::CallbackAction(const QIcon &icon, const QString &text, QObject *parent)
    : QAction(icon, text, parent)
{}

void CallbackAction::connectOnce()
{
    if (connected)
        return;
    connect(this, &QAction::triggered, this, &CallbackAction::ontriggered);
    connected = true;
}

void CallbackAction::setCallback(const std::function<void()> &fn)
{
    callback = fn;
    if (callback)
        connectOnce();
}

void CallbackAction::setCheckedCallback(const std::function<void(bool)> &fn)
{
    checkedCallback = fn;
    if (checkedCallback)
        connectOnce();
}

void CallbackAction::ontriggered(bool isChecked)
{
    if (callback)
        callback();
    if (checkedCallback)
        checkedCallback(isChecked);
}
