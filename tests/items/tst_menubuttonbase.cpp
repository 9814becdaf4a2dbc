// The menu button: where a press becomes a slide, Shift on the menu part, the frame growing and
// shrinking with the hover, the menu a press opens, and a button deleted while its menu runs.
#include "items/MenuButtonBase.h"
#include "items/PopupMenu.h"
#include "tests/support/HudTest.h"
#include "tests/support/SceneEvents.h"

#include <QAction>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <functional>

namespace {

// Opens the protected state for the checks.
class Button : public MenuButtonBase
{
public:
    using MenuButtonBase::MenuButtonBase;
    bool expanded() const { return menuFlags & Expanded; }
    QAction *menuPartAction() const { return secondAction; }
};

// A 100 x 30 button with its menu part on the right (from x 84.5), in a scene shown in a view:
// the menu maps the button through the view.
struct Stage
{
    QGraphicsScene scene{0, 0, 300, 100};
    QGraphicsView view{&scene};
    QPointer<Button> button = new Button(Qt::AlignLeft, true);
    QAction main{"Main"};
    QAction alt{"Alternative"};
    QAction first{"First"};
    QAction second{"Second"};
    QSignalSpy mains{&main, &QAction::triggered};
    QSignalSpy alts{&alt, &QAction::triggered};
    QSignalSpy firsts{&first, &QAction::triggered};
    QSignalSpy seconds{&second, &QAction::triggered};
    QSignalSpy menuParts{button->menuPartAction(), &QAction::triggered};

    explicit Stage(bool withActions = false)
    {
        button->setAction(&main);
        button->setAltAction(&alt);
        if (withActions)
            button->menuActions = {&first, &second};
        scene.addItem(button);
        button->setGeometry(QRectF(0, 0, 100, 30));
        view.setFrameShape(QFrame::NoFrame);
        view.resize(300, 100);
        view.show();
    }
    QString counts() const
    {
        return QString("%1 %2 %3").arg(mains.count()).arg(alts.count()).arg(menuParts.count());
    }
};

const QPointF mainPoint(40, 15);
const QPointF menuPoint(92, 15);

// The next modal popup gets this done to it once it is up.
void whenPopupUp(QObject *scope, const std::function<void(QWidget *)> &act)
{
    QTimer::singleShot(150, scope, [act] {
        if (QWidget *popup = QApplication::activePopupWidget())
            act(popup);
    });
}

} // namespace

class TestMenuButtonBase : public QObject
{
    Q_OBJECT

private slots:
    void slide_data();
    void slide();
    void shiftOnTheMenuPartOpensNoMenu();
    void hoverDelays_data();
    void hoverDelays();
    void emptyListOpensNothing();
    void fullListOpensAMenuOnItsFirstAction();
    void deletedWhileItsMenuRuns_data();
    void deletedWhileItsMenuRuns();
};

void TestMenuButtonBase::slide_data()
{
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<QString>("counts"); // main, alternative, menu part
    QTest::newRow("exactly 10 is still a click") << QPointF(6, 4) << "1 0 0";
    QTest::newRow("exactly 10 upward is still a click") << QPointF(-3, -7) << "1 0 0";
    QTest::newRow("10.5 to the right is a slide that triggers nothing") << QPointF(6.5, 4) << "0 0 0";
    QTest::newRow("10.5 to the left is a slide that triggers nothing") << QPointF(-6.5, 4) << "0 0 0";
    QTest::newRow("10.5 down is a slide that triggers nothing") << QPointF(4, 6.5) << "0 0 0";
    QTest::newRow("10.5 up is a slide that triggers nothing") << QPointF(4, -6.5) << "0 0 0";
}

void TestMenuButtonBase::slide()
{
    QFETCH(QPointF, offset);
    QFETCH(QString, counts);
    Stage s;
    SceneEvents::press(&s.scene, mainPoint);
    SceneEvents::move(&s.scene, mainPoint + offset, Qt::LeftButton);
    SceneEvents::release(&s.scene, mainPoint + offset);
    QCOMPARE(s.counts(), counts);
    // The next press starts afresh.
    SceneEvents::press(&s.scene, mainPoint);
    SceneEvents::release(&s.scene, mainPoint);
    QCOMPARE(s.mains.count(), counts == "1 0 0" ? 2 : 1);
}

void TestMenuButtonBase::shiftOnTheMenuPartOpensNoMenu()
{
    Stage s(true);
    bool opened = false;
    QObject scope;
    whenPopupUp(&scope, [&opened](QWidget *popup) {
        opened = true;
        popup->close();
    });
    SceneEvents::press(&s.scene, menuPoint, Qt::LeftButton, Qt::ShiftModifier);
    QVERIFY(s.button->expanded());
    QVERIFY(!QApplication::activePopupWidget());
    SceneEvents::release(&s.scene, menuPoint, Qt::LeftButton, Qt::ShiftModifier);
    QCOMPARE(s.counts(), "0 0 1");
    QTest::qWait(300);
    QVERIFY(!opened);
    QCOMPARE(s.firsts.count() + s.seconds.count(), 0);
}

void TestMenuButtonBase::hoverDelays_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("delay");
    QTest::addColumn<bool>("expandedAfter");
    QTest::newRow("the frame grows 350 ms after the pointer enters") << "enter" << 350 << true;
    QTest::newRow("the frame shrinks 1000 ms after the pointer leaves") << "leave" << 1000 << false;
    QTest::newRow("a move that finds the frame small grows it after 1450 ms") << "rest" << 1450 << true;
}

void TestMenuButtonBase::hoverDelays()
{
    QFETCH(QString, start);
    QFETCH(int, delay);
    QFETCH(bool, expandedAfter);
    Stage s;
    SceneEvents::hoverEnter(s.button, mainPoint);
    if (start == "leave") {
        QTRY_VERIFY(s.button->expanded());
        SceneEvents::hoverLeave(s.button, QPointF(150, 15));
    } else if (start == "rest") {
        // A click stops the timer and leaves the frame small; the next move starts the long wait.
        SceneEvents::press(s.button, mainPoint);
        SceneEvents::release(s.button, mainPoint);
        QVERIFY(!s.button->expanded());
        SceneEvents::hoverMove(s.button, mainPoint + QPointF(1, 0));
    }
    // Coarse timers may fire up to 5% early; a busy machine only makes them later.
    QTest::qWait(delay * 9 / 10);
    QCOMPARE(s.button->expanded(), !expandedAfter);
    QTRY_COMPARE_WITH_TIMEOUT(s.button->expanded(), expandedAfter, delay * 4);
}

void TestMenuButtonBase::emptyListOpensNothing()
{
    Stage s;
    bool opened = false;
    QObject scope;
    whenPopupUp(&scope, [&opened](QWidget *popup) {
        opened = true;
        popup->close();
    });
    SceneEvents::press(&s.scene, menuPoint);
    QVERIFY(s.button->expanded());
    QTest::qWait(300);
    QVERIFY(!opened);
    SceneEvents::release(&s.scene, menuPoint);
    QCOMPARE(s.counts(), "0 0 1");
}

void TestMenuButtonBase::fullListOpensAMenuOnItsFirstAction()
{
    Stage s(true);
    PopupMenu *shown = nullptr;
    QList<QAction *> listed;
    QAction *active = nullptr;
    QObject scope;
    whenPopupUp(&scope, [&](QWidget *popup) {
        shown = qobject_cast<PopupMenu *>(popup);
        if (shown) {
            listed = shown->actions();
            active = shown->activeAction();
            shown->setActiveAction(&s.second);
        }
        QTest::keyClick(popup, Qt::Key_Return);
    });
    SceneEvents::press(&s.scene, menuPoint);
    QVERIFY(shown);
    QCOMPARE(listed, (QList<QAction *>{&s.first, &s.second}));
    QCOMPARE(active, &s.first);
    QVERIFY(!QApplication::activePopupWidget());
    // The chosen action triggered itself; the release ends the press without another action.
    QCOMPARE(s.firsts.count(), 0);
    QCOMPARE(s.seconds.count(), 1);
    QCOMPARE(s.mains.count(), 0);
    SceneEvents::release(&s.scene, menuPoint);
}

void TestMenuButtonBase::deletedWhileItsMenuRuns_data()
{
    QTest::addColumn<QPointF>("press");
    QTest::addColumn<QPointF>("move");
    QTest::newRow("a press on the menu part") << menuPoint << QPointF();
    QTest::newRow("a slide toward the menu part") << mainPoint << mainPoint + QPointF(12, 0);
}

void TestMenuButtonBase::deletedWhileItsMenuRuns()
{
    QFETCH(QPointF, press);
    QFETCH(QPointF, move);
    Stage s(true);
    bool opened = false;
    QObject scope;
    // The window closing under the menu: the button goes first, then the menu.
    whenPopupUp(&scope, [&](QWidget *popup) {
        opened = true;
        delete s.button.data();
        popup->close();
    });
    SceneEvents::press(&s.scene, press);
    if (!move.isNull())
        SceneEvents::move(&s.scene, move, Qt::LeftButton);
    QVERIFY(opened);
    QVERIFY(!s.button);
    SceneEvents::release(&s.scene, move.isNull() ? press : move);
    QCoreApplication::processEvents();
    QCOMPARE(s.mains.count() + s.firsts.count() + s.seconds.count(), 0);
}

LUMO_HUD_TEST_MAIN(TestMenuButtonBase)
#include "tst_menubuttonbase.moc"
