// The editor's warning dialog: the result of each button and of Escape in every kind, the wrap
// of the arrow keys in the unsaved-changes column, the pill of the save-running row, and the
// tooltip going when the pointer leaves.
#include "items/ToolTipWidget.h"
#include "loading/WarningWidget.h"

#include <QApplication>
#include <QPushButton>
#include <QtTest/QtTest>

namespace {

QPushButton *button(const WarningWidget &dialog, const QString &text)
{
    for (QPushButton *b : dialog.findChildren<QPushButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// A dialog shown as exec would show it, with a result that no button gives.
struct Shown
{
    explicit Shown(int kind)
        : dialog(kind)
    {
        dialog.setResult(99);
        dialog.open();
    }
    bool open() { return QTest::qWaitForWindowExposed(&dialog); }

    WarningWidget dialog;
};

} // namespace

class TestWarningWidget : public QObject
{
    Q_OBJECT

private slots:
    void escapeStays_data();
    void escapeStays();
    void eachButtonGivesItsResult_data();
    void eachButtonGivesItsResult();
    void arrowKeysWrapAroundTheColumn_data();
    void arrowKeysWrapAroundTheColumn();
    void theSaveRunningRowKeepsItsOrder();
    void thePillEndsFollowTheButtonHeight();
    void leavingHidesAShownTooltipAfterTheDelay();
};

void TestWarningWidget::escapeStays_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("the reload notice") << 0;
    QTest::newRow("a save still running") << 1;
    QTest::newRow("unsaved changes") << 2;
}

void TestWarningWidget::escapeStays()
{
    QFETCH(int, kind);
    Shown shown(kind);
    QVERIFY(shown.open());
    QTest::keyClick(&shown.dialog, Qt::Key_Escape);
    QVERIFY(!shown.dialog.isVisible());
    QCOMPARE(shown.dialog.result(), 0);
}

void TestWarningWidget::eachButtonGivesItsResult_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("result");
    QTest::newRow("Continue after the reload notice") << 0 << "Continue" << 1;
    QTest::newRow("Confirm override while a save runs") << 1 << "Confirm override" << 1;
    QTest::newRow("Save as while a save runs") << 1 << "Save as..." << -1;
    QTest::newRow("Cancel while a save runs") << 1 << "Cancel" << 0;
    QTest::newRow("Save Changes of an edit") << 2 << "Save Changes" << 1;
    QTest::newRow("Save As of an edit") << 2 << "Save As..." << -1;
    QTest::newRow("Continue drops an edit") << 2 << "Continue" << -2;
    QTest::newRow("Cancel keeps an edit") << 2 << "Cancel" << 0;
}

void TestWarningWidget::eachButtonGivesItsResult()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(int, result);
    Shown shown(kind);
    QVERIFY(shown.open());
    QPushButton *b = button(shown.dialog, text);
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
    QVERIFY(!shown.dialog.isVisible());
    QCOMPARE(shown.dialog.result(), result);
}

void TestWarningWidget::arrowKeysWrapAroundTheColumn_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("to");
    QTest::newRow("Up on the top button goes to the bottom one")
        << "Save Changes" << int(Qt::Key_Up) << "Cancel";
    QTest::newRow("Down on the bottom button goes to the top one")
        << "Cancel" << int(Qt::Key_Down) << "Save Changes";
    QTest::newRow("Down between buttons goes to the next one")
        << "Save As..." << int(Qt::Key_Down) << "Continue";
}

void TestWarningWidget::arrowKeysWrapAroundTheColumn()
{
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(QString, to);
    Shown shown(WarningWidget::UnsavedChanges);
    QVERIFY(shown.open());
    QApplication::setActiveWindow(&shown.dialog);
    QPushButton *start = button(shown.dialog, from);
    start->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(start->hasFocus());
    QTest::keyClick(start, Qt::Key(key));
    QTRY_VERIFY(button(shown.dialog, to)->hasFocus());
    QVERIFY(shown.dialog.isVisible());
}

void TestWarningWidget::theSaveRunningRowKeepsItsOrder()
{
    Shown shown(WarningWidget::SaveRunning);
    QVERIFY(shown.open());
    const QPushButton *confirm = button(shown.dialog, "Confirm override");
    const QPushButton *saveAs = button(shown.dialog, "Save as...");
    const QPushButton *cancel = button(shown.dialog, "Cancel");
    QVERIFY(confirm && saveAs && cancel);
    QVERIFY(confirm->geometry().right() < saveAs->geometry().left());
    QVERIFY(saveAs->geometry().right() < cancel->geometry().left());
    QVERIFY(confirm->isDefault());
}

void TestWarningWidget::thePillEndsFollowTheButtonHeight()
{
    // Buttons 24 pixels high before their own sheets apply.
    qApp->setStyleSheet(QStringLiteral("QPushButton {min-height: 24px;max-height: 24px;padding: 0px;border: "
                                       "0px;margin: 0px;}"));
    QPushButton probe(QStringLiteral("Confirm override"));
    const int hint = probe.sizeHint().height();
    WarningWidget dialog(WarningWidget::SaveRunning);
    qApp->setStyleSheet(QString());
    QCOMPARE(hint, 24);
    QVERIFY(button(dialog, "Confirm override")->styleSheet().contains("border-top-left-radius:11px;"));
    QVERIFY(button(dialog, "Confirm override")->styleSheet().contains("border-bottom-left-radius:11px;"));
    QVERIFY(button(dialog, "Cancel")->styleSheet().contains("border-top-right-radius:11px;"));
    QVERIFY(button(dialog, "Cancel")->styleSheet().contains("border-bottom-right-radius:11px;"));
}

void TestWarningWidget::leavingHidesAShownTooltipAfterTheDelay()
{
    Shown shown(WarningWidget::UnsavedChanges);
    QVERIFY(shown.open());
    ToolTipWidget::showText(button(shown.dialog, "Continue")->toolTip());
    QVERIFY(ToolTipWidget::isShown());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&shown.dialog, &leave);
    QVERIFY(ToolTipWidget::isShown());
    QTRY_VERIFY(!ToolTipWidget::isShown());
}

QTEST_MAIN(TestWarningWidget)
#include "tst_warningwidget.moc"
