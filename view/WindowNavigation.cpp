// What the window shows of each load, and the commands that browse the folder.
#include "view/WindowNavigation.h"

#include "app/FileDialogs.h"
#include "items/InfoItem.h"
#include "loading/ImageProvider.h"
#include "view/INavigationView.h"
#include "view/WindowTitles.h"

#include <QAction>
#include <QDir>
#include <QWidget>

#include <utility>

WindowNavigation::WindowNavigation(INavigationView &view, ImageProvider *provider, QAction *prev,
                                   QAction *next, QObject *parent)
    : QObject(parent)
    , view(view)
    , provider(provider)
    , prev(prev)
    , next(next)
{
    if (provider->isLoading())
        onLoadStarted(provider->filename());
    connect(provider, &ImageProvider::loadStarted, this, &WindowNavigation::onLoadStarted);
    connect(provider, &ImageProvider::canceled, this, &WindowNavigation::onLoadCanceled);
    connect(provider, &ImageProvider::countChanged, this, &WindowNavigation::onCountChanged);
}

void WindowNavigation::onLoadStarted(const QString &filename)
{
    // The shown file loading again was rewritten on disk, most likely by another program.
    reloadingShown = !shownPath.isEmpty() && provider->filepath() == shownPath;
    view.pictureLeaving();
    // What was said about a file belongs to the picture that goes (or is read anew).
    InfoItem::withdrawAboutFiles();
    view.windowWidget()->setWindowTitle(WindowTitles::loading(filename));
}

void WindowNavigation::onLoadCanceled()
{
    view.windowWidget()->setWindowTitle(WindowTitles::canceled(provider->filename()));
}

void WindowNavigation::onLoadFinished()
{
    QWidget *window = view.windowWidget();
    // A reload must not take the focus from where the user works.
    if (!reloadingShown)
        window->activateWindow();
    reloadingShown = false;
    shownPath = provider->filepath();

    const FImage image = provider->currentImage().image;
    window->setWindowTitle(WindowTitles::loaded(provider->filename(), QSize(image.width(), image.height()),
                                                provider->dirname()));
    view.pictureArrived(image);
    if (firstLoadPending && !view.holdFirstLoad())
        finishFirstLoad();
}

void WindowNavigation::finishFirstLoad()
{
    if (!std::exchange(firstLoadPending, false))
        return;
    view.firstLoadFinished();
    view.windowWidget()->setWindowFilePath(provider->filepath());
}

void WindowNavigation::onCountChanged(int count)
{
    // An unreadable folder keeps them enabled: pressing them is how its notice is reached.
    const bool enabled = count > 1 || !provider->isDirReadable();
    next->setEnabled(enabled);
    prev->setEnabled(enabled);
}

void WindowNavigation::loadNext()
{
    if (provider->isDirReadable())
        provider->loadNext();
    else if (!provider->rawDirpath().isNull())
        view.browseDenied();
}

void WindowNavigation::loadPrev()
{
    if (provider->isDirReadable())
        provider->loadPrev();
    else if (!provider->rawDirpath().isNull())
        view.browseDenied();
}

void WindowNavigation::loadNextOrForward(bool forward)
{
    if (forward)
        provider->forw();
    else
        loadNext();
}

void WindowNavigation::loadPrevOrBack(bool backward)
{
    if (backward)
        provider->back();
    else
        loadPrev();
}

void WindowNavigation::gotoFirst()
{
    if (!view.showFirstFrame())
        provider->loadPos(0);
}

void WindowNavigation::gotoLast()
{
    if (!view.showLastFrame())
        provider->loadPos(provider->count() - 1);
}

void WindowNavigation::openFileOrFolder()
{
    provider->loadPath(
        askOpenImageOrFolder(view.windowWidget(), QDir::toNativeSeparators(provider->dirpath())));
}
