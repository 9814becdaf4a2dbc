// The background panel in a scene without GL: each control announces its own field, the copy
// and the link to the other mode, the swap of modes, the one closing, "linked" in the settings
// file, and the panel's place and size in the rendered scene.
#include "background/BgOptions.h"

#include "app/Settings.h"
#include "tests/background/BgPanelStage.h"
#include "tests/support/HudTest.h"

#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QVariantAnimation>

namespace {

const QColor sceneColour(48, 48, 48);

// The scene's background painted with QPainter: the colour of its setting, no GL.
class PaintedScene : public GraphicsScene
{
protected:
    void drawBackground(QPainter *painter, const QRectF &rect) override
    {
        painter->fillRect(rect, bgOpts().bgcol);
    }
};

enum Field { Colour, Image, Transparency, Gray, Tile, Anchor, Logo, FieldCount };

QVariant fieldOf(const BgOpts &o, int field)
{
    switch (field) {
    case Colour:
        return o.bgcol;
    case Image:
        return o.imagepath;
    case Transparency:
        return o.trasp;
    case Gray:
        return o.isgray;
    case Tile:
        return int(o.tileopts);
    case Anchor:
        return int(o.anchor);
    case Logo:
        return int(o.logotype);
    }
    return QVariant();
}

// The enumerations travel in their own types; the rows hold them as int.
QVariant plain(const QVariant &v)
{
    if (v.userType() == qMetaTypeId<TileOpts>())
        return int(v.value<TileOpts>());
    if (v.userType() == qMetaTypeId<LogoType>())
        return int(v.value<LogoType>());
    if (v.userType() == qMetaTypeId<Qt::Alignment>())
        return int(v.value<Qt::Alignment>());
    return v;
}

BgOpts editedStart()
{
    BgOpts o;
    o.imagepath = QStringLiteral("/pictures/old.png");
    o.tileopts = TileNone;
    return o;
}

BgOpts otherStart()
{
    BgOpts o;
    o.name = QStringLiteral("full");
    o.bgcol = QColor(0, 0, 90);
    o.logotype = LogoNone;
    return o;
}

// A panel at (100, 80) in an 800 x 600 scene, its dialogs answering with fixed values.
struct Stage
{
    explicit Stage(const BgOpts &edited = editedStart(), const BgOpts &other = otherStart(),
                   bool fullscreen = false)
    {
        scene.setSceneRect(0, 0, 800, 600);
        panel = new BgOptions(&scene, edited, other, fullscreen);
        panel->setPalette(BgPanelStage::hudPalette());
        panel->setPos(100, 80);
        panel->askColour = [this](const QColor &, QWidget *) { return colourAnswer; };
        panel->askImage = [this](QWidget *, const QString &) { return imageAnswer; };
    }
    ~Stage() { delete panel; }

    // The seven field signals, in Field order.
    QVector<QSignalSpy *> fieldSpies()
    {
        return {new QSignalSpy(panel.data(), &BgOptions::bgColChanged),
                new QSignalSpy(panel.data(), &BgOptions::imageChanged),
                new QSignalSpy(panel.data(), &BgOptions::transparencyChanged),
                new QSignalSpy(panel.data(), &BgOptions::grayChanged),
                new QSignalSpy(panel.data(), &BgOptions::tileOptsChanged),
                new QSignalSpy(panel.data(), &BgOptions::anchorChanged),
                new QSignalSpy(panel.data(), &BgOptions::logoTypeChanged)};
    }

    QImage render()
    {
        QImage image(800, 600, QImage::Format_RGB32);
        QPainter painter(&image);
        scene.render(&painter, QRectF(image.rect()), scene.sceneRect());
        return image;
    }

    PaintedScene scene;
    QPointer<BgOptions> panel;
    QColor colourAnswer = QColor(10, 200, 30, 128);
    QString imageAnswer = QStringLiteral("/pictures/wall.png");
};

bool linkedStored(QVariant *value)
{
    QSettings settings(settingsFilePath(), settingsFormat());
    *value = settings.value("background/linked");
    return settings.contains("background/linked");
}

} // namespace

Q_DECLARE_METATYPE(BgOptions::Control)

class TestBgOptions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void eachControlAnnouncesItsOwnField_data();
    void eachControlAnnouncesItsOwnField();
    void anEqualChoiceAnnouncesNothing();
    void copyMakesTheOtherModeEqual();
    void linkedChangesReachBothModes_data();
    void linkedChangesReachBothModes();
    void setFullscreenSwapsOnAChangeOfMode();
    void closeTwiceFadesOnceAndEndsOnce();
    void theCloseButtonCloses();
    void linkedIsStoredByDestroyOnly();
    void placeAndSizeAreWhatTheSceneShows();
    void typesTravelThroughQueuedConnections();
};

void TestBgOptions::init()
{
    SettingsClass settings;
    settings.remove("background/linked");
}

void TestBgOptions::eachControlAnnouncesItsOwnField_data()
{
    QTest::addColumn<BgOptions::Control>("control");
    QTest::addColumn<int>("index");
    QTest::addColumn<QPointF>("at"); // inside the control; (-1, -1) its middle
    QTest::addColumn<int>("field");
    QTest::addColumn<QVariant>("value");
    const QPointF middle(-1, -1);
    QTest::newRow("the colour button sets the dialog's colour with its alpha")
        << BgOptions::ColourButton << 0 << middle << int(Colour) << QVariant(QColor(10, 200, 30, 128));
    QTest::newRow("the image button sets the dialog's file")
        << BgOptions::ImageButton << 0 << middle << int(Image)
        << QVariant(QStringLiteral("/pictures/wall.png"));
    QTest::newRow("the clear button drops the image")
        << BgOptions::ClearImageButton << 0 << middle << int(Image) << QVariant(QString());
    QTest::newRow("the slider a quarter along sets a quarter opacity")
        << BgOptions::OpacitySlider << 0 << QPointF(50, 12) << int(Transparency) << QVariant(0.25);
    QTest::newRow("the slider at its right end sets full opacity")
        << BgOptions::OpacitySlider << 0 << QPointF(200, 12) << int(Transparency) << QVariant(1.0);
    QTest::newRow("the grey box turns grey on")
        << BgOptions::GrayCheck << 0 << middle << int(Gray) << QVariant(true);
    QTest::newRow("the tile cell tiles") << BgOptions::TileChoice << 1 << middle << int(Tile) << QVariant(1);
    QTest::newRow("the view cell covers the screen")
        << BgOptions::TileChoice << 3 << middle << int(Tile) << QVariant(3);
    QTest::newRow("the top left cell anchors top left")
        << BgOptions::AnchorChoice << 0 << middle << int(Anchor) << QVariant(0x21);
    QTest::newRow("the bottom cell anchors at the bottom middle")
        << BgOptions::AnchorChoice << 7 << middle << int(Anchor) << QVariant(0x40);
    QTest::newRow("the inset cell gives the small inset logo")
        << BgOptions::LogoChoice << 1 << middle << int(Logo) << QVariant(1);
    QTest::newRow("the none cell hides the logo")
        << BgOptions::LogoChoice << 3 << middle << int(Logo) << QVariant(3);
}

void TestBgOptions::eachControlAnnouncesItsOwnField()
{
    QFETCH(BgOptions::Control, control);
    QFETCH(int, index);
    QFETCH(QPointF, at);
    QFETCH(int, field);
    QFETCH(QVariant, value);
    Stage s;
    const QVector<QSignalSpy *> spies = s.fieldSpies();
    QSignalSpy whole(s.panel.data(), &BgOptions::bgOptsChanged);
    BgPanelStage::click(s.panel, control, index, at);
    // The dialogs run from the event loop.
    QTRY_COMPARE(spies[field]->count(), 1);
    QTest::qWait(20);
    for (int f = 0; f < FieldCount; ++f)
        QCOMPARE(spies[f]->count(), f == field ? 1 : 0);
    QCOMPARE(whole.count(), 0);
    QCOMPARE(plain(spies[field]->at(0).at(0)), value);
    QCOMPARE(fieldOf(s.panel->bgOpts(), field), value);
    // Not linked: the other mode keeps its value.
    QVERIFY(s.panel->otherModeOpts() == otherStart());
    qDeleteAll(spies);
}

void TestBgOptions::anEqualChoiceAnnouncesNothing()
{
    Stage s;
    const QVector<QSignalSpy *> spies = s.fieldSpies();
    s.colourAnswer = editedStart().bgcol;
    s.imageAnswer = QString(); // a cancelled dialog
    BgPanelStage::click(s.panel, BgOptions::ColourButton);
    BgPanelStage::click(s.panel, BgOptions::ImageButton);
    BgPanelStage::click(s.panel, BgOptions::TileChoice, 0);
    BgPanelStage::click(s.panel, BgOptions::AnchorChoice, 4);
    BgPanelStage::click(s.panel, BgOptions::LogoChoice, 0);
    BgPanelStage::click(s.panel, BgOptions::OpacitySlider, 0, QPointF(160, 12));
    QTest::qWait(50);
    for (QSignalSpy *spy : spies)
        QCOMPARE(spy->count(), 0);
    QVERIFY(s.panel->bgOpts() == editedStart());
    qDeleteAll(spies);
}

void TestBgOptions::copyMakesTheOtherModeEqual()
{
    Stage s;
    QSignalSpy whole(s.panel.data(), &BgOptions::bgOptsChanged);
    BgPanelStage::click(s.panel, BgOptions::CopyButton);
    QVERIFY(s.panel->otherModeOpts() == editedStart());
    QVERIFY(s.panel->bgOpts() == editedStart());
    QCOMPARE(whole.count(), 1);
    QVERIFY(whole.at(0).at(0).value<BgOpts>() == editedStart());
}

void TestBgOptions::linkedChangesReachBothModes_data()
{
    QTest::addColumn<bool>("linked");
    QTest::newRow("linked, a colour change reaches both") << true;
    QTest::newRow("not linked, the other mode keeps its colour") << false;
}

void TestBgOptions::linkedChangesReachBothModes()
{
    QFETCH(bool, linked);
    Stage s;
    QCOMPARE(s.panel->isLinked(), false);
    if (linked)
        BgPanelStage::click(s.panel, BgOptions::LinkedCheck);
    QCOMPARE(s.panel->isLinked(), linked);
    QSignalSpy colour(s.panel.data(), &BgOptions::bgColChanged);
    BgPanelStage::click(s.panel, BgOptions::ColourButton);
    QTRY_COMPARE(colour.count(), 1);
    QCOMPARE(s.panel->bgOpts().bgcol, s.colourAnswer);
    QCOMPARE(s.panel->otherModeOpts().bgcol, linked ? s.colourAnswer : otherStart().bgcol);
}

void TestBgOptions::setFullscreenSwapsOnAChangeOfMode()
{
    Stage s;
    QSignalSpy whole(s.panel.data(), &BgOptions::bgOptsChanged);
    QCOMPARE(s.panel->isFullscreen(), false);

    s.panel->setFullscreen(true);
    QVERIFY(s.panel->isFullscreen());
    QVERIFY(s.panel->bgOpts() == otherStart());
    QVERIFY(s.panel->otherModeOpts() == editedStart());
    QCOMPARE(whole.count(), 1);
    QVERIFY(whole.at(0).at(0).value<BgOpts>() == otherStart());

    s.panel->setFullscreen(true);
    QCOMPARE(whole.count(), 1);
    QVERIFY(s.panel->bgOpts() == otherStart());

    s.panel->setFullscreen(false);
    QVERIFY(!s.panel->isFullscreen());
    QVERIFY(s.panel->bgOpts() == editedStart());
    QVERIFY(s.panel->otherModeOpts() == otherStart());
    QCOMPARE(whole.count(), 2);
    QVERIFY(whole.at(1).at(0).value<BgOpts>() == editedStart());
}

void TestBgOptions::closeTwiceFadesOnceAndEndsOnce()
{
    Stage s;
    auto *fade = s.panel->findChild<QVariantAnimation *>();
    QVERIFY(fade);
    QCOMPARE(fade->duration(), 150);
    qRegisterMetaType<QAbstractAnimation::State>();
    QSignalSpy runs(fade, &QAbstractAnimation::stateChanged);
    QSignalSpy ended(s.panel.data(), &BgOptions::shutDownComplete);
    s.panel->close();
    s.panel->close();
    QTRY_VERIFY(s.panel.isNull());
    QCOMPARE(ended.count(), 1);
    int started = 0;
    for (const QList<QVariant> &change : qAsConst(runs))
        started += change.at(0).value<QAbstractAnimation::State>() == QAbstractAnimation::Running;
    QCOMPARE(started, 1);
}

void TestBgOptions::theCloseButtonCloses()
{
    Stage s;
    QSignalSpy ended(s.panel.data(), &BgOptions::shutDownComplete);
    BgPanelStage::click(s.panel, BgOptions::CloseButton);
    QTRY_VERIFY(s.panel.isNull());
    QCOMPARE(ended.count(), 1);
}

void TestBgOptions::linkedIsStoredByDestroyOnly()
{
    QVariant value;
    {
        Stage s;
        BgPanelStage::click(s.panel, BgOptions::LinkedCheck);
        QVERIFY(s.panel->isLinked());
        QVERIFY(!linkedStored(&value));
        s.panel->destroy();
        QVERIFY(linkedStored(&value));
        QCOMPARE(value.toBool(), true);
        QVERIFY(!s.panel->isVisible());
        QTRY_VERIFY(s.panel.isNull());
    }
    // The next panel starts linked.
    Stage next;
    QVERIFY(next.panel->isLinked());
}

void TestBgOptions::placeAndSizeAreWhatTheSceneShows()
{
    Stage s;
    s.panel->setPos(QPointF(120, 90));
    QCOMPARE(s.panel->pos(), QPointF(120, 90));
    QCOMPARE(s.panel->width(), qreal(BgOptions::panelSize().width()));
    QCOMPARE(s.panel->height(), qreal(BgOptions::panelSize().height()));
    const QImage image = s.render();
    const QRect box(QPoint(120, 90), BgOptions::panelSize());
    // Just outside each edge the scene; just inside, the panel's dark box.
    const QPoint outside[] = {{box.left() - 1, box.center().y()},
                              {box.right() + 1, box.center().y()},
                              {box.center().x(), box.top() - 1},
                              {box.center().x(), box.bottom() + 1}};
    for (const QPoint &p : outside)
        QCOMPARE(image.pixelColor(p), sceneColour);
    const QPoint inside[] = {{box.left() + 3, box.center().y()},
                             {box.right() - 3, box.center().y() + 40},
                             {box.center().x(), box.top() + 3},
                             {box.center().x(), box.bottom() - 3}};
    for (const QPoint &p : inside) {
        const QColor c = image.pixelColor(p);
        QVERIFY2(c.red() < 30 && c.blue() < 40, qPrintable(c.name()));
    }
}

void TestBgOptions::typesTravelThroughQueuedConnections()
{
    Stage s;
    for (const char *name : {"BgOpts", "TileOpts", "LogoType", "Qt::Alignment"})
        QVERIFY2(QMetaType::type(name) != QMetaType::UnknownType, name);
    QObject receiver;
    BgOpts got;
    Qt::Alignment anchor;
    connect(
        s.panel.data(), &BgOptions::bgOptsChanged, &receiver, [&got](const BgOpts &o) { got = o; },
        Qt::QueuedConnection);
    connect(
        s.panel.data(), &BgOptions::anchorChanged, &receiver, [&anchor](Qt::Alignment a) { anchor = a; },
        Qt::QueuedConnection);
    s.panel->setFullscreen(true);
    BgPanelStage::click(s.panel, BgOptions::AnchorChoice, 8);
    QTRY_VERIFY(got == otherStart());
    QTRY_COMPARE(int(anchor), 0x42);
}

LUMO_HUD_TEST_MAIN(TestBgOptions)
#include "tst_bgoptions.moc"
