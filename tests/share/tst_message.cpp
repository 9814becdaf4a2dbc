// The caption editor on a real display: the placeholder and what removes it, the keys and the
// Done button that confirm, the context menu, clear(), where Done is drawn and its tooltip.
#include "share/Message.h"

#include "items/ToolTipEvent.h"
#include "items/TooltipText.h"
#include "tests/support/HudTest.h"

#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString placeholder = QStringLiteral("Say something nice...");

// The editor with a line edit beside it to take the focus away.
struct Stage
{
    QWidget window;
    Message *editor = new Message(&window);
    QLineEdit *other = new QLineEdit(&window);
    QSignalSpy confirmed{editor, &Message::confirm};

    Stage()
    {
        window.resize(260, 200);
        editor->setGeometry(0, 0, 260, 160);
        other->setGeometry(0, 170, 260, 25);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        editor->setFocus();
        QTRY_VERIFY(editor->hasFocus());
    }
    QWidget *viewport() const { return editor->viewport(); }
    // Where the editor's own metrics put Done: 5 pixels in from the bottom-right corner of the
    // text area, which the style sheet's padding makes shorter than the editor.
    QRect done() const
    {
        const QRect text = editor->fontMetrics().boundingRect(QStringLiteral("Done"));
        QRect r(0, 0, text.width() + 2 * text.height(), text.height());
        r.moveBottomRight(QPoint(viewport()->width() - 5, viewport()->height() - 5));
        return r;
    }
    // The pointer really moves, so the editor knows it is under the mouse.
    void pointTo(QPoint pos)
    {
        QTest::mouseMove(viewport(), pos);
        QTRY_COMPARE(QCursor::pos(), viewport()->mapToGlobal(pos));
        QMouseEvent move(QEvent::MouseMove, pos, viewport()->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport(), &move);
    }
    QString tip()
    {
        ToolTipEvent event{QPoint(), QPoint()};
        QApplication::sendEvent(viewport(), &event);
        return viewport()->toolTip();
    }
};

} // namespace

class TestMessage : public QObject
{
    Q_OBJECT

private slots:
    void placeholderShowsUntilTheFirstKey();
    void pressInTheTextRemovesThePlaceholder();
    void pressOnDoneLeavesItAndTheReleaseConfirms();
    void releaseOverDoneAfterAPressElsewhereConfirms();
    void keysConfirmOnceWhileFocused_data();
    void keysConfirmOnceWhileFocused();
    void rightClickOnDoneOpensNoMenu();
    void rightClickElsewhereOpensTheStandardMenu();
    void clearBringsBackThePlaceholder();
    void doneIsDrawnOnlyUnderThePointer();
    void doneTooltip();
};

void TestMessage::placeholderShowsUntilTheFirstKey()
{
    Stage stage;
    QCOMPARE(stage.editor->text(), QString());
    QCOMPARE(stage.editor->toPlainText(), placeholder);
    QVERIFY(stage.editor->styleSheet().contains("color: gray;"));
    QTest::keyClick(stage.editor, Qt::Key_H);
    QTest::keyClick(stage.editor, Qt::Key_I);
    QCOMPARE(stage.editor->text(), QString("hi"));
    QVERIFY(!stage.editor->styleSheet().contains("gray"));
    QVERIFY(stage.editor->styleSheet().contains("font-style: italic;"));
}

void TestMessage::pressInTheTextRemovesThePlaceholder()
{
    Stage stage;
    stage.pointTo(QPoint(30, 30));
    QTest::mouseClick(stage.viewport(), Qt::LeftButton, {}, QPoint(30, 30));
    QCOMPARE(stage.editor->toPlainText(), QString());
    QCOMPARE(stage.confirmed.count(), 0);
}

void TestMessage::pressOnDoneLeavesItAndTheReleaseConfirms()
{
    Stage stage;
    const QPoint done = stage.done().center();
    stage.pointTo(done);
    QTest::mousePress(stage.viewport(), Qt::LeftButton, {}, done);
    QCOMPARE(stage.editor->toPlainText(), placeholder);
    QCOMPARE(stage.confirmed.count(), 0);
    QTest::mouseRelease(stage.viewport(), Qt::LeftButton, {}, done);
    QCOMPARE(stage.confirmed.count(), 1);
    QCOMPARE(stage.editor->toPlainText(), placeholder);
}

void TestMessage::releaseOverDoneAfterAPressElsewhereConfirms()
{
    Stage stage;
    const QPoint done = stage.done().center();
    stage.pointTo(QPoint(30, 30));
    QTest::mousePress(stage.viewport(), Qt::LeftButton, {}, QPoint(30, 30));
    stage.pointTo(done);
    QTest::mouseRelease(stage.viewport(), Qt::LeftButton, {}, done);
    QCOMPARE(stage.confirmed.count(), 1);
}

void TestMessage::keysConfirmOnceWhileFocused_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");

    QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier);
    QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+Enter on the keypad")
        << int(Qt::Key_Enter) << int(Qt::ControlModifier | Qt::KeypadModifier);
}

void TestMessage::keysConfirmOnceWhileFocused()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    Stage stage;
    QTest::keyClick(stage.editor, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(stage.confirmed.count(), 1);
    stage.other->setFocus();
    QTRY_VERIFY(stage.other->hasFocus());
    QTest::keyClick(stage.other, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(stage.confirmed.count(), 1);
}

void TestMessage::rightClickOnDoneOpensNoMenu()
{
    Stage stage;
    const QPoint done = stage.done().center();
    stage.pointTo(done);
    bool menuShown = false;
    QTimer::singleShot(300, [&] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            menuShown = true;
            popup->close();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, done, stage.viewport()->mapToGlobal(done));
    QApplication::sendEvent(stage.viewport(), &event);
    QTest::qWait(400);
    QVERIFY(!menuShown);
    QCOMPARE(stage.editor->toPlainText(), placeholder);
}

void TestMessage::rightClickElsewhereOpensTheStandardMenu()
{
    Stage stage;
    stage.pointTo(QPoint(30, 30));
    bool menuShown = false;
    QTimer::singleShot(300, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            menuShown = !menu->actions().isEmpty();
            menu->close();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(30, 30),
                            stage.viewport()->mapToGlobal(QPoint(30, 30)));
    QApplication::sendEvent(stage.viewport(), &event);
    QVERIFY(menuShown);
    QCOMPARE(stage.editor->toPlainText(), QString());
}

void TestMessage::clearBringsBackThePlaceholder()
{
    Stage stage;
    QTest::keyClicks(stage.editor, "a caption");
    QCOMPARE(stage.editor->text(), QString("a caption"));
    stage.editor->clear();
    QCOMPARE(stage.editor->text(), QString());
    QCOMPARE(stage.editor->toPlainText(), placeholder);
    QVERIFY(stage.editor->styleSheet().contains("font-style: italic;color: gray;"));
    QTest::keyClick(stage.editor, Qt::Key_X);
    QCOMPARE(stage.editor->text(), QString("x"));
}

void TestMessage::doneIsDrawnOnlyUnderThePointer()
{
    Stage stage;
    const QRect done = stage.done();
    QTest::mouseMove(&stage.window, QPoint(100, 185));
    QTRY_VERIFY(!stage.editor->underMouse());
    const QImage away = stage.viewport()->grab().toImage();
    stage.pointTo(QPoint(30, 30));
    QTRY_VERIFY(stage.editor->underMouse());
    const QImage over = stage.viewport()->grab().toImage();
    const int row = done.center().y();
    // The button's last column is 5 pixels in from the right edge; the text starts one text
    // height in from its left, so the first columns are the button's ground alone.
    QVERIFY(away.pixel(done.right(), row) != over.pixel(done.right(), row));
    QVERIFY(away.pixel(done.left() + done.height() / 2, row) !=
            over.pixel(done.left() + done.height() / 2, row));
    QCOMPARE(over.pixel(done.right() + 2, row), away.pixel(done.right() + 2, row));
    QCOMPARE(over.pixel(done.center().x(), done.bottom() + 2),
             away.pixel(done.center().x(), done.bottom() + 2));
    QCOMPARE(done.right(), stage.viewport()->width() - 5);
    QCOMPARE(done.bottom(), stage.viewport()->height() - 5);
    QCOMPARE(stage.viewport()->geometry(), QRect(0, 10, 260, 145));
}

void TestMessage::doneTooltip()
{
    Stage stage;
    stage.pointTo(QPoint(30, 30));
    QCOMPARE(stage.tip(), QString());
    stage.pointTo(stage.done().center());
    const QString keys = QKeySequence(Qt::Key_Escape).toString(QKeySequence::NativeText) + "," +
                         QKeySequence(Qt::CTRL + Qt::Key_Enter).toString(QKeySequence::NativeText);
    QCOMPARE(stage.tip(), TooltipText::withShortcut("<i>Finish writing and return to image</i>", keys, 24));
}

LUMO_HUD_TEST_MAIN(TestMessage)
#include "tst_message.moc"
