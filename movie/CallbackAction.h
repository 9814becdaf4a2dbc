#pragma once
// A menu entry that runs stored functions when chosen, so a menu can be filled from state
// without a receiver object per entry. The movie controls' menu and peek popup use it.
#include <QAction>

#include <functional>

class CallbackAction : public QAction
{
    Q_OBJECT

public:
    CallbackAction(const QString &text, QObject *parent);
    CallbackAction(const QIcon &icon, const QString &text, QObject *parent);

    // Either may stay empty; an entry with neither does nothing when chosen. When chosen, the
    // plain function runs first, then the one told the new checked state.
    void setCallback(const std::function<void()> &fn);
    void setCheckedCallback(const std::function<void(bool)> &fn);

private slots:
    void ontriggered(bool isChecked);

private:
    void connectOnce();

    std::function<void()> callback;
    std::function<void(bool)> checkedCallback;
    bool connected = false;
};
