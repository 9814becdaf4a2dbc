#pragma once
// The file commands of the menus: copy the file's path, show it in the file manager, move it
// to the Trash. Each owns its QAction and acts when it is triggered; the creator only puts the
// action into a menu or onto a widget. The main window makes one of each for the current file,
// a thumbnail cell's menu one for the cell's file. GUI thread only.
#include <QColor>
#include <QObject>
#include <QString>

class QAction;
class QWidget;

class AutoAction : public QObject
{
    Q_OBJECT

public:
    // file: empty for the file current when triggered, a bare name for that name in the
    // current folder, or a full path.
    AutoAction(const QString &file, QObject *parent);

    // The path the command acts on, worked out anew on each trigger.
    QString targetPath() const;

    // Owned by this object.
    QAction *const action;

protected:
    virtual void act() = 0;
    // The file-name part of `file`, or the fallback words when it is empty, escaped for the
    // rich-text tooltips.
    QString tooltipName(const QString &fallback) const;

    const QString file;

private slots:
    void onTriggered();
};

class CopyPathAction : public AutoAction
{
public:
    CopyPathAction(const QString &file, const QColor &iconColour, QObject *parent);

protected:
    void act() override;
};

class RevealAction : public AutoAction
{
public:
    // window leaves full screen before the file manager comes up; not owned.
    RevealAction(QWidget *window, const QString &file, const QColor &iconColour, QObject *parent);

protected:
    void act() override;

private:
    QWidget *const window;
};

class DeleteAction : public AutoAction
{
public:
    // withShortcut gives the action the platform's Delete key.
    DeleteAction(const QString &file, const QColor &iconColour, QObject *parent, bool withShortcut);

protected:
    void act() override;
};
