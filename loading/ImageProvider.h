#pragma once
// The model of what the viewer shows: the current folder, its file list, the current file and
// its decoded image, and the back/forward history. Every way of opening something ends here;
// the signals publish the state that the window, the thumbnail strip and the player follow.
// GUI thread only, except currentImage(), which any thread may call.
#include "app/FImage.h"
#include "app/Fn.h"
#include "db/DbEntryList.h"
#include "interfaces/ITask.h"
#include "loading/IListOwner.h"
#include "loading/NavHistory.h"

#include <QObject>
#include <QReadWriteLock>
#include <QString>

#include <functional>

class FilesWatcher;
class ListLoader;
class QDir;
class QWidget;

class ImageProvider : public QObject, private IListOwner
{
    Q_OBJECT

public:
    // The shown image with its native path, copied together.
    struct CurrentImage
    {
        QString path;
        FImage image;
    };

    // The one model, created on first use and kept for the run.
    static ImageProvider *instance();

    explicit ImageProvider(QObject *parent = nullptr);
    ~ImageProvider() override;

    // Set by the window while the crop editor runs: a reload is then announced first.
    bool editing = false;
    // Asked before the current image is left; empty allows it.
    Fn<bool()> guard;
    // Parent of the reload notice and of the Trash confirmation.
    QWidget *window = nullptr;
    ListLoader *const loader;

    int count() const;
    int index() const;
    QString filename() const;
    QString filenameAt(int pos) const;
    QString filepath() const;
    QString rawFilepath() const;
    QString filepathOf(const QString &name) const;
    QString dirpath() const;
    QString rawDirpath() const { return folderPath; }
    QString dirname() const { return folderName; }
    bool isDirReadable() const { return dirReadable; }
    bool isLoading() const { return loading; }
    // All frames of the animation were asked for; until another load starts.
    bool isAllFramesMode() const { return allFramesMode; }
    // The current file is an animation.
    bool isPlayable() const { return playable; }
    // The frames of the current animation, or the pages of another file, as last announced.
    uint framesCount() const { return infoCount; }
    // The text of the last infoMessage, for a window made after it went out.
    QString lastInfoMessage() const { return lastMessage; }
    // The entries of the last dirUpdated, for a strip made after they went out.
    const DbEntryList &entries() const { return lastEntries; }
    bool isCurrentPreloaded() const;
    // Shares the pixels with the shown image: convert a copy (FImage::toRGBTopDown), never
    // the returned handle, since other threads read the same pixels.
    CurrentImage currentImage() const;
    bool hasBack() const { return nav.hasBack(); }
    bool hasForw() const { return nav.hasForw(); }
    const NavHistory &history() const { return nav; }
    int historyDirIndex() const { return nav.dirIndex(); }
    int historyItemIndex() const { return nav.itemIndex(); }

    // Whether a dropped or shared path can be opened: a readable image format, or a folder.
    static bool canLoad(const QString &path, bool acceptFolders);
    // The main window hands itself over before the first load: parent of the notices, its close
    // test as the guard, and its save queue's lookup of the running save of a file.
    void attachWindow(QWidget *view, const Fn<bool()> &closeGuard,
                      std::function<ITaskWeak(const QString &)> waitTaskOf);
    // The main window goes: the guard and the lookup go with it, and the window when it is
    // the attached one.
    void detachWindow(QWidget *view);
    // A file was written by the viewer: drop the shown copy and reload through the listing.
    void fileChanged(const QString &path);

signals:
    // The image shares its pixels with currentImage(): receivers convert a copy.
    void newImage(const FImage &img);
    void loadStarted(const QString &name);
    void filepathValidChanged(bool valid);
    void dirUpdated(const DbEntryList &entries);
    void infoMessage(const QString &text);
    void dirChanged(const QString &newdir);
    void dirnameChanged(const QString &newdirname);
    void indexChanged(int pos);
    void canceled();
    void hasBackChanged(bool);
    void hasForwChanged(bool);
    void hasHistoryChanged(bool);
    void countChanged(int);
    void dirIsEmptyChanged(bool);
    void hasImageReadyChanged(bool);
    void dirNoAccessChanged(bool);
    void hasCdUpChanged(bool);
    void isPlayableChanged(bool);
    void pagesCountChanged(uint);
    void framesCountChanged(uint);
    void infoUpdated();
    void newFrame(const FImage &frame);
    void allFramesLoadStarted();
    void allFramesLoadFinished(bool success);
    // The next image in the browsing direction is decoded and waits for its step; its pixels
    // are shared like newImage's.
    void neighbourPreloaded(const FImage &img);

public slots:
    void loadPath(const QString &path);
    // Shows a message of the program's own where the model's messages go.
    void showMessage(const QString &text) { emit infoMessage(text); }
    void loadNext();
    void loadPrev();
    bool loadPos(int pos);
    void loadFirst();
    void loadLast();
    void back();
    void forw();
    void cancel();
    void deleteCurrent();
    void cdUp();
    void startAllFramesLoad();

private slots:
    void onUpdatedDb(const DbEntryList &entries);
    void onDirModified(const QString &dirpath);
    void emitDirChanged(const QString &newdir);

private:
    void openDir(const QString &folder, const QString &name);
    bool setDirPath(const QString &folder);
    static bool isTopDir(const QDir &dir);
    void emitHistory();
    void onDbDirChanged();

    // What the loader reports.
    void onLoadStarted(const QString &previousPath, const QString &name) override;
    void onImageLoaded(const FImage &image) override;
    void setInfo(bool playable, unsigned count) override;
    void onNeighbourPreloaded(const FImage &image) override { emit neighbourPreloaded(image); }
    bool showReloadNotice() override;
    void emitCanceled() override;
    void reportMissingFile() override;
    void clearLoading() override { loading = false; }
    bool guardAllows() const override { return !guard || guard(); }
    void emitFilepathValidChanged(bool valid) override { emit filepathValidChanged(valid); }
    void emitInfoMessage(const QString &text) override { emit infoMessage(text); }
    void emitIndexChanged(int pos) override { emit indexChanged(pos); }
    void emitCountChanged(int count) override { emit countChanged(count); }
    void emitDirIsEmptyChanged(bool empty) override { emit dirIsEmptyChanged(empty); }
    void emitNewFrame(const FImage &frame) override { emit newFrame(frame); }
    void emitAllFramesLoadStarted() override
    {
        allFramesMode = true;
        emit allFramesLoadStarted();
    }
    void emitAllFramesLoadFinished(bool success) override { emit allFramesLoadFinished(success); }

    NavHistory nav;
    bool historyStep = false;
    QString folderPath;
    QString folderName;
    bool dirReadable = true; // no folder yet: nothing to report as unreadable
    bool imageShown = false;
    bool loading = false;
    QString lastMessage;
    DbEntryList lastEntries;
    // An update that arrives between a folder change and the database's answer to it lists
    // the previous folder.
    bool awaitingDbDir = false;
    bool playable = false;
    bool allFramesMode = false;
    uint infoCount = 0;

    mutable QReadWriteLock imageLock; // guards the two fields below
    QString imagePath;
    FImage image;

    FilesWatcher *watcher;
};
