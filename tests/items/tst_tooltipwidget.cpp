// The rich tooltip window (placement on the screen, the bubble's mask, the delayed hide,
// links) and the HTML builders of tooltip texts.
#include "items/ToolTipEvent.h"
#include "items/ToolTipWidget.h"
#include "items/TooltipText.h"

#include <QApplication>
#include <QBitmap>
#include <QCursor>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QtTest>

class TestToolTipWidget : public QObject
{
    Q_OBJECT

    static ToolTipWidget *tip() { return ToolTipWidget::instance(); }
    static QRect screen() { return QGuiApplication::primaryScreen()->geometry(); }

private slots:
    void cleanup()
    {
        ToolTipWidget::hideText();
        ToolTipWidget::stopHideTimer();
    }

    void singleWindow()
    {
        QCOMPARE(ToolTipWidget::widget(), static_cast<QWidget *>(tip()));
        QVERIFY(tip()->windowFlags() & Qt::ToolTip);
        QVERIFY(tip()->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(tip()->textFormat(), Qt::RichText);
    }

    void defaultPlaceIsBesideThePointer()
    {
        QCursor::setPos(200, 200);
        ToolTipWidget::showText("<b>tip</b>");
        QVERIFY(ToolTipWidget::isShown());
        QCOMPARE(tip()->pos(), QPoint(205, 221));
        QCOMPARE(tip()->size(), tip()->sizeHint());
    }

    void sameTextChangesNothing()
    {
        QCursor::setPos(200, 200);
        ToolTipWidget::showText("same");
        const QPoint at = tip()->pos();
        QCursor::setPos(400, 300);
        ToolTipWidget::showText("same");
        QCOMPARE(tip()->pos(), at);
        ToolTipWidget::showText("other");
        QCOMPARE(tip()->pos(), QPoint(405, 321));
    }

    void keptInsideTheScreen()
    {
        const QRect s = screen();
        QCursor::setPos(s.right() - 2, 100);
        ToolTipWidget::showText("a tip near the right edge");
        const QSize hint = tip()->sizeHint();
        QCOMPARE(tip()->x(), s.right() - hint.width());
        QCursor::setPos(100, s.bottom() - 2);
        ToolTipWidget::showText("a tip near the bottom");
        QCOMPARE(tip()->y(), s.bottom() - 2 - tip()->sizeHint().height() - 2);
    }

    void explicitPosition()
    {
        ToolTipWidget::showText("here", QPoint(50, 60));
        QCOMPARE(tip()->pos(), QPoint(50, 60));
    }

    void bubbleMask()
    {
        tip()->resize(100, 40);
        tip()->show(); // a hidden window gets its resize event when shown
        const QRegion mask = tip()->mask();
        QVERIFY(mask.contains(QPoint(0, 0)));
        QVERIFY(mask.contains(QPoint(92, 0)));
        QVERIFY(!mask.contains(QPoint(93, 0)));
        for (int y = 5; y <= 32; ++y) {
            QVERIFY(mask.contains(QPoint(0, y)));
            QVERIFY(mask.contains(QPoint(97, y)));
            QVERIFY(!mask.contains(QPoint(98, y)));
        }
        QVERIFY(!mask.contains(QPoint(0, 38)));  // rounded bottom-left corner
        QVERIFY(!mask.contains(QPoint(50, 38))); // the last two rows stay outside
        QVERIFY(mask.contains(QPoint(50, 37)));
    }

    void delayedHide()
    {
        ToolTipWidget::showText("going");
        ToolTipWidget::hideLater();
        QVERIFY(ToolTipWidget::isShown());
        QTRY_VERIFY_WITH_TIMEOUT(!ToolTipWidget::isShown(), 5000);
    }

    void stoppedHideKeepsTheTip()
    {
        ToolTipWidget::showText("staying");
        ToolTipWidget::hideLater();
        ToolTipWidget::stopHideTimer();
        QTest::qWait(600);
        QVERIFY(ToolTipWidget::isShown());
    }

    void linkWithoutSchemeSaysComingSoon()
    {
        ToolTipWidget::showText("<a href=\"later\">later</a>");
        QString shown;
        QTimer::singleShot(0, [&shown] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                shown = box->text();
                box->accept();
            }
        });
        QMetaObject::invokeMethod(tip(), "onLinkActivated", Q_ARG(QString, "later"));
        QCOMPARE(shown, QString("Comming soon!"));
        QVERIFY(!ToolTipWidget::isShown());
    }

    void linkHoverShowsHand()
    {
        QMetaObject::invokeMethod(tip(), "onLinkHovered", Q_ARG(QString, "pref:x"));
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
        QMetaObject::invokeMethod(tip(), "onLinkHovered", Q_ARG(QString, QString()));
        QVERIFY(!QApplication::overrideCursor());
    }

    void eventStartsIgnored()
    {
        ToolTipEvent e(QPoint(1, 2), QPoint(3, 4));
        QVERIFY(!e.isAccepted());
        QCOMPARE(e.type(), ToolTipEvent::eventType());
        QVERIFY(e.type() != QEvent::ToolTip);
        QCOMPARE(e.pos(), QPoint(1, 2));
        QCOMPARE(e.globalPos(), QPoint(3, 4));
    }

    void texts_data()
    {
        QTest::addColumn<QString>("built");
        QTest::addColumn<QString>("expected");
        const QString table = "<table cellpadding=\"0\" cellspacing=\"0\" border=\"0\">";
        QTest::newRow("shortcut") << TooltipText::withShortcut("Show <b>Options...</b>", "Alt+O", 24)
                                  << table + "<tr><td style=\"padding:0px\">Show <b>Options...</b></td>"
                                             "<td style=\"padding-left:24px\">Alt+O</td></tr></table>";
        QTest::newRow("hint") << TooltipText::withHint(":/bulb.png", "")
                              << "<br><br><img src=\":/bulb.png\"> <i></i>";
        const QString row = "<tr><td style=\"padding:0 24 0 0;\">";
        const QString cell = "</td><td style=\"padding:0px;text-align:right;\">";
        QTest::newRow("two rows") << TooltipText::shortcutRows("a", "1", "b", "2")
                                  << table + row + "a" + cell + "1</td></tr>" + row + "b" + cell +
                                         "2</td></tr></table>";
        QTest::newRow("three rows") << TooltipText::shortcutRows("a", "1", "b", "2", "c", "3")
                                    << table + row + "a" + cell + "1</td></tr>" + row + "b" + cell +
                                           "2</td></tr>" + row + "c" + cell + "3</td></tr></table>";
        QTest::newRow("keys in list order, comma-joined")
            << TooltipText::joinedKeys({QKeySequence(Qt::Key_Right), QKeySequence(Qt::Key_Space)})
            << QStringLiteral("Right,Space");
        QTest::newRow("no keys") << TooltipText::joinedKeys({}) << QString();
    }
    void texts()
    {
        QFETCH(QString, built);
        QFETCH(QString, expected);
        QCOMPARE(built, expected);
    }
};

QTEST_MAIN(TestToolTipWidget)
#include "tst_tooltipwidget.moc"
