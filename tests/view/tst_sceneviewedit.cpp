// The crop and rotate editor in the real window: the commands and keys that make and start it,
// the keys, menus and clicks it takes while it runs, the shortcuts and the editing flag it
// switches, a new image while it runs, the drag-out keys, the scene it adds its items to, the
// unsaved-changes question before the image or the window is left, and a failed save's message
// until a later save succeeds or another picture loads.
#include "app/Settings.h"
#include "crop/CropButton.h"
#include "crop/CropHelper.h"
#include "crop/CropRotateItemGL.h"
#include "crop/RotButton.h"
#include "db/DbManager2.h"
#include "gl/GraphicsScene.h"
#include "gl/ImageItemGL.h"
#include "gl/LogoItemGL.h"
#include "gl/PanZoom.h"
#include "items/EdgePanel.h"
#include "items/HeaderThumbs.h"
#include "items/LoaderItem.h"
#include "loading/ImageProvider.h"
#include "loading/WarningWidget.h"
#include "movie/SimpleMovie.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowStage.h"
#include "view/DragOut.h"
#include "view/ICropView.h"
#include "view/ISimpleProvider.h"
#include "view/SceneView.h"

#include <FreeImage.h>
#include <QAbstractButton>
#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QDrag>
#include <QElapsedTimer>
#include <QGraphicsRectItem>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QStateMachine>
#include <QtTest/QtTest>

#include <functional>
#include <memory>

namespace {

constexpr int Patience = 30000; // ms; decodes under the sanitizers are slow

// The key presses and context menus that reach an object.
class EventLog : public QObject
{
public:
    QList<int> keys;
    int menus = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress)
            keys << static_cast<QKeyEvent *>(e)->key();
        menus += e->type() == QEvent::ContextMenu;
        return false;
    }
};

// Counts the window's close requests and refuses them: an accepted close would quit the
// application, and every later local event loop of the test would return at once.
class CloseLog : public QObject
{
public:
    int closes = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() != QEvent::Close)
            return false;
        ++closes;
        e->ignore();
        return true;
    }
};

// A GL item that draws nothing.
class PlainItemGL : public SimpleItemGL
{
public:
    using SimpleItemGL::SimpleItemGL;
    void draw(const QMatrix4x4 &) override {}
};

// A shown 1024 x 768 window over a model of its own.
struct Window : TestSupport::WindowStage
{
    Window()
        : WindowStage(true)
    {}

    bool show()
    {
        view = std::make_unique<SceneView>(provider, 1024, 768, &options, &background);
        view->setFixedSize(1024, 768);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            return false;
        view->activateWindow();
        return QTest::qWaitForWindowActive(view.get());
    }
    // Shown with path loaded and ready for the editor.
    bool open(const QString &path)
    {
        return show() && load(path) &&
               QTest::qWaitFor([this] { return panZoom()->isInteractive(); }, Patience);
    }

    PanZoom *panZoom() const { return itemOfType<PanZoom>(); }
    CropHelper *editor() const { return view->findChild<CropHelper *>(); }
    int editors() const { return view->findChildren<CropHelper *>().size(); }
    // The editor's innermost states, sorted.
    QStringList states() const
    {
        QStringList names;
        if (CropHelper *helper = editor()) {
            for (QAbstractState *s : helper->findChild<QStateMachine *>()->configuration())
                names << s->objectName();
        }
        names.sort();
        return names;
    }
    bool waitIn(const QString &state) const
    {
        return QTest::qWaitFor([&] { return states().contains(state); }, Patience);
    }
    bool waitEnded() const
    {
        return QTest::qWaitFor([this] { return !view->isCropRunning(); }, Patience);
    }
    bool startCrop()
    {
        QMetaObject::invokeMethod(view.get(), "crop");
        return view->isCropRunning() && waitIn(QStringLiteral("DrawCrop"));
    }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool repeat = false)
    {
        QTest::simulateEvent(view.get(), true, key, modifiers, QString(), repeat);
        QTest::simulateEvent(view.get(), false, key, modifiers, QString(), repeat);
    }
    // A smaller crop, as the end of a drag leaves it.
    void changeCrop()
    {
        CropRotateItemGL *item = editor()->item();
        const QRect whole = item->crop;
        item->beginModifyCrop(true, true);
        item->setCropRect(whole.adjusted(whole.width() / 4, whole.height() / 4, 0, 0));
        item->endModifyCrop();
    }
    // The unsaved-changes question answers so from now on and counts its askings: 0 stay,
    // 1 save over the file, -2 drop the edit.
    void answer(int choice)
    {
        editor()->execWarning = [this, choice](WarningWidget &) {
            ++asked;
            return choice;
        };
    }
    // Started in the crop overlay with a crop that is not yet saved.
    bool startEdited()
    {
        if (!startCrop())
            return false;
        changeCrop();
        return true;
    }
    void sendMouse(QEvent::Type type, const QPoint &pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
    {
        QWidget *port = view->viewport();
        QMouseEvent e(type, pos, port->mapToGlobal(pos), Qt::LeftButton, buttons, mods);
        QApplication::sendEvent(port, &e);
    }

    int asked = 0;
};

// Rewrites a file with a later modification time, as another program saving it would.
bool rewrite(const QString &path)
{
    FIBITMAP *dib = TestSupport::makeGradient(300, 200);
    const bool saved = TestSupport::saveBitmap(dib, path);
    FreeImage_Unload(dib);
    QFile file(path);
    return saved && file.open(QIODevice::ReadWrite) &&
           file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
}

using Step = std::function<void(Window &)>;

} // namespace

Q_DECLARE_METATYPE(Step)

class TestSceneViewEdit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { DbManager2::instance()->shutDown(); }

    void cropKeyMakesTheEditorOnce();
    void noEditorWithoutAPicture_data();
    void noEditorWithoutAPicture();
    void cropStartsInTheOverlay_data();
    void cropStartsInTheOverlay();
    void quarterTurns_data();
    void quarterTurns();
    void slideOnTheRotateButton();
    void overlayKeys_data();
    void overlayKeys();
    void arrowsMoveTheCropInsteadOfBrowsing();
    void saveActionSavesTheEdit();
    void escapeLeavesTheEscapeIntervalAlone();
    void contextMenuOverTheDrawnCrop();
    void clickOnAnAnimationInTheOverlay();
    void shortcutsSwitch();
    void editingFlagReachesTheModel_data();
    void editingFlagReachesTheModel();
    void newImageLeavesTheEditor_data();
    void newImageLeavesTheEditor();
    void dragOutKeys_data();
    void dragOutKeys();
    void itemsGoIntoTheScene();
    void theLogoRestsWhileEditing();
    void leavingAsksOnce_data();
    void leavingAsksOnce();
    void cancelledCloseKeepsTheWindowAndItsSettings();
    void failedSaveShowsItsMessage();
    void laterSaveEndsTheFailedSavesMessage_data();
    void laterSaveEndsTheFailedSavesMessage();
    // Last: the accepted close quits the application, after which local event loops return at once.
    void droppedEditLetsTheWindowClose();

private:
    QString folder;
    QString first;
    QString second;
    QString gif;
};

void TestSceneViewEdit::initTestCase()
{
    folder = TestSupport::makeTempDir(QStringLiteral("edit"));
    first = TestSupport::writeImage(folder, QStringLiteral("e1.png"), 600, 400);
    second = TestSupport::writeImage(folder, QStringLiteral("e2.png"), 500, 300);
    gif = TestSupport::makeTempDir(QStringLiteral("anim")) + QStringLiteral("/a.gif");
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    QVERIFY(TestSupport::writeGif(gif, 4, 200, 150));
}

void TestSceneViewEdit::cropKeyMakesTheEditorOnce()
{
    Window w;
    QVERIFY(w.open(first));
    QCOMPARE(w.editors(), 0);
    QSignalSpy press(w.view.get(), &SceneView::cropPress);
    QTest::simulateEvent(w.view.get(), true, Qt::Key_C, Qt::NoModifier, QStringLiteral("c"), false);
    QCOMPARE(w.editors(), 1);
    QVERIFY(w.view->isCropRunning());
    // The press came after the start: the editor went on to draw a crop.
    QCOMPARE(press.count(), 1);
    QVERIFY(w.waitIn("DrawCrop"));
    QTest::simulateEvent(w.view.get(), false, Qt::Key_C, Qt::NoModifier, QStringLiteral("c"), false);

    QSignalSpy started(w.editor(), &CropHelper::activateComplete);
    QTest::simulateEvent(w.view.get(), true, Qt::Key_C, Qt::NoModifier, QStringLiteral("c"), false);
    QVERIFY(w.waitIn("ManualCrop"));
    // Held past the tap: the release reaches the editor too and ends the drawing it began.
    QTest::simulateEvent(w.view.get(), true, Qt::Key_C, Qt::NoModifier, QStringLiteral("c"), false);
    QVERIFY(w.waitIn("DrawCrop"));
    QTest::qWait(700);
    // The hold's timer is due by now; a loaded machine may have ended the wait before it ran.
    QCoreApplication::processEvents();
    QTest::simulateEvent(w.view.get(), false, Qt::Key_C, Qt::NoModifier, QStringLiteral("c"), false);
    QVERIFY(w.waitIn("ManualCrop"));
    QCOMPARE(w.editors(), 1);
    QCOMPARE(started.count(), 0);
}

void TestSceneViewEdit::noEditorWithoutAPicture_data()
{
    QTest::addColumn<Step>("command");
    QTest::newRow("C before any picture") << Step([](Window &w) { w.key(Qt::Key_C); });
    QTest::newRow("the crop command before any picture")
        << Step([](Window &w) { QMetaObject::invokeMethod(w.view.get(), "crop"); });
    QTest::newRow("a quarter turn before any picture")
        << Step([](Window &w) { QMetaObject::invokeMethod(w.view.get(), "rotate90"); });
}

void TestSceneViewEdit::noEditorWithoutAPicture()
{
    QFETCH(Step, command);
    Window w;
    QVERIFY(w.show());
    command(w);
    QCOMPARE(w.editors(), 0);
    QVERIFY(!w.view->isCropRunning());
}

void TestSceneViewEdit::cropStartsInTheOverlay_data()
{
    QTest::addColumn<Step>("start");
    QTest::newRow("the crop command")
        << Step([](Window &w) { QMetaObject::invokeMethod(w.view.get(), "crop"); });
    QTest::newRow("the crop button") << Step([](Window &w) {
        // The button joins the scene with the Edit panel's contents.
        w.panel(Qt::AlignRight)->openPanel();
        CropButton *button = w.itemOfType<CropButton>();
        QVERIFY(button);
        emit button->clicked();
    });
}

void TestSceneViewEdit::cropStartsInTheOverlay()
{
    QFETCH(Step, start);
    Window w;
    QVERIFY(w.open(first));
    start(w);
    QVERIFY(w.view->isCropRunning());
    QVERIFY(w.editor()->inOverlayCrop());
    QVERIFY(w.waitIn("DrawCrop"));

    QSignalSpy started(w.editor(), &CropHelper::activateComplete);
    QMetaObject::invokeMethod(w.view.get(), "crop");
    QCOMPARE(started.count(), 0);
    QCOMPARE(w.editors(), 1);
    QVERIFY(w.waitIn("DrawCrop"));
}

void TestSceneViewEdit::quarterTurns_data()
{
    QTest::addColumn<Step>("turn");
    QTest::addColumn<double>("angle");
    QTest::newRow("R turns one way") << Step([](Window &w) { w.key(Qt::Key_R); }) << 90.0;
    QTest::newRow("Shift+R the other way") << Step([](Window &w) {
        QTest::keyPress(w.view.get(), Qt::Key_Shift, Qt::ShiftModifier);
        w.key(Qt::Key_R, Qt::ShiftModifier);
        QTest::keyRelease(w.view.get(), Qt::Key_Shift, Qt::NoModifier);
    }) << 270.0;
    QTest::newRow("a direct call turns as R does")
        << Step([](Window &w) { QMetaObject::invokeMethod(w.view.get(), "rotate90"); }) << 90.0;
    QTest::newRow("a sender that is no action turns as R does") << Step([](Window &w) {
        QTimer::singleShot(0, w.view.get(), SLOT(rotate90()));
        QTest::qWait(50);
    }) << 90.0;
}

void TestSceneViewEdit::quarterTurns()
{
    QFETCH(Step, turn);
    QFETCH(double, angle);
    Window w;
    QVERIFY(w.open(first));
    turn(w);
    QVERIFY(w.view->isCropRunning());
    QVERIFY(w.waitIn("SimpleRotate"));
    QTRY_COMPARE_WITH_TIMEOUT(w.editor()->item()->animEndAngle, angle, Patience);
}

void TestSceneViewEdit::slideOnTheRotateButton()
{
    Window w;
    QVERIFY(w.open(first));
    RotButton *button = w.itemOfType<RotButton>();
    QVERIFY(button);
    QSignalSpy started(button, &RotButton::rotStarted);
    emit button->rotStarted();
    // Once from the slide, once more for the editor that was not listening yet.
    QCOMPARE(started.count(), 2);
    QVERIFY(w.view->isCropRunning());
    // The editor's item began the precise rotation.
    QCOMPARE(w.editor()->item()->interaction, 3);
    emit button->rotStarted();
    QCOMPARE(started.count(), 3);
    QCOMPARE(w.editors(), 1);
}

void TestSceneViewEdit::overlayKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<bool>("reaches");
    QTest::addColumn<bool>("running");
    QTest::newRow("Space goes to the editor") << int(Qt::Key_Space) << false << true << true;
    QTest::newRow("a held Space repeats nothing") << int(Qt::Key_Space) << true << false << true;
    QTest::newRow("Return goes to the editor, which accepts")
        << int(Qt::Key_Return) << false << true << false;
    QTest::newRow("Enter likewise") << int(Qt::Key_Enter) << false << true << false;
    QTest::newRow("Escape goes to the editor, which steps back")
        << int(Qt::Key_Escape) << false << true << true;
}

void TestSceneViewEdit::overlayKeys()
{
    QFETCH(int, key);
    QFETCH(bool, repeat);
    QFETCH(bool, reaches);
    QFETCH(bool, running);
    Window w;
    QVERIFY(w.open(first));
    QTRY_VERIFY_WITH_TIMEOUT(w.action("nextAction")->isEnabled(), Patience);
    QVERIFY(w.startCrop());
    EventLog log;
    w.editor()->installEventFilter(&log);
    QSignalSpy next(w.action("nextAction"), &QAction::triggered);
    CloseLog closes;
    w.view->installEventFilter(&closes);

    w.key(key, Qt::NoModifier, repeat);
    QCOMPARE(log.keys.contains(key), reaches);
    QCOMPARE(closes.closes, 0);
    QCOMPARE(next.count(), 0);
    if (running)
        QVERIFY(w.view->isCropRunning());
    else
        QVERIFY(w.waitEnded());
}

void TestSceneViewEdit::arrowsMoveTheCropInsteadOfBrowsing()
{
    Window w;
    QVERIFY(w.open(first));
    QTRY_VERIFY_WITH_TIMEOUT(w.action("nextAction")->isEnabled(), Patience);
    QVERIFY(w.startCrop());
    CropRotateItemGL *item = w.editor()->item();
    item->beginModifyCrop(true, true);
    item->setCropRect(QRect(100, 80, 120, 90));
    item->endModifyCrop();
    QSignalSpy next(w.action("nextAction"), &QAction::triggered);
    QSignalSpy prev(w.action("prevAction"), &QAction::triggered);
    w.key(Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(item->crop, QRect(90, 80, 120, 90));
    w.key(Qt::Key_Right);
    QCOMPARE(item->crop, QRect(91, 80, 120, 90));
    QCOMPARE(next.count() + prev.count(), 0);
    QVERIFY(w.view->isCropRunning());
}

void TestSceneViewEdit::saveActionSavesTheEdit()
{
    Window w;
    QVERIFY(w.open(first));
    QVERIFY(w.startCrop());
    w.changeCrop();
    CropHelper *editor = w.editor();
    QStringList asked;
    editor->saveFileDialog = [&asked](QWidget *, const QString &, const QString &proposal, const QString &,
                                      QString *) {
        asked << proposal;
        return QString();
    };
    QAction *save = w.action("saveAction");
    QTRY_VERIFY(save->isVisible());
    save->trigger();
    QTRY_COMPARE(asked.size(), 1);
    QCOMPARE(QFileInfo(asked.first()).fileName(), QStringLiteral("e1_edit.png"));
}

void TestSceneViewEdit::escapeLeavesTheEscapeIntervalAlone()
{
    Window w;
    QVERIFY(w.open(first));
    QVERIFY(w.startCrop());
    CloseLog closes;
    w.view->installEventFilter(&closes);
    QElapsedTimer clock;
    clock.start();
    w.key(Qt::Key_Escape);
    QVERIFY(w.waitIn("ManualCrop"));
    QCOMPARE(closes.closes, 0);
    w.view->deactivateCrop();
    QVERIFY(w.waitEnded());
    // An Escape the editor kept started no interval: the next one, within it, closes the window.
    if (clock.elapsed() >= 350)
        QSKIP("the editor took too long to end for the Escape interval to tell");
    w.key(Qt::Key_Escape);
    QCOMPARE(closes.closes, 1);
}

void TestSceneViewEdit::contextMenuOverTheDrawnCrop()
{
    Window w;
    QVERIFY(w.open(first));
    QVERIFY(w.startCrop());
    QVERIFY(w.editor()->drawingCrop());
    EventLog log;
    w.editor()->installEventFilter(&log);
    int popups = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&popups] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            ++popups;
            popup->close();
        }
    });
    closer.start(50);
    const QPoint at = w.view->viewport()->rect().center();
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, w.view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(w.view.get(), &e);
    QTest::qWait(300);
    QCOMPARE(log.menus, 1);
    QCOMPARE(popups, 0);
}

void TestSceneViewEdit::clickOnAnAnimationInTheOverlay()
{
    Window w;
    QVERIFY(w.open(gif));
    QTRY_VERIFY_WITH_TIMEOUT(w.view->findChild<SimpleMovie *>(), Patience);
    SimpleMovie *player = w.view->findChild<SimpleMovie *>();
    QVERIFY(w.startCrop());
    QVERIFY(w.editor()->capturesPanClicks());
    const SimpleMovie::State before = player->state();
    QGraphicsSceneMouseEvent click(QEvent::GraphicsSceneMouseRelease);
    emit w.panZoom()->contentClicked(&click);
    QTest::qWait(100);
    QCOMPARE(player->state(), before);

    // Out of the overlay the same click toggles the animation.
    w.view->deactivateCrop();
    QVERIFY(w.waitEnded());
    const SimpleMovie::State rested = player->state();
    emit w.panZoom()->contentClicked(&click);
    QTRY_VERIFY(player->state() != rested);
}

void TestSceneViewEdit::shortcutsSwitch()
{
    const QString other = TestSupport::writeImage(TestSupport::makeTempDir(QStringLiteral("sub")),
                                                  QStringLiteral("o.png"), 300, 200);
    Window w;
    QVERIFY(w.load(other));
    QVERIFY(w.open(first));
    QTRY_VERIFY_WITH_TIMEOUT(w.action("backAction")->isEnabled(), Patience);
    QTRY_VERIFY_WITH_TIMEOUT(w.action("cdUpAction")->isEnabled(), Patience);
    QSignalSpy back(w.action("backAction"), &QAction::triggered);
    QSignalSpy up(w.action("cdUpAction"), &QAction::triggered);
    ICropView &services = *w.view;

    services.setShortcutsEnabled(false);
    w.key(Qt::Key_Left, Qt::AltModifier);
    w.key(Qt::Key_Up, Qt::AltModifier);
    QCOMPARE(back.count(), 0);
    QCOMPARE(up.count(), 0);
    // The window's other keys stay.
    w.key(Qt::Key_F11);
    QTRY_VERIFY(w.view->isFullScreen());
    w.key(Qt::Key_F11);
    QTRY_VERIFY(!w.view->isFullScreen());
    const qreal scale = w.panZoom()->contentScale();
    const QKeySequence zoomIn = QKeySequence::keyBindings(QKeySequence::ZoomIn).first();
    w.key(zoomIn[0] & ~Qt::KeyboardModifierMask, Qt::KeyboardModifiers(zoomIn[0] & Qt::KeyboardModifierMask));
    QTRY_VERIFY(w.panZoom()->contentScale() > scale);

    services.setShortcutsEnabled(true);
    w.key(Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(back.count(), 1);
    QVERIFY(w.settle(first));
    w.key(Qt::Key_Up, Qt::AltModifier);
    QCOMPARE(up.count(), 1);
}

void TestSceneViewEdit::editingFlagReachesTheModel_data()
{
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("notice");
    QTest::newRow("while editing a rewritten file brings the notice")
        << true << "Image has been modified and will now reload";
    QTest::newRow("otherwise it reloads without one") << false << "";
}

void TestSceneViewEdit::editingFlagReachesTheModel()
{
    QFETCH(bool, editing);
    QFETCH(QString, notice);
    const QString path = TestSupport::writeImage(TestSupport::makeTempDir(QStringLiteral("flag")),
                                                 QStringLiteral("f.png"), 200, 100);
    Window w;
    QVERIFY(w.open(path));
    w.view->setEditingFlag(editing);
    QString shown;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&shown] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        for (QLabel *label : modal->findChildren<QLabel *>())
            shown += label->text();
        for (QAbstractButton *button : modal->findChildren<QAbstractButton *>()) {
            if (button->text() == QLatin1String("Continue"))
                button->click();
        }
    });
    answer.start(20);
    QSignalSpy loaded(w.provider, &ImageProvider::newImage);
    QVERIFY(rewrite(path));
    QTRY_VERIFY_WITH_TIMEOUT(loaded.count() > 0, Patience);
    QTRY_VERIFY_WITH_TIMEOUT(w.idle(), Patience);
    QCOMPARE(w.provider->currentImage().image.width(), 300u);
    QCOMPARE(shown, notice);
    w.view->setEditingFlag(false);
}

void TestSceneViewEdit::newImageLeavesTheEditor_data()
{
    QTest::addColumn<bool>("loads");
    QTest::addColumn<bool>("whileRunning");
    QTest::addColumn<QString>("drawnAgain");
    QTest::newRow("a new image while it runs") << true << true << "DrawCrop";
    QTest::newRow("a new image while it rests") << true << false << "DrawCrop";
    QTest::newRow("the same image keeps its manual crop") << false << false << "ManualCrop";
}

void TestSceneViewEdit::newImageLeavesTheEditor()
{
    QFETCH(bool, loads);
    QFETCH(bool, whileRunning);
    QFETCH(QString, drawnAgain);
    Window w;
    QVERIFY(w.open(first));
    QVERIFY(w.startEdited());
    // Leaving the image while the editor runs asks first: the edit is dropped.
    w.answer(-2);
    // A crop of this file makes the next start of its overlay adjust it rather than draw anew.
    if (!whileRunning) {
        w.view->deactivateCrop();
        QVERIFY(w.waitEnded());
    }
    if (loads) {
        QVERIFY(w.load(second));
        QVERIFY(w.waitEnded());
        if (whileRunning)
            QCOMPARE(w.panZoom()->mode(), PanZoom::ModeFit);
        QTRY_VERIFY_WITH_TIMEOUT(w.panZoom()->isInteractive(), Patience);
    }
    QVERIFY(!w.view->isCropRunning());
    QCOMPARE(w.asked, whileRunning ? 1 : 0);
    QMetaObject::invokeMethod(w.view.get(), "crop");
    QVERIFY(w.waitIn(drawnAgain));
}

void TestSceneViewEdit::dragOutKeys_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("drags");
    QTest::newRow("Ctrl alone carries nothing while the editor runs") << int(Qt::ControlModifier) << false;
    QTest::newRow("Ctrl+Shift carries the file") << int(Qt::ControlModifier | Qt::ShiftModifier) << true;
}

void TestSceneViewEdit::dragOutKeys()
{
    QFETCH(int, modifiers);
    QFETCH(bool, drags);
    Window w;
    QVERIFY(w.open(first));
    QVERIFY(w.view->activateCrop(false));
    QVERIFY(w.waitIn("SimpleRotate"));
    QList<QList<QUrl>> started;
    DragOut::replace([&started](QDrag *drag) { started << drag->mimeData()->urls(); });
    const auto mods = Qt::KeyboardModifiers(modifiers);
    const QPoint at = w.view->viewport()->rect().center();
    w.sendMouse(QEvent::MouseButtonPress, at, Qt::LeftButton, mods);
    w.sendMouse(QEvent::MouseMove, at + QPoint(60, 0), Qt::LeftButton, mods);
    w.sendMouse(QEvent::MouseButtonRelease, at + QPoint(60, 0), Qt::NoButton, mods);
    DragOut::replace({});
    QCOMPARE(started.size(), drags ? 1 : 0);
    if (drags)
        QCOMPARE(started.first(), QList<QUrl>{QUrl::fromLocalFile(first)});
}

void TestSceneViewEdit::itemsGoIntoTheScene()
{
    Window w;
    QVERIFY(w.open(first));
    ICropView &services = *w.view;
    auto *item = new QGraphicsRectItem(0, 0, 10, 10);
    services.addItem(item);
    QCOMPARE(item->scene(), w.view->graphicsScene());

    PlainItemGL gl;
    services.addItemGL(&gl);
    const QList<SimpleItemGL *> &drawn = w.view->graphicsScene()->itemsGL();
    const int image = drawn.indexOf(w.panZoom()->content());
    QVERIFY(image >= 0);
    QVERIFY(drawn.indexOf(&gl) > image);
    w.view->graphicsScene()->removeItemGL(&gl);
}

// It would show through the dimmed picture and a clear canvas.
void TestSceneViewEdit::theLogoRestsWhileEditing()
{
    Window w;
    QVERIFY(w.open(first));
    LogoItemGL *logo = nullptr;
    for (SimpleItemGL *item : w.view->graphicsScene()->itemsGL()) {
        if (auto *found = qobject_cast<LogoItemGL *>(item))
            logo = found;
    }
    QVERIFY(logo);
    QVERIFY(logo->visible);
    QVERIFY(w.startCrop());
    QVERIFY(!logo->visible);
    w.view->deactivateCrop();
    QVERIFY(w.waitEnded());
    QVERIFY(logo->visible);
}

void TestSceneViewEdit::leavingAsksOnce_data()
{
    QTest::addColumn<Step>("leave");
    QTest::newRow("next") << Step([](Window &w) { w.action("nextAction")->trigger(); });
    QTest::newRow("a thumbnail pick") << Step([](Window &w) {
        HeaderThumbs *strip = w.itemOfType<HeaderThumbs>();
        QVERIFY(strip && strip->selectCallbackSlot);
        (*strip->selectCallbackSlot)(1);
    });
    QTest::newRow("a track press, its drag and its release") << Step([](Window &w) {
        EdgePanel *top = w.panel(Qt::AlignTop);
        top->trackPressHandler(1.0);
        top->trackDragHandler(0.9);
        top->trackReleaseHandler(1.0);
    });
}

void TestSceneViewEdit::leavingAsksOnce()
{
    QFETCH(Step, leave);
    Window w;
    QVERIFY(w.open(first));
    QTRY_COMPARE_WITH_TIMEOUT(w.provider->count(), 2, Patience);
    // The strip is made at the Browse panel's first opening.
    w.panel(Qt::AlignTop)->openPanel();
    QTRY_VERIFY(w.itemOfType<HeaderThumbs>());
    QVERIFY(w.startEdited());
    w.answer(0);
    const QString shown = w.provider->filepath();
    leave(w);
    QTest::qWait(200);
    QCOMPARE(w.asked, 1);
    QCOMPARE(w.provider->filepath(), shown);
    QVERIFY(w.view->isCropRunning());
}

void TestSceneViewEdit::cancelledCloseKeepsTheWindowAndItsSettings()
{
    Window w;
    QVERIFY(w.open(first));
    QVERIFY(w.startEdited());
    w.answer(0);
    {
        SettingsClass settings;
        settings.setValue(QStringLiteral("screenId"), 7);
    }
    const QString ini = SettingsClass().fileName();
    const QByteArray before = TestSupport::readFile(ini);
    QVERIFY(!before.isEmpty());
    QVERIFY(!w.view->close());
    QCOMPARE(w.asked, 1);
    QVERIFY(w.view->isVisible());
    QVERIFY(w.view->isCropRunning());
    QCOMPARE(TestSupport::readFile(ini), before);
}

void TestSceneViewEdit::failedSaveShowsItsMessage()
{
    const QString path =
        TestSupport::writeImage(TestSupport::makeTempDir(QStringLiteral("failing")), "fails.png", 400, 300);
    Window w;
    QVERIFY(w.open(path));
    // The folder's first listing is in, so none of it comes while the file is away.
    QTRY_COMPARE_WITH_TIMEOUT(w.provider->count(), 1, Patience);
    QVERIFY(w.startEdited());
    w.answer(1);
    // A listing of the folder while a folder stands in for the file would take the file from
    // the window (or announce it rewritten); a slow save can outlast the watcher's quiet time.
    const QSignalBlocker holdListing(DbManager2::instance());
    // Nothing can be written where the file was: a folder took its place.
    const QString kept = path + QStringLiteral(".kept");
    QVERIFY(QFile::rename(path, kept));
    QVERIFY(QDir().mkdir(path));
    const bool closed = w.view->close();
    LoaderItem *loader = w.itemOfType<LoaderItem>();
    const QString shown = loader ? loader->line() : QString();
    const bool running = w.view->isCropRunning();
    // The file comes back as it was, so that its watcher finds nothing to reload.
    QVERIFY(QDir().rmdir(path));
    QVERIFY(QFile::rename(kept, path));
    QVERIFY(!closed);
    QCOMPARE(w.asked, 1);
    QVERIFY2(shown.startsWith(QStringLiteral("Could not save fails.png: ")), qPrintable(shown));
    QVERIFY(running);
}

void TestSceneViewEdit::laterSaveEndsTheFailedSavesMessage_data()
{
    QTest::addColumn<bool>("saved");
    QTest::newRow("a later save succeeds") << true;
    QTest::newRow("another picture loads") << false;
}

void TestSceneViewEdit::laterSaveEndsTheFailedSavesMessage()
{
    QFETCH(bool, saved);
    Window w;
    QVERIFY(w.open(first));
    QVERIFY(w.startCrop());
    LoaderItem *loader = w.itemOfType<LoaderItem>();
    QVERIFY(loader);
    const QString failure = QStringLiteral("Could not save e1.png: No space left on device");
    emit w.editor()->saveFailed(failure); // as the editor reports a save that wrote nothing
    QCOMPARE(loader->line(), failure);
    if (saved) {
        // The editor tells the window's model of every file it wrote.
        w.view->imageSource()->fileChanged(QDir::toNativeSeparators(first + QStringLiteral(".copy.png")));
        QCOMPARE(loader->line(), QString());
        QCOMPARE(loader->opacity(), 0.0);
    } else {
        w.answer(-2);
        QVERIFY(w.load(second));
        QVERIFY(loader->line() != failure);
    }
}

void TestSceneViewEdit::droppedEditLetsTheWindowClose()
{
    Window w;
    QVERIFY(w.open(first));
    QVERIFY(w.startEdited());
    w.answer(-2);
    SettingsClass().remove(QStringLiteral("screenId"));
    QVERIFY(w.view->close());
    QCOMPARE(w.asked, 1);
    QVERIFY(SettingsClass().contains(QStringLiteral("screenId")));
}

QTEST_MAIN(TestSceneViewEdit)
#include "tst_sceneviewedit.moc"
