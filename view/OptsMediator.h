#pragma once
// Between the main window and the options panel: builds the panel on first demand, fills its
// Options page with the viewer's preferences, places it over the window, keeps the settings
// file and the pan-and-zoom item in step with the choices, and carries out the "pref:" links of
// the in-scene notices. The main window makes one in its constructor. GUI thread only.
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class LogoWidget;
class PanZoom;
class QAbstractButton;
class QWidget;
class SceneView;

class OptsMediator : public QObject
{
    Q_OBJECT

public:
    OptsMediator(SceneView *window, QObject *parent);

    // Set by the main window once its pan-and-zoom item exists, before any panel or link.
    void setPanZoom(PanZoom *item) { panZoom = item; }
    // Whether the panel stands on the window's screen; tests put it on another one.
    using SameScreen = std::function<bool(const QWidget *panel, const QWidget *window)>;
    void setSameScreen(SameScreen same) { sameScreen = std::move(same); }

    // The open panel, or null.
    LogoWidget *optionsPanel() const;

    // A new panel, or the open one raised and, when it went to another screen, placed again.
    void openOptions();
    // As openOptions, on the About page.
    void openAbout();
    // Moves the panel to its place over the main window.
    void centerOptions();

signals:
    // True once a new panel shows, false when it closed.
    void optionsOpenChanged(bool open);

public slots:
    // Checked sets the fit mode; unchecking leaves the mode as it is.
    void onOpAlwaysFitToggled(bool checked);
    void onInfoLinkActivated(const QUrl &link);
    // Stores the wheel choice and forgets the panel.
    void onCloseOptions();
    void setOptionsOpen(bool open);
    void setOptionsOpen();
    void closeOptions();

private slots:
    void onWheelZoomToggled(bool checked);
    void onReuseWindowToggled(bool checked);
    void launchKavrosel();

private:
    void createOptions();
    void wheelLink(const QString &value);
    void assocLink(const QString &value);
    void storeAssociations();

    PanZoom *panZoom = nullptr;
    SceneView *const window;
    QPointer<LogoWidget> panel;
    QAbstractButton *zoomRadio = nullptr;
    QAbstractButton *browseRadio = nullptr;
    SameScreen sameScreen;
};
