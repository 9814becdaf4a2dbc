// The two-item box: size hints, the split by factor or kept tail width, the item bounds and
// policies, the handle's drag and double click, and the box inside a panel's linear layout.
#include "items/HBox.h"
#include "tests/support/HudTest.h"
#include "tests/support/SceneEvents.h"

#include <QGraphicsLinearLayout>
#include <QGraphicsScene>
#include <QGraphicsWidget>

namespace {

QGraphicsWidget *item(qreal preferredWidth, qreal minimumWidth = 0,
                      QSizePolicy::Policy policy = QSizePolicy::Preferred)
{
    auto *w = new QGraphicsWidget;
    w->setPreferredSize(preferredWidth, 24);
    w->setMinimumWidth(minimumWidth);
    w->setSizePolicy(policy, QSizePolicy::Fixed);
    return w;
}

// A box in a scene (where its handle is set up) with two items.
struct Stage
{
    QGraphicsScene scene{0, 0, 1000, 200};
    HBox *box;
    QGraphicsWidget *first;
    QGraphicsWidget *second;

    Stage(qreal factor, bool resizable, QGraphicsWidget *left = item(100), QGraphicsWidget *right = item(60))
        : box(new HBox(factor, resizable))
        , first(left)
        , second(right)
    {
        scene.addItem(box);
        box->setFirstItem(first);
        box->setSecondItem(second);
    }
    void layOut(qreal width) { box->setGeometry(QRectF(20, 10, width, 24)); }
    int handleX() const { return int(box->handle.pos().x()); }
    QPointF onHandle(qreal x = 3) const { return box->handle.mapToScene(QPointF(x, 5)); }
};

} // namespace

class TestHBox : public QObject
{
    Q_OBJECT

private slots:
    void typeAndHandle_data();
    void typeAndHandle();
    void madeInsideAScene();
    void fixedSymmetricBox();
    void tailWidthFollowsTheBox_data();
    void tailWidthFollowsTheBox();
    void firstMinimumWins();
    void firstItemPolicy_data();
    void firstItemPolicy();
    void dragThenResize();
    void doubleClickGivesBackThePreferredWidth();
    void fixedBoxDoesNotDrag();
    void dragBeforeTheFirstLayout();
    void insideALinearLayout();
};

void TestHBox::typeAndHandle_data()
{
    QTest::addColumn<bool>("resizable");
    QTest::addColumn<int>("handleWidth");
    QTest::addColumn<bool>("hasIcon");
    QTest::addColumn<int>("cursor");
    QTest::newRow("resizable: a 10-pixel grip with the resize cursor")
        << true << 10 << true << int(Qt::SizeHorCursor);
    QTest::newRow("fixed: a bare 5-pixel gap") << false << 5 << false << int(Qt::ArrowCursor);
}

void TestHBox::typeAndHandle()
{
    QFETCH(bool, resizable);
    QFETCH(int, handleWidth);
    QFETCH(bool, hasIcon);
    QFETCH(int, cursor);
    Stage s(0.5, resizable);
    QCOMPARE(s.box->type(), 65537);
    QCOMPARE(s.box->handle.iconSize().width(), handleWidth);
    QCOMPARE(!s.box->handle.icon.isNull(), hasIcon);
    QCOMPARE(int(s.box->handle.cursor.shape()), cursor);
    QCOMPARE(s.first->parentItem(), s.box);
    QCOMPARE(s.second->parentItem(), s.box);
    QVERIFY(s.box->QGraphicsItem::flags() & QGraphicsItem::ItemHasNoContents);
    QCOMPARE(s.box->acceptedMouseButtons(), Qt::NoButton);
}

void TestHBox::madeInsideAScene()
{
    QGraphicsScene scene;
    auto *parent = new QGraphicsWidget;
    scene.addItem(parent);
    auto *box = new HBox(-1, true, parent);
    QCOMPARE(box->handle.iconSize(), QSize(10, 0));
    QVERIFY(!box->handle.icon.isNull());
}

void TestHBox::fixedSymmetricBox()
{
    Stage s(0.5, false);
    QCOMPARE(s.box->preferredWidth(), 205.0); // 2 x max(100, 60) + 5
    QCOMPARE(s.box->preferredHeight(), 24.0);
    s.layOut(205);
    QCOMPARE(s.handleX(), 102);
    QCOMPARE(s.first->geometry(), QRectF(2, 0, 100, 24));
    QCOMPARE(s.second->geometry(), QRectF(107, 0, 98, 24));
    QCOMPARE(s.box->pos(), QPointF(20, 10));
    QCOMPARE(s.box->boundingRect(), QRectF(0, 0, 205, 24));
    QCOMPARE(s.box->handle.iconSize(), QSize(5, 24));
}

void TestHBox::tailWidthFollowsTheBox_data()
{
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<QList<int>>("handleXs");
    QTest::newRow("500 then 600") << QList<int>{500, 600} << QList<int>{370, 470};
    QTest::newRow("shrinking keeps the tail too") << QList<int>{600, 300} << QList<int>{470, 170};
}

void TestHBox::tailWidthFollowsTheBox()
{
    QFETCH(QList<int>, widths);
    QFETCH(QList<int>, handleXs);
    Stage s(-1, true);
    QCOMPARE(s.box->preferredWidth(), 170.0); // 100 + 60 + 10
    for (int i = 0; i < widths.size(); ++i) {
        s.layOut(widths[i]);
        QCOMPARE(s.handleX(), handleXs[i]);
        QCOMPARE(s.box->tailWidth, 130);
        QCOMPARE(s.second->geometry().left(), handleXs[i] + 10.0);
        QCOMPARE(s.second->geometry().width(), 120.0);
    }
}

void TestHBox::firstMinimumWins()
{
    Stage s(-1, true, item(100, 450), item(60, 100));
    s.layOut(500);
    // The split (370) is bounded by 500 - 10 - 100 = 390 above and 450 below: 450 wins.
    QCOMPARE(s.handleX(), 450);
    QCOMPARE(s.first->geometry(), QRectF(0, 0, 450, 24));
}

void TestHBox::firstItemPolicy_data()
{
    QTest::addColumn<int>("policy");
    QTest::addColumn<QRectF>("geometry");
    QTest::newRow("Preferred keeps its 80 and ends at the handle")
        << int(QSizePolicy::Preferred) << QRectF(120, 0, 80, 24);
    QTest::newRow("Fixed keeps its 80") << int(QSizePolicy::Fixed) << QRectF(120, 0, 80, 24);
    QTest::newRow("Expanding takes all 200") << int(QSizePolicy::Expanding) << QRectF(0, 0, 200, 24);
}

void TestHBox::firstItemPolicy()
{
    QFETCH(int, policy);
    QFETCH(QRectF, geometry);
    Stage s(0.5, true, item(80, 0, QSizePolicy::Policy(policy)));
    s.layOut(400);
    QCOMPARE(s.handleX(), 200);
    QCOMPARE(s.first->geometry(), geometry);
}

void TestHBox::dragThenResize()
{
    Stage s(-1, true);
    s.layOut(400);
    QCOMPARE(s.handleX(), 270);
    // Grasped 3 pixels into the handle and moved so that its left edge stands at 200.
    QVERIFY(SceneEvents::press(&s.scene, s.onHandle(3)));
    QCOMPARE(s.scene.mouseGrabberItem(), &s.box->handle);
    QCOMPARE(s.box->pressX, 3);
    SceneEvents::move(&s.scene, s.box->mapToScene(QPointF(203, 5)), Qt::LeftButton);
    QVERIFY(qAbs(s.box->factor - 0.5) < 1e-9);
    QCOMPARE(s.handleX(), 200);
    SceneEvents::release(&s.scene, s.box->mapToScene(QPointF(203, 5)));
    s.layOut(800);
    QCOMPARE(s.handleX(), 400);
}

void TestHBox::doubleClickGivesBackThePreferredWidth()
{
    Stage s(-1, true);
    s.layOut(400);
    SceneEvents::press(&s.scene, s.onHandle());
    SceneEvents::move(&s.scene, s.box->mapToScene(QPointF(103, 5)), Qt::LeftButton);
    SceneEvents::release(&s.scene, s.box->mapToScene(QPointF(103, 5)));
    QCOMPARE(s.handleX(), 100);
    SceneEvents::doubleClick(&s.scene, s.onHandle());
    QCOMPARE(s.box->factor, -1.0);
    // The right part, handle included, is the second item's preferred width again, and keeps it.
    QCOMPARE(s.box->tailWidth, 60);
    QCOMPARE(s.handleX(), 340);
    s.layOut(500);
    QCOMPARE(s.handleX(), 440);
}

void TestHBox::fixedBoxDoesNotDrag()
{
    Stage s(0.5, false);
    s.layOut(400);
    SceneEvents::press(&s.box->handle, QPointF(2, 5));
    SceneEvents::move(&s.box->handle, QPointF(-100, 5));
    SceneEvents::doubleClick(&s.box->handle, QPointF(2, 5));
    QCOMPARE(s.box->factor, 0.5);
    QCOMPARE(s.handleX(), 200);
}

void TestHBox::dragBeforeTheFirstLayout()
{
    Stage s(-1, true);
    QCOMPARE(s.box->geometry().width(), 0.0);
    SceneEvents::press(&s.box->handle, QPointF(2, 0));
    SceneEvents::move(&s.box->handle, QPointF(50, 0));
    QCOMPARE(s.box->factor, -1.0);
    s.layOut(400);
    QCOMPARE(s.handleX(), 270);
}

void TestHBox::insideALinearLayout()
{
    QGraphicsScene scene;
    auto *panel = new QGraphicsWidget;
    auto *layout = new QGraphicsLinearLayout(Qt::Horizontal, panel);
    layout->setContentsMargins(0, 0, 0, 0);
    panel->resize(400, 24);
    scene.addItem(panel);
    auto *box = new HBox(-1, true);
    layout->addItem(box);
    QCOMPARE(box->parentItem(), panel);
    auto *first = item(100);
    box->setFirstItem(first);
    box->setSecondItem(item(60));
    // Adding an item activates the panel's layout at once.
    QCOMPARE(box->geometry(), QRectF(0, 0, 400, 24));
    QCOMPARE(box->handle.pos().x(), 270.0);
    first->setMinimumWidth(300);
    box->relayout();
    QCOMPARE(box->handle.pos().x(), 300.0);
}

LUMO_HUD_TEST_MAIN(TestHBox)
#include "tst_hbox.moc"
