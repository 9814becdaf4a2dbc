// The popup menu: its style sheet, the outline of plain and placed menus, rich tooltips, the
// end of a menu by every way, rows with submenus driven by the menu, right-click child menus,
// the temporary menus and the item form without a view.
#include "items/AbstractMenuItemWithSubmenu.h"
#include "items/ExtendedData.h"
#include "items/PopupMenu.h"
#include "items/ToolTipEvent.h"
#include "items/ToolTipWidget.h"
#include "tests/support/HudTest.h"
#include "tests/support/MenuRows.h"

#include <QActionGroup>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStyle>
#include <QTimer>

namespace {

using TestSupport::menuPalette;
using TestSupport::TestRow;
using TestSupport::TestRowAction;

void sendMouse(QWidget *w, QEvent::Type type, QPoint local, Qt::MouseButton button = Qt::NoButton,
               Qt::MouseButtons buttons = Qt::NoButton)
{
    QMouseEvent e(type, local, w->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void sendKey(QWidget *w, int key)
{
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The next modal popup gets this done to it once it is up.
void whenPopupUp(QObject *scope, const std::function<void(QWidget *)> &act)
{
    QTimer::singleShot(150, scope, [act] {
        if (QWidget *popup = QApplication::activePopupWidget())
            act(popup);
    });
}

// A menu with a plain action, a row and a last action, shown without a loop of its own.
struct RowStage
{
    // An active window below the menus: without one, the offscreen platform deactivates the
    // application when a submenu closes, and Qt then closes every popup.
    QWidget host;
    PopupMenu menu{menuPalette(), Qt::AlignLeft};
    QAction *plain;
    TestRowAction *rowAction;
    QAction *last;

    explicit RowStage(bool split = true)
    {
        plain = menu.addAction("Plain");
        rowAction = new TestRowAction(menuPalette(), split, &menu);
        menu.addAction(rowAction);
        last = menu.addAction("Last");
        host.resize(100, 100);
        host.show();
        host.activateWindow();
        menu.popup(QPoint(200, 200));
    }
    TestRow *row() const { return static_cast<TestRow *>(rowAction->menuItem()); }
    QRect rowRect() const { return menu.actionGeometry(rowAction); }
    QPoint arrowPart() const { return rowRect().topRight() + QPoint(-10, rowRect().height() / 2); }
    QPoint mainPart() const { return rowRect().topLeft() + QPoint(20, rowRect().height() / 2); }
    // Two moves within the row, as a pointer that crosses it.
    void hover(QPoint p)
    {
        sendMouse(&menu, QEvent::MouseMove, p + QPoint(0, -1));
        sendMouse(&menu, QEvent::MouseMove, p);
    }
    PopupMenu *submenu() const
    {
        auto *popup = qobject_cast<PopupMenu *>(QApplication::activePopupWidget());
        return popup != &menu ? popup : nullptr;
    }
    int delay() { return menu.style()->styleHint(QStyle::SH_Menu_SubMenuPopupDelay, nullptr, &menu); }
};

// The leftmost column of the row where a stroke of the text colour, pure green, stands at least
// 6 pixels tall (an "H"'s stem, not a check mark); -1 for none.
int textLeft(const QImage &image, const QRect &row)
{
    for (int x = row.left(); x <= row.right(); ++x) {
        int run = 0;
        for (int y = row.top(); y <= row.bottom() && run < 6; ++y) {
            const QRgb p = image.pixel(x, y);
            run = qGreen(p) > 120 && qRed(p) < 60 && qBlue(p) < 60 ? run + 1 : 0;
        }
        if (run >= 6)
            return x;
    }
    return -1;
}

} // namespace

Q_DECLARE_METATYPE(Qt::Alignment)

class TestPopupMenu : public QObject
{
    Q_OBJECT

private slots:
    void setUp();
    void styleSheet_data();
    void styleSheet();
    void rowTextsStartAtOneColumn_data();
    void rowTextsStartAtOneColumn();
    void maskPolygon_data();
    void maskPolygon();
    void tooltips_data();
    void tooltips();
    void closedOnce_data();
    void closedOnce();
    void execActionsReturnsTheChoice();
    void itemFormWithoutAViewOpensNothing();
    void widgetFormPostsARelease();
    void restingOnTheArrowPartOpensTheSubmenu();
    void restingAfterOneMoveOpensTheSubmenu_data();
    void restingAfterOneMoveOpensTheSubmenu();
    void theMainPartStopsTheTimer();
    void keys();
    void clickOutsideBothClosesBoth();
    void releaseOutsideWhileTheSubmenuIsUpIsSwallowed();
    void rightClickOpensTheExtraActions();
    void rightClicksLeaveNoChildMenus();
};

void TestPopupMenu::setUp()
{
    PopupMenu menu(Qt::AlignTop);
    QVERIFY(menu.testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(menu.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(menu.styleSheet().isEmpty());
    QCOMPARE(QMetaType::typeName(qMetaTypeId<ExtendedData>()), "ExtendedData");
}

void TestPopupMenu::styleSheet_data()
{
    QTest::addColumn<Qt::Alignment>("placement");
    QTest::addColumn<bool>("large");
    QTest::newRow("large and placed below") << Qt::Alignment(Qt::AlignTop) << true;
    QTest::newRow("small and placed above") << Qt::Alignment(Qt::AlignBottom) << false;
    QTest::newRow("large and plain") << Qt::Alignment() << true;
    QTest::newRow("small on an action") << Qt::Alignment(Qt::AlignLeft) << false;
}

void TestPopupMenu::styleSheet()
{
    QFETCH(Qt::Alignment, placement);
    QFETCH(bool, large);
    const QPalette palette = menuPalette();
    PopupMenu menu(placement);
    menu.applyPalette(palette, large);

    const QColor t = palette.color(QPalette::ButtonText);
    QColor b = palette.color(QPalette::Button);
    b.setAlpha(200);
    const QColor k = palette.color(QPalette::Dark);
    const auto rgba = [](const QColor &c) {
        return QString("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
    };
    const bool placed = placement == Qt::AlignTop || placement == Qt::AlignBottom;
    const QString largeBlock =
        "QMenu::indicator {padding: 5px 5px 5px 5px;width: 20px;height: 20px;margin-right: "
        "-10px;}QMenu::indicator:non-exclusive:"
        "unchecked {image: url(:/states/bool_off.png);}QMenu::indicator:non-exclusive:unchecked:selected "
        "{image: "
        "url(:/states/bool_off_h.png);}QMenu::indicator:non-exclusive:checked {image: "
        "url(:/states/bool_on.png);}"
        "QMenu::indicator:non-exclusive:checked:selected {image: "
        "url(:/states/bool_on_h.png);}QMenu::indicator:"
        "non-exclusive:disabled {image: url(:/states/bool_d.png);}QMenu::indicator:non-exclusive:disabled:"
        "selected {image: url(:/states/bool_d.png);}";
    const QString smallBlock =
        "QMenu::indicator {padding-left: 4px;width: 6px;height: "
        "6px;}QMenu::indicator:non-exclusive:unchecked "
        "{image: url(:/states/bool-s_off.png);}QMenu::indicator:non-exclusive:unchecked:selected {image: "
        "url(:/"
        "states/bool-s_off_h.png);}QMenu::indicator:non-exclusive:checked {image: "
        "url(:/states/bool-s_on.png);}"
        "QMenu::indicator:non-exclusive:checked:selected {image: url(:/states/bool-s_on_h.png);}QMenu::"
        "indicator:non-exclusive:disabled {image: url(:/states/bool-s_d.png);}QMenu::indicator:exclusive "
        "{image: url(:/states/empty6.png);}";
    const QStringList pieces = {
        "QMenu {color:",
        t.name(),
        ";background-color: ",
        rgba(b),
        ";font-size:",
        large ? "14" : "13",
        "px;padding-left: 0px;padding-top:",
        placed ? "10" : "0",
        "px;padding-right: 0px;padding-bottom:",
        placed ? "10" : "0",
        "px;}QMenu::item {padding:",
        large ? "4px 20px 4px 30px;" : "1px 20px 1px 20px;",
        "border: 3px solid transparent;margin: 0px;}QMenu::item:disabled {color:",
        t.darker(140).name(),
        ";}QMenu::item:selected {background-color:",
        rgba(k),
        ";}QMenu::item:disabled:selected {background-color: transparent;}QMenu::item:exclusive:checked"
        "{border-color: ",
        k.name(),
        ";border-radius: 3px;border-width: 1px;background-color: transparent;margin:",
        large ? "3px;padding-left: 29" : "2",
        "px;}",
        large ? "QMenu::item::non-exclusive{}" : "",
        "QMenu::icon {padding: 5px 5px 5px 5px;}QMenu::separator {background-color:",
        t.name(),
        ";height: 1px;margin-left: 20px;margin-top: 3px;margin-right: 20px;margin-bottom:",
        large ? "0px" : "3px",
        "}",
        large ? largeBlock : smallBlock,
    };
    QCOMPARE(menu.styleSheet(), pieces.join(QString()));
    // The indicator images exist at their sizes.
    for (const char *name : {":/states/bool-s_d.png", ":/states/empty6.png"})
        QCOMPARE(QImage(name).size(), QSize(6, 6));
}

void TestPopupMenu::rowTextsStartAtOneColumn_data()
{
    QTest::addColumn<bool>("large");
    QTest::newRow("in a large menu rows with icons, check boxes and choices line up") << true;
    QTest::newRow("in a small menu too") << false;
}

void TestPopupMenu::rowTextsStartAtOneColumn()
{
    QFETCH(bool, large);
    QPalette palette = menuPalette();
    palette.setColor(QPalette::ButtonText, QColor(0, 255, 0));
    PopupMenu menu(Qt::AlignLeft);
    menu.applyPalette(palette, large);
    QPixmap square(16, 16);
    square.fill(Qt::red);
    // Every text begins with the same letter, so its first stroke stands at the same place.
    QList<QAction *> rows = {menu.addAction(QIcon(square), QStringLiteral("H with an icon")),
                             menu.addAction(QStringLiteral("H plain"))};
    QActionGroup choices(&menu);
    for (const bool checked : {true, false}) {
        QAction *choice = menu.addAction(QStringLiteral("H a choice"));
        choice->setCheckable(true);
        choice->setChecked(checked);
        choices.addAction(choice);
        QAction *box = menu.addAction(QStringLiteral("H a check box"));
        box->setCheckable(true);
        box->setChecked(checked);
        rows << choice << box;
    }
    menu.popup(QPoint(100, 100));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    const QImage image = menu.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const int column = textLeft(image, menu.actionGeometry(rows.first()));
    QVERIFY(column > 0);
    for (QAction *row : rows) {
        const QString name = row->text() + (row->isChecked() ? QStringLiteral(", checked") : QString());
        QVERIFY2(textLeft(image, menu.actionGeometry(row)) == column,
                 qPrintable(QStringLiteral("%1 starts at %2, the icon row at %3")
                                .arg(name)
                                .arg(textLeft(image, menu.actionGeometry(row)))
                                .arg(column)));
    }
    menu.close();
}

void TestPopupMenu::maskPolygon_data()
{
    using P = QPoint;
    QTest::addColumn<Qt::Alignment>("placement");
    QTest::addColumn<QPoint>("anchor");
    QTest::addColumn<QPolygon>("polygon");
    const int w = 100;
    const int h = 60;
    QTest::newRow("plain: corners cut by 2 at the top and 3 at the bottom")
        << Qt::Alignment() << P(50, -20)
        << QPolygon({P(2, 0), P(w - 2, 0), P(w, 2), P(w, h - 3), P(w - 3, h), P(3, h), P(0, h - 3), P(0, 2),
                     P(2, 0)});
    QTest::newRow("below the anchor, the arrow free on top")
        << Qt::Alignment(Qt::AlignTop) << P(50, 0)
        << QPolygon({P(2, 7), P(43, 7), P(50, 0), P(57, 7), P(98, 7), P(w, 9), P(w, 50), P(97, 53), P(3, 53),
                     P(0, 50), P(0, 9), P(2, 7)});
    QTest::newRow("above the anchor, the arrow at the bottom")
        << Qt::Alignment(Qt::AlignBottom) << P(30, h)
        << QPolygon({P(2, 7), P(98, 7), P(w, 9), P(w, 50), P(97, 53), P(37, 53), P(30, h), P(23, 53),
                     P(3, 53), P(0, 50), P(0, 9), P(2, 7)});
    QTest::newRow("anchor at x 8 hugs the left edge")
        << Qt::Alignment(Qt::AlignTop) << P(8, 0)
        << QPolygon({P(2, 7), P(1, 7), P(8, 0), P(15, 7), P(98, 7), P(w, 9), P(w, 50), P(97, 53), P(3, 53),
                     P(0, 50), P(0, 9), P(0, 7)});
    QTest::newRow("anchor left of the menu: the tip on the left edge")
        << Qt::Alignment(Qt::AlignTop) << P(-5, 0)
        << QPolygon({P(2, 7), P(0, 7), P(0, 0), P(7, 7), P(98, 7), P(w, 9), P(w, 50), P(97, 53), P(3, 53),
                     P(0, 50), P(0, 9), P(0, 7)});
    QTest::newRow("anchor at x W - 8 hugs the right edge")
        << Qt::Alignment(Qt::AlignTop) << P(w - 8, 0)
        << QPolygon({P(2, 7), P(85, 7), P(92, 0), P(99, 7), P(w, 7), P(w, 9), P(w, 50), P(97, 53), P(3, 53),
                     P(0, 50), P(0, 9), P(2, 7)});
    QTest::newRow("anchor right of the menu: the tip on the right edge")
        << Qt::Alignment(Qt::AlignTop) << P(w + 12, 0)
        << QPolygon({P(2, 7), P(93, 7), P(w, 0), P(w, 7), P(w, 7), P(w, 9), P(w, 50), P(97, 53), P(3, 53),
                     P(0, 50), P(0, 9), P(2, 7)});
    QTest::newRow("a menu moved up over its anchor keeps a flat arrow")
        << Qt::Alignment(Qt::AlignTop) << P(50, 40)
        << QPolygon({P(2, 7), P(43, 7), P(50, 7), P(57, 7), P(98, 7), P(w, 9), P(w, 50), P(97, 53), P(3, 53),
                     P(0, 50), P(0, 9), P(2, 7)});
}

void TestPopupMenu::maskPolygon()
{
    QFETCH(Qt::Alignment, placement);
    QFETCH(QPoint, anchor);
    QFETCH(QPolygon, polygon);
    QCOMPARE(PopupMenu::maskPolygon(QSize(100, 60), placement, anchor), polygon);
}

void TestPopupMenu::tooltips_data()
{
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("text");
    QTest::newRow("no tooltip shows the action's text") << QString() << true << "Open";
    QTest::newRow("a tooltip of its own") << "<b>Opens</b> it" << true << "<b>Opens</b> it";
    QTest::newRow("a single space shows nothing") << " " << false << QString();
}

void TestPopupMenu::tooltips()
{
    QFETCH(QString, tooltip);
    QFETCH(bool, shown);
    QFETCH(QString, text);
    ToolTipWidget::hideText();
    PopupMenu menu(menuPalette(), Qt::AlignTop);
    QAction *open = menu.addAction("Open");
    if (!tooltip.isNull())
        open->setToolTip(tooltip);
    menu.popup(QPoint(100, 100));
    const QPoint at = menu.actionGeometry(open).center();
    ToolTipEvent e(at, menu.mapToGlobal(at));
    QApplication::sendEvent(&menu, &e);
    QCOMPARE(e.isAccepted(), shown);
    QCOMPARE(ToolTipWidget::isShown(), shown);
    if (shown)
        QCOMPARE(ToolTipWidget::instance()->text(), text);
    menu.close();
    ToolTipWidget::hideText();
}

void TestPopupMenu::closedOnce_data()
{
    QTest::addColumn<int>("way");
    QTest::newRow("Escape") << 0;
    QTest::newRow("a click outside") << 1;
    QTest::newRow("a chosen action") << 2;
}

void TestPopupMenu::closedOnce()
{
    QFETCH(int, way);
    PopupMenu menu(menuPalette(), Qt::AlignTop);
    menu.addAction("First");
    QAction *second = menu.addAction("Second");
    QSignalSpy closed(&menu, &PopupMenu::closed);
    QSignalSpy triggered(second, &QAction::triggered);
    QObject scope;
    bool up = false;
    whenPopupUp(&scope, [&](QWidget *popup) {
        up = popup == &menu;
        if (way == 0) {
            QTest::keyClick(popup, Qt::Key_Escape);
        } else if (way == 1) {
            sendMouse(popup, QEvent::MouseButtonPress, QPoint(-30, -30), Qt::LeftButton, Qt::LeftButton);
        } else {
            menu.setActiveAction(second);
            QTest::keyClick(popup, Qt::Key_Return);
        }
    });
    QWidget host;
    host.resize(200, 200);
    menu.execAt(QPoint(100, 50), &host, nullptr);
    QVERIFY(up);
    QTest::qWait(50);
    QCOMPARE(closed.count(), 1);
    QCOMPARE(triggered.count(), way == 2 ? 1 : 0);
    QVERIFY(!menu.isVisible());
}

void TestPopupMenu::execActionsReturnsTheChoice()
{
    QAction one("One");
    QAction two("Two");
    QObject scope;
    Qt::Alignment placement;
    whenPopupUp(&scope, [&](QWidget *popup) {
        auto *menu = qobject_cast<PopupMenu *>(popup);
        if (!menu)
            return;
        menu->setActiveAction(&two);
        QTest::keyClick(popup, Qt::Key_Return);
    });
    QCOMPARE(PopupMenu::execActions({&one, &two}, menuPalette(), QPoint(300, 300)), &two);
    QVERIFY(!QApplication::activePopupWidget());
    Q_UNUSED(placement);
}

void TestPopupMenu::itemFormWithoutAViewOpensNothing()
{
    QGraphicsScene scene;
    auto *item = scene.addRect(0, 0, 10, 10);
    PopupMenu menu(menuPalette(), Qt::AlignTop);
    menu.addAction("Never");
    QTest::ignoreMessage(QtWarningMsg, "PopupMenu::execAt: the item is in no scene with a view; no menu");
    QCOMPARE(menu.execAt(QPointF(5, 5), item, nullptr), nullptr);
    QVERIFY(!menu.isVisible());
    QTest::ignoreMessage(QtWarningMsg, "PopupMenu::execAt: the item is in no scene with a view; no menu");
    QGraphicsRectItem alone(0, 0, 10, 10);
    QCOMPARE(menu.execAt(QPointF(5, 5), &alone, nullptr), nullptr);
}

void TestPopupMenu::widgetFormPostsARelease()
{
    class Host : public QWidget
    {
    public:
        int releases = 0;

    protected:
        void mouseReleaseEvent(QMouseEvent *e) override { releases += e->button() == Qt::LeftButton; }
    };
    Host host;
    host.resize(200, 200);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    PopupMenu menu(menuPalette(), Qt::AlignBottom);
    menu.addAction("Only");
    QObject scope;
    whenPopupUp(&scope, [](QWidget *popup) { QTest::keyClick(popup, Qt::Key_Escape); });
    menu.execAt(QPoint(100, 150), &host, nullptr);
    QCOMPARE(host.releases, 0);
    QTRY_COMPARE(host.releases, 1);
}

void TestPopupMenu::restingOnTheArrowPartOpensTheSubmenu()
{
    RowStage s;
    QVERIFY(s.row());
    s.hover(s.arrowPart());
    QVERIFY(!s.row()->isMainPartHovered());
    QTest::qWait(s.delay() / 2);
    QVERIFY(!s.row()->isSubmenuShown());
    QTRY_VERIFY_WITH_TIMEOUT(s.row()->isSubmenuShown(), s.delay() * 4);
    QVERIFY(s.submenu());
    QCOMPARE(s.submenu()->actions(), s.rowAction->sub);
    s.menu.close();
}

void TestPopupMenu::restingAfterOneMoveOpensTheSubmenu_data()
{
    QTest::addColumn<bool>("fromPlainRow");
    QTest::newRow("a pointer that comes from outside the menu and stops on the arrow part") << false;
    QTest::newRow("a pointer that comes from the row above and stops on the arrow part") << true;
}

void TestPopupMenu::restingAfterOneMoveOpensTheSubmenu()
{
    QFETCH(bool, fromPlainRow);
    RowStage s;
    QVERIFY(s.row());
    if (fromPlainRow) {
        sendMouse(&s.menu, QEvent::MouseMove, s.menu.actionGeometry(s.plain).center());
        QCOMPARE(s.menu.activeAction(), s.plain);
    }
    sendMouse(&s.menu, QEvent::MouseMove, s.arrowPart());
    QCOMPARE(s.menu.activeAction(), s.rowAction);
    QVERIFY(!s.row()->isMainPartHovered());
    QVERIFY(!s.row()->isSubmenuShown());
    QTRY_VERIFY_WITH_TIMEOUT(s.row()->isSubmenuShown(), s.delay() * 4);
    QCOMPARE(s.submenu()->actions(), s.rowAction->sub);
    s.menu.close();
}

void TestPopupMenu::theMainPartStopsTheTimer()
{
    RowStage s;
    s.hover(s.arrowPart());
    sendMouse(&s.menu, QEvent::MouseMove, s.mainPart());
    QVERIFY(s.row()->isMainPartHovered());
    QTest::qWait(s.delay() * 3);
    QVERIFY(!s.row()->isSubmenuShown());
    s.menu.close();
}

void TestPopupMenu::keys()
{
    {
        // Right in the row opens it; Left in the submenu goes back to the menu.
        RowStage s;
        sendKey(s.row(), Qt::Key_Right);
        QVERIFY(s.row()->isSubmenuShown());
        QPointer<PopupMenu> sub = s.submenu();
        QVERIFY(sub);
        sendKey(sub, Qt::Key_Left);
        QTRY_VERIFY(!sub);
        QVERIFY(!s.row()->isSubmenuShown());
        s.menu.close();
    }
    {
        // Return over the arrow part opens the row.
        RowStage s;
        s.hover(s.arrowPart());
        QCOMPARE(s.menu.activeAction(), s.rowAction);
        sendKey(&s.menu, Qt::Key_Return);
        QVERIFY(s.row()->isSubmenuShown());
        s.menu.close();
    }
    {
        // Return over the main part triggers the row's action and closes the menu.
        RowStage s;
        QSignalSpy triggered(s.rowAction, &QAction::triggered);
        s.hover(s.mainPart());
        sendKey(&s.menu, Qt::Key_Return);
        QCOMPARE(triggered.count(), 1);
        QVERIFY(!s.row() || !s.row()->isSubmenuShown());
        QVERIFY(!s.menu.isVisible());
    }
}

void TestPopupMenu::clickOutsideBothClosesBoth()
{
    RowStage s;
    sendKey(s.row(), Qt::Key_Right);
    QPointer<PopupMenu> sub = s.submenu();
    QVERIFY(sub);
    const QPoint far = sub->mapFromGlobal(QPoint(5, 5));
    sendMouse(sub, QEvent::MouseButtonPress, far, Qt::LeftButton, Qt::LeftButton);
    QTRY_VERIFY(!sub);
    QVERIFY(!s.menu.isVisible());
}

void TestPopupMenu::releaseOutsideWhileTheSubmenuIsUpIsSwallowed()
{
    RowStage s;
    const QPoint plain = s.menu.actionGeometry(s.plain).center();
    sendMouse(&s.menu, QEvent::MouseMove, plain + QPoint(0, -1));
    sendMouse(&s.menu, QEvent::MouseButtonPress, plain, Qt::LeftButton, Qt::LeftButton);
    sendKey(s.row(), Qt::Key_Right);
    QVERIFY(s.row()->isSubmenuShown());
    const QPoint far = s.menu.mapFromGlobal(QPoint(5, 5));
    sendMouse(&s.menu, QEvent::MouseButtonRelease, far, Qt::LeftButton);
    QTest::qWait(50);
    QVERIFY(s.menu.isVisible());
    QVERIFY(s.row()->isSubmenuShown());
    s.menu.close();
}

void TestPopupMenu::rightClickOpensTheExtraActions()
{
    PopupMenu menu(menuPalette(), Qt::AlignTop);
    QAction extraOne("Extra one");
    QAction extraTwo("Extra two");
    QAction *preset = menu.addAction("Preset");
    preset->setData(QVariant::fromValue(ExtendedData{QVariant(3), {&extraOne, &extraTwo}}));
    QAction *plain = menu.addAction("Plain");
    plain->setData(QVariant::fromValue(ExtendedData{QVariant(4), {}}));
    menu.popup(QPoint(200, 200));

    QList<QAction *> shown;
    QObject scope;
    whenPopupUp(&scope, [&](QWidget *popup) {
        auto *child = qobject_cast<PopupMenu *>(popup);
        if (child && child->parent() == &menu)
            shown = child->actions();
        QTest::keyClick(popup, Qt::Key_Escape);
    });
    const QPoint at = menu.actionGeometry(preset).center();
    menu.setActiveAction(preset);
    sendMouse(&menu, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
    QCOMPARE(shown, (QList<QAction *>{&extraOne, &extraTwo}));
    QVERIFY(menu.isVisible());

    // An empty list opens nothing.
    menu.setActiveAction(plain);
    sendMouse(&menu, QEvent::MouseButtonPress, menu.actionGeometry(plain).center(), Qt::RightButton,
              Qt::RightButton);
    QCOMPARE(QApplication::activePopupWidget(), &menu);
    menu.close();
}

void TestPopupMenu::rightClicksLeaveNoChildMenus()
{
    PopupMenu menu(menuPalette(), Qt::AlignTop);
    QAction extra("Extra");
    QAction *preset = menu.addAction("Preset");
    preset->setData(QVariant::fromValue(ExtendedData{QVariant(), {&extra}}));
    menu.popup(QPoint(200, 200));
    for (int i = 0; i < 5; ++i) {
        QObject scope;
        whenPopupUp(&scope, [](QWidget *popup) { QTest::keyClick(popup, Qt::Key_Escape); });
        menu.setActiveAction(preset);
        sendMouse(&menu, QEvent::MouseButtonPress, menu.actionGeometry(preset).center(), Qt::RightButton,
                  Qt::RightButton);
    }
    QCOMPARE(menu.findChildren<PopupMenu *>().size(), 0);
    menu.close();
}

LUMO_HUD_TEST_MAIN(TestPopupMenu)
#include "tst_popupmenu.moc"
