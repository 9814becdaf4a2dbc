// Button pairs: which action a click, a Shift click, a wheel turn or a release outside runs, the
// drawn halves and divider of each style, the full-opacity period over a faded panel, and a
// text change laying out the two-item box that holds the button.
#include "items/ButtonPair.h"
#include "items/HBox.h"
#include "tests/support/HudTest.h"
#include "tests/support/SceneEvents.h"

#include <QAction>
#include <QGraphicsLinearLayout>
#include <QGraphicsScene>
#include <QPainter>
#include <QSignalSpy>

namespace {

QPalette buttonPalette()
{
    QPalette p;
    p.setColor(QPalette::Button, QColor(40, 40, 40));
    p.setColor(QPalette::Dark, QColor(200, 30, 30));
    p.setColor(QPalette::Window, QColor(30, 200, 30));
    p.setColor(QPalette::ButtonText, QColor(220, 220, 220));
    return p;
}

// Opens the protected state for the checks.
class Pair : public ButtonPair
{
public:
    using ButtonPair::ButtonPair;
    using ButtonPair::split;
    void setSplit(double value) { split = value; }
};

// One pair of 100 x 24 in a scene, with a main, a second and an alternative action.
struct Stage
{
    QGraphicsScene scene{0, 0, 200, 100};
    Pair *pair;
    QAction main{"Main"};
    QAction second{"Second"};
    QAction alt{"Alternative"};
    QSignalSpy mains{&main, &QAction::triggered};
    QSignalSpy seconds{&second, &QAction::triggered};
    QSignalSpy alts{&alt, &QAction::triggered};

    explicit Stage(int style = 1)
        : pair(new Pair(style))
    {
        main.setText(QString());
        pair->setPalette(buttonPalette());
        pair->setAction(&main);
        pair->setSecondAction(&second);
        pair->setAltAction(&alt);
        scene.addItem(pair);
        pair->setGeometry(QRectF(0, 0, pair->preferredWidth(), 24));
    }
    QString counts() const
    {
        return QString("%1 %2 %3").arg(mains.count()).arg(seconds.count()).arg(alts.count());
    }
    QImage render()
    {
        QImage image(200, 24, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter p(&image);
        scene.render(&p, QRectF(0, 0, 200, 24), QRectF(0, 0, 200, 24));
        return image;
    }
};

// In a pair of style 1 (44 wide) and of style 0 (49 wide).
const QPointF mainPoint(10, 12);
const QPointF secondPoint(36, 12);

} // namespace

class TestButtonPair : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void clicks_data();
    void clicks();
    void disabledMainIsDrawnDisabled();
    void setActionTwiceAddsOnce();
    void wheel_data();
    void wheel();
    void styles_data();
    void styles();
    void showOverFade();
    void showOverFadeAtFullOpacity();
    void textChangeLaysTheBoxOut();
};

void TestButtonPair::construction()
{
    Pair pair(0);
    QCOMPARE(pair.split, pair.preferredWidth() / 2);
    pair.setGeometry(QRectF(0, 0, 49, 24));
    QCOMPARE(pair.split, 49.0 - 22 - 2);
}

void TestButtonPair::clicks_data()
{
    QTest::addColumn<bool>("withSecondPart");
    QTest::addColumn<bool>("withAlt");
    QTest::addColumn<QPointF>("press");
    QTest::addColumn<QPointF>("release");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("counts"); // main, second, alternative
    const int shift = Qt::ShiftModifier;
    QTest::newRow("a click on the main part runs the main action")
        << true << true << mainPoint << mainPoint << 0 << "1 0 0";
    QTest::newRow("a click on the second part runs the second action")
        << true << true << secondPoint << secondPoint << 0 << "0 1 0";
    QTest::newRow("Shift on the main part runs only the alternative")
        << true << true << mainPoint << mainPoint << shift << "0 0 1";
    QTest::newRow("Shift without an alternative runs nothing")
        << true << false << mainPoint << mainPoint << shift << "0 0 0";
    QTest::newRow("moving onto the second part while pressed runs the second action")
        << true << true << mainPoint << secondPoint << 0 << "0 1 0";
    QTest::newRow("a release outside runs nothing")
        << true << true << mainPoint << QPointF(150, 60) << 0 << "0 0 0";
    QTest::newRow("without a second part the second half is main too")
        << false << true << secondPoint << secondPoint << 0 << "1 0 0";
}

void TestButtonPair::clicks()
{
    QFETCH(bool, withSecondPart);
    QFETCH(bool, withAlt);
    QFETCH(QPointF, press);
    QFETCH(QPointF, release);
    QFETCH(int, modifiers);
    QFETCH(QString, counts);
    Stage s;
    if (!withSecondPart)
        s.pair->setSplit(-1);
    if (!withAlt)
        s.pair->setAltAction(nullptr);
    SceneEvents::press(&s.scene, press);
    SceneEvents::move(&s.scene, release, Qt::LeftButton);
    SceneEvents::release(&s.scene, release, Qt::LeftButton, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(s.counts(), counts);
}

void TestButtonPair::disabledMainIsDrawnDisabled()
{
    Stage s;
    s.main.setEnabled(false);
    SceneEvents::press(&s.scene, mainPoint);
    // Pressed on a disabled main part, the main half is not shown pressed.
    const QImage image = s.render();
    SceneEvents::release(&s.scene, mainPoint);
    QCOMPARE(s.counts(), "0 0 0");
    QCOMPARE(QColor(image.pixel(10, 12)), QColor(40, 40, 40));

    // The label is drawn darkened by 140.
    Stage t;
    t.main.setEnabled(false);
    t.pair->setText("MMMM");
    t.pair->setGeometry(QRectF(0, 0, t.pair->preferredWidth(), 24));
    const QImage label = t.render();
    // The brightest pixel of the label is the darkened text colour (antialiasing only dims).
    const int dim = qGray(QColor(220, 220, 220).darker(140).rgb());
    int brightest = 0;
    for (int x = 22; x < 80; ++x) {
        for (int y = 2; y < 22; ++y)
            brightest = std::max(brightest, qGray(label.pixel(x, y)));
    }
    QVERIFY2(brightest <= dim + 1 && brightest > dim - 25, qPrintable(QString::number(brightest)));
}

void TestButtonPair::setActionTwiceAddsOnce()
{
    Stage s;
    s.pair->setAction(&s.main);
    QCOMPARE(s.pair->actions().count(&s.main), 1);
    QCOMPARE(s.pair->actions().size(), 3);
}

void TestButtonPair::wheel_data()
{
    QTest::addColumn<int>("delta");
    QTest::addColumn<QString>("counts");
    QTest::newRow("up runs the main action") << 120 << "1 0 0";
    QTest::newRow("down runs the second action") << -120 << "0 1 0";
    QTest::newRow("delta 0 counts as down") << 0 << "0 1 0";
}

void TestButtonPair::wheel()
{
    QFETCH(int, delta);
    QFETCH(QString, counts);
    Stage s;
    QVERIFY(SceneEvents::wheel(s.pair, mainPoint, delta));
    QCOMPARE(s.counts(), counts);
}

void TestButtonPair::styles_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QPoint>("corner"); // outside the round shape, inside the square one
    QTest::newRow("round ends") << 0 << QPoint(1, 1);
    QTest::newRow("radius 3") << 1 << QPoint(0, 0);
    QTest::newRow("square corners") << 2 << QPoint(-1, -1);
}

void TestButtonPair::styles()
{
    QFETCH(int, style);
    QFETCH(QPoint, corner);
    Stage s(style);
    const QColor button(40, 40, 40);
    const QColor dark(200, 30, 30);
    const QColor window(30, 200, 30);

    const QImage resting = s.render();
    resting.save(QString("/tmp/hm/style%1.png").arg(style));
    QCOMPARE(QColor(resting.pixel(10, 12)), button);
    QCOMPARE(QColor(resting.pixel(36, 12)), button);
    if (corner.x() >= 0)
        QVERIFY(qGray(resting.pixel(corner)) < 10);
    else
        QCOMPARE(QColor(resting.pixel(0, 0)), button);
    if (style == 0) {
        // The gap between the halves shows what is behind.
        QCOMPARE(QColor(resting.pixel(23, 1)), QColor(Qt::black));
    } else {
        // The divider at trunc(split) + 0.5, inset 5, in the Window colour.
        const int x = 44 - 22;
        QCOMPARE(QColor(resting.pixel(x, 12)), window);
        QVERIFY(QColor(resting.pixel(x, 1)) != window);
    }

    SceneEvents::press(&s.scene, secondPoint);
    const QImage pressedSecond = s.render();
    QCOMPARE(QColor(pressedSecond.pixel(36, 12)), dark);
    QCOMPARE(QColor(pressedSecond.pixel(10, 12)), button);
    SceneEvents::release(&s.scene, secondPoint);

    SceneEvents::press(&s.scene, mainPoint);
    const QImage pressedMain = s.render();
    QCOMPARE(QColor(pressedMain.pixel(10, 12)), dark);
    QCOMPARE(QColor(pressedMain.pixel(36, 12)), button);
    SceneEvents::release(&s.scene, mainPoint);
}

void TestButtonPair::showOverFade()
{
    QGraphicsScene scene;
    auto *panel = new QGraphicsRectItem(0, 0, 200, 50);
    panel->setOpacity(0.3);
    scene.addItem(panel);
    auto *pair = new Pair(1, panel);
    pair->showOverFade();
    QVERIFY(pair->QGraphicsItem::flags() & QGraphicsItem::ItemIgnoresParentOpacity);
    QCOMPARE(pair->effectiveOpacity(), 1.0);
    QTest::qWait(1500);
    QCOMPARE(pair->effectiveOpacity(), 1.0);
    QTRY_VERIFY_WITH_TIMEOUT(!(pair->QGraphicsItem::flags() & QGraphicsItem::ItemIgnoresParentOpacity), 2000);
    QVERIFY(qAbs(pair->effectiveOpacity() - 0.3) < 1e-9);
    QCOMPARE(pair->opacity(), 1.0);
}

void TestButtonPair::showOverFadeAtFullOpacity()
{
    QGraphicsScene scene;
    auto *pair = new Pair(1);
    scene.addItem(pair);
    pair->showOverFade();
    QVERIFY(!(pair->QGraphicsItem::flags() & QGraphicsItem::ItemIgnoresParentOpacity));
}

void TestButtonPair::textChangeLaysTheBoxOut()
{
    QGraphicsScene scene;
    auto *panel = new QGraphicsWidget;
    auto *layout = new QGraphicsLinearLayout(Qt::Horizontal, panel);
    layout->setContentsMargins(0, 0, 0, 0);
    panel->setMinimumWidth(600);
    panel->setMaximumWidth(600);
    panel->setGeometry(QRectF(0, 0, 600, 24));
    scene.addItem(panel);
    auto *box = new HBox(0.5, false);
    layout->addItem(box);
    auto *first = new Pair(1);
    auto *second = new Pair(1);
    box->setFirstItem(first);
    box->setSecondItem(second);
    QApplication::processEvents();
    const qreal before = first->geometry().width();
    const qreal secondBefore = second->geometry().x();
    first->setText("A much longer label than before");
    QTRY_VERIFY2(first->geometry().width() > before + 50,
                 qPrintable(QString("%1 -> %2").arg(before).arg(first->geometry().width())));
    QVERIFY(second->geometry().x() > secondBefore + 50);
}

LUMO_HUD_TEST_MAIN(TestButtonPair)
#include "tst_buttonpair.moc"
