// The back and forward pair over the real image model and two written folders: shown once there
// is a history, its halves stepping through it, and a right click writing the history out.
#include "db/DbManager2.h"
#include "items/HistoryButtons.h"
#include "loading/ImageProvider.h"
#include "loading/ListLoader.h"
#include "tests/support/HudTest.h"
#include "tests/support/SceneEvents.h"
#include "tests/support/TestSupport.h"
#include "view/SimpleProvider.h"

#include <QAction>
#include <QDir>
#include <QGraphicsScene>
#include <QSignalSpy>

namespace {

constexpr int Patience = 30000; // ms; the sanitizers slow decodes and the database down

// In a pair of style 0, 49 wide.
const QPointF backPoint(10, 12);
const QPointF forwPoint(36, 12);

QStringList logged;

// Keeps the history lines of the items' category; everything else goes on as before.
QtMessageHandler previousHandler = nullptr;
void keepHistoryLines(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg && qstrcmp(context.category, "lumo.items") == 0 &&
        (message.startsWith("dir:") || message.startsWith("itm:"))) {
        logged << message;
        return;
    }
    previousHandler(type, context, message);
}

// The model, the history over it and the pair wired as the window wires them.
struct Stage
{
    ImageProvider model;
    SimpleProvider source{&model};
    QGraphicsScene scene{0, 0, 200, 100};
    HistoryButtons *buttons = new HistoryButtons(&source);
    QAction back;
    QAction forw;

    Stage()
    {
        buttons->setAction(&back);
        buttons->setSecondAction(&forw);
        QObject::connect(&back, &QAction::triggered, &model, &ImageProvider::back);
        QObject::connect(&forw, &QAction::triggered, &model, &ImageProvider::forw);
        QObject::connect(&model, &ImageProvider::hasHistoryChanged, buttons, &HistoryButtons::setVisible);
        buttons->setVisible(false);
        scene.addItem(buttons);
        buttons->setGeometry(QRectF(0, 0, buttons->preferredWidth(), 24));
    }
    bool idle() const { return !model.isLoading() && !model.loader->isBusy(); }
    void click(const QPointF &pos)
    {
        SceneEvents::press(&scene, pos);
        SceneEvents::release(&scene, pos);
    }
};

} // namespace

class TestHistoryButtons : public QObject
{
    Q_OBJECT

    QString one;
    QString two;

    // a.png and b.png of the first folder, then c.png of the second. Hidden until there is a
    // place to go back to.
    void walk(Stage &s)
    {
        s.model.loadPath(QDir(one).filePath("a.png"));
        QTRY_VERIFY_WITH_TIMEOUT(s.model.count() == 2 && s.idle(), Patience);
        QVERIFY(!s.buttons->isVisible());
        s.model.loadPos(1);
        QTRY_VERIFY_WITH_TIMEOUT(s.model.filename() == "b.png" && s.idle(), Patience);
        QVERIFY(s.buttons->isVisible());
        s.model.loadPath(QDir(two).filePath("c.png"));
        QTRY_VERIFY_WITH_TIMEOUT(s.model.count() == 1 && s.idle(), Patience);
    }

private slots:
    void initTestCase()
    {
        one = TestSupport::makeTempDir("one");
        two = TestSupport::makeTempDir("two");
        QVERIFY(!TestSupport::writeImage(one, "a.png", 40).isEmpty());
        QVERIFY(!TestSupport::writeImage(one, "b.png", 41).isEmpty());
        QVERIFY(!TestSupport::writeImage(two, "c.png", 42).isEmpty());
    }

    void cleanupTestCase() { DbManager2::instance()->shutDown(); }

    void visibleOnceThereIsAHistory()
    {
        Stage s;
        walk(s);
        QVERIFY(s.buttons->isVisible());
    }

    void halvesStepBackAndForward()
    {
        Stage s;
        walk(s);
        s.click(backPoint);
        QCOMPARE(s.model.rawDirpath(), one);
        QCOMPARE(s.model.filename(), QString("b.png"));
        QTRY_VERIFY_WITH_TIMEOUT(s.model.count() == 2 && s.idle(), Patience);
        QVERIFY(s.buttons->isVisible());
        s.click(backPoint);
        QCOMPARE(s.model.filename(), QString("a.png"));
        QTRY_VERIFY_WITH_TIMEOUT(s.idle(), Patience);
        s.click(forwPoint);
        QCOMPARE(s.model.filename(), QString("b.png"));
        QTRY_VERIFY_WITH_TIMEOUT(s.idle(), Patience);
        s.click(forwPoint);
        QCOMPARE(s.model.rawDirpath(), two);
        QCOMPARE(s.model.filename(), QString("c.png"));
        QTRY_VERIFY_WITH_TIMEOUT(s.model.count() == 1 && s.idle(), Patience);
    }

    void rightClickWritesTheHistory()
    {
        Stage s;
        walk(s);
        s.click(backPoint);
        QTRY_VERIFY_WITH_TIMEOUT(s.model.count() == 2 && s.idle(), Patience);
        logged.clear();
        previousHandler = qInstallMessageHandler(keepHistoryLines);
        const bool accepted = SceneEvents::contextMenu(&s.scene, backPoint);
        qInstallMessageHandler(previousHandler);
        QVERIFY(accepted);
        QVERIFY(!QApplication::activePopupWidget());
        const QStringList expected = {
            QString("dir: \"%1\"").arg(one), "itm: \"a.png\"", "itm: \"b.png\" <<<",
            QString("dir: \"%1\"").arg(two), "itm: \"c.png\"",
        };
        QCOMPARE(logged, expected);
    }
};

LUMO_HUD_TEST_MAIN(TestHistoryButtons)
#include "tst_historybuttons.moc"
