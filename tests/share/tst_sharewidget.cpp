// The share window on a real display: its geometry from its areas and its pixels, the states and
// their signals, the keys, dragging the window, the tooltips, the context menu, paste from the
// real clipboard with the image model's predicate, and drops.
#include "share/ShareWidget.h"

#include "items/PopupMenu.h"
#include "items/ToolTipEvent.h"
#include "items/TooltipText.h"
#include "loading/ImageProvider.h"
#include "share/Message.h"
#include "share/ShareItem.h"
#include "share/ShareWidgetLayout.h"
#include "share/UploadThrobber.h"
#include "tests/support/HudTest.h"

#include <QClipboard>
#include <QDir>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace {

const QString ctrlEnter = QKeySequence(Qt::CTRL + Qt::Key_Enter).toString(QKeySequence::NativeText);
const QString escape = QKeySequence(Qt::Key_Escape).toString(QKeySequence::NativeText);

QColor cardColour(bool active)
{
    return QColor("#4d4d4d").lighter(active ? 120 : 108);
}

bool near(QColor a, QColor b, int tolerance = 3)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance && qAbs(a.alpha() - b.alpha()) <= tolerance;
}

QString describe(QColor c)
{
    return QString("%1,%2,%3,%4").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

#define VERIFY_COLOUR(actual, expected)                                                                      \
    QVERIFY2(near(actual, expected), qPrintable(describe(actual) + " is not " + describe(expected)))

// A file the image model can load.
QString writeImage(const QString &path)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::green);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return image.save(path, "PNG") ? path : QString();
}

// A ".png" path of that length under folder, in folders short enough for the file system.
QString pathOfLength(QString folder, int length, char letter)
{
    while (length - folder.size() > 120)
        folder += "/" + QString(100, 'd');
    return folder + "/" + QString(length - folder.size() - 5, letter) + ".png";
}

struct Stage
{
    ShareWidget window;
    QStringList dropped;
    QStringList asked;
    QList<QImage> pasted;
    QSignalSpy posted{&window, &ShareWidget::postClicked};
    QSignalSpy canceled{&window, &ShareWidget::canceled};
    QSignalSpy closed{&window, &ShareWidget::closed};

    Stage()
    {
        window.serviceName = "Pics & Co";
        window.canAccept = [this](const QString &path) {
            asked << path;
            return ImageProvider::canLoad(path, false);
        };
        window.fileDropped = [this](const QString &path) { dropped << path; };
        window.pasteImage = [this](const QImage &image) { pasted << image; };
        window.setPreview(QPixmap(window.previewSize()));
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_COMPARE(window.item()->hover(), 1.0); // the card's pop-in and fade are over
    }
    ShareWidgetLayout::Pill pill() const
    {
        const QFontMetrics m = window.fontMetrics();
        const auto bounds = [&m](const QString &text) {
            return m.boundingRect(QRect(), Qt::AlignLeft | Qt::TextSingleLine, text);
        };
        return ShareWidgetLayout::pill(bounds(window.actionText()), bounds("Close"));
    }
    QPoint actionHalf() const { return pill().actionText.center(); }
    QPoint closeHalf() const { return pill().closeText.center(); }
    Message *editor() { return window.item()->findChild<Message *>(); }
    void send(QWidget *to, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent e(type, pos, to->mapToGlobal(pos), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(to, &e);
    }
    void move(QPoint pos, Qt::MouseButtons buttons = Qt::NoButton)
    {
        send(&window, QEvent::MouseMove, pos, Qt::NoButton, buttons);
    }
    void click(QPoint pos)
    {
        move(pos);
        send(&window, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
        send(&window, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
    }
    QString tip()
    {
        ToolTipEvent e{QPoint(), QPoint()};
        QApplication::sendEvent(&window, &e);
        return window.toolTip();
    }
    // Runs the window's context menu at pos; whether one came and how its one entry looked.
    bool contextMenu(QPoint pos, QStringList *entries = nullptr, bool *enabled = nullptr)
    {
        bool came = false;
        QTimer::singleShot(300, &window, [&] {
            auto *menu = qobject_cast<PopupMenu *>(QApplication::activePopupWidget());
            came = menu != nullptr;
            if (!menu)
                return;
            for (QAction *a : menu->actions()) {
                if (entries)
                    *entries << a->text();
                if (enabled)
                    *enabled = a->isEnabled();
            }
            menu->close();
        });
        QContextMenuEvent e(QContextMenuEvent::Mouse, pos, window.mapToGlobal(pos));
        QApplication::sendEvent(&window, &e);
        QTest::qWait(400);
        return came;
    }
};

} // namespace

Q_DECLARE_METATYPE(UploadThrobber::State)

class TestShareWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void geometry();
    void pixels();
    void sameButtonTextDoesNotRepaint();
    void states_data();
    void states();
    void doubleCtrlEnterPostsOnce();
    void ctrlEnterWhileWritingEndsTheWritingOnly();
    void escapeClosesAndTheNextShowClearsTheFlag();
    void dragMovesTheWindowFromTheCardOnly();
    void tooltips_data();
    void tooltips();
    void contextMenu();
    void paste_data();
    void paste();
    void noPasteDuringAnUpload();
    void drops();

private:
    QTemporaryDir dir;
};

void TestShareWidget::initTestCase()
{
    QVERIFY(dir.isValid());
}

void TestShareWidget::geometry()
{
    Stage stage;
    QCOMPARE(stage.window.size(), QSize(262, 295));
    QCOMPARE(ShareWidgetLayout::cardRect(), QRectF(19.5, 5, 223, 287));
    QCOMPARE(ShareWidgetLayout::disc(), QRect(106, 0, 50, 50));
    QCOMPARE(ShareWidgetLayout::closeButton(), QRect(QPoint(219, 5), QPoint(243, 29)));
    ShareItem *card = stage.window.item();
    QCOMPARE(card->geometry(), QRect(0, 24, 262, 230));
    QCOMPARE(card->pictureRect, QRect(0, 17, 262, 196));
    QCOMPARE(card->mapToParent(card->pictureRect.topLeft()).y(), 41);
    QCOMPARE(card->mapToParent(card->pictureRect.bottomLeft()).y(), 236);
    QCOMPARE(stage.window.previewSize(), QSize(262, 196));
    QCOMPARE(stage.window.uploadThrobber()->pos(), QPoint(118, 8));
    QCOMPARE(ShareWidgetLayout::serviceIconRect(17), QRect(27, 11, 24, 24));
    QCOMPARE(ShareWidgetLayout::avatarRect(17), QRect(31, 248, 32, 32));

    // The cross takes clicks on its corners and not beside them.
    stage.click(QPoint(218, 17));
    QCOMPARE(stage.closed.count(), 0);
    stage.click(QPoint(243, 29));
    QCOMPARE(stage.closed.count(), 1);
}

void TestShareWidget::pixels()
{
    Stage stage;
    QImage shot = stage.window.grab().toImage();
    const QColor card = cardColour(true);
    VERIFY_COLOUR(shot.pixelColor(100, 286), card);
    VERIFY_COLOUR(shot.pixelColor(131, 1), card); // the disc over the card's top edge
    QCOMPARE(shot.pixelColor(100, 2).alpha(), 0);
    // The shadows: the one moved by 3 alone right of the card, nothing past it.
    VERIFY_COLOUR(shot.pixelColor(244, 150), QColor(0, 0, 0, 77));
    QCOMPARE(shot.pixelColor(246, 150).alpha(), 0);
    // Empty squares are outlined grey.
    VERIFY_COLOUR(shot.pixelColor(27, 23), QColor(Qt::gray));
    VERIFY_COLOUR(shot.pixelColor(31, 264), QColor(Qt::gray));
    VERIFY_COLOUR(shot.pixelColor(40, 264), card);

    // The pill's halves 2 pixels apart, its last row 279, its right column 227.
    const ShareWidgetLayout::Pill pill = stage.pill();
    const int seam = int(pill.close.boundingRect().left());
    const int row = pill.closeText.center().y();
    QVERIFY(near(shot.pixelColor(seam - 2, row), QColor("#bbbbbb")));
    VERIFY_COLOUR(shot.pixelColor(seam - 1, row), card);
    VERIFY_COLOUR(shot.pixelColor(seam, row), card);
    QVERIFY(!near(shot.pixelColor(seam + 1, row), card));
    QCOMPARE(pill.close.boundingRect().right(), 228.0); // column 227 is the last inside
    QCOMPARE(pill.close.boundingRect().bottom(), 280.0);
    const int column = pill.closeText.center().x();
    QVERIFY(!near(shot.pixelColor(column, 279), card));
    VERIFY_COLOUR(shot.pixelColor(column, 281), card);

    stage.window.setServiceIcon(QPixmap(24, 24));
    QPixmap red(24, 24);
    red.fill(Qt::red);
    stage.window.setServiceIcon(red);
    stage.window.setProfilePicture(red);
    QVERIFY(stage.window.hasProfilePicture());
    shot = stage.window.grab().toImage();
    QCOMPARE(shot.pixelColor(38, 22), QColor(Qt::red));
    QCOMPARE(shot.pixelColor(40, 260), QColor(Qt::red));
}

void TestShareWidget::sameButtonTextDoesNotRepaint()
{
    Stage stage;
    int paints = 0;
    struct Counter : QObject
    {
        int *count;
        explicit Counter(int *count)
            : count(count)
        {}
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                ++*count;
            return false;
        }
    } counter(&paints);
    QTest::qWait(100);
    stage.window.installEventFilter(&counter);
    stage.window.setButtonText("Post");
    QTest::qWait(200);
    QCOMPARE(paints, 0);
    stage.window.setButtonText("Send");
    QTRY_VERIFY(paints > 0);
}

void TestShareWidget::states_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<bool>("duringUpload");
    QTest::addColumn<bool>("uploading");
    QTest::addColumn<QString>("text");
    QTest::addColumn<UploadThrobber::State>("throbber");
    QTest::addColumn<int>("controls");    // the card's controls enabled: 1, 0, or -1 without a card
    QTest::addColumn<QList<int>>("seen"); // postClicked, canceled, closed

    using S = UploadThrobber;
    QTest::newRow("the action half posts outside an upload")
        << "action" << false << true << "Cancel" << S::Uploading << 0 << QList<int>{1, 0, 0};
    QTest::newRow("the action half cancels during an upload")
        << "action" << true << false << "Post" << S::Ready << 1 << QList<int>{0, 1, 0};
    QTest::newRow("post during an upload does nothing")
        << "post" << true << true << "Cancel" << S::Uploading << 0 << QList<int>{0, 0, 0};
    QTest::newRow("cancel while not uploading is ready and canceled all the same")
        << "cancel" << false << false << "Post" << S::Ready << 1 << QList<int>{0, 1, 0};
    QTest::newRow("a click on the throbber cancels")
        << "throbber" << true << false << "Post" << S::Ready << 1 << QList<int>{0, 1, 0};
    QTest::newRow("Escape during an upload cancels and keeps the window")
        << "escape" << true << false << "Post" << S::Ready << 1 << QList<int>{0, 1, 0};
    QTest::newRow("Escape outside an upload closes")
        << "escape" << false << false << "Post" << S::Ready << 1 << QList<int>{0, 0, 1};
    QTest::newRow("the close cross closes")
        << "cross" << false << false << "Post" << S::Ready << 1 << QList<int>{0, 0, 1};
    QTest::newRow("the Close half closes, also during an upload")
        << "closeHalf" << true << true << "Cancel" << S::Uploading << 0 << QList<int>{0, 0, 1};
    QTest::newRow("an upload started with a card")
        << "started" << false << true << "Cancel" << S::Uploading << 0 << QList<int>{0, 0, 0};
    QTest::newRow("an upload started without a card changes nothing")
        << "startedWithoutCard" << false << false << "Post" << S::Ready << -1 << QList<int>{0, 0, 0};
    QTest::newRow("an upload succeeded")
        << "succeeded" << true << false << "Post" << S::Success << 1 << QList<int>{0, 0, 0};
    QTest::newRow("an upload failed")
        << "failed" << true << false << "Post" << S::Error << 1 << QList<int>{0, 0, 0};
    QTest::newRow("reset during an upload is ignored")
        << "reset" << true << true << "Cancel" << S::Uploading << 0 << QList<int>{0, 0, 0};
    QTest::newRow("busy during an upload is ignored")
        << "busy" << true << true << "Cancel" << S::Uploading << 0 << QList<int>{0, 0, 0};
    QTest::newRow("busy outside an upload")
        << "busy" << false << false << "Post" << S::Busy << 1 << QList<int>{0, 0, 0};
}

void TestShareWidget::states()
{
    QFETCH(QString, trigger);
    QFETCH(bool, duringUpload);
    QFETCH(int, controls);
    QFETCH(QList<int>, seen);
    Stage stage;
    ShareWidget &w = stage.window;
    if (duringUpload)
        w.uploadStarted();
    QCOMPARE(w.isUploading(), duringUpload);
    stage.posted.clear();

    if (trigger == "action")
        stage.click(stage.actionHalf());
    else if (trigger == "post")
        QMetaObject::invokeMethod(&w, "post");
    else if (trigger == "cancel")
        w.cancel();
    else if (trigger == "throbber")
        QTest::mouseClick(w.uploadThrobber(), Qt::LeftButton, {}, QPoint(13, 13));
    else if (trigger == "escape")
        QTest::keyClick(&w, Qt::Key_Escape);
    else if (trigger == "cross")
        stage.click(QPoint(231, 17));
    else if (trigger == "closeHalf")
        stage.click(stage.closeHalf());
    else if (trigger == "started")
        w.uploadStarted();
    else if (trigger == "startedWithoutCard") {
        delete w.item();
        w.uploadStarted();
    } else if (trigger == "succeeded")
        w.uploadSucceeded();
    else if (trigger == "failed")
        w.uploadFailed("x");
    else if (trigger == "reset")
        w.resetState();
    else if (trigger == "busy")
        w.showBusy();

    QTEST(w.isUploading(), "uploading");
    QTEST(w.actionText(), "text");
    QTEST(w.uploadThrobber()->state(), "throbber");
    if (trigger == "failed")
        QCOMPARE(w.uploadThrobber()->toolTip(), QString("x"));
    QCOMPARE(w.isShowingSuccess(), trigger == "succeeded");
    if (controls >= 0) {
        QCOMPARE(stage.editor()->isEnabled(), bool(controls));
        QCOMPARE(w.isPreviewEmpty(), false);
    } else {
        QVERIFY(w.isPreviewEmpty());
        QCOMPARE(w.albumName(), QString());
        QCOMPARE(w.message(), QString());
    }
    QCOMPARE((QList<int>{stage.posted.count(), stage.canceled.count(), stage.closed.count()}), seen);
    QCOMPARE(w.isVisible(), seen[2] == 0);
}

void TestShareWidget::doubleCtrlEnterPostsOnce()
{
    Stage stage;
    QTest::keyClick(&stage.window, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    QTest::keyClick(&stage.window, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    QCOMPARE(stage.posted.count(), 1);
    QVERIFY(stage.window.isUploading());
    QTest::keyClick(&stage.window, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(stage.posted.count(), 1);
}

void TestShareWidget::ctrlEnterWhileWritingEndsTheWritingOnly()
{
    Stage stage;
    ShareItem *card = stage.window.item();
    for (int key : {int(Qt::Key_Enter), int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        card->switchToBack();
        QTRY_COMPARE(card->angle(), 180.0);
        QTRY_VERIFY(stage.editor()->hasFocus());
        const Qt::KeyboardModifiers modifiers =
            key == Qt::Key_Enter ? Qt::ControlModifier | Qt::KeypadModifier : Qt::ControlModifier;
        QTest::keyClick(stage.editor(), Qt::Key(key), modifiers);
        QTRY_COMPARE(card->angle(), 0.0);
    }
    QCOMPARE(stage.posted.count(), 0);
    QVERIFY(!stage.window.isUploading());
}

void TestShareWidget::escapeClosesAndTheNextShowClearsTheFlag()
{
    Stage stage;
    QVariant flagAtShow;
    QObject::connect(&stage.window, &ShareWidget::shown,
                     [&] { flagAtShow = stage.window.property("closedByEscape"); });
    QTest::keyClick(&stage.window, Qt::Key_Escape);
    QCOMPARE(stage.closed.count(), 1);
    QVERIFY(!stage.window.isVisible());
    QCOMPARE(stage.window.property("closedByEscape").toBool(), true);
    stage.window.show();
    QCOMPARE(flagAtShow, QVariant(false));
    // A close by the cross is no close by Escape.
    stage.click(QPoint(231, 17));
    QCOMPARE(stage.window.property("closedByEscape").toBool(), false);
}

void TestShareWidget::dragMovesTheWindowFromTheCardOnly()
{
    Stage stage;
    ShareItem *card = stage.window.item();
    const QPoint start = stage.window.pos();
    const QPoint onCard(60, 60); // in the picture, away from the card's buttons
    stage.send(card, QEvent::MouseButtonPress, onCard, Qt::LeftButton, Qt::LeftButton);
    stage.send(card, QEvent::MouseMove, onCard + QPoint(10, 7), Qt::NoButton, Qt::LeftButton);
    QTRY_COMPARE(stage.window.pos(), start + QPoint(10, 7));
    stage.send(card, QEvent::MouseButtonRelease, onCard + QPoint(10, 7), Qt::LeftButton, Qt::NoButton);
    stage.send(card, QEvent::MouseMove, onCard + QPoint(30, 30), Qt::NoButton, Qt::LeftButton);
    QTest::qWait(100);
    QCOMPARE(stage.window.pos(), start + QPoint(10, 7));

    const QPoint moved = stage.window.pos();
    const QPoint action = stage.actionHalf();
    stage.move(action);
    stage.send(&stage.window, QEvent::MouseButtonPress, action, Qt::LeftButton, Qt::LeftButton);
    stage.move(action + QPoint(-150, -150), Qt::LeftButton);
    stage.send(&stage.window, QEvent::MouseButtonRelease, action + QPoint(-150, -150), Qt::LeftButton,
               Qt::NoButton);
    QTest::qWait(100);
    QCOMPARE(stage.window.pos(), moved);
    QCOMPARE(stage.posted.count(), 0); // released away from the half: no click
}

void TestShareWidget::tooltips_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("duringUpload");
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("tip");

    QTest::newRow("the action half outside an upload")
        << "action" << false << "Ann"
        << TooltipText::withShortcut("Post image to Pics &amp; Co", ctrlEnter, 24);
    QTest::newRow("the action half during an upload")
        << "action" << true << "Ann" << TooltipText::withShortcut("Cancel Upload", escape, 24);
    QTest::newRow("the Close half") << "close" << false << "Ann"
                                    << "Close this window";
    QTest::newRow("the profile picture names the account, escaped") << "avatar" << false << "Ann <3"
                                                                    << "Post as <b>Ann &lt;3</b>";
    QTest::newRow("the profile picture without a user name") << "avatar" << false << QString() << QString();
    QTest::newRow("the cross has none") << "cross" << false << "Ann" << QString();
    QTest::newRow("the card's ground has none") << "ground" << false << "Ann" << QString();
}

void TestShareWidget::tooltips()
{
    QFETCH(QString, where);
    QFETCH(bool, duringUpload);
    QFETCH(QString, userName);
    Stage stage;
    stage.window.setUserName(userName);
    if (duringUpload)
        stage.window.uploadStarted();
    const QPoint pos = where == "action"   ? stage.actionHalf()
                       : where == "close"  ? stage.closeHalf()
                       : where == "avatar" ? QPoint(47, 264)
                       : where == "cross"  ? QPoint(231, 17)
                                           : QPoint(100, 286);
    stage.move(pos);
    QTEST(stage.tip(), "tip");
}

void TestShareWidget::contextMenu()
{
    Stage stage;
    QApplication::clipboard()->clear();
    for (const QPoint &control : {QPoint(231, 17), stage.actionHalf(), stage.closeHalf(), QPoint(47, 264)}) {
        stage.move(control);
        QVERIFY2(!stage.contextMenu(control), qPrintable(QString("%1,%2").arg(control.x()).arg(control.y())));
    }
    stage.move(QPoint(100, 286));
    QStringList entries;
    bool enabled = true;
    QVERIFY(stage.contextMenu(QPoint(100, 286), &entries, &enabled));
    QCOMPARE(entries, QStringList{"Paste image"});
    QVERIFY(!enabled);
    QVERIFY(stage.window.pasteAction->isEnabled());

    const QString file = writeImage(dir.filePath("menu.png"));
    QApplication::clipboard()->setText(file);
    entries.clear();
    QVERIFY(stage.contextMenu(QPoint(100, 286), &entries, &enabled));
    QVERIFY(enabled);
}

void TestShareWidget::paste_data()
{
    QTest::addColumn<QString>("clipboard"); // url, text, urlsAndImage, image
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<int>("images");
    QTest::addColumn<bool>("canPaste");

    const QString file = writeImage(dir.filePath("pasted.png"));
    // Quoted paths of exactly 500 and of 501 characters, quotes included.
    const QString at498 = writeImage(pathOfLength(dir.path() + "/long", 498, 'f'));
    const QString at499 = writeImage(pathOfLength(dir.path() + "/long", 499, 'g'));
    QCOMPARE(at498.size(), 498);
    QCOMPARE(at499.size(), 499);

    QTest::newRow("a file URL hands the file over") << "url" << file << QStringList{file} << 0 << true;
    QTest::newRow("a quoted path of 500 characters is stripped and handed over")
        << "text"
        << "\"" + at498 + "\"" << QStringList{at498} << 0 << true;
    QTest::newRow("a quoted path of 501 characters is ignored")
        << "text"
        << "\"" + at499 + "\"" << QStringList{} << 0 << false;
    QTest::newRow("a text naming no file offers an empty path, which is refused")
        << "text"
        << "no such file" << QStringList{} << 0 << false;
    QTest::newRow("URLs with an image take the first URL, and the image makes it pasteable")
        << "urlsAndImage" << dir.filePath("missing.png") << QStringList{} << 0 << true;
    QTest::newRow("an image alone reaches the image callback only")
        << "image" << QString() << QStringList{} << 1 << true;
}

void TestShareWidget::paste()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, payload);
    QFETCH(int, images);
    QFETCH(bool, canPaste);
    Stage stage;
    auto *data = new QMimeData;
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    if (clipboard == "url" || clipboard == "urlsAndImage")
        data->setUrls({QUrl::fromLocalFile(payload), QUrl::fromLocalFile(dir.filePath("pasted.png"))});
    if (clipboard == "text")
        data->setText(payload);
    if (clipboard == "image" || clipboard == "urlsAndImage")
        data->setImageData(image);
    QApplication::clipboard()->setMimeData(data);

    stage.move(QPoint(100, 286));
    bool enabled = !canPaste;
    QVERIFY(stage.contextMenu(QPoint(100, 286), nullptr, &enabled));
    QCOMPARE(enabled, canPaste);

    stage.asked.clear();
    QTest::keyClick(&stage.window, Qt::Key_V, Qt::ControlModifier);
    QTEST(stage.dropped, "dropped");
    QCOMPARE(stage.pasted.size(), images);
    if (clipboard == "urlsAndImage")
        QCOMPARE(stage.asked, QStringList{payload});
    if (clipboard == "image") {
        QCOMPARE(stage.pasted.value(0).pixelColor(0, 0), QColor(Qt::blue));
        QCOMPARE(stage.asked, QStringList{QString()});
    }
}

void TestShareWidget::noPasteDuringAnUpload()
{
    Stage stage;
    const QString file = writeImage(dir.filePath("during.png"));
    QApplication::clipboard()->setText(file);
    stage.window.uploadStarted();
    QTest::keyClick(&stage.window, Qt::Key_V, Qt::ControlModifier);
    stage.window.paste();
    QVERIFY(stage.dropped.isEmpty());
    stage.window.cancel();
    QTest::keyClick(&stage.window, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(stage.dropped, QStringList{file});
}

void TestShareWidget::drops()
{
    Stage stage;
    const QString image = writeImage(dir.filePath("drop/one.png"));
    const QString text = dir.filePath("drop/notes.txt");
    {
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    const auto enter = [&](const QStringList &files, Qt::DropAction *action) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &file : files)
            urls << QUrl::fromLocalFile(file);
        data.setUrls(urls);
        QDragEnterEvent e(QPoint(100, 150), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
        e.setDropAction(Qt::MoveAction); // as a file manager proposing a move would
        QApplication::sendEvent(&stage.window, &e);
        *action = e.dropAction();
        return e.isAccepted();
    };
    Qt::DropAction action = Qt::IgnoreAction;
    QVERIFY(enter({image}, &action));
    QCOMPARE(action, Qt::CopyAction);
    QVERIFY(!enter({text}, &action));
    stage.asked.clear();
    QVERIFY(enter({text, image}, &action));
    QCOMPARE(action, Qt::CopyAction);
    QVERIFY(stage.asked.isEmpty()); // two files: the controller judges the first

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(image), QUrl::fromLocalFile(text)});
    QDropEvent drop(QPointF(100, 150), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                    Qt::NoModifier);
    drop.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(&stage.window, &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(drop.dropAction(), Qt::CopyAction);
    // The source deletes its file only after an accepted move.
    if (drop.dropAction() == Qt::MoveAction)
        QFile::remove(image);
    QVERIFY(QFile::exists(image));
    QCOMPARE(stage.dropped, QStringList{image});
}

LUMO_HUD_TEST_MAIN(TestShareWidget)
#include "tst_sharewidget.moc"
