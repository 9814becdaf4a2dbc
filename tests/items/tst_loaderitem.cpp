// The load throbber and messages: the 400 ms throbber delay, suppression by a preview, the
// close button's click, a click through a message, a delayed message, a withdrawn message, the
// empty size, the folder box's countdown, the place in the target rectangle and above a box to
// keep clear of, the turn, and tints per palette.
#include "items/LoaderItem.h"
#include "tests/support/HudTest.h"
#include "tests/support/SceneEvents.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QPropertyAnimation>
#include <QSignalSpy>

namespace {

QPalette loaderPalette(const QColor &text = QColor(230, 230, 230))
{
    QPalette p;
    p.setColor(QPalette::Button, QColor(30, 40, 50));
    p.setColor(QPalette::WindowText, text);
    return p;
}

// Records the presses that reach it.
class Below : public QGraphicsRectItem
{
public:
    using QGraphicsRectItem::QGraphicsRectItem;
    int presses = 0;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *) override { ++presses; }
};

struct Stage
{
    QGraphicsScene scene{0, 0, 800, 600};
    LoaderItem *item = new LoaderItem(loaderPalette());

    Stage()
    {
        item->setZValue(1000);
        scene.addItem(item);
        item->setTargetRect(scene.sceneRect());
    }
    bool throbberShown() const { return item->throbberItem() && item->throbberItem()->isVisible(); }
    QPointF throbberCentre() const
    {
        QGraphicsPixmapItem *t = item->throbberItem();
        return t->mapToScene(t->boundingRect().center());
    }
    // A load that has run past the delay, with the throbber up.
    bool startSlowLoad(const QString &name = QStringLiteral("a.jpg"))
    {
        item->onLoadStarted(name);
        return QTest::qWaitFor([this] { return throbberShown(); }, 2000);
    }
};

} // namespace

class TestLoaderItem : public QObject
{
    Q_OBJECT

private slots:
    void throbberDelay_data();
    void throbberDelay();
    void suppression();
    void throbberClick_data();
    void throbberClick();
    void clickThroughMessage();
    void delayedMessage();
    void withdrawnMessage_data();
    void withdrawnMessage();
    void emptySize();
    void folderBox_data();
    void folderBox();
    void emptyNameChangesNothing();
    void placeInTarget_data();
    void placeInTarget();
    void keepsClearOf_data();
    void keepsClearOf();
    void turnsOncePer1700ms();
    void tintPerPalette();
    void textsArePlain();
};

void TestLoaderItem::throbberDelay_data()
{
    QTest::addColumn<int>("loadMs");
    QTest::addColumn<bool>("shown");
    QTest::newRow("a load finishing within 400 ms shows no throbber") << 150 << false;
    QTest::newRow("a load running past 400 ms shows it") << 700 << true;
}

void TestLoaderItem::throbberDelay()
{
    QFETCH(int, loadMs);
    QFETCH(bool, shown);
    Stage s;
    s.item->onLoadStarted("a.jpg");
    QCOMPARE(s.item->opacity(), 1.0);
    QTest::qWait(loadMs);
    QCOMPARE(s.throbberShown(), shown);
    s.item->onLoadFinished();
    QTest::qWait(500);
    QVERIFY(!s.throbberShown());
}

void TestLoaderItem::suppression()
{
    Stage s;
    QVERIFY(s.startSlowLoad());
    s.item->supressThrobber(true);
    QVERIFY(!s.throbberShown());
    s.item->supressThrobber(false);
    QVERIFY(s.throbberShown());
    s.item->supressThrobber(true);
    // The next load clears the suppression; its own delay brings the throbber back.
    s.item->onLoadStarted("b.jpg");
    QVERIFY(!s.throbberShown());
    QTRY_VERIFY_WITH_TIMEOUT(s.throbberShown(), 2000);
}

void TestLoaderItem::throbberClick_data()
{
    QTest::addColumn<bool>("releaseOnDisc");
    QTest::addColumn<int>("cancels");
    QTest::newRow("a click on the disc cancels once") << true << 1;
    QTest::newRow("a press on the disc released elsewhere cancels nothing") << false << 0;
}

void TestLoaderItem::throbberClick()
{
    QFETCH(bool, releaseOnDisc);
    QFETCH(int, cancels);
    Stage s;
    QVERIFY(s.startSlowLoad());
    QSignalSpy canceled(s.item, &LoaderItem::canceled);
    const QPointF disc = s.throbberCentre();
    SceneEvents::move(&s.scene, disc);
    QVERIFY(s.item->state() & LoaderItem::ThrobberHot);
    QVERIFY(SceneEvents::press(&s.scene, disc));
    const QPointF away(20, 20);
    if (!releaseOnDisc)
        SceneEvents::move(&s.scene, away, Qt::LeftButton);
    SceneEvents::release(&s.scene, releaseOnDisc ? disc : away);
    QCOMPARE(canceled.count(), cancels);
    s.item->onLoadCanceled();
    QVERIFY(!s.throbberShown());
}

void TestLoaderItem::clickThroughMessage()
{
    Stage s;
    auto *below = new Below(s.scene.sceneRect());
    s.scene.addItem(below);
    s.item->displayMessage("load canceled");
    QCOMPARE(s.item->opacity(), 1.0);
    const QPointF pill = s.item->mapToScene(QPointF(s.item->boundingRect().width() / 2, 5));
    SceneEvents::move(&s.scene, pill);
    QVERIFY(s.item->state() & LoaderItem::Hovered);
    SceneEvents::press(&s.scene, pill);
    QCOMPARE(s.item->opacity(), 0.0);
    QCOMPARE(below->presses, 1);
}

void TestLoaderItem::delayedMessage()
{
    Stage s;
    QCOMPARE(s.item->opacity(), 0.0);
    s.item->displayMessage("Open an image", 4000);
    QTest::qWait(3600);
    QCOMPARE(s.item->opacity(), 0.0);
    QTRY_VERIFY_WITH_TIMEOUT(s.item->opacity() > 0.0, 1500);
    // Fading in, over 2 s.
    QVERIFY(s.item->opacity() < 0.5);
    QTRY_COMPARE_WITH_TIMEOUT(s.item->opacity(), 1.0, 3000);
}

void TestLoaderItem::withdrawnMessage_data()
{
    QTest::addColumn<QString>("withdrawn");
    QTest::addColumn<QString>("line");
    QTest::addColumn<qreal>("opacity");
    QTest::newRow("the message shown goes at once") << "Could not save a.png: full" << QString() << 0.0;
    QTest::newRow("another message stays") << "Could not save b.png: full"
                                           << "Could not save a.png: full" << 1.0;
}

void TestLoaderItem::withdrawnMessage()
{
    QFETCH(QString, withdrawn);
    QFETCH(QString, line);
    QFETCH(qreal, opacity);
    Stage s;
    s.item->displayMessage("Could not save a.png: full");
    QCOMPARE(s.item->opacity(), 1.0);
    s.item->withdrawMessage(withdrawn);
    QCOMPARE(s.item->line(), line);
    QCOMPARE(s.item->opacity(), opacity);
}

void TestLoaderItem::emptySize()
{
    LoaderItem item(loaderPalette());
    QCOMPARE(item.boundingRect(), QRectF(0, 0, 24, 17));
}

void TestLoaderItem::folderBox_data()
{
    QTest::addColumn<bool>("fadeBetween");
    QTest::addColumn<int>("loads");
    QTest::addColumn<int>("left");
    QTest::newRow("four loads keep the box") << false << 4 << 1;
    QTest::newRow("the fifth load hides it") << false << 5 << 0;
    QTest::newRow("a load while the item fades drops it") << true << 2 << 0;
}

void TestLoaderItem::folderBox()
{
    QFETCH(bool, fadeBetween);
    QFETCH(int, loads);
    QFETCH(int, left);
    Stage s;
    s.item->onDirnameChanged("Photos");
    QCOMPARE(s.item->dirLoadsLeft(), 5);
    for (int i = 0; i < loads; ++i) {
        if (fadeBetween && i == loads - 1) {
            s.item->onLoadFinished();
            QTRY_VERIFY_WITH_TIMEOUT(s.item->opacity() < 1.0, 4000);
        }
        s.item->onLoadStarted(QStringLiteral("%1.jpg").arg(i));
    }
    QCOMPARE(s.item->dirLoadsLeft(), left);
}

void TestLoaderItem::emptyNameChangesNothing()
{
    Stage s;
    s.item->displayMessage("No permissions to read directory x");
    const QRectF box = s.item->boundingRect();
    s.item->onLoadStarted(QString());
    QCOMPARE(s.item->boundingRect(), box);
    QVERIFY(s.item->state() & LoaderItem::Italic);
    QTest::qWait(600);
    QVERIFY(!s.item->throbberItem());
    QCOMPARE(s.item->opacity(), 1.0);
}

void TestLoaderItem::placeInTarget_data()
{
    QTest::addColumn<QRectF>("target");
    QTest::newRow("a window of 800 x 600") << QRectF(0, 0, 800, 600);
    QTest::newRow("only the size of an offset rectangle counts") << QRectF(50, 70, 1280, 801);
}

void TestLoaderItem::placeInTarget()
{
    QFETCH(QRectF, target);
    LoaderItem item(loaderPalette());
    item.displayMessage("a message");
    item.setTargetRect(target);
    const QRectF b = item.boundingRect();
    QCOMPARE(item.pos(), QPointF(int(target.width() * 0.5 - b.width() * 0.5),
                                 int(target.height() - target.height() * 0.05 - b.height())));
}

void TestLoaderItem::keepsClearOf_data()
{
    QTest::addColumn<QRectF>("clear");
    QTest::addColumn<bool>("lifted");
    QTest::newRow("a box across the bottom centre lifts the boxes 5 px above it")
        << QRectF(290, 540, 550, 50) << true;
    QTest::newRow("a box that only reaches their row lifts them too") << QRectF(420, 575, 400, 15) << true;
    QTest::newRow("a box in the corner beside them leaves them") << QRectF(600, 540, 240, 50) << false;
    QTest::newRow("no box leaves them") << QRectF() << false;
}

void TestLoaderItem::keepsClearOf()
{
    QFETCH(QRectF, clear);
    QFETCH(bool, lifted);
    Stage s;
    s.item->setTargetRect(QRectF(0, 0, 850, 600));
    s.item->displayMessage("a message");
    s.item->onDirnameChanged("folder");
    const QRectF b = s.item->boundingRect();
    const QPointF rest(int(425 - b.width() * 0.5), int(600 - 600 * 0.05 - b.height()));
    QCOMPARE(s.item->pos(), rest);
    s.item->setClearOf(clear);
    if (lifted)
        QCOMPARE(s.item->pos(), QPointF(rest.x(), int(clear.top() - 5 - b.height())));
    else
        QCOMPARE(s.item->pos(), rest);
    QVERIFY(!s.item->sceneBoundingRect().intersects(clear));
    // A longer message keeps the boxes clear too.
    s.item->displayMessage("a message long enough to reach further to both sides");
    QVERIFY(!s.item->sceneBoundingRect().intersects(clear));
    s.item->setClearOf(QRectF());
    QCOMPARE(s.item->pos().y(), qreal(int(600 - 600 * 0.05 - s.item->boundingRect().height())));
}

void TestLoaderItem::turnsOncePer1700ms()
{
    Stage s;
    QVERIFY(s.startSlowLoad());
    QPropertyAnimation *turn = nullptr;
    for (QPropertyAnimation *a : s.item->findChildren<QPropertyAnimation *>()) {
        if (a->propertyName() == "throbberAngle")
            turn = a;
    }
    QVERIFY(turn);
    QCOMPARE(turn->duration(), 1700);
    QCOMPARE(turn->loopCount(), -1);
    QCOMPARE(turn->endValue().toDouble(), 360.0);
    QCOMPARE(turn->state(), QAbstractAnimation::Running);
    const qreal before = s.item->throbberAngle();
    QTRY_VERIFY(s.item->throbberAngle() != before);
    s.item->onLoadFinished();
    QCOMPARE(turn->state(), QAbstractAnimation::Stopped);
}

void TestLoaderItem::tintPerPalette()
{
    QGraphicsScene scene;
    auto *red = new LoaderItem(loaderPalette(QColor(255, 0, 0)));
    auto *green = new LoaderItem(loaderPalette(QColor(0, 255, 0)));
    scene.addItem(red);
    scene.addItem(green);
    for (LoaderItem *item : {red, green}) {
        item->onLoadStarted("a.jpg");
        item->supressThrobber(false);
    }
    QTRY_VERIFY_WITH_TIMEOUT(red->throbberItem() && green->throbberItem(), 2000);
    const QImage r = red->throbberItem()->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage g = green->throbberItem()->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    int reddish = 0;
    int greenish = 0;
    for (int y = 0; y < r.height(); ++y) {
        for (int x = 0; x < r.width(); ++x) {
            reddish += qRed(r.pixel(x, y)) > 150 && qGreen(r.pixel(x, y)) < 60;
            greenish += qGreen(g.pixel(x, y)) > 150 && qRed(g.pixel(x, y)) < 60;
        }
    }
    QVERIFY2(reddish > 10, qPrintable(QString::number(reddish)));
    QVERIFY2(greenish > 10, qPrintable(QString::number(greenish)));
}

void TestLoaderItem::textsArePlain()
{
    // Markup in a message or a folder name is drawn as written: wider than its rendering.
    LoaderItem plain(loaderPalette());
    LoaderItem marked(loaderPalette());
    plain.onDirnameChanged("x");
    marked.onDirnameChanged("<b>x</b>");
    QVERIFY(marked.boundingRect().width() > plain.boundingRect().width() + 20);
    plain.displayMessage("R");
    marked.displayMessage("<i>R</i>");
    QVERIFY(marked.boundingRect().width() > plain.boundingRect().width() + 20);
}

LUMO_HUD_TEST_MAIN(TestLoaderItem)
#include "tst_loaderitem.moc"
