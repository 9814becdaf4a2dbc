// The main window's own input under a real GL viewport: the state keys, the Shift look of save
// and rotate, dragging the current file out, dropped files, the wheel when nothing took it, the
// wheel question, tooltip requests, the options mediator's hooks and two-finger touch.
#include "app/GestureEvents.h"
#include "app/Settings.h"
#include "app/Startup.h"
#include "db/DbManager2.h"
#include "gl/GraphicsScene.h"
#include "gl/LogoItemGL.h"
#include "gl/PanZoom.h"
#include "items/InfoItem.h"
#include "items/ToolTipEvent.h"
#include "loading/ImageProvider.h"
#include "loading/ListLoader.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowStage.h"
#include "view/DragOut.h"
#include "view/OptsMediator.h"
#include "view/SceneView.h"

#include <FreeImage.h>
#include <QAction>
#include <QDir>
#include <QDrag>
#include <QGraphicsRectItem>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsTextItem>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>
#include <memory>

namespace {

constexpr int Patience = 30000; // ms; decodes under the sanitizers are slow

QString writeImage(const QString &folder, const QString &name, int width = 1600, int height = 900)
{
    FIBITMAP *dib = FreeImage_Allocate(width, height, 24);
    const QString path = QDir(folder).filePath(name);
    const bool saved = TestSupport::saveBitmap(dib, path);
    FreeImage_Unload(dib);
    return saved ? path : QString();
}

void setSetting(const QString &key, const QVariant &value)
{
    SettingsClass settings;
    if (value.isValid())
        settings.setValue(key, value);
    else
        settings.remove(key);
}

// A shown 800 x 600 window over the program's model, or over a fresh model that never loads.
struct Window : TestSupport::WindowStage
{
    using WindowStage::WindowStage;

    bool show()
    {
        view = std::make_unique<SceneView>(provider, 800, 600, &options, &background);
        view->setFixedSize(800, 600);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            return false;
        view->activateWindow();
        return QTest::qWaitForWindowActive(view.get());
    }

    // Shown with an image, ready for pans and zooms.
    bool showInteractive()
    {
        return show() && QTest::qWaitFor([this] { return panZoom()->isInteractive(); }, Patience);
    }

    OptsMediator *mediator() const { return view->findChild<OptsMediator *>(); }
    QWidget *viewport() const { return view->viewport(); }

    PanZoom *panZoom() const
    {
        for (QGraphicsItem *item : view->graphicsScene()->items()) {
            if (auto *pz = qobject_cast<PanZoom *>(item->toGraphicsObject()))
                return pz;
        }
        return nullptr;
    }

    void sendMouse(QEvent::Type type, const QPoint &pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                   Qt::KeyboardModifiers modifiers)
    {
        QMouseEvent e(type, pos, viewport()->mapToGlobal(pos), button, buttons, modifiers);
        QApplication::sendEvent(viewport(), &e);
    }

    void wheel(QWidget *target, const QPoint &pos, const QPoint &delta)
    {
        QWheelEvent e(pos, target->mapToGlobal(pos), QPoint(), delta, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &e);
    }
};

// Every start of a new window, with what the launcher answers.
struct Launches
{
    Launches()
    {
        Startup::setLauncher([this](const QString &, const QStringList &args, const QString &) {
            starts << args;
            return succeed;
        });
    }
    ~Launches()
    {
        Startup::setLauncher([](const QString &, const QStringList &, const QString &) { return false; });
    }
    QList<QStringList> starts;
    bool succeed = true;
};

// A scene item that takes drags, mouse clicks or tooltips, as asked, and counts them.
class Taker : public QGraphicsRectItem
{
public:
    Taker(const QRectF &rect, bool acceptTips)
        : QGraphicsRectItem(rect)
        , acceptTips(acceptTips)
    {
        setZValue(500);
    }

    bool acceptTips;
    QPoint tipPos{-1, -1};
    int presses = 0;
    int clicks = 0;

protected:
    bool sceneEvent(QEvent *e) override
    {
        if (e->type() == ToolTipEvent::eventType()) {
            tipPos = static_cast<ToolTipEvent *>(e)->pos();
            e->setAccepted(acceptTips);
            return true;
        }
        return QGraphicsRectItem::sceneEvent(e);
    }
    void dragEnterEvent(QGraphicsSceneDragDropEvent *e) override { e->accept(); }
    void dragMoveEvent(QGraphicsSceneDragDropEvent *e) override { e->accept(); }
    void dropEvent(QGraphicsSceneDragDropEvent *e) override { e->accept(); }
    void mousePressEvent(QGraphicsSceneMouseEvent *) override { ++presses; }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *e) override
    {
        if (contains(e->pos()))
            ++clicks;
    }
};

struct Scroll
{
    int phase;
    QPointF delta;
    QPointF offset;
};

// The scroll gestures the scene receives.
class ScrollSpy : public QObject
{
public:
    QList<Scroll> scrolls;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == GestureScrollEvent::eventType()) {
            auto *s = static_cast<GestureScrollEvent *>(e);
            scrolls << Scroll{int(s->state), s->delta, s->offset};
        }
        return false;
    }
    QList<int> phases() const
    {
        QList<int> list;
        for (const Scroll &s : scrolls)
            list << s.phase;
        return list;
    }
};

// Mouse presses and releases that reach the viewport.
class ClickCounter : public QObject
{
public:
    int presses = 0;
    int releases = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        presses += e->type() == QEvent::MouseButtonPress;
        releases += e->type() == QEvent::MouseButtonRelease;
        return false;
    }
};

QString questionText()
{
    return QStringLiteral(
        "<table cellpadding=\"0\" cellspacing=\"0\" border=\"0\"><tr><td style=\"padding:0px; "
        "font-size:14px;\" align=\"right\"><b>Mouse wheel</b> currently <b>Zooms</b> the "
        "image. Do you want to change this?<br><a style=\"color:#ffffff; font-size:12px;\" "
        "href=\"pref:wheel?browse=browse\">Change to browse <b>next</b> / "
        "<b>previous</b></a> | <a style=\"color:#ffffff; font-size:12px;\" "
        "href=\"pref:wheel?browse=zoom\">It's OK</a></td></tr><table>");
}

void closeInfo()
{
    InfoItem *info = InfoItem::instance();
    for (int i = 0; i < 10 && !info->html().isEmpty() && info->isVisible(); ++i)
        info->closeClicked();
}

} // namespace

class TestSceneViewInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase() { DbManager2::instance()->shutDown(); }

    void keys_data();
    void keys();
    void shiftLook_data();
    void shiftLook();
    void dragOut_data();
    void dragOut();
    void drops_data();
    void drops();
    void ownDragOpensInNewWindows();
    void failedWindowIsNamed();
    void loadableAskedOncePerDrag();
    void wheelFallback_data();
    void wheelFallback();
    void wheelQuestion();
    void wheelQuestionNever_data();
    void wheelQuestionNever();
    void toolTipInScene_data();
    void toolTipInScene();
    void mediatorHooks();
    void twoFingerGains_data();
    void twoFingerGains();
    void stillUpdatesKeepTheClock();
    void sameInstantStaysFinite();
    void otherTouchesAreMouse_data();
    void otherTouchesAreMouse();

private:
    QString folder; // k1.jpg .. k3.jpg, 1600 x 900
    QString other;  // o1.jpg, for the history
    QString oddName;
    QTouchDevice *touch = nullptr;
};

void TestSceneViewInput::initTestCase()
{
    folder = TestSupport::makeTempDir();
    for (const char *name : {"k1.jpg", "k2.jpg", "k3.jpg"})
        QVERIFY(!writeImage(folder, QLatin1String(name)).isEmpty());
    other = writeImage(TestSupport::makeTempDir(), QStringLiteral("o1.jpg"), 64, 48);
    oddName = writeImage(TestSupport::makeTempDir(), QStringLiteral("a b ü.jpg"));
    QVERIFY(!other.isEmpty() && !oddName.isEmpty());
    touch = QTest::createTouchDevice();
}

void TestSceneViewInput::init()
{
    setSetting(QStringLiteral("wheelBound"), 0);
    setSetting(QStringLiteral("reuseWindow"), QVariant());
}

void TestSceneViewInput::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<bool>("textFocus");
    QTest::addColumn<QStringList>("effects");
    const int none = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    const int keypad = Qt::KeypadModifier;
    QTest::newRow("Space shows the next image")
        << int(Qt::Key_Space) << none << false << false << QStringList{"next"};
    QTest::newRow("Shift+Space the previous one")
        << int(Qt::Key_Space) << int(Qt::ShiftModifier) << false << false << QStringList{"prev"};
    QTest::newRow("Ctrl+Space on a still image the next one")
        << int(Qt::Key_Space) << ctrl << false << false << QStringList{"next"};
    QTest::newRow("Left shows the previous image")
        << int(Qt::Key_Left) << none << false << false << QStringList{"prev"};
    QTest::newRow("Right the next one")
        << int(Qt::Key_Right) << none << false << false << QStringList{"next"};
    QTest::newRow("keypad Left the previous one")
        << int(Qt::Key_Left) << keypad << false << false << QStringList{"prev"};
    QTest::newRow("keypad Right the next one")
        << int(Qt::Key_Right) << keypad << false << false << QStringList{"next"};
    QTest::newRow("Alt+Left goes back in the history only")
        << int(Qt::Key_Left) << int(Qt::AltModifier) << false << false << QStringList{"back"};
    QTest::newRow("Ctrl+Left pans by a tenth of the view")
        << int(Qt::Key_Left) << ctrl << false << false << QStringList{"pan 0.1 0"};
    QTest::newRow("Ctrl+Right pans back by a tenth")
        << int(Qt::Key_Right) << ctrl << false << false << QStringList{"pan -0.1 0"};
    QTest::newRow("Ctrl+Up pans down by a tenth")
        << int(Qt::Key_Up) << ctrl << false << false << QStringList{"pan 0 0.1"};
    QTest::newRow("Ctrl+Down pans up by a tenth")
        << int(Qt::Key_Down) << ctrl << false << false << QStringList{"pan 0 -0.1"};
    QTest::newRow("Ctrl+= zooms in one step")
        << int(Qt::Key_Equal) << ctrl << false << false << QStringList{"zoom"};
    QTest::newRow("a focused text item takes Space")
        << int(Qt::Key_Space) << none << false << true << QStringList();
    QTest::newRow("C presses and releases the crop key once")
        << int(Qt::Key_C) << none << false << false << QStringList{"crop press", "crop release"};
    QTest::newRow("a held C repeats nothing") << int(Qt::Key_C) << none << true << false << QStringList();
    QTest::newRow("Ctrl+C is no crop key") << int(Qt::Key_C) << ctrl << false << false << QStringList();
    QTest::newRow("Return without the crop editor does nothing")
        << int(Qt::Key_Return) << none << false << false << QStringList();
}

void TestSceneViewInput::keys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, repeat);
    QFETCH(bool, textFocus);
    QFETCH(QStringList, effects);
    Window w;
    QVERIFY(w.show());
    QVERIFY(w.load(other));
    QVERIFY(w.load(QDir(folder).filePath("k2.jpg")));
    QTRY_COMPARE_WITH_TIMEOUT(w.provider->count(), 3, Patience);
    QTRY_VERIFY_WITH_TIMEOUT(w.panZoom()->isInteractive(), Patience);
    QTRY_VERIFY(w.action("nextAction")->isEnabled() && w.action("prevAction")->isEnabled());
    QVERIFY(w.action("backAction")->isEnabled());

    QGraphicsTextItem *text = nullptr;
    if (textFocus) {
        text = w.view->graphicsScene()->addText(QStringLiteral("box"));
        text->setTextInteractionFlags(Qt::TextEditorInteraction);
        text->setFocus();
        QVERIFY(text->hasFocus());
    }
    QSignalSpy next(w.action("nextAction"), &QAction::triggered);
    QSignalSpy prev(w.action("prevAction"), &QAction::triggered);
    QSignalSpy back(w.action("backAction"), &QAction::triggered);
    QSignalSpy press(w.view.get(), &SceneView::cropPress);
    QSignalSpy release(w.view.get(), &SceneView::cropRelease);
    PanZoom *pz = w.panZoom();
    const QPointF before(pz->contentX(), pz->contentY());
    const qreal scale = pz->contentScale();

    const auto mods = Qt::KeyboardModifiers(modifiers);
    // A text item takes only keys that carry text.
    const QString typed = key >= 0x20 && key <= 0x7e ? QString(QChar(key)).toLower() : QString();
    QTest::simulateEvent(w.view.get(), true, key, mods, typed, repeat);
    const QPointF moved = QPointF(pz->contentX(), pz->contentY()) - before;
    QTest::simulateEvent(w.view.get(), false, key, mods, typed, repeat);

    QStringList seen;
    for (int i = 0; i < next.count(); ++i)
        seen << "next";
    for (int i = 0; i < prev.count(); ++i)
        seen << "prev";
    for (int i = 0; i < back.count(); ++i)
        seen << "back";
    if (key == Qt::Key_Equal)
        (void)QTest::qWaitFor([&] { return pz->contentScale() != scale; }, 2000);
    if (pz->contentScale() != scale) {
        // One step of the controller's zoom in, which stops on powers of two.
        const qreal stepped = PanZoom::snappedScale(scale, scale * (1 + PanZoom::zoomStep), scale);
        QTRY_VERIFY2(qAbs(pz->contentScale() - stepped) < 1e-9,
                     qPrintable(QStringLiteral("%1 from %2").arg(pz->contentScale()).arg(scale)));
        seen << "zoom";
    } else if (!moved.isNull()) {
        seen << QStringLiteral("pan %1 %2").arg(moved.x() / 800).arg(moved.y() / 600);
    }
    for (int i = 0; i < press.count(); ++i)
        seen << "crop press";
    for (int i = 0; i < release.count(); ++i)
        seen << "crop release";
    QVERIFY2(seen == effects, qPrintable(seen.join(',')));
    delete text;
}

void TestSceneViewInput::shiftLook_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("Shift released") << "release";
    QTest::newRow("the window deactivated while Shift was down") << "deactivate";
    QTest::newRow("the focus left while Shift was down") << "focus";
    QTest::newRow("a key without Shift, its release missed") << "key";
    QTest::newRow("a shortcut without Shift, its release missed") << "shortcut";
}

void TestSceneViewInput::shiftLook()
{
    QFETCH(QString, end);
    Window w;
    QVERIFY(w.show());
    QAction *save = w.action("saveAction");
    QAction *rotate = w.action("rotate90Action");
    auto look = [&] {
        return QPair<bool, bool>(save->property("override").toBool(), rotate->data().toBool());
    };
    QCOMPARE(look(), qMakePair(false, false));
    QTest::keyPress(w.view.get(), Qt::Key_Shift, Qt::ShiftModifier);
    QCOMPARE(look(), qMakePair(true, true));
    if (end == "release") {
        QTest::keyRelease(w.view.get(), Qt::Key_Shift, Qt::NoModifier);
    } else if (end == "deactivate") {
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(w.view.get(), &deactivate);
    } else if (end == "focus") {
        QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(w.view.get(), &out);
    } else if (end == "key") {
        QTest::keyClick(w.view.get(), Qt::Key_A);
    } else {
        // The close shortcut takes the press before the window's key handler.
        QSignalSpy closing(w.view.get(), &SceneView::closing);
        QTest::keyClick(w.view.get(), Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(closing.count(), 1);
    }
    QCOMPARE(look(), qMakePair(false, false));
}

void TestSceneViewInput::dragOut_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("distance");
    QTest::addColumn<bool>("drags");
    QTest::addColumn<bool>("pans");
    const int ctrl = Qt::ControlModifier;
    const int far = 60;
    QTest::newRow("Ctrl and a long move carry the file")
        << int(Qt::LeftButton) << ctrl << QPoint(300, 300) << far << true << false;
    QTest::newRow("the middle button carries it too")
        << int(Qt::MiddleButton) << int(Qt::NoModifier) << QPoint(300, 300) << far << true << false;
    QTest::newRow("a shorter move carries nothing")
        << int(Qt::LeftButton) << ctrl << QPoint(300, 300) << QApplication::startDragDistance() - 1 << false
        << false;
    QTest::newRow("a press beside the image carries nothing")
        << int(Qt::LeftButton) << ctrl << QPoint(300, 50) << far << false << true;
    QTest::newRow("without Ctrl the image pans")
        << int(Qt::LeftButton) << int(Qt::NoModifier) << QPoint(300, 300) << far << false << true;
}

void TestSceneViewInput::dragOut()
{
    QFETCH(int, button);
    QFETCH(int, modifiers);
    QFETCH(QPoint, at);
    QFETCH(int, distance);
    QFETCH(bool, drags);
    QFETCH(bool, pans);
    Window w;
    QVERIFY(w.load(oddName));
    QVERIFY(w.showInteractive());
    QList<QList<QUrl>> started;
    DragOut::replace([&started](QDrag *drag) { started << drag->mimeData()->urls(); });
    const auto b = Qt::MouseButton(button);
    const auto mods = Qt::KeyboardModifiers(modifiers);
    PanZoom *pz = w.panZoom();

    w.sendMouse(QEvent::MouseButtonPress, at, b, b, mods);
    // A press that may carry the file never reaches the pan-and-zoom controller.
    const bool panning = w.view->graphicsScene()->mouseGrabberItem() == pz;
    w.sendMouse(QEvent::MouseMove, at + QPoint(distance, 0), Qt::NoButton, b, mods);
    // The drag's loop took the release: a further move starts nothing.
    if (drags)
        w.sendMouse(QEvent::MouseMove, at + QPoint(2 * distance, 0), Qt::NoButton, b, mods);
    w.sendMouse(QEvent::MouseButtonRelease, at + QPoint(distance, 0), b, Qt::NoButton, mods);
    DragOut::replace({});

    if (drags) {
        QCOMPARE(started.size(), 1);
        QCOMPARE(started.first(), QList<QUrl>{QUrl::fromLocalFile(oddName)});
        QVERIFY(started.first().first().toString().startsWith("file://"));
    } else {
        QVERIFY(started.isEmpty());
    }
    QCOMPARE(panning, pans);
}

void TestSceneViewInput::drops_data()
{
    QTest::addColumn<QStringList>("names"); // files in the drop folder; "http:" ones are web URLs
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("itemTakes");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("here");
    QTest::addColumn<QStringList>("spawned");
    const int none = Qt::NoModifier;
    const int shift = Qt::ShiftModifier;
    QTest::newRow("a text file first is refused")
        << QStringList{"t.txt", "d1.jpg"} << none << false << false << QString() << QStringList();
    QTest::newRow("three images: the first here, two new windows")
        << QStringList{"d1.jpg", "d2.jpg", "d3.jpg"} << none << false << true << "d1.jpg"
        << QStringList{"d2.jpg", "d3.jpg"};
    QTest::newRow("three images with Shift: three new windows")
        << QStringList{"d1.jpg", "d2.jpg", "d3.jpg"} << shift << false << true << QString()
        << QStringList{"d1.jpg", "d2.jpg", "d3.jpg"};
    QTest::newRow("a folder opens here") << QStringList{"."} << none << false << true << "." << QStringList();
    QTest::newRow("an item that takes the drag leaves the window nothing")
        << QStringList{"d1.jpg", "d2.jpg"} << none << true << true << QString() << QStringList();
    QTest::newRow("web addresses are skipped") << QStringList{"d1.jpg", "http:d2.jpg", "d3.jpg"} << none
                                               << false << true << "d1.jpg" << QStringList{"d3.jpg"};
}

void TestSceneViewInput::drops()
{
    QFETCH(QStringList, names);
    QFETCH(int, modifiers);
    QFETCH(bool, itemTakes);
    QFETCH(bool, accepted);
    QFETCH(QString, here);
    QFETCH(QStringList, spawned);
    setSetting(QStringLiteral("reuseWindow"), 1);
    const QString dir = TestSupport::makeTempDir();
    for (const char *name : {"d1.jpg", "d2.jpg", "d3.jpg"})
        QVERIFY(!writeImage(dir, QLatin1String(name), 40, 30).isEmpty());
    QFile text(QDir(dir).filePath("t.txt"));
    QVERIFY(text.open(QIODevice::WriteOnly) && text.write("plain words\n") > 0);
    text.close();
    QList<QUrl> urls;
    for (const QString &name : names) {
        if (name.startsWith("http:"))
            urls << QUrl("http://example.org/" + name.mid(5));
        else
            urls << QUrl::fromLocalFile(QDir::cleanPath(QDir(dir).filePath(name)));
    }

    Window w;
    QVERIFY(w.load(other));
    QVERIFY(w.show());
    w.view->setSpawner(Startup::spawnInstances);
    Launches launches;
    const QPoint pos(100, 300);
    if (itemTakes) {
        auto *item = new Taker(QRectF(50, 250, 100, 100), false);
        item->setAcceptDrops(true);
        w.view->graphicsScene()->addItem(item);
    }
    QMimeData data;
    data.setUrls(urls);
    const auto mods = Qt::KeyboardModifiers(modifiers);
    // A move is proposed with Shift; outside files are only ever copied.
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(pos, offered, &data, Qt::LeftButton, mods);
    QApplication::sendEvent(w.viewport(), &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    if (!accepted)
        return;
    QDragMoveEvent move(pos, offered, &data, Qt::LeftButton, mods);
    QApplication::sendEvent(w.viewport(), &move);
    QVERIFY(move.isAccepted());
    if (!itemTakes) {
        QCOMPARE(enter.dropAction(), Qt::CopyAction);
        QCOMPARE(move.dropAction(), Qt::CopyAction);
    }
    const QString shown = w.provider->filepath();
    QDropEvent drop(pos, offered, &data, Qt::LeftButton, mods);
    QApplication::sendEvent(w.viewport(), &drop);
    QVERIFY(QTest::qWaitFor([&] { return w.idle(); }, Patience));

    if (here.isEmpty())
        QCOMPARE(w.provider->filepath(), shown);
    else if (here == ".")
        QCOMPARE(QDir::cleanPath(w.provider->dirpath()), QDir::cleanPath(dir));
    else
        QCOMPARE(w.provider->filepath(), QDir::toNativeSeparators(QDir(dir).filePath(here)));
    QList<QStringList> expected;
    for (const QString &name : spawned)
        expected << QStringList{"-spawn", QDir(dir).filePath(name)};
    QCOMPARE(launches.starts, expected);
}

void TestSceneViewInput::ownDragOpensInNewWindows()
{
    Window w;
    QVERIFY(w.load(QDir(folder).filePath("k1.jpg")));
    QVERIFY(w.showInteractive());
    w.view->setSpawner(Startup::spawnInstances);
    Launches launches;
    bool entered = false;
    Qt::DropAction action = Qt::IgnoreAction;
    // The file is dropped back onto the window while its drag runs.
    DragOut::replace([&](QDrag *drag) {
        const QPoint pos(400, 300);
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(pos, offered, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.viewport(), &enter);
        entered = enter.isAccepted();
        QDragMoveEvent move(pos, offered, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.viewport(), &move);
        action = move.dropAction();
        QDropEvent drop(pos, offered, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.viewport(), &drop);
    });
    const QPoint at(300, 300);
    w.sendMouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    w.sendMouse(QEvent::MouseMove, at + QPoint(40, 0), Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    DragOut::replace({});
    QVERIFY(entered);
    QCOMPARE(action, Qt::CopyAction);
    QCOMPARE(launches.starts, QList<QStringList>{{QDir(folder).filePath("k1.jpg")}});
    QCOMPARE(w.provider->filepath(), QDir::toNativeSeparators(QDir(folder).filePath("k1.jpg")));
}

void TestSceneViewInput::failedWindowIsNamed()
{
    const QString dir = TestSupport::makeTempDir();
    const QString first = writeImage(dir, QStringLiteral("f1.jpg"), 40, 30);
    const QString odd = writeImage(dir, QStringLiteral("a<b>.jpg"), 40, 30);
    Window w;
    QVERIFY(w.load(other));
    QVERIFY(w.show());
    w.view->setSpawner(Startup::spawnInstances);
    closeInfo();
    Launches launches;
    launches.succeed = false;
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(odd)});
    const QPoint pos(100, 300);
    QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.viewport(), &enter);
    QDragMoveEvent move(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.viewport(), &move);
    QTest::ignoreMessage(QtWarningMsg, qPrintable("Could not start a new window for " + odd));
    QDropEvent drop(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.viewport(), &drop);
    QCOMPARE(launches.starts.size(), 1);
    InfoItem *info = InfoItem::instance();
    QTRY_VERIFY(info->isVisible());
    QCOMPARE(info->html(), QStringLiteral("Could not open %1 in a new window.").arg(odd.toHtmlEscaped()));
    QVERIFY(info->html().contains("a&lt;b&gt;.jpg"));
}

void TestSceneViewInput::loadableAskedOncePerDrag()
{
    const QString dir = TestSupport::makeTempDir();
    const QString path = writeImage(dir, QStringLiteral("turns.jpg"), 40, 30);
    Window w;
    QVERIFY(w.show());
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPoint pos(100, 300);
    QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.viewport(), &enter);
    QVERIFY(enter.isAccepted());
    // The file goes during the drag: the answer of the enter holds.
    QVERIFY(QFile::remove(path));
    for (int i = 0; i < 3; ++i) {
        QDragMoveEvent move(pos + QPoint(i, 0), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.viewport(), &move);
        QVERIFY(move.isAccepted());
    }
    QDragEnterEvent again(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.viewport(), &again);
    QVERIFY(!again.isAccepted());
}

void TestSceneViewInput::wheelFallback_data()
{
    QTest::addColumn<QList<QPoint>>("deltas");
    QTest::addColumn<QList<int>>("atMs");
    QTest::addColumn<bool>("inside");
    QTest::addColumn<int>("nexts");
    QTest::addColumn<int>("prevs");
    QTest::newRow("a notch down shows the next image")
        << QList<QPoint>{{0, -120}} << QList<int>{0} << true << 1 << 0;
    QTest::newRow("a notch up the previous one")
        << QList<QPoint>{{0, 120}} << QList<int>{0} << true << 0 << 1;
    QTest::newRow("no delta does nothing") << QList<QPoint>{{0, 0}} << QList<int>{0} << true << 0 << 0;
    QTest::newRow("a sideways notch counts as its axis")
        << QList<QPoint>{{-120, 0}} << QList<int>{0} << true << 1 << 0;
    QTest::newRow("four quarter notches make one step")
        << QList<QPoint>{{0, -30}, {0, -30}, {0, -30}, {0, -30}} << QList<int>{0, 10, 20, 30} << true << 1
        << 0;
    QTest::newRow("half a notch each way does nothing")
        << QList<QPoint>{{0, -60}, {0, 60}} << QList<int>{0, 10} << true << 0 << 0;
    QTest::newRow("halves a pause apart do nothing")
        << QList<QPoint>{{0, -60}, {0, -60}} << QList<int>{0, 501} << true << 0 << 0;
    QTest::newRow("two notches at once two steps")
        << QList<QPoint>{{0, -240}} << QList<int>{0} << true << 2 << 0;
    QTest::newRow("outside the view nothing") << QList<QPoint>{{0, -120}} << QList<int>{0} << false << 0 << 0;
}

void TestSceneViewInput::wheelFallback()
{
    QFETCH(QList<QPoint>, deltas);
    QFETCH(QList<int>, atMs);
    QFETCH(bool, inside);
    QFETCH(int, nexts);
    QFETCH(int, prevs);
    Window w;
    QVERIFY(w.show());
    qint64 now = 5000000000;
    w.view->setClock([&now] { return now; });
    QSignalSpy next(w.action("nextAction"), &QAction::triggered);
    QSignalSpy prev(w.action("prevAction"), &QAction::triggered);
    const QPoint pos = inside ? QPoint(100, 100) : QPoint(-5, 100);
    for (int i = 0; i < deltas.size(); ++i) {
        now = 5000000000 + qint64(atMs.at(i)) * 1000000;
        w.wheel(w.view.get(), pos, deltas.at(i));
    }
    QCOMPARE(next.count(), nexts);
    QCOMPARE(prev.count(), prevs);
}

void TestSceneViewInput::wheelQuestion()
{
    setSetting(QStringLiteral("wheelBound"), QVariant());
    Window w;
    QVERIFY(w.load(QDir(folder).filePath("k1.jpg")));
    QVERIFY(w.showInteractive());
    closeInfo();
    InfoItem *info = InfoItem::instance();
    QVERIFY(!info->isVisible());
    w.wheel(w.viewport(), QPoint(400, 300), QPoint(0, 120));
    QTRY_VERIFY(info->isVisible());
    QCOMPARE(info->html(), questionText());
    // Asked once while it shows.
    w.wheel(w.viewport(), QPoint(400, 300), QPoint(0, 120));
    info->closeClicked();
    QTRY_VERIFY(!info->isVisible());
    QVERIFY(!w.view->isWheelPromptPending());
    QVERIFY(!SettingsClass().contains(QStringLiteral("wheelBound")));
    // Closed without an answer: not again in this run.
    w.wheel(w.viewport(), QPoint(400, 300), QPoint(0, 120));
    QTest::qWait(50);
    QVERIFY(!info->isVisible());
}

void TestSceneViewInput::wheelQuestionNever_data()
{
    QTest::addColumn<QString>("why");
    QTest::newRow("the binding is stored") << "stored";
    QTest::newRow("the question was ended") << "ended";
    QTest::newRow("no image is shown") << "empty";
}

void TestSceneViewInput::wheelQuestionNever()
{
    QFETCH(QString, why);
    setSetting(QStringLiteral("wheelBound"), why == "stored" ? QVariant(1) : QVariant());
    Window w(why == "empty");
    if (why != "empty")
        QVERIFY(w.load(QDir(folder).filePath("k1.jpg")));
    QVERIFY(w.show());
    closeInfo();
    if (why == "ended")
        w.view->setWheelPromptPending(false);
    w.wheel(w.viewport(), QPoint(400, 300), QPoint(0, 120));
    QTest::qWait(50);
    QVERIFY(!InfoItem::instance()->isVisible());
}

void TestSceneViewInput::toolTipInScene_data()
{
    QTest::addColumn<bool>("itemAccepts");
    QTest::newRow("the item shows a tip") << true;
    QTest::newRow("the item has none") << false;
}

void TestSceneViewInput::toolTipInScene()
{
    QFETCH(bool, itemAccepts);
    Window w;
    QVERIFY(w.show());
    // At the scene's origin, large enough to lie under the point wherever the view scrolled to.
    auto *item = new Taker(QRectF(0, 0, 400, 400), itemAccepts);
    w.view->graphicsScene()->addItem(item);
    // The view scaled: viewport pixels fall between scene pixels.
    w.view->setTransform(QTransform::fromScale(1.5, 1.5));
    // A point whose scene position falls between pixels, wherever the view scrolled to.
    QPoint at(16, 17);
    auto between = [&w](const QPoint &p) {
        const QPointF q = w.view->mapToScene(p);
        return q.x() != std::floor(q.x()) && q.y() != std::floor(q.y());
    };
    for (int i = 0; i < 3 && !between(at); ++i)
        at += QPoint(1, 1);
    const QPointF scenePos = w.view->mapToScene(at);
    QVERIFY(scenePos.x() != std::floor(scenePos.x()) && scenePos.y() != std::floor(scenePos.y()));
    ToolTipEvent tip(at, w.viewport()->mapToGlobal(at));
    QApplication::sendEvent(w.viewport(), &tip);
    QCOMPARE(item->tipPos, QPoint(qRound(scenePos.x()), qRound(scenePos.y())));
    QCOMPARE(tip.isAccepted(), itemAccepts);
}

void TestSceneViewInput::mediatorHooks()
{
    Window w;
    QVERIFY(w.show());
    OptsMediator *mediator = w.mediator();
    QVERIFY(mediator);
    QAction *alwaysFit = w.action("alwaysFitAction");
    alwaysFit->setChecked(false);
    w.panZoom()->setModeFree(true);
    alwaysFit->setChecked(true);
    QCOMPARE(w.panZoom()->mode(), PanZoom::ModeFit);
    // The window's own associations cannot make the viewer the default: nothing is stored.
    setSetting(QStringLiteral("assocBitArray"), QVariant());
    InfoItem::instance()->onLinkActivated(QStringLiteral("pref:assoc?default=All"));
    QVERIFY(!SettingsClass().contains(QStringLiteral("assocBitArray")));
    auto *logo = qobject_cast<LogoItemGL *>(w.view->graphicsScene()->itemsGL().value(0));
    QVERIFY(logo && logo->visible);
    emit mediator->optionsOpenChanged(true);
    QVERIFY(!logo->visible);
    emit mediator->optionsOpenChanged(false);
    QVERIFY(logo->visible);
}

void TestSceneViewInput::twoFingerGains_data()
{
    QTest::addColumn<int>("stepPx");
    QTest::addColumn<int>("stepMs");
    QTest::addColumn<double>("gain");
    QTest::newRow("slow, 0.01 px/ms, twice the way") << 1 << 100 << 2.0;
    QTest::newRow("fast, 8 px/ms, twenty times") << 8 << 1 << 20.0;
    QTest::newRow("between, 2.01 px/ms, eleven times") << 201 << 100 << 11.0;
}

void TestSceneViewInput::twoFingerGains()
{
    QFETCH(int, stepPx);
    QFETCH(int, stepMs);
    QFETCH(double, gain);
    Window w;
    QVERIFY(w.show());
    qint64 now = 1000000000;
    w.view->setClock([&now] { return now; });
    ScrollSpy spy;
    w.view->graphicsScene()->installEventFilter(&spy);
    QPoint a(100, 300);
    const QPoint b(100, 400);
    QTest::touchEvent(w.viewport(), touch).press(0, a, w.viewport()).press(1, b, w.viewport());
    for (int i = 0; i < 3; ++i) {
        now += qint64(stepMs) * 1000000;
        a += QPoint(stepPx, 0);
        QTest::touchEvent(w.viewport(), touch).move(0, a, w.viewport()).stationary(1);
    }
    QTest::touchEvent(w.viewport(), touch).release(0, a, w.viewport()).release(1, b, w.viewport());
    w.view->graphicsScene()->removeEventFilter(&spy);

    QCOMPARE(spy.phases(), QList<int>({1, 2, 2, 2, 3}));
    QPointF sum;
    for (const Scroll &s : spy.scrolls.mid(1, 3)) {
        sum += s.delta;
        QCOMPARE(s.offset, sum);
        QCOMPARE(s.delta.y(), 0.0);
    }
    // From the second update on the speed is steady.
    for (const Scroll &s : spy.scrolls.mid(2, 2))
        QVERIFY2(std::abs(s.delta.x() + gain * stepPx) < 1e-9, qPrintable(QString::number(s.delta.x())));
    QCOMPARE(spy.scrolls.last().delta, QPointF());
    QCOMPARE(spy.scrolls.last().offset, sum);
}

void TestSceneViewInput::stillUpdatesKeepTheClock()
{
    Window w;
    QVERIFY(w.show());
    qint64 now = 1000000000;
    w.view->setClock([&now] { return now; });
    ScrollSpy spy;
    w.view->graphicsScene()->installEventFilter(&spy);
    const QPoint a(100, 300);
    QTest::touchEvent(w.viewport(), touch).press(0, a, w.viewport()).press(1, QPoint(100, 400), w.viewport());
    now += 10000000;
    QTest::touchEvent(w.viewport(), touch).move(0, a + QPoint(10, 0), w.viewport()).stationary(1);
    // The fingers rest: nothing is sent, the clock runs on.
    now += 10000000;
    QTest::touchEvent(w.viewport(), touch).move(0, a + QPoint(10, 0), w.viewport()).stationary(1);
    QCOMPARE(spy.scrolls.size(), 2);
    now += 10000000;
    QTest::touchEvent(w.viewport(), touch).move(0, a + QPoint(20, 0), w.viewport()).stationary(1);
    QTest::touchEvent(w.viewport(), touch)
        .release(0, a + QPoint(20, 0), w.viewport())
        .release(1, QPoint(100, 400), w.viewport());
    w.view->graphicsScene()->removeEventFilter(&spy);
    QCOMPARE(spy.phases(), QList<int>({1, 2, 2, 3}));
    // 10 px in 20 ms after 10 px in 10 ms: average 0.75 px/ms.
    const double expected = -10 * ((0.75 - 0.02) / 3.98 * 18 + 2);
    QVERIFY2(std::abs(spy.scrolls.at(2).delta.x() - expected) < 1e-9,
             qPrintable(QString::number(spy.scrolls.at(2).delta.x())));
}

void TestSceneViewInput::sameInstantStaysFinite()
{
    Window w;
    QVERIFY(w.show());
    w.view->setClock([] { return qint64(42); });
    ScrollSpy spy;
    w.view->graphicsScene()->installEventFilter(&spy);
    QTest::touchEvent(w.viewport(), touch)
        .press(0, QPoint(100, 300), w.viewport())
        .press(1, QPoint(100, 400), w.viewport());
    QTest::touchEvent(w.viewport(), touch).move(0, QPoint(105, 300), w.viewport()).stationary(1);
    QTest::touchEvent(w.viewport(), touch)
        .release(0, QPoint(105, 300), w.viewport())
        .release(1, QPoint(100, 400), w.viewport());
    w.view->graphicsScene()->removeEventFilter(&spy);
    QCOMPARE(spy.phases(), QList<int>({1, 2, 3}));
    QVERIFY(std::isfinite(spy.scrolls.at(1).delta.x()));
    QCOMPARE(spy.scrolls.at(1).delta, QPointF(-100, 0));
}

void TestSceneViewInput::otherTouchesAreMouse_data()
{
    QTest::addColumn<bool>("staggered");
    QTest::newRow("one finger taps") << false;
    QTest::newRow("a second finger later") << true;
}

void TestSceneViewInput::otherTouchesAreMouse()
{
    QFETCH(bool, staggered);
    // The tap of a row before must not make this one a double click.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    Window w;
    QVERIFY(w.show());
    auto *item = new Taker(QRectF(100, 100, 80, 80), false);
    w.view->graphicsScene()->addItem(item);
    ScrollSpy spy;
    w.view->graphicsScene()->installEventFilter(&spy);
    ClickCounter counter;
    w.viewport()->installEventFilter(&counter);
    const QPoint at(120, 120);
    QTest::touchEvent(w.viewport(), touch).press(0, at, w.viewport());
    if (staggered) {
        QTest::touchEvent(w.viewport(), touch).stationary(0).press(1, QPoint(150, 150), w.viewport());
        QTest::touchEvent(w.viewport(), touch)
            .move(0, at + QPoint(2, 0), w.viewport())
            .move(1, QPoint(152, 150), w.viewport());
        QTest::touchEvent(w.viewport(), touch)
            .move(0, at + QPoint(2, 0), w.viewport())
            .release(1, QPoint(152, 150), w.viewport());
        QTest::touchEvent(w.viewport(), touch).release(0, at + QPoint(2, 0), w.viewport());
    } else {
        QTest::touchEvent(w.viewport(), touch).release(0, at, w.viewport());
    }
    w.view->graphicsScene()->removeEventFilter(&spy);
    w.viewport()->removeEventFilter(&counter);
    QVERIFY(spy.scrolls.isEmpty());
    QCOMPARE(item->presses, 1);
    QCOMPARE(item->clicks, 1);
    QCOMPARE(counter.presses, counter.releases);
}

QTEST_MAIN(TestSceneViewInput)
#include "tst_sceneviewinput.moc"
