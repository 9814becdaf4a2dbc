// The upload disc: its states after sequences of calls (visibility, enabled, tooltip, busy
// count), clicks that cancel, a press that freezes the arrows, and each state's disc colour.
#include "share/UploadThrobber.h"
#include "tests/support/HudTest.h"

#include <QPropertyAnimation>
#include <QSignalSpy>

namespace {

const QString uploadingTip = QStringLiteral("<b>Uploading...</b><br><i>Click to cancel</i>.");
const QString successTip = QStringLiteral("Upload <b>Successful</b>.");

// Calls by name: "busy", "ready", "uploading", "success", "clear", "hide", "show",
// "error:<message>".
void run(UploadThrobber &throbber, const QStringList &calls)
{
    for (const QString &call : calls) {
        if (call == "busy")
            throbber.showBusy();
        else if (call == "ready")
            throbber.showReady();
        else if (call == "uploading")
            throbber.showUploading();
        else if (call == "success")
            throbber.showSuccess();
        else if (call == "clear")
            throbber.showClear();
        else if (call == "hide")
            throbber.setVisible(false);
        else if (call == "show")
            throbber.setVisible(true);
        else if (call.startsWith("error:"))
            throbber.showError(call.mid(6));
        else
            QFAIL(qPrintable("unknown call " + call));
    }
}

// Through the application, which drops mouse events of a disabled widget.
void click(QWidget *widget, QPoint pos)
{
    const QPoint global = widget->mapToGlobal(pos);
    QMouseEvent press(QEvent::MouseButtonPress, pos, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, pos, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

QPropertyAnimation *animationOf(UploadThrobber &throbber, const QByteArray &property)
{
    for (QPropertyAnimation *a : throbber.findChildren<QPropertyAnimation *>())
        if (a->propertyName() == property)
            return a;
    return nullptr;
}

// Premultiplied rounding of the grab.
bool near(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3 &&
           qAbs(a.blue() - b.blue()) <= 3 && qAbs(a.alpha() - b.alpha()) <= 1;
}

struct Stage
{
    QWidget host;
    UploadThrobber *throbber = new UploadThrobber(&host);
    Stage()
    {
        host.resize(80, 60);
        throbber->move(20, 10);
        host.show();
    }
};

} // namespace

Q_DECLARE_METATYPE(UploadThrobber::State)

class TestUploadThrobber : public QObject
{
    Q_OBJECT

private slots:
    void startsHiddenAndClear();
    void sequences_data();
    void sequences();
    void clicks_data();
    void clicks();
    void pressFreezesTheArrowsAndAReleaseOutsideResumesThem();
    void discColours_data();
    void discColours();
};

void TestUploadThrobber::startsHiddenAndClear()
{
    Stage stage;
    QCOMPARE(stage.throbber->state(), UploadThrobber::Clear);
    QVERIFY(!stage.throbber->isVisible());
    QCOMPARE(stage.throbber->size(), QSize(26, 26));
    QCOMPARE(stage.throbber->busyCount(), 0);
}

void TestUploadThrobber::sequences_data()
{
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<UploadThrobber::State>("state");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<int>("busyCount");

    QTest::newRow("two busy periods and one ready stay busy")
        << QStringList{"busy", "busy", "ready"} << UploadThrobber::Busy << true << false << QString() << 1;
    QTest::newRow("the second ready of two busy periods shows ready")
        << QStringList{"busy", "busy", "ready", "ready"} << UploadThrobber::Ready << true << false
        << QString() << 0;
    QTest::newRow("ready from uploading leaves the count at zero")
        << QStringList{"uploading", "ready"} << UploadThrobber::Ready << true << false << QString() << 0;
    QTest::newRow("ready from success leaves the count at zero")
        << QStringList{"success", "ready"} << UploadThrobber::Ready << true << false << QString() << 0;
    QTest::newRow("ready from an error leaves the count at zero")
        << QStringList{"error:x", "ready"} << UploadThrobber::Ready << true << false << QString() << 0;
    QTest::newRow("ready while ready does not lower the count")
        << QStringList{"ready", "busy", "ready", "busy", "busy"} << UploadThrobber::Busy << true << false
        << QString() << 2;
    QTest::newRow("a second error keeps the first message")
        << QStringList{"error:first", "error:second"} << UploadThrobber::Error << true << true << "first"
        << 0;
    QTest::newRow("uploading can be clicked and says so")
        << QStringList{"uploading"} << UploadThrobber::Uploading << true << true << uploadingTip << 0;
    QTest::newRow("success can be clicked and says so")
        << QStringList{"success"} << UploadThrobber::Success << true << true << successTip << 0;
    QTest::newRow("showing while clear stays hidden")
        << QStringList{"show"} << UploadThrobber::Clear << false << true << QString() << 0;
    QTest::newRow("clear hides and a show stays hidden")
        << QStringList{"success", "clear", "show"} << UploadThrobber::Clear << false << true << successTip
        << 0;
    QTest::newRow("hidden by its window and shown again in a state")
        << QStringList{"uploading", "hide", "show"} << UploadThrobber::Uploading << true << true
        << uploadingTip << 0;
}

void TestUploadThrobber::sequences()
{
    QFETCH(QStringList, calls);
    Stage stage;
    run(*stage.throbber, calls);
    QTEST(stage.throbber->state(), "state");
    QTEST(stage.throbber->isVisible(), "visible");
    QTEST(stage.throbber->isEnabled(), "enabled");
    QTEST(stage.throbber->toolTip(), "toolTip");
    QTEST(stage.throbber->busyCount(), "busyCount");
}

void TestUploadThrobber::clicks_data()
{
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("canceled");
    QTest::addColumn<UploadThrobber::State>("state");

    QTest::newRow("a click while uploading cancels")
        << QStringList{"uploading"} << 1 << UploadThrobber::Ready;
    QTest::newRow("a click on success cancels too") << QStringList{"success"} << 1 << UploadThrobber::Ready;
    QTest::newRow("a click on an error cancels too") << QStringList{"error:x"} << 1 << UploadThrobber::Ready;
    QTest::newRow("ready ignores clicks") << QStringList{"ready"} << 0 << UploadThrobber::Ready;
    QTest::newRow("busy ignores clicks") << QStringList{"busy"} << 0 << UploadThrobber::Busy;
}

void TestUploadThrobber::clicks()
{
    QFETCH(QStringList, calls);
    QFETCH(int, canceled);
    QFETCH(UploadThrobber::State, state);
    Stage stage;
    run(*stage.throbber, calls);
    QSignalSpy spy(stage.throbber, &UploadThrobber::canceled);
    click(stage.throbber, QPoint(13, 13));
    QCOMPARE(spy.count(), canceled);
    QCOMPARE(stage.throbber->state(), state);
}

void TestUploadThrobber::pressFreezesTheArrowsAndAReleaseOutsideResumesThem()
{
    Stage stage;
    stage.throbber->showUploading();
    QPropertyAnimation *arrows = animationOf(*stage.throbber, "upladingAnim");
    QVERIFY(arrows);
    QCOMPARE(arrows->state(), QAbstractAnimation::Running);
    QSignalSpy spy(stage.throbber, &UploadThrobber::canceled);
    QTest::mousePress(stage.throbber, Qt::LeftButton, {}, QPoint(13, 13));
    QCOMPARE(arrows->state(), QAbstractAnimation::Paused);
    // The disc's corner lies outside the round disc.
    QTest::mouseRelease(stage.throbber, Qt::LeftButton, {}, QPoint(1, 1));
    QCOMPARE(arrows->state(), QAbstractAnimation::Running);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(stage.throbber->state(), UploadThrobber::Uploading);
    // Every state change stops it.
    stage.throbber->showSuccess();
    QCOMPARE(arrows->state(), QAbstractAnimation::Stopped);
}

void TestUploadThrobber::discColours_data()
{
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QColor>("colour");

    QTest::newRow("ready") << QStringList{"ready"} << QColor(255, 255, 255, 30);
    QTest::newRow("busy") << QStringList{"busy"} << QColor(255, 255, 255, 30);
    QTest::newRow("uploading") << QStringList{"uploading"} << QColor(255, 255, 255, 168);
    QTest::newRow("success") << QStringList{"success"} << QColor(89, 242, 34, 128);
    QTest::newRow("error") << QStringList{"error:x"} << QColor(242, 46, 82, 128);
}

void TestUploadThrobber::discColours()
{
    QFETCH(QStringList, calls);
    QFETCH(QColor, colour);
    Stage stage;
    run(*stage.throbber, calls);
    const QImage shot = stage.throbber->grab().toImage();
    // Left of every state's image, inside the disc; the corner is outside it.
    const QColor inside = shot.pixelColor(1, 13);
    QVERIFY2(near(inside, colour), qPrintable(QString("%1,%2,%3,%4")
                                                  .arg(inside.red())
                                                  .arg(inside.green())
                                                  .arg(inside.blue())
                                                  .arg(inside.alpha())));
    QCOMPARE(shot.pixelColor(0, 0).alpha(), 0);
}

LUMO_HUD_TEST_MAIN(TestUploadThrobber)
#include "tst_uploadthrobber.moc"
