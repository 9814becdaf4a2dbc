// The application object: its tooltip scheme over real timers (Qt's own tooltip event never
// arrives), Escape in popups, forwarded commands and file-open events.
#include "app/Application.h"
#include "app/EventTypes.h"
#include "items/ToolTipEvent.h"
#include "items/ToolTipWidget.h"
#include "tests/support/StubView.h"

#include <QFileOpenEvent>
#include <QFontDatabase>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QtTest>

namespace {

using View = StubView;

// A widget that shows its own tip when asked.
class OwnTip : public QWidget
{
protected:
    bool event(QEvent *e) override
    {
        if (e->type() == ToolTipEvent::eventType()) {
            ToolTipWidget::showText(QStringLiteral("own tip"));
            e->accept();
            return true;
        }
        return QWidget::event(e);
    }
};

class Counter : public QObject
{
public:
    int tooltips = 0;
    int presses = 0;
    int wheels = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::ToolTip)
            ++tooltips;
        if (e->type() == QEvent::MouseButtonPress)
            ++presses;
        if (e->type() == QEvent::Wheel)
            ++wheels;
        return false;
    }
};

StandardApp *app()
{
    return static_cast<StandardApp *>(qApp);
}

void moveOver(QWidget *w, Qt::MouseButtons buttons = Qt::NoButton)
{
    const QPoint local = w->rect().center();
    const QPoint global = w->mapToGlobal(local);
    QCursor::setPos(global);
    QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

void press(QWidget *w)
{
    const QPoint local = w->rect().center();
    QCursor::setPos(w->mapToGlobal(local));
    QMouseEvent e(QEvent::MouseButtonPress, local, w->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

class TestApplication : public QObject
{
    Q_OBJECT

    QWidget *window = nullptr;
    QWidget *first = nullptr;
    QWidget *second = nullptr;
    QWidget *bare = nullptr;
    OwnTip *own = nullptr;

    void showTipOver(QWidget *w)
    {
        moveOver(w);
        QTRY_VERIFY_WITH_TIMEOUT(ToolTipWidget::isShown(), 5000);
    }

private slots:
    void init()
    {
        window = new QWidget;
        window->setGeometry(100, 100, 600, 200);
        first = new QWidget(window);
        first->setGeometry(0, 0, 150, 200);
        first->setToolTip("first tip");
        second = new QWidget(window);
        second->setGeometry(150, 0, 150, 200);
        second->setToolTip("second tip");
        bare = new QWidget(window);
        bare->setGeometry(300, 0, 150, 200);
        own = new OwnTip;
        own->setParent(window);
        own->setGeometry(450, 0, 150, 200);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    void cleanup()
    {
        ToolTipWidget::hideText();
        ToolTipWidget::stopShowTimer();
        ToolTipWidget::stopHideTimer();
        delete window;
    }

    void toolkitTooltipNeverDelivered()
    {
        Counter counter;
        first->installEventFilter(&counter);
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), first->mapToGlobal(QPoint(5, 5)));
        QVERIFY(QApplication::sendEvent(first, &help));
        QCOMPARE(counter.tooltips, 0);
    }

    void restShowsWidgetTip()
    {
        moveOver(first);
        QCOMPARE(app()->pendingTooltipDelay(), 1000);
        QVERIFY(!ToolTipWidget::isShown());
        QTRY_VERIFY_WITH_TIMEOUT(ToolTipWidget::isShown(), 5000);
        QCOMPARE(ToolTipWidget::instance()->text(), QString("first tip"));
        QCOMPARE(app()->pendingTooltipDelay(), -1);
    }

    void nextTipComesQuickly()
    {
        showTipOver(first);
        moveOver(second);
        QCOMPARE(app()->pendingTooltipDelay(), 100);
        QTRY_COMPARE_WITH_TIMEOUT(ToolTipWidget::instance()->text(), QString("second tip"), 5000);
    }

    void dragStartsNothing()
    {
        moveOver(first, Qt::LeftButton);
        QCOMPARE(app()->pendingTooltipDelay(), -1);
    }

    void movingOntoTheTipKeepsIt()
    {
        showTipOver(first);
        ToolTipWidget::hideLater();
        QWidget *tip = ToolTipWidget::widget();
        moveOver(tip);
        QCOMPARE(app()->pendingTooltipDelay(), -1);
        QVERIFY(!ToolTipWidget::instance()->hideTimer.isActive());
        QVERIFY(ToolTipWidget::isShown());
    }

    void inputHidesTip_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("press") << 0;
        QTest::newRow("wheel") << 1;
        QTest::newRow("activation") << 2;
        QTest::newRow("scroll gesture") << 3;
    }
    void inputHidesTip()
    {
        QFETCH(int, kind);
        showTipOver(first);
        moveOver(second); // arms the timer again
        QVERIFY(app()->pendingTooltipDelay() > 0);
        QCursor::setPos(second->mapToGlobal(QPoint(5, 150)));
        if (kind == 0) {
            press(second);
        } else if (kind == 1) {
            const QPoint local(5, 150);
            QWheelEvent wheel(local, second->mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(second, &wheel);
        } else if (kind == 2) {
            QEvent activate(QEvent::WindowActivate);
            QApplication::sendEvent(window, &activate);
        } else {
            QEvent scroll(EventTypes::gestureScroll());
            QApplication::sendEvent(second, &scroll);
        }
        QVERIFY(!ToolTipWidget::isShown());
        QCOMPARE(app()->pendingTooltipDelay(), -1);
    }

    void pressOnTheTipKeepsIt()
    {
        showTipOver(first);
        press(ToolTipWidget::widget());
        QVERIFY(ToolTipWidget::isShown());
    }

    void widgetWithoutTipHidesLater()
    {
        showTipOver(first);
        moveOver(bare);
        QTRY_VERIFY_WITH_TIMEOUT(ToolTipWidget::instance()->hideTimer.isActive(), 5000);
        QVERIFY(ToolTipWidget::isShown());
        QTRY_VERIFY_WITH_TIMEOUT(!ToolTipWidget::isShown(), 5000);
    }

    void receiverShowsItsOwnTip()
    {
        moveOver(own);
        QTRY_VERIFY_WITH_TIMEOUT(ToolTipWidget::isShown(), 5000);
        QCOMPARE(ToolTipWidget::instance()->text(), QString("own tip"));
    }

    void destroyedTargetHidesTip()
    {
        showTipOver(first);
        // A window of its own, so nothing is under the pointer once it is gone.
        auto *gone = new QWidget;
        gone->setGeometry(1000, 700, 50, 50);
        gone->setToolTip("gone");
        gone->show();
        QVERIFY(QTest::qWaitForWindowExposed(gone));
        moveOver(gone);
        delete gone;
        QTRY_VERIFY_WITH_TIMEOUT(!ToolTipWidget::isShown(), 5000);
    }

    void tipStaysUsableUnderAPopup()
    {
        ToolTipWidget::showText("<a href=\"pref:x\">link</a>", QPoint(700, 500));
        QMenu menu;
        menu.addAction("one");
        menu.popup(QPoint(100, 400));
        QTRY_COMPARE(QApplication::activePopupWidget(), &menu);
        Counter onTip;
        Counter onMenu;
        ToolTipWidget::widget()->installEventFilter(&onTip);
        menu.installEventFilter(&onMenu);
        auto wheelAt = [&menu](const QPoint &global) {
            QWheelEvent wheel(menu.mapFromGlobal(global), global, QPoint(), QPoint(0, 120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&menu, &wheel);
        };
        const QPoint tipPoint(705, 505);
        const QPoint menuPoint(110, 410);
        // A wheel over the tip does not reach the popup; elsewhere it does.
        wheelAt(tipPoint);
        QCOMPARE(onMenu.wheels, 0);
        wheelAt(menuPoint);
        QCOMPARE(onMenu.wheels, 1);
        // A press on the tip goes to the tip, not to the popup. Taking the input may have
        // activated the tip, which ends the popup on some platforms: open it again.
        if (QApplication::activePopupWidget() != &menu)
            menu.popup(QPoint(100, 400));
        QTRY_COMPARE(QApplication::activePopupWidget(), &menu);
        ToolTipWidget::showText("<a href=\"pref:x\">link</a>", QPoint(700, 500));
        QMouseEvent press(QEvent::MouseButtonPress, menu.mapFromGlobal(tipPoint), tipPoint, Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&menu, &press);
        QCOMPARE(onTip.presses, 1);
        QCOMPARE(onMenu.presses, 0);
        ToolTipWidget::widget()->removeEventFilter(&onTip);
        menu.close();
    }

    void escapeInPopupGuardsTheView()
    {
        View view;
        QMetaObject::invokeMethod(qApp, "setActiveView", Q_ARG(QWidget *, &view));
        QMenu menu;
        menu.addAction("one");
        menu.popup(QPoint(200, 200));
        QTRY_COMPARE(QApplication::activePopupWidget(), &menu);
        QTest::keyClick(&menu, Qt::Key_Escape);
        QCOMPARE(view.escapes, 1);
        QTRY_VERIFY(!menu.isVisible());
        app()->setActiveView(nullptr);
    }

    void closeByEscapeGuardsTheView()
    {
        View view;
        app()->setActiveView(&view);
        QWidget panel;
        panel.show();
        panel.setProperty(StandardApp::closedByEscape, true);
        panel.close();
        QCOMPARE(view.escapes, 1);
        QWidget plain;
        plain.show();
        plain.close();
        QCOMPARE(view.escapes, 1);
        app()->setActiveView(nullptr);
    }

    void commandsGoToTheActiveView()
    {
        app()->showOptions(); // no view: nothing happens
        View view;
        QVERIFY(QMetaObject::invokeMethod(qApp, "setActiveView", Q_ARG(QWidget *, &view)));
        QCOMPARE(app()->view(), &view);
        app()->showOptions();
        app()->showAbout();
        QCOMPARE(view.options, 1);
        QCOMPARE(view.abouts, 1);
        app()->setActiveView(nullptr);
    }

    void programResources()
    {
        QCOMPARE(QImage(":/lu16.png").size(), QSize(16, 16));
        QCOMPARE(QImage(":/lu20.png").size(), QSize(20, 20));
        QCOMPARE(QImage(":/lu32.png").size(), QSize(32, 32));
        const int id = QFontDatabase::addApplicationFont(":/DejaVuSans.ttf");
        QVERIFY(id >= 0);
        QVERIFY(QFontDatabase::applicationFontFamilies(id).contains("DejaVu Sans"));
    }

    void fileOpenEventOpensTheFile()
    {
        QStringList opened;
        app()->openFile = [&opened](const QString &f) { opened << f; };
        QFileOpenEvent open(QStringLiteral("/pics/a.jpg"));
        QApplication::sendEvent(qApp, &open);
        QCOMPARE(opened, QStringList{"/pics/a.jpg"});
        app()->openFile = nullptr;
    }
};

int main(int argc, char **argv)
{
    StandardApp app(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_application.moc"
