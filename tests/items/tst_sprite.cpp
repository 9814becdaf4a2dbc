// Sprites: clicks and checked flips through the scene's events, the look drawn for each state
// (pixels against the icon's own), hover cursors on the view, the turning origin, and action
// sprites that follow their action's and parent's enabled state.
#include "items/AlphaIconEngine.h"
#include "items/Sprite.h"
#include "tests/support/HudTest.h"
#include "tests/support/SceneEvents.h"

#include <QAction>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>

namespace {

const QColor tint(200, 120, 40);

QIcon shadedIcon()
{
    return QIcon(AlphaIconEngine::shadedFromPath(":/alphas/arrMenuOpt.png", tint)); // 13 x 13
}

class Probe : public Sprite
{
public:
    explicit Probe(QGraphicsItem *parent, bool checkable)
        : Sprite(parent, checkable)
    {
        changed = [this] { ++changes; };
    }
    int changes = 0;
    QList<bool> checkedAtClick;

protected:
    void onClicked() override { checkedAtClick << bool(flags & Checked); }
};

// The sprite alone in a transparent picture of its own size.
QImage render(QGraphicsScene &scene, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    scene.render(&p, QRectF(QPointF(), QSizeF(size)), QRectF(QPointF(), QSizeF(size)));
    p.end();
    return image;
}

QImage pixmapImage(const QIcon &icon, QIcon::Mode mode, QIcon::State state)
{
    QImage image(13, 13, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.drawPixmap(0, 0, icon.pixmap(QSize(13, 13), mode, state));
    p.end();
    return image;
}

} // namespace

class TestSprite : public QObject
{
    Q_OBJECT

private slots:
    void nullIcon();
    void events_data();
    void events();
    void looks_data();
    void looks();
    void cursors_data();
    void cursors();
    void withoutAView();
    void turnsAboutItsWholePixelCentre();
    void actionSprite_data();
    void actionSprite();
};

void TestSprite::nullIcon()
{
    Sprite sprite(nullptr);
    QCOMPARE(sprite.boundingRect(), QRectF(0, 0, -1, -1));
    QCOMPARE(sprite.iconSize(), QSize(-1, -1));
    sprite.setSize(QSize(8, 6));
    QCOMPARE(sprite.boundingRect(), QRectF(0, 0, 8, 6));
    QImage image(8, 6, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    sprite.paint(&p, nullptr, nullptr);
    p.end();
    QImage blank(8, 6, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);
    QCOMPARE(image, blank);
}

void TestSprite::events_data()
{
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("flags"); // without the stale bit
    QTest::addColumn<QList<bool>>("checkedAtClick");
    QTest::addColumn<int>("changes");

    const int H = Sprite::Hovered;
    const int C = Sprite::Checked;
    const int K = Sprite::Checkable;
    QTest::newRow("a click on a plain sprite")
        << false << QStringList{"enter", "press", "release"} << H << QList<bool>{false} << 3;
    QTest::newRow("a checkable sprite flips after onClicked saw the old state")
        << true << QStringList{"enter", "press", "release"} << (H | C | K) << QList<bool>{false} << 4;
    QTest::newRow("the second click sees checked and clears it")
        << true << QStringList{"enter", "press", "release", "press", "release"} << (H | K)
        << QList<bool>{false, true} << 7;
    QTest::newRow("a second press changes nothing")
        << false << QStringList{"enter", "press", "press"} << (H | Sprite::Pressed) << QList<bool>() << 2;
    QTest::newRow("moving off before the release is no click")
        << true << QStringList{"enter", "press", "move-out", "release"} << K << QList<bool>() << 4;
    QTest::newRow("moving back on makes it a click again")
        << false << QStringList{"enter", "press", "move-out", "move-in", "release"} << H << QList<bool>{false}
        << 5;
    QTest::newRow("a release without a press only refreshes")
        << false << QStringList{"enter", "release"} << H << QList<bool>() << 2;
    QTest::newRow("hiding clears hovered")
        << false << QStringList{"enter", "hide"} << 0 << QList<bool>() << 2;
    QTest::newRow("leaving clears hovered")
        << false << QStringList{"enter", "leave"} << 0 << QList<bool>() << 2;
}

void TestSprite::events()
{
    QFETCH(bool, checkable);
    QFETCH(QStringList, steps);
    QFETCH(int, flags);
    QFETCH(QList<bool>, checkedAtClick);
    QFETCH(int, changes);

    QGraphicsScene scene;
    auto *sprite = new Probe(nullptr, checkable);
    sprite->icon = shadedIcon();
    scene.addItem(sprite);
    const QPointF in(6, 6);
    for (const QString &step : steps) {
        if (step == "enter")
            SceneEvents::hoverEnter(sprite, in);
        else if (step == "leave")
            SceneEvents::hoverLeave(sprite, in);
        else if (step == "press")
            SceneEvents::press(sprite, in);
        else if (step == "move-out")
            SceneEvents::move(sprite, QPointF(30, 6));
        else if (step == "move-in")
            SceneEvents::move(sprite, in);
        else if (step == "release")
            SceneEvents::release(sprite, in);
        else if (step == "hide")
            sprite->hide();
    }
    QCOMPARE(sprite->flags & ~Sprite::Stale, flags);
    QCOMPARE(sprite->checkedAtClick, checkedAtClick);
    QCOMPARE(sprite->changes, changes);
}

void TestSprite::looks_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("on");
    QTest::newRow("normal") << true << 0 << int(QIcon::Normal) << false;
    QTest::newRow("hovered is active") << true << int(Sprite::Hovered) << int(QIcon::Active) << false;
    QTest::newRow("pressed is selected")
        << true << int(Sprite::Hovered | Sprite::Pressed) << int(QIcon::Selected) << false;
    QTest::newRow("checked is the on state") << true << int(Sprite::Checked) << int(QIcon::Normal) << true;
    QTest::newRow("disabled even when hovered")
        << false << int(Sprite::Hovered) << int(QIcon::Disabled) << false;
    QTest::newRow("disabled even when pressed")
        << false << int(Sprite::Pressed | Sprite::Checked) << int(QIcon::Disabled) << true;
}

void TestSprite::looks()
{
    QFETCH(bool, enabled);
    QFETCH(int, flags);
    QFETCH(int, mode);
    QFETCH(bool, on);
    QGraphicsScene scene;
    auto *sprite = new Sprite(nullptr);
    sprite->icon = shadedIcon();
    scene.addItem(sprite);
    sprite->setEnabled(enabled);
    sprite->flags = quint8(flags);
    sprite->invalidate();
    QCOMPARE(sprite->iconSize(), QSize(13, 13));
    const QImage expected = pixmapImage(sprite->icon, QIcon::Mode(mode), on ? QIcon::On : QIcon::Off);
    QCOMPARE(render(scene, QSize(13, 13)), expected);
    // The look is kept until the next invalidate.
    sprite->flags = 0;
    QCOMPARE(render(scene, QSize(13, 13)), expected);
}

void TestSprite::cursors_data()
{
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<int>("viewCursor"); // -1: none set
    QTest::addColumn<int>("setTo");
    QTest::addColumn<int>("expected"); // -1: the view's cursor is unset
    QTest::newRow("the same shape as the sprite's leaves the view alone")
        << true << int(Qt::CrossCursor) << int(Qt::ArrowCursor) << int(Qt::CrossCursor);
    QTest::newRow("a new shape while hovered goes to the view")
        << true << -1 << int(Qt::SizeHorCursor) << int(Qt::SizeHorCursor);
    QTest::newRow("a new shape while not hovered waits for the hover")
        << false << int(Qt::CrossCursor) << int(Qt::SizeHorCursor) << int(Qt::CrossCursor);
}

void TestSprite::cursors()
{
    QFETCH(bool, hovered);
    QFETCH(int, viewCursor);
    QFETCH(int, setTo);
    QFETCH(int, expected);
    QGraphicsScene scene;
    QGraphicsView view(&scene);
    auto *sprite = new Sprite(nullptr);
    sprite->setSize(QSize(10, 10));
    scene.addItem(sprite);
    if (hovered)
        SceneEvents::hoverEnter(sprite, QPointF(5, 5));
    if (viewCursor >= 0)
        view.setCursor(Qt::CursorShape(viewCursor));
    sprite->setCursor(Qt::CursorShape(setTo));
    QCOMPARE(int(view.cursor().shape()), expected);
    QCOMPARE(int(sprite->cursor.shape()), setTo);
}

void TestSprite::withoutAView()
{
    Sprite loose(nullptr);
    loose.setCursor(Qt::SizeHorCursor);
    loose.unsetCursor();
    QGraphicsScene scene;
    auto *sprite = new Sprite(nullptr);
    sprite->setSize(QSize(10, 10));
    scene.addItem(sprite);
    SceneEvents::hoverEnter(sprite, QPointF(5, 5));
    sprite->setCursor(Qt::PointingHandCursor);
    SceneEvents::hoverLeave(sprite, QPointF(5, 5));
    sprite->unsetCursor();
    QCOMPARE(sprite->cursor.shape(), Qt::ArrowCursor);

    // With a view: the hover gives the cursor, the leave takes it back.
    QGraphicsView view(&scene);
    sprite->setCursor(Qt::SizeHorCursor);
    SceneEvents::hoverEnter(sprite, QPointF(5, 5));
    QCOMPARE(view.cursor().shape(), Qt::SizeHorCursor);
    SceneEvents::hoverLeave(sprite, QPointF(5, 5));
    QCOMPARE(view.cursor().shape(), Qt::ArrowCursor);
}

void TestSprite::turnsAboutItsWholePixelCentre()
{
    Sprite sprite(nullptr);
    sprite.setSize(QSize(15, 15));
    QCOMPARE(sprite.transformOriginPoint(), QPointF(7, 7));
    sprite.setSize(QSize(10, 4));
    QCOMPARE(sprite.transformOriginPoint(), QPointF(5, 2));
}

void TestSprite::actionSprite_data()
{
    QTest::addColumn<bool>("hasAction");
    QTest::addColumn<bool>("actionEnabled");
    QTest::addColumn<bool>("parentEnabled");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("an enabled action under an enabled parent") << true << true << true << true;
    QTest::newRow("a disabled action") << true << false << true << false;
    QTest::newRow("a disabled parent") << true << true << false << false;
    QTest::newRow("no action") << false << true << true << false;
}

void TestSprite::actionSprite()
{
    QFETCH(bool, hasAction);
    QFETCH(bool, actionEnabled);
    QFETCH(bool, parentEnabled);
    QFETCH(bool, enabled);
    QGraphicsScene scene;
    auto *parent = new QGraphicsRectItem(0, 0, 50, 50);
    scene.addItem(parent);
    auto *sprite = new ActionSprite(parent);
    QAction action(shadedIcon(), QStringLiteral("Go"), nullptr);
    action.setToolTip(QStringLiteral("Go <b>on</b>"));
    QSignalSpy triggered(&action, &QAction::triggered);

    sprite->setAction(&action);
    QVERIFY(sprite->isEnabled());
    action.setEnabled(actionEnabled);
    parent->setEnabled(parentEnabled);
    sprite->setAction(hasAction ? &action : nullptr);
    QCOMPARE(sprite->isEnabled(), enabled);
    QCOMPARE(sprite->acceptedMouseButtons(), enabled ? Qt::MouseButtons(Qt::LeftButton) : Qt::NoButton);
    QCOMPARE(sprite->toolTip(), hasAction ? action.toolTip() : QString());
    QCOMPARE(sprite->icon.isNull(), !hasAction);

    // A click triggers only an enabled action (the scene never delivers to a disabled item).
    SceneEvents::hoverEnter(sprite, QPointF(6, 6));
    SceneEvents::press(sprite, QPointF(6, 6));
    SceneEvents::release(sprite, QPointF(6, 6));
    QCOMPARE(triggered.count(), enabled ? 1 : 0);
}

LUMO_HUD_TEST_MAIN(TestSprite)
#include "tst_sprite.moc"
