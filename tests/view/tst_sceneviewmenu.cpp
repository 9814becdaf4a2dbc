// The window's right-click menu over the background: the viewer's own menu, the active popup,
// placed below the click with its arrow's tip at the click.
#include "db/DbManager2.h"
#include "items/PopupMenu.h"
#include "loading/ImageProvider.h"
#include "tests/support/MenuArrow.h"
#include "view/SceneView.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QTimer>
#include <QtTest>

class TestSceneViewMenu : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { DbManager2::instance()->shutDown(); }
    void backgroundMenuPointsAtTheClick_data();
    void backgroundMenuPointsAtTheClick();
};

void TestSceneViewMenu::backgroundMenuPointsAtTheClick_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::newRow("near the top left corner") << QPoint(30, 30);
    QTest::newRow("near the right edge") << QPoint(780, 40);
    QTest::newRow("low in the window") << QPoint(120, 520);
}

void TestSceneViewMenu::backgroundMenuPointsAtTheClick()
{
    QFETCH(QPoint, pos);
    QAction options("Options...");
    QAction background("Background...");
    SceneView view(ImageProvider::instance(), 800, 600, &options, &background);
    view.move(40, 40);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QPoint click = view.mapToGlobal(pos);
    QCursor::setPos(click);
    QTest::qWait(100);

    PopupMenu *shown = nullptr;
    QList<QAction *> actions;
    QRect geometry;
    TestSupport::MaskRow top;
    QPoint tip;
    QObject scope;
    QTimer::singleShot(200, &scope, [&] {
        shown = qobject_cast<PopupMenu *>(QApplication::activePopupWidget());
        if (!shown)
            return;
        actions = shown->actions();
        geometry = shown->geometry();
        top = TestSupport::topMaskRow(shown);
        tip = TestSupport::arrowTipGlobal(shown);
        shown->close();
    });
    QContextMenuEvent e(QContextMenuEvent::Mouse, pos, click);
    QApplication::sendEvent(&view, &e);

    QVERIFY(shown);
    QCOMPARE(actions, (QList<QAction *>{&background, &options}));
    QCOMPARE(geometry.top(), click.y());
    QVERIFY2(top.width() <= 3, qPrintable(QString("%1..%2").arg(top.left).arg(top.right)));
    QVERIFY2(
        (tip - click).manhattanLength() <= 2,
        qPrintable(QString("tip %1,%2 click %3,%4").arg(tip.x()).arg(tip.y()).arg(click.x()).arg(click.y())));
    QVERIFY(!QApplication::activePopupWidget());
}

QTEST_MAIN(TestSceneViewMenu)
#include "tst_sceneviewmenu.moc"
