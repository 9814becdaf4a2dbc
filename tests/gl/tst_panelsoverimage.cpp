// An edge panel in the main window's scene over a shown image, read back from the framebuffer:
// the closed top panel's shade band darkens the picture under its handle and its track line
// carries the panel's Window colour; opened, the shade is gone and the backdrop tints the
// picture (GL state left behind by the image would spoil QPainter's drawing).
#include "items/Edge.h"
#include "items/EdgePanel.h"
#include "items/FadeAnimation.h"
#include "tests/support/HudTest.h"
#include "tests/support/PanelStage.h"
#include "tests/support/PictureWindowStage.h"

#include <QPropertyAnimation>

namespace {

constexpr int Patience = TestSupport::WindowStage::patience;

using RedPicture::near;
const QRgb red = RedPicture::red;

} // namespace

class TestPanelsOverImage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::PictureWindowStage::startSettings(); }
    void cleanupTestCase() { TestSupport::PictureWindowStage::stopDatabase(); }
    void topPanelOverThePicture();
};

void TestPanelsOverImage::topPanelOverThePicture()
{
    TestSupport::PictureWindowStage stage;
    QVERIFY(stage.show());

    // The window's own panels stand aside: this test places a panel of its own.
    for (QGraphicsItem *item : stage.scene()->items())
        if (auto *own = dynamic_cast<EdgePanel *>(item))
            own->hide();
    auto grab = [&stage] { return stage.grab(); };
    QTRY_VERIFY_WITH_TIMEOUT(near(grab().pixel(400, 300), red, 8) && near(grab().pixel(400, 5), red, 8),
                             Patience);

    GraphicsScene *scene = stage.scene();
    auto *panel = new EdgePanel(Qt::AlignTop);
    panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    panel->setPalette(PanelStage::palette());
    PanelStage::fill(panel->contentPlane, new PanelStage::Block(QSizeF(100, 120)));
    const QRectF area = scene->sceneRect();
    panel->relayoutHandler = [panel, area] { PanelStage::layOut(area, panel, nullptr, nullptr); };
    panel->setZValue(100);
    scene->addItem(panel);
    PanelStage::layOut(area, panel, nullptr, nullptr);
    QTRY_COMPARE(panel->edge->boundingRect().size(), QSizeF(area.width(), 28));

    // The shade band: black at alpha 45 drawn at the handle's resting opacity 0.7.
    const qreal shade = 45.0 / 255 * 0.7;
    const QRgb shaded = qRgb(qRound(255 * (1 - shade)), 0, 0);
    const QImage closed = grab();
    QVERIFY2(near(closed.pixel(400, 4), shaded, 3), qPrintable(QColor(closed.pixel(400, 4)).name()));
    // The track line: the Window colour at half opacity over the shade.
    const QRgb line = closed.pixel(400, 10);
    QVERIFY2(qGreen(line) > 40 && qBlue(line) > 10, qPrintable(QColor(line).name()));
    QVERIFY(near(closed.pixel(400, 300), red, 8));

    panel->openPanel();
    finishAnimation(panel->slideAnimation);
    finishAnimation(panel->backdropFade);
    const QImage open = grab();
    QVERIFY2(near(open.pixel(400, 2), red, 8), qPrintable(QColor(open.pixel(400, 2)).name()));
    // The backdrop's gradient mixes the Window colour's green into the picture.
    const QRgb tinted = open.pixel(400, 40);
    QVERIFY2(qGreen(tinted) > 30, qPrintable(QColor(tinted).name()));
    QVERIFY(near(open.pixel(400, 300), red, 8));
}

LUMO_HUD_TEST_MAIN(TestPanelsOverImage)
#include "tst_panelsoverimage.moc"
