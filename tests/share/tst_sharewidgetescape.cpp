// The share window closed with Escape under the application object: the main view hears of that
// close, and of no other.
#include "app/Application.h"
#include "share/ShareWidget.h"
#include "tests/support/StubView.h"

#include <QtTest/QtTest>

class TestShareWidgetEscape : public QObject
{
    Q_OBJECT

private slots:
    void onlyTheEscapeCloseReachesTheView();
};

void TestShareWidgetEscape::onlyTheEscapeCloseReachesTheView()
{
    StubView view;
    static_cast<StandardApp *>(qApp)->setActiveView(&view);
    ShareWidget window;
    window.show();
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(!window.isVisible());
    QCOMPARE(view.escapes, 1);
    window.show();
    window.close();
    QCOMPARE(view.escapes, 1);
    // Escape during an upload cancels and does not close.
    window.show();
    window.uploadStarted();
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(window.isVisible());
    QCOMPARE(view.escapes, 1);
    static_cast<StandardApp *>(qApp)->setActiveView(nullptr);
}

int main(int argc, char **argv)
{
    StandardApp app(argc, argv);
    TestShareWidgetEscape test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_sharewidgetescape.moc"
