#include "view/SimpleProvider.h"

#include "loading/ImageProvider.h"

PathImage SimpleProvider::current() const
{
    const ImageProvider::CurrentImage shown = provider->currentImage();
    return PathImage{shown.path, shown.image};
}

QString SimpleProvider::currentDirNative() const
{
    return provider->dirpath();
}

QString SimpleProvider::currentDirName() const
{
    return provider->dirname();
}

int SimpleProvider::currentIndex() const
{
    return provider->index();
}

int SimpleProvider::count() const
{
    return provider->count();
}

QString SimpleProvider::currentFilePath() const
{
    return provider->rawFilepath();
}

QString SimpleProvider::pathInCurrentDir(QString const &name) const
{
    return provider->filepathOf(name);
}

bool SimpleProvider::isSupported(QString const &path) const
{
    return ImageProvider::canLoad(path, true);
}

bool SimpleProvider::isDirReadable() const
{
    return provider->isDirReadable();
}

bool SimpleProvider::hasDir() const
{
    return !provider->rawDirpath().isEmpty();
}

bool SimpleProvider::isLoading() const
{
    return provider->isLoading();
}

bool SimpleProvider::isAllFramesMode() const
{
    return provider->isAllFramesMode();
}

void SimpleProvider::loadPath(QString const &path)
{
    provider->loadPath(path);
}

void SimpleProvider::fileChanged(QString const &path)
{
    provider->fileChanged(path);
    if (written)
        written(path);
}

QVector<IHistorySource::Entry> SimpleProvider::history() const
{
    QVector<Entry> entries;
    for (const NavHistory::Entry &e : provider->history().entries()) {
        Entry entry{e.folder, {}};
        for (const NavHistory::Item *item : e.visits)
            entry.visits << item->name;
        entries << entry;
    }
    return entries;
}

int SimpleProvider::historyDirIndex() const
{
    return provider->historyDirIndex();
}

int SimpleProvider::historyItemIndex() const
{
    return provider->historyItemIndex();
}

QString SimpleProvider::currentFileName() const
{
    return provider->filename();
}

void SimpleProvider::deleteCurrent()
{
    provider->deleteCurrent();
}
