// The popup menu on a real X display: a placed menu that the screen edge pushes aside still
// points its arrow at its control, and Left in a submenu goes back to a menu that stays open.
#include "items/PopupMenu.h"
#include "tests/support/HudTest.h"
#include "tests/support/MenuArrow.h"
#include "tests/support/MenuRows.h"

#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <functional>

namespace {

using TestSupport::menuPalette;

// The next modal popup gets this done to it once it is up.
void whenPopupUp(QObject *scope, const std::function<void(QWidget *)> &act)
{
    QTimer::singleShot(300, scope, [act] {
        if (QWidget *popup = QApplication::activePopupWidget())
            act(popup);
    });
}

} // namespace

class TestPopupMenuScreen : public QObject
{
    Q_OBJECT

private slots:
    void arrowTouchesTheAnchorNearTheRightEdge();
    void leftInASubmenuLeavesTheParentOpen();
};

void TestPopupMenuScreen::arrowTouchesTheAnchorNearTheRightEdge()
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // A control window along the right edge; its anchor point 20 px from the edge.
    QWidget control(nullptr, Qt::FramelessWindowHint);
    control.setGeometry(screen.right() - 199, 400, 200, 40);
    control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&control));
    const QPoint local(180, 40);
    const QPoint anchor = control.mapToGlobal(local);
    QCOMPARE(anchor.x(), screen.right() + 1 - 20);

    PopupMenu menu(menuPalette(), Qt::AlignTop);
    menu.addAction("A rather long first entry");
    menu.addAction("Second");
    const int width = menu.sizeHint().width();
    QVERIFY(width / 2 > 20);

    QRect geometry;
    TestSupport::MaskRow top;
    QPoint tip;
    QImage shot;
    QObject scope;
    whenPopupUp(&scope, [&](QWidget *popup) {
        geometry = popup->geometry();
        top = TestSupport::topMaskRow(popup);
        tip = TestSupport::arrowTipGlobal(popup);
        shot = popup->grab().toImage();
        popup->close();
    });
    menu.execAt(local, &control, nullptr);
    QVERIFY(!geometry.isNull());
    // Centred under the anchor it would leave the screen: QMenu moved it left.
    QVERIFY2(geometry.left() < anchor.x() - width / 2, qPrintable(QString::number(geometry.left())));
    QVERIFY(geometry.right() <= screen.right());
    // The mask's top is the arrow's tip, a few pixels wide, at the anchor.
    QCOMPARE(geometry.top(), anchor.y());
    QVERIFY2(top.width() <= 3, qPrintable(QString("%1..%2").arg(top.left).arg(top.right)));
    QVERIFY2((tip - anchor).manhattanLength() <= 2,
             qPrintable(QString("tip %1,%2").arg(tip.x()).arg(tip.y())));
    // The arrow is painted in the menu's colour; only the cut-off corner above it is empty.
    const QPoint inArrow = anchor - geometry.topLeft() + QPoint(0, 4);
    QVERIFY(menu.mask().contains(inArrow));
    QCOMPARE(shot.size(), geometry.size());
    QVERIFY(qAlpha(shot.pixel(inArrow)) > 0);
    QVERIFY(!menu.mask().contains(QPoint(2, 0)));
}

void TestPopupMenuScreen::leftInASubmenuLeavesTheParentOpen()
{
    QWidget host;
    host.resize(100, 100);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    PopupMenu menu(menuPalette(), Qt::AlignLeft);
    menu.addAction("Plain");
    auto *rowAction = new TestSupport::TestRowAction(menuPalette(), true, &menu);
    menu.addAction(rowAction);
    menu.popup(QPoint(300, 300));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    auto *row = rowAction->menuItem();
    QVERIFY(row);

    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(row, &right);
    QVERIFY(row->isSubmenuShown());
    QPointer<QWidget> sub = QApplication::activePopupWidget();
    QVERIFY(sub && sub != &menu);
    QVERIFY(QTest::qWaitForWindowExposed(sub));
    QTest::keyClick(sub, Qt::Key_Left);
    QTRY_VERIFY(!sub || !sub->isVisible());
    QTest::qWait(200);
    QVERIFY(menu.isVisible());
    QCOMPARE(QApplication::activePopupWidget(), &menu);
    QVERIFY(!row->isSubmenuShown());
    menu.close();
}

LUMO_HUD_TEST_MAIN(TestPopupMenuScreen)
#include "tst_popupmenuscreen.moc"
