// Sharing end to end on a real display: the upload plug-in from the build against the fake web
// server, the thumbnail database of the test's data folder and the upload conversion. The share
// window's account, preview and albums, a Post with album and caption, a failed Post and the
// next one, and the private copies that go once their upload has reported.
#include "db/DbManager2.h"
#include "items/PopupMenu.h"
#include "items/ToolTipEvent.h"
#include "share/Message.h"
#include "share/ShareItem.h"
#include "share/ShareWidget.h"
#include "share/ShareWidgetLayout.h"
#include "share/UploadFolder.h"
#include "share/UploadThrobber.h"
#include "share/Uploader.h"
#include "tests/support/AlbumMenu.h"
#include "tests/support/HudTest.h"
#include "tests/support/MenuRows.h"
#include "tests/support/OstrevanStage.h"
#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QtTest/QtTest>

using TestSupport::FakeAnswer;

namespace {

const int webTimeout = 30000; // the sanitizers slow the decoders and the plug-in down
const QColor avatarColour(20, 200, 90);

FakeAnswer json(const QByteArray &body, int status = 200, const QByteArray &reason = "OK")
{
    FakeAnswer answer = FakeAnswer::ok(body, "application/json; charset=UTF-8");
    answer.status = status;
    answer.reason = reason;
    return answer;
}

QByteArray png(int width, int height, const QColor &colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3 && qAbs(a.blue() - b.blue()) <= 3;
}

QStringList convertedCopies()
{
    return QDir(Upload::tempFolder()).entryList({QStringLiteral("converted_*")}, QDir::Files);
}

} // namespace

class TestUploaderWithPlugin : public QObject
{
    Q_OBJECT

    TestSupport::FakeWebServer *server = nullptr;
    QScopedPointer<TestSupport::OstrevanStage> stage;
    QWidget *mainWindow = nullptr;
    QString photo;

    Uploader *uploader() const { return mainWindow->findChild<Uploader *>(); }
    ShareWidget *window() const { return uploader()->widget(); }
    const TestSupport::FakeRequest *lastRequest(const QByteArray &pathStart) const
    {
        for (int i = server->requests().size() - 1; i >= 0; --i) {
            if (server->requests()[i].target.startsWith(pathStart))
                return &server->requests()[i];
        }
        return nullptr;
    }
    void post()
    {
        QVERIFY(QMetaObject::invokeMethod(window(), "post"));
        QVERIFY(window()->isUploading());
        QTRY_VERIFY_WITH_TIMEOUT(!window()->isUploading(), webTimeout);
    }

private slots:
    void initTestCase()
    {
        const QString folder = TestSupport::makeTempDir(QStringLiteral("pics"));
        photo = TestSupport::writeImage(folder, QStringLiteral("photo.jpg"), 3000, 2000);
        QVERIFY(!photo.isEmpty());
        // The viewer shows the folder of the file it shares.
        DbManager2::changeDir(folder);
        server = new TestSupport::FakeWebServer(TestSupport::FakeWebServer::Plain, this);
        stage.reset(new TestSupport::OstrevanStage(server));
        QVERIFY(stage->uploader);
        SettingsClass().setValue(QStringLiteral("fbtoken"), QStringLiteral("TOK-50"));
        server->script(QStringLiteral("/me"), {json("{\"name\":\"T\xc3\xabst User\",\"id\":\"4\"}")});
        server->script(QStringLiteral("/me/picture"),
                       {json("{\"data\":{\"url\":\"" + server->url("/avatar.png").toEncoded() +
                             "\",\"is_silhouette\":false}}")});
        server->script(QStringLiteral("/avatar.png"),
                       {FakeAnswer::ok(png(32, 32, avatarColour), "image/png")});
        server->script(QStringLiteral("/me/permissions"),
                       {json("{\"data\":[{\"user_photos\":1,\"photo_upload\":1}]}")});
        FakeAnswer albums =
            json("{\"data\":[{\"name\":\"Profile Pictures\",\"id\":\"100\",\"can_upload\":false},"
                 "{\"name\":\"Trip\",\"id\":\"222\",\"can_upload\":true}]}");
        albums.delayMs = 1000; // the menu shows its placeholder first
        server->script(QStringLiteral("/me/albums"), {albums});
        server->script(QStringLiteral("/222/photos"), {json("{\"id\":\"77\"}")});
        mainWindow = new QWidget;
    }
    void cleanupTestCase()
    {
        delete mainWindow;
        DbManager2::instance()->shutDown();
    }

    void shareShowsTheAccountAndTheThumbnail()
    {
        Network::shareFile(QStringLiteral("Facebook"), mainWindow, photo);
        QVERIFY(uploader());
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        QTRY_VERIFY_WITH_TIMEOUT(window()->hasUserName() && window()->hasProfilePicture(), webTimeout);

        const QPoint avatar = ShareWidgetLayout::avatarRect(window()->item()->pictureInset).center();
        QMouseEvent move(QEvent::MouseMove, avatar, window()->mapToGlobal(avatar), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(window(), &move);
        ToolTipEvent tip{QPoint(), QPoint()};
        QApplication::sendEvent(window(), &tip);
        QCOMPARE(window()->toolTip(), QStringLiteral("Post as <b>T\u00ebst User</b>"));
        const QImage shown = window()->grab().toImage();
        QVERIFY2(near(shown.pixelColor(avatar), avatarColour), qPrintable(shown.pixelColor(avatar).name()));

        // The database's level-2 thumbnail, which fits the card as it is.
        QTRY_VERIFY_WITH_TIMEOUT(!window()->isPreviewEmpty(), webTimeout);
        const QSize preview = window()->item()->pixmap().size();
        const int side = int(DbManager2::thumbSize(2));
        QCOMPARE(preview, QSize(3000, 2000).scaled(side, side, Qt::KeepAspectRatio));
        QVERIFY(window()->uploadThrobber()->state() != UploadThrobber::Busy);
    }

    void albumMenuLoadsThenListsTheAlbums()
    {
        QStringList shown;
        QStringList later;
        bool profileEnabled = true;
        QString profileTip;
        bool came = false;
        window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window()));
        TestSupport::whenPopupUp(this, &came, [&](PopupMenu *menu) {
            shown = TestSupport::texts(menu->actions());
            if (QTest::qWaitFor([menu] { return menu->actions().size() == 2; }, webTimeout)) {
                later = TestSupport::texts(menu->actions());
                profileEnabled = menu->actions()[0]->isEnabled();
                profileTip = menu->actions()[0]->toolTip();
            }
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QVERIFY(TestSupport::clickAlbumButton(window()->item(), ShareWidgetLayout::margin));
        QVERIFY(came);
        QCOMPARE(shown, QStringList{"Loading..."});
        QCOMPARE(later, QStringList({"Profile Pictures", "Trip"}));
        QVERIFY(!profileEnabled);
        QCOMPARE(profileTip, QStringLiteral("<i><b>Profile Pictures</b> is unavailable for upload.</i>"));
        QCOMPARE(window()->albumName(), QStringLiteral("Trip"));
    }

    void postSendsTheFittedCopyWithTheCaption()
    {
        ShareItem *card = window()->item();
        card->switchToBack();
        QTRY_COMPARE(card->angle(), 180.0);
        Message *editor = card->findChild<Message *>();
        QTRY_VERIFY(editor->hasFocus());
        // Typed as a keyboard layout with umlauts sends them: as key events carrying the text.
        for (const QChar c : QStringLiteral("Gr\u00fc\u00dfe")) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(editor, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(editor, &release);
        }
        QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
        QTRY_COMPARE(card->angle(), 0.0);
        QCOMPARE(window()->message(), QStringLiteral("Gr\u00fc\u00dfe"));

        post();
        QCOMPARE(window()->uploadThrobber()->state(), UploadThrobber::Success);
        QCOMPARE(server->requestCount(QStringLiteral("/222/photos")), 1);
        const TestSupport::FakeRequest *sent = lastRequest("/222/photos");
        QVERIFY(sent);
        QCOMPARE(sent->method, QByteArray("POST"));
        QCOMPARE(sent->parts.size(), 2);
        QCOMPARE(sent->parts[0].name, QByteArray("message"));
        QCOMPARE(sent->parts[0].body, QStringLiteral("Gr\u00fc\u00dfe").toUtf8());
        QCOMPARE(sent->parts[1].name, QByteArray("source"));
        QVERIFY2(sent->parts[1].fileName.startsWith("converted_"), sent->parts[1].fileName.constData());
        QCOMPARE(QImage::fromData(sent->parts[1].body).size(), QSize(2048, 1365));
        QVERIFY2(convertedCopies().isEmpty(), qPrintable(convertedCopies().join(' ')));
    }

    void aFailedPostOffersPostAndTheNextConvertsAgain()
    {
        const QByteArray sentName = lastRequest("/222/photos")->parts[1].fileName;
        server->script(QStringLiteral("/222/photos"),
                       {json("{\"error\":{\"message\":\"Bad parameter\",\"type\":\"OAuthException\","
                             "\"code\":100}}",
                             400, "Bad Request"),
                        json("{\"id\":\"78\"}")});
        post();
        UploadThrobber *throbber = window()->uploadThrobber();
        QCOMPARE(throbber->state(), UploadThrobber::Error);
        QVERIFY2(throbber->toolTip().startsWith(QStringLiteral("Facebook API error: ")),
                 qPrintable(throbber->toolTip()));
        QCOMPARE(window()->actionText(), QStringLiteral("Post"));
        QVERIFY(convertedCopies().isEmpty());

        post();
        QCOMPARE(throbber->state(), UploadThrobber::Success);
        QCOMPARE(server->requestCount(QStringLiteral("/222/photos")), 2);
        QByteArrayList names;
        for (const TestSupport::FakeRequest &request : server->requests()) {
            if (request.target.startsWith("/222/photos"))
                names << request.parts.value(1).fileName;
        }
        QCOMPARE(names, QByteArrayList({sentName, sentName, sentName}));
        QVERIFY(convertedCopies().isEmpty());
    }
};

LUMO_HUD_TEST_MAIN(TestUploaderWithPlugin)
#include "tst_uploaderwithplugin.moc"
