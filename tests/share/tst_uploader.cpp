// The upload controller over a stub plug-in that answers on command: the share function's
// controllers per service, the file to share and its preview with the delayed busy state, the
// album menu, the conversion and upload on Post, the pasted image and the controller's lifetime.
#include "app/QueuedWorker.h"
#include "db/DbEntryList.h"
#include "db/FolderAccess.h"
#include "items/PopupMenu.h"
#include "share/Message.h"
#include "share/ShareItem.h"
#include "share/ShareWidget.h"
#include "share/ShareWidgetLayout.h"
#include "share/UploadFolder.h"
#include "share/UploadThrobber.h"
#include "share/Uploader.h"
#include "tests/support/AlbumMenu.h"
#include "tests/support/MenuRows.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QtTest/QtTest>

namespace {

// A task that reports only when the test says so.
class StubTask : public ITask
{
public:
    std::function<void()> answer;
    void cancel() override { canceled = true; }
    bool isCanceled() const override { return canceled; }
    bool canceled = false;
};

class StubPlugin : public IPhotoUpload
{
public:
    QImage icon(const QSize &size) override
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::red);
        return image;
    }
    QString name() override { return QStringLiteral("Stub"); }
    QStringList supportedMimeTypes() override { return {QStringLiteral("image/jpeg")}; }
    QSize maxImageSize() override { return QSize(2048, 2048); }
    void setNetworkAccessManager(QNetworkAccessManager *) override {}
    ITask *getProfilePicture(std::function<void(const QUrl &)>, std::function<void(const QString &)>) override
    {
        return nullptr;
    }
    ITask *getUserName(std::function<void(const QString &)>, std::function<void(const QString &)>) override
    {
        return nullptr;
    }
    ITask *getAlbums(std::function<void(const QList<QPair<QString, bool>> &)> onAlbums,
                     std::function<void(const QString &)>) override
    {
        auto *task = new StubTask;
        albumRequests << task;
        albumAnswers << onAlbums;
        return task;
    }
    ITask *upload(const QString &path, const QString &, const QString &, std::function<void()> onDone,
                  std::function<void(const QString &)>) override
    {
        uploaded << path;
        auto *task = new StubTask;
        task->answer = onDone;
        uploads << task;
        return task;
    }
    void tellFriends(const QMap<QString, QString> &, std::function<void()>) override {}

    // Like the plug-in's tasks, a canceled request delivers nothing.
    void answerAlbums(int request, const QList<QPair<QString, bool>> &albums)
    {
        if (!albumRequests[request] || !albumRequests[request]->isCanceled())
            albumAnswers[request](albums);
    }

    QStringList uploaded;
    QList<QPointer<ITask>> uploads;
    QList<QPointer<StubTask>> albumRequests;
    QList<std::function<void(const QList<QPair<QString, bool>> &)>> albumAnswers;
};

struct Asked
{
    QPointer<QObject> receiver;
    int userValue = 0;
    QString path;
};

// The answer of the database to one thumbnail request.
void answer(const Asked &asked, const DbEntryList &entries)
{
    QApplication::postEvent(asked.receiver,
                            new QueuedWorker::ResultEvent(QVariant::fromValue(entries), asked.userValue));
}

DbEntryList thumbOf(const QImage &image)
{
    DbEntry entry;
    entry.insert(QStringLiteral("thumb"), image);
    return {entry};
}

QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    return image;
}

// Opens the window's album menu, does act on it, and closes it; false when no menu came or it
// stayed.
bool withAlbumMenu(QObject *scope, Uploader &uploader, const std::function<void(PopupMenu *)> &act)
{
    bool came = false;
    TestSupport::whenPopupUp(scope, &came, [&act](PopupMenu *menu) {
        act(menu);
        menu->close();
    });
    const bool gone = TestSupport::clickAlbumButton(uploader.widget()->item(), ShareWidgetLayout::margin);
    return came && gone;
}

} // namespace

using TestSupport::texts;

class TestUploader : public QObject
{
    Q_OBJECT

    QString folder;
    QString photo;
    QString other;
    QList<Asked> asked;
    QList<QPointer<StubTask>> conversions;
    // Every controller here asks and converts through these, which record the requests.
    Uploader::ThumbnailRequest thumbnails;
    Uploader::Conversion conversion;
    Network::UploaderFactory makeUploader;

private slots:
    void initTestCase()
    {
        registerDbEntryList();
        // A plug-in folder with one "Facebook" and one "Elsewhere" service.
        const QString plugins = TestSupport::makeTempDir(QStringLiteral("plugins"));
        QVERIFY(QDir(plugins).mkpath(QStringLiteral("uploaders")));
        for (const char *library : {LUMO_UPLOADER_RED, LUMO_UPLOADER_ELSEWHERE}) {
            const QString file = QString::fromLocal8Bit(library);
            QVERIFY(QFile::copy(file, plugins + "/uploaders/" + QFileInfo(file).fileName()));
        }
        qputenv("LUMO_PLUGIN_DIR", plugins.toLocal8Bit());
        folder = TestSupport::makeTempDir();
        photo = TestSupport::writeImage(folder, "photo.jpg", 64, 48);
        other = TestSupport::writeImage(folder, "other.jpg", 64, 48);
        QVERIFY(!photo.isEmpty() && !other.isEmpty());
        thumbnails = [this](QObject *receiver, int userValue, const QString &path) {
            asked << Asked{receiver, userValue, path};
        };
        conversion = [this](const QString &path, const QStringList &, const QSize &,
                            std::function<void(const QString &)> onPath,
                            std::function<void(const QString &)>) -> ITask * {
            auto *task = new StubTask;
            task->answer = [onPath, path] { onPath(path); };
            conversions << task;
            return task;
        };
        makeUploader = [this](IPhotoUpload *plugin, QWidget *parent) {
            return new Uploader(plugin, parent, thumbnails, conversion);
        };
    }
    void init()
    {
        asked.clear();
        conversions.clear();
        FolderAccess::setReadableProbe({});
    }

    void previewIsFittedIntoTheCard_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QSize>("shown");
        QTest::newRow("a wide picture is fitted by its height") << QSize(400, 300) << QSize(261, 196);
        QTest::newRow("a wider one by its width") << QSize(300, 150) << QSize(262, 131);
        QTest::newRow("a small one stays as it is") << QSize(256, 192) << QSize(256, 192);
    }
    void previewIsFittedIntoTheCard()
    {
        QFETCH(QSize, image);
        QFETCH(QSize, shown);
        StubPlugin plugin;
        Uploader uploader(&plugin, nullptr, thumbnails, conversion);
        QCOMPARE(uploader.widget()->previewSize(), QSize(262, 196));
        uploader.setPreviewImage(picture(image.width(), image.height()));
        QCOMPARE(uploader.widget()->item()->pixmap().size(), shown);
    }

    void thumbnailAnswerShowsThePreviewAndOnlyALateOneTurnsBusy_data()
    {
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("busy");
        QTest::newRow("an answer within the delay never turns busy") << 50 << false;
        QTest::newRow("a late answer turns busy until it arrives") << 400 << true;
    }
    void thumbnailAnswerShowsThePreviewAndOnlyALateOneTurnsBusy()
    {
        QFETCH(int, delayMs);
        QFETCH(bool, busy);
        StubPlugin plugin;
        Uploader uploader(&plugin, nullptr, thumbnails, conversion);
        uploader.widget()->setProfilePicture(QPixmap::fromImage(picture(32, 32)));
        UploadThrobber *throbber = uploader.widget()->uploadThrobber();
        uploader.setFilepath(photo);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].path, photo);
        bool wasBusy = false;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < delayMs) {
            QTest::qWait(10);
            wasBusy = wasBusy || throbber->state() == UploadThrobber::Busy;
        }
        QCOMPARE(wasBusy, busy);
        answer(asked[0], thumbOf(picture(400, 300)));
        QTRY_VERIFY(!uploader.widget()->isPreviewEmpty());
        QCOMPARE(uploader.widget()->item()->pixmap().size(), QSize(261, 196));
        QVERIFY(throbber->state() != UploadThrobber::Busy);
        QTest::qWait(300);
        QVERIFY(throbber->state() != UploadThrobber::Busy);
    }

    void emptyThumbnailAnswerEndsTheBusyState()
    {
        StubPlugin plugin;
        Uploader uploader(&plugin, nullptr, thumbnails, conversion);
        uploader.widget()->setProfilePicture(QPixmap::fromImage(picture(32, 32)));
        UploadThrobber *throbber = uploader.widget()->uploadThrobber();
        uploader.setFilepath(photo);
        QTRY_COMPARE(throbber->state(), UploadThrobber::Busy);
        answer(asked[0], DbEntryList());
        QTRY_VERIFY(throbber->state() != UploadThrobber::Busy);
        QCOMPARE(throbber->busyCount(), 0);
        QVERIFY(uploader.widget()->isPreviewEmpty());
    }

    void answerForAFormerFileIsNotShown()
    {
        StubPlugin plugin;
        Uploader uploader(&plugin, nullptr, thumbnails, conversion);
        uploader.setFilepath(photo);
        uploader.setFilepath(other);
        QCOMPARE(asked.size(), 2);
        answer(asked[0], thumbOf(picture(10, 10)));
        QTest::qWait(50);
        QVERIFY(uploader.widget()->isPreviewEmpty());
        answer(asked[1], thumbOf(picture(20, 10)));
        QTRY_COMPARE(uploader.widget()->item()->pixmap().size(), QSize(20, 10));
    }

    void sameFileAgainKeepsTheCaptionAndAsksNoThumbnail()
    {
        StubPlugin plugin;
        Uploader uploader(&plugin, nullptr, thumbnails, conversion);
        uploader.setFilepath(photo);
        answer(asked[0], thumbOf(picture(20, 10)));
        QTRY_VERIFY(!uploader.widget()->isPreviewEmpty());
        QTest::keyClicks(uploader.widget()->item()->findChild<Message *>(), QStringLiteral("Hi"));
        QCOMPARE(uploader.widget()->message(), QStringLiteral("Hi"));
        uploader.setFilepath(photo);
        QCOMPARE(asked.size(), 1);
        QVERIFY(!uploader.widget()->isPreviewEmpty());
        QCOMPARE(uploader.widget()->message(), QStringLiteral("Hi"));
    }

    void unreadableChoiceKeepsTheFormerFile_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("a folder") << true;
        QTest::newRow("a file the probe refuses") << false;
    }
    void unreadableChoiceKeepsTheFormerFile()
    {
        QFETCH(bool, folder);
        StubPlugin plugin;
        Uploader uploader(&plugin, nullptr, thumbnails, conversion);
        uploader.setFilepath(photo);
        if (!folder)
            FolderAccess::setReadableProbe([this](const QString &path) { return path != other; });
        uploader.setFilepath(folder ? this->folder : other);
        QCOMPARE(uploader.filepath(), photo);
        UploadThrobber *throbber = uploader.widget()->uploadThrobber();
        QCOMPARE(throbber->state(), UploadThrobber::Error);
        QCOMPARE(throbber->toolTip(), QStringLiteral("Lumovira does not have read-access to this file."));
    }

    void shareKeepsOneControllerPerService()
    {
        QWidget mainWindow;
        Network::shareFile(QStringLiteral("Nobody"), &mainWindow, photo, makeUploader);
        QVERIFY(mainWindow.findChildren<Uploader *>().isEmpty());

        Network::shareFile(QStringLiteral("Facebook"), &mainWindow, photo, makeUploader);
        const QList<Uploader *> first = mainWindow.findChildren<Uploader *>();
        QCOMPARE(first.size(), 1);
        ShareWidget *window = first[0]->widget();
        QVERIFY(window->isVisible());
        QCOMPARE(window->serviceName, QStringLiteral("Facebook"));
        QCOMPARE(first[0]->filepath(), photo);

        Network::shareFile(QStringLiteral("Facebook"), &mainWindow, other, makeUploader);
        QCOMPARE(mainWindow.findChildren<Uploader *>(), first);
        QCOMPARE(first[0]->widget(), window);
        QCOMPARE(first[0]->filepath(), other);

        // A photo meant for a second service goes to that service's own window.
        Network::shareFile(QStringLiteral("Elsewhere"), &mainWindow, photo, makeUploader);
        const QList<Uploader *> both = mainWindow.findChildren<Uploader *>();
        QCOMPARE(both.size(), 2);
        Uploader *second = both[0] == first[0] ? both[1] : both[0];
        QVERIFY(second->widget() != window);
        QCOMPARE(second->widget()->serviceName, QStringLiteral("Elsewhere"));
        QVERIFY(second->widget()->isVisible());
        QCOMPARE(second->filepath(), photo);
        QCOMPARE(first[0]->filepath(), other);
    }

    void albumMenuShowsLoadingThenNoAlbumsAndAsksAgain()
    {
        StubPlugin plugin;
        Uploader uploader(&plugin, nullptr, thumbnails, conversion);
        uploader.setFilepath(photo);
        uploader.showWidget();
        QVERIFY(QTest::qWaitForWindowExposed(uploader.widget()));
        QStringList shown;
        bool noneEnabled = true;
        QVERIFY(withAlbumMenu(this, uploader, [&](PopupMenu *menu) {
            shown << texts(menu->actions());
            plugin.answerAlbums(0, {});
            shown << texts(menu->actions());
            noneEnabled = menu->actions().value(0)->isEnabled();
        }));
        QCOMPARE(shown, QStringList({"Loading...", "(No Albums)"}));
        QVERIFY(!noneEnabled);
        QCOMPARE(plugin.albumRequests.size(), 1);

        shown.clear();
        QVERIFY(withAlbumMenu(this, uploader, [&](PopupMenu *menu) { shown << texts(menu->actions()); }));
        QCOMPARE(shown, QStringList{"Loading..."});
        QCOMPARE(plugin.albumRequests.size(), 2);
    }

    void closingTheAlbumMenuCancelsItsRequest()
    {
        StubPlugin plugin;
        Uploader uploader(&plugin, nullptr, thumbnails, conversion);
        uploader.setFilepath(photo);
        uploader.showWidget();
        QVERIFY(QTest::qWaitForWindowExposed(uploader.widget()));
        QVERIFY(withAlbumMenu(this, uploader, [](PopupMenu *) {}));
        QVERIFY(plugin.albumRequests[0]->isCanceled());
        plugin.answerAlbums(0, {{QStringLiteral("Trip"), true}});
        QStringList shown;
        QVERIFY(withAlbumMenu(this, uploader, [&](PopupMenu *menu) { shown << texts(menu->actions()); }));
        QCOMPARE(shown, QStringList{"Loading..."});
        QCOMPARE(plugin.albumRequests.size(), 2);
    }

    void albumActionsKeepTheNameAsDataAndEscapeItInTheirTooltips()
    {
        StubPlugin plugin;
        Uploader uploader(&plugin, nullptr, thumbnails, conversion);
        uploader.setFilepath(photo);
        uploader.showWidget();
        QVERIFY(QTest::qWaitForWindowExposed(uploader.widget()));
        QStringList shown;
        QStringList data;
        QStringList tips;
        QList<bool> enabled;
        QVERIFY(withAlbumMenu(this, uploader, [&](PopupMenu *menu) {
            plugin.answerAlbums(0, {{QStringLiteral("R & D"), true}, {QStringLiteral("<i>Old</i>"), false}});
            for (QAction *action : menu->actions()) {
                shown << action->text();
                data << action->data().toString();
                tips << action->toolTip();
                enabled << action->isEnabled();
            }
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        }));
        QCOMPARE(shown, QStringList({"R && D", "<i>Old</i>"}));
        QCOMPARE(data, QStringList({"R & D", "<i>Old</i>"}));
        QCOMPARE(tips, QStringList({"Select <b>R &amp; D</b> as destination album",
                                    "<i><b>&lt;i&gt;Old&lt;/i&gt;</b> is unavailable for upload.</i>"}));
        QCOMPARE(enabled, QList<bool>({true, false}));
        QCOMPARE(uploader.widget()->albumName(), QStringLiteral("R & D"));
        // Kept: the next opening asks nothing.
        QVERIFY(withAlbumMenu(this, uploader, [](PopupMenu *) {}));
        QCOMPARE(plugin.albumRequests.size(), 1);
    }

    void postConvertsThenUploadsAndAShareMeanwhileKeepsTheFile()
    {
        StubPlugin plugin;
        Uploader uploader(&plugin, nullptr, thumbnails, conversion);
        uploader.setFilepath(photo);
        QVERIFY(QMetaObject::invokeMethod(uploader.widget(), "post"));
        QCOMPARE(conversions.size(), 1);
        conversions[0]->start();
        uploader.setFilepath(other);
        QCOMPARE(uploader.filepath(), photo);
        conversions[0]->answer();
        QCOMPARE(plugin.uploaded, QStringList{photo});
        static_cast<StubTask *>(plugin.uploads[0].data())->answer();
        QCOMPARE(uploader.widget()->uploadThrobber()->state(), UploadThrobber::Success);
        QCOMPARE(uploader.widget()->actionText(), QStringLiteral("Post"));
    }

    void cancelDuringTheConversionGivesReadyAndNoMessage()
    {
        StubPlugin plugin;
        Uploader uploader(&plugin, nullptr, thumbnails, conversion);
        uploader.setFilepath(photo);
        QVERIFY(QMetaObject::invokeMethod(uploader.widget(), "post"));
        uploader.widget()->cancel();
        QVERIFY(conversions[0]->isCanceled());
        // A conversion reporting anyway is dropped.
        conversions[0]->answer();
        QVERIFY(plugin.uploaded.isEmpty());
        QCOMPARE(uploader.widget()->uploadThrobber()->state(), UploadThrobber::Ready);
        QCOMPARE(uploader.widget()->actionText(), QStringLiteral("Post"));
    }

    void pastedImageBecomesTheClipboardFile()
    {
        StubPlugin plugin;
        Uploader uploader(&plugin, nullptr, thumbnails, conversion);
        uploader.setFilepath(photo);
        uploader.uploadClipboardImage(picture(400, 300));
        const QString pasted = QDir(Upload::tempFolder()).absoluteFilePath("clipboard.png");
        QCOMPARE(uploader.filepath(), pasted);
        QCOMPARE(QImage(pasted).size(), QSize(400, 300));
        QCOMPARE(uploader.widget()->item()->pixmap().size(), QSize(261, 196));
        // The thumbnail of the former file comes too late to replace it.
        answer(asked[0], thumbOf(picture(10, 10)));
        QTest::qWait(50);
        QCOMPARE(uploader.widget()->item()->pixmap().size(), QSize(261, 196));
    }

    void pasteReplacesALinkAtTheNameNotItsTarget()
    {
        const QString target = QDir(folder).absoluteFilePath("elsewhere.txt");
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep");
        file.close();
        const QString pasted = QDir(Upload::tempFolder()).absoluteFilePath("clipboard.png");
        QFile::remove(pasted);
        QVERIFY(QFile::link(target, pasted));
        StubPlugin plugin;
        Uploader uploader(&plugin, nullptr, thumbnails, conversion);
        uploader.uploadClipboardImage(picture(8, 8));
        QVERIFY(!QFileInfo(pasted).isSymLink());
        QCOMPARE(QImage(pasted).size(), QSize(8, 8));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("keep"));
    }

    void windowGoesWithTheMainWindow()
    {
        StubPlugin plugin;
        auto *mainWindow = new QWidget;
        auto *uploader = new Uploader(&plugin, mainWindow, thumbnails, conversion);
        QPointer<ShareWidget> window = uploader->widget();
        uploader->setFilepath(photo);
        uploader->showWidget();
        delete mainWindow;
        QVERIFY(!window);
    }
};

QTEST_MAIN(TestUploader)
#include "tst_uploader.moc"
