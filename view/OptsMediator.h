#pragma once
// Carries out the "pref:" links of the in-scene notices and opens the options and About panel
// for the main window, which owns it and hands it the pan-and-zoom item.
// Least form for the main window's links, Always Fit and panel hooks; the options mediator replaces it.
#include <QObject>
#include <QStringList>
#include <QUrl>

class PanZoom;
class SceneView;

class OptsMediator : public QObject
{
    Q_OBJECT

public:
    OptsMediator(SceneView *window, QObject *parent);

    void setPanZoom(PanZoom *item) { panZoom = item; }
    // Each call as its name and argument, oldest first.
    const QStringList &calls() const { return recorded; }

signals:
    void optionsOpenChanged(bool open);

public slots:
    void onInfoLinkActivated(const QUrl &link);
    void onOpAlwaysFitToggled(bool on);
    void openOptions();
    void openAbout();

private:
    SceneView *const window;
    PanZoom *panZoom = nullptr;
    QStringList recorded;
};
