#pragma once
// The window's navigation: the commands that browse the folder, what the window shows of each
// load (its title, its focus, the first image's hand-over), and the Browse panel's track with
// the folder peek over it. The main window makes one in its constructor and wires its commands
// to it; it sees the window only through INavigationView. GUI thread only.
#include <QBasicTimer>
#include <QObject>
#include <QPalette>
#include <QString>

class EdgePanel;
class INavigationView;
class ImageProvider;
class PeekThumb;
class QAction;

class WindowNavigation : public QObject
{
    Q_OBJECT

public:
    // Follows the model's loads from now on; prev and next are enabled by the folder's count.
    WindowNavigation(INavigationView &view, ImageProvider *provider, QAction *prev, QAction *next,
                     QObject *parent);

    // The Browse panel's track loads the image under its handle and peeks at the one under the
    // pointer, in palette (WindowTrack.cpp).
    void attachTrack(EdgePanel *browse, const QPalette &palette);
    void hidePeek();
    // Until the first image's load ended and its set-up ran.
    bool isFirstLoadPending() const { return firstLoadPending; }

public slots:
    // The model's current load ended (its newImage), also one that ended before the window.
    void onLoadFinished();
    // The panels take their stored state at the first image; the default-viewer check begins.
    void finishFirstLoad();
    // A folder that cannot be listed shows its notice instead.
    void loadNext();
    void loadPrev();
    // The swipes: forward and backward go through the history.
    void loadNextOrForward(bool forward);
    void loadPrevOrBack(bool backward);
    // The first and last image, or frame over a running animation.
    void gotoFirst();
    void gotoLast();
    void openFileOrFolder();

protected:
    void timerEvent(QTimerEvent *e) override;

private:
    void onLoadStarted(const QString &filename);
    void onLoadCanceled();
    void onCountChanged(int count);
    double trackPress(double t);
    double trackDrag(double t);
    double trackRelease(double t);
    double trackHover(double t);
    void updatePeek();

    INavigationView &view;
    ImageProvider *const provider;
    QAction *const prev;
    QAction *const next;
    // The shown file is loading again: rewritten on disk, not asked for by the user.
    bool reloadingShown = false;
    QString shownPath;
    bool firstLoadPending = true;
    EdgePanel *browse = nullptr;
    QPalette peekPalette;
    // The folder image under the pointer over the top track; made at the first hover.
    PeekThumb *peekThumb = nullptr;
    QBasicTimer peekTimer;
    bool peekFileChanged = false;
    bool peekWanted = true;
    // The track position asked for last; -1 before the first.
    int peekIndex = -1;
    // Loads where a drag of the grip rests.
    QBasicTimer peekLoadTimer;
    // The leave guard refused this gesture's load: its drag and release keep the grip.
    bool trackRefused = false;
};
