// The background panel live over the GL scene, connected as the main window connects it: the
// framebuffer follows the colour, a tiled image at its anchor, the opacity and grey in the frame
// after each change, the logo follows its type, and the panel itself shows legibly over the
// scene (LUMO_SCREENSHOT names a PNG to keep the frame in).
#include "tests/gl/GLTestView.h"

#include "background/BgOptions.h"
#include "gl/LogoItemGL.h"
#include "tests/background/BgPanelStage.h"
#include "tests/support/HudTest.h"

#include <QCursor>
#include <QPointer>
#include <QSignalSpy>

#include <cmath>

namespace {

const QPoint panelPos(390, 10);

QRgb ramp(int x, int y)
{
    return qRgb(x * 2, y * 2, 128);
}

QRgb solid(int, int)
{
    return qRgb(200, 100, 50);
}

bool near(QRgb a, QRgb b, int tolerance = 2)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

QString describe(QRgb c)
{
    return QColor(c).name();
}

// Non-premultiplied "over" with the image's opacity, as the background program blends.
QRgb over(QRgb image, QRgb below, double opacity)
{
    auto mix = [opacity](int s, int d) { return int(std::lround(s * opacity + d * (1 - opacity))); };
    return qRgb(mix(qRed(image), qRed(below)), mix(qGreen(image), qGreen(below)),
                mix(qBlue(image), qBlue(below)));
}

QRgb luminance(QRgb c)
{
    const int g = int(std::lround(qRed(c) * 0.299 + qGreen(c) * 0.587 + qBlue(c) * 0.114));
    return qRgb(g, g, g);
}

// An 800 x 500 view with the logo and a panel at panelPos, wired as the window wires them; the
// dialogs answer with the fixture's colour and file.
struct Live
{
    explicit Live(const BgOpts &start)
        : view(QSize(800, 500))
    {
        logo.setType(start.logotype);
        logo.setBgCol(start.bgcol);
    }
    bool start(const BgOpts &opts)
    {
        if (!view.start())
            return false;
        GraphicsScene *scene = view.graphicsScene;
        scene->setBgOpts(opts);
        scene->addItemGL(&logo);
        panel = new BgOptions(scene, opts, BgOpts(), false);
        panel->setPalette(BgPanelStage::hudPalette());
        panel->setPos(panelPos);
        panel->askColour = [this](const QColor &, QWidget *) { return colourAnswer; };
        panel->askImage = [this](QWidget *, const QString &) { return imageAnswer; };
        BgPanelStage::connectLikeTheWindow(panel, scene, &logo);
        return true;
    }
    ~Live()
    {
        delete panel;
        view.graphicsScene->removeItemGL(&logo);
        view.makeCurrent();
        logo.releaseGL();
    }
    void click(BgOptions::Control control, int index = 0, QPointF at = QPointF(-1, -1))
    {
        BgPanelStage::click(panel, control, index, at);
    }

    GLTestView view;
    LogoItemGL logo;
    QPointer<BgOptions> panel;
    QColor colourAnswer;
    QString imageAnswer;
};

} // namespace

class TestBgOptionsGL : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void colourShowsInTheNextFrame();
    void tiledImageRepeatsFromTheTopLeft();
    void opacityAndGreyFollowTheShaders();
    void logoFollowsItsType();
    void panelIsLegibleOverTheScene();
};

void TestBgOptionsGL::initTestCase()
{
    // Away from every view the tests open.
    QCursor::setPos(1900, 1060);
}

void TestBgOptionsGL::colourShowsInTheNextFrame()
{
    BgOpts start;
    start.logotype = LogoNone;
    Live live(start);
    QVERIFY(live.start(start));
    QVERIFY(near(live.view.grabFrame().pixel(20, 20), qRgb(48, 48, 48)));
    live.colourAnswer = QColor(200, 40, 40);
    QSignalSpy colour(live.panel.data(), &BgOptions::bgColChanged);
    live.click(BgOptions::ColourButton);
    QTRY_COMPARE(colour.count(), 1);
    const QImage frame = live.view.grabFrame();
    for (const QPoint &p : {QPoint(20, 20), QPoint(200, 480), QPoint(790, 490)})
        QVERIFY2(near(frame.pixel(p), qRgb(200, 40, 40)), qPrintable(describe(frame.pixel(p))));
}

void TestBgOptionsGL::tiledImageRepeatsFromTheTopLeft()
{
    BgOpts start;
    start.logotype = LogoNone;
    start.tileopts = TileNone;
    start.trasp = 1.0;
    Live live(start);
    QVERIFY(live.start(start));
    live.imageAnswer = writeBitmap(makeBitmap(100, 100, ramp), "ramp.png");
    QVERIFY(!live.imageAnswer.isEmpty());
    QSignalSpy image(live.panel.data(), &BgOptions::imageChanged);
    live.click(BgOptions::ImageButton);
    QTRY_COMPARE(image.count(), 1);
    live.click(BgOptions::TileChoice, TileRepeat);
    live.click(BgOptions::AnchorChoice, 0);
    QCOMPARE(live.panel->bgOpts().tileopts, TileRepeat);
    QCOMPARE(int(live.panel->bgOpts().anchor), 0x21);
    QCOMPARE(live.view.graphicsScene->bgOpts().tileopts, TileRepeat);
    QCOMPARE(int(live.view.graphicsScene->bgOpts().anchor), 0x21);
    const QPoint points[] = {{0, 0}, {5, 7}, {99, 99}, {100, 0}, {105, 7}, {7, 105}, {250, 330}, {333, 480}};
    QTRY_VERIFY(near(live.view.grabFrame().pixel(5, 7), ramp(5, 7)));
    const QImage frame = live.view.grabFrame();
    for (const QPoint &p : points) {
        const QRgb want = ramp(p.x() % 100, p.y() % 100);
        QVERIFY2(near(frame.pixel(p), want), qPrintable(QString("(%1, %2): %3, not %4")
                                                            .arg(p.x())
                                                            .arg(p.y())
                                                            .arg(describe(frame.pixel(p)), describe(want))));
    }
}

void TestBgOptionsGL::opacityAndGreyFollowTheShaders()
{
    BgOpts start;
    start.logotype = LogoNone;
    start.trasp = 1.0;
    start.imagepath = writeBitmap(makeBitmap(100, 100, solid), "solid.png");
    Live live(start);
    QVERIFY(live.start(start));
    const QPoint at(40, 40);
    QTRY_VERIFY(near(live.view.grabFrame().pixel(at), solid(0, 0)));

    live.click(BgOptions::OpacitySlider, 0, QPointF(100, 12)); // half way
    QCOMPARE(live.panel->bgOpts().trasp, 0.5);
    QRgb want = over(solid(0, 0), qRgb(48, 48, 48), 0.5);
    QRgb got = live.view.grabFrame().pixel(at);
    QVERIFY2(near(got, want), qPrintable(describe(got) + " not " + describe(want)));

    live.click(BgOptions::GrayCheck);
    QVERIFY(live.panel->bgOpts().isgray);
    want = over(luminance(solid(0, 0)), qRgb(48, 48, 48), 0.5);
    got = live.view.grabFrame().pixel(at);
    QVERIFY2(near(got, want), qPrintable(describe(got) + " not " + describe(want)));
}

void TestBgOptionsGL::logoFollowsItsType()
{
    BgOpts start;
    Live live(start);
    QVERIFY(live.start(start));
    QCOMPARE(live.logo.size, QSize(102, 126));
    live.click(BgOptions::LogoChoice, LogoSmallInset);
    QCOMPARE(live.logo.size, QSize(50, 50));
    QVERIFY(live.logo.visible);
    live.click(BgOptions::LogoChoice, LogoNone);
    QVERIFY(!live.logo.visible);
}

void TestBgOptionsGL::panelIsLegibleOverTheScene()
{
    BgOpts start;
    start.logotype = LogoLarge;
    start.trasp = 1.0;
    start.anchor = Qt::AlignTop | Qt::AlignLeft;
    start.imagepath = writeBitmap(makeBitmap(100, 100, ramp), "ramp.png");
    Live live(start);
    QVERIFY(live.start(start));
    QTRY_VERIFY(near(live.view.grabFrame().pixel(5, 7), ramp(5, 7)));
    const QImage frame = live.view.grabFrame();
    const QString shot = qEnvironmentVariable("LUMO_SCREENSHOT");
    if (!shot.isEmpty())
        frame.save(shot);

    const QPalette hud = BgPanelStage::hudPalette();
    const QRgb text = hud.color(QPalette::WindowText).rgb();
    auto count = [&frame](const QRect &r, QRgb colour, int tolerance) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x)
                n += near(frame.pixel(x, y), colour, tolerance);
        }
        return n;
    };
    const QPoint origin = panelPos;
    // The title and a field label in the text colour, over the panel's dark box.
    const QRect title = QRect(12, 10, 200, 24).translated(origin);
    QVERIFY2(count(title, text, 30) > 60, qPrintable(QString::number(count(title, text, 30))));
    const QRect label = QRect(12, 108, 110, 24).translated(origin);
    QVERIFY2(count(label, text, 30) > 30, qPrintable(QString::number(count(label, text, 30))));
    // The checked tiling cell: the accent, with dark text on it.
    const QRect cell = BgOptions::controlRect(BgOptions::TileChoice, TileRepeat).translated(origin);
    const QRgb accent = hud.color(QPalette::Window).rgb();
    QVERIFY(count(cell, accent, 8) > cell.width() * cell.height() / 2);
    QVERIFY2(count(cell, qRgb(9, 9, 20), 40) > 10,
             qPrintable(QString::number(count(cell, qRgb(9, 9, 20), 40))));
    // The box darkens the picture under it but lets it show through.
    const QPoint inBox = origin + QPoint(250, 176);
    const QRgb under = ramp(inBox.x() % 100, inBox.y() % 100);
    const QRgb seen = frame.pixel(inBox);
    QVERIFY2(qGray(seen) < qGray(under) / 2 && qGray(seen) > 5, qPrintable(describe(seen)));
}

LUMO_HUD_TEST_MAIN(TestBgOptionsGL)
#include "tst_bgoptionsgl.moc"
