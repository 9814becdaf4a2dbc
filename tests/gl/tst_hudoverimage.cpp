// HUD items in the main window's scene over a shown image, read back from the framebuffer: a
// sprite and a resizable box's handle keep their tinted pixels after the GL items have drawn
// (GL state left behind, such as blending or a bound program, would spoil QPainter's drawing).
#include "items/HBox.h"
#include "items/IconFactory.h"
#include "items/Sprite.h"
#include "tests/support/HudTest.h"
#include "tests/support/PictureWindowStage.h"

#include <QGraphicsLinearLayout>
#include <QGraphicsWidget>
#include <QPainter>

#include <memory>

namespace {

constexpr int Patience = TestSupport::WindowStage::patience;

const QColor tint(240, 170, 60);
using RedPicture::near;
const QRgb red = RedPicture::red;

int countNear(const QImage &frame, const QRect &rect, QRgb colour)
{
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            n += near(frame.pixel(x, y), colour);
    }
    return n;
}

// A block that a box lays out, painted in one colour.
class Block : public QGraphicsWidget
{
public:
    explicit Block(const QColor &color)
        : color(color)
    {
        setPreferredSize(100, 40);
    }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        painter->fillRect(rect(), color);
    }
    QColor color;
};

} // namespace

class TestHudOverImage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::PictureWindowStage::startSettings(); }
    void cleanupTestCase() { TestSupport::PictureWindowStage::stopDatabase(); }
    void spriteAndHandleKeepTheirTints();
};

void TestHudOverImage::spriteAndHandleKeepTheirTints()
{
    TestSupport::PictureWindowStage stage;
    QVERIFY(stage.show());
    auto grab = [&stage] { return stage.grab(); };
    // The picture fills the window once fitted.
    QTRY_VERIFY_WITH_TIMEOUT(near(grab().pixel(400, 300), red, 8) && near(grab().pixel(60, 160), red, 8),
                             Patience);

    GraphicsScene *scene = stage.scene();
    auto *sprite = new Sprite(nullptr);
    sprite->icon = IconFactory::icon(IconKind::Fit, tint); // 20 x 18
    sprite->setPos(100, 200);
    scene->addItem(sprite);

    QPalette palette;
    palette.setColor(QPalette::Window, tint);
    auto *panel = new QGraphicsWidget;
    panel->setPalette(palette);
    auto *layout = new QGraphicsLinearLayout(Qt::Horizontal, panel);
    layout->setContentsMargins(0, 0, 0, 0);
    panel->setGeometry(QRectF(100, 300, 400, 40));
    scene->addItem(panel);
    auto *box = new HBox(-1, true);
    layout->addItem(box);
    box->setFirstItem(new Block(QColor(0, 0, 255)));
    box->setSecondItem(new Block(QColor(0, 255, 0)));
    QCOMPARE(box->handle.pos().x(), 270.0);

    const QImage frame = grab();
    const QRect spriteRect(100, 200, 20, 18);
    QVERIFY2(countNear(frame, spriteRect, tint.rgb()) >= 20,
             qPrintable(QString::number(countNear(frame, spriteRect, tint.rgb()))));
    // Where the mask is empty the picture shows through.
    QVERIFY(near(frame.pixel(100, 200), red, 8));
    const QRect handleRect(370, 300, 10, 40);
    QVERIFY2(countNear(frame, handleRect, tint.rgb()) >= 20,
             qPrintable(QString::number(countNear(frame, handleRect, tint.rgb()))));
    QVERIFY(near(frame.pixel(300, 320), qRgb(0, 0, 255)));
    QVERIFY(near(frame.pixel(450, 320), qRgb(0, 255, 0)));
    QVERIFY(near(frame.pixel(60, 160), red, 8));
}

LUMO_HUD_TEST_MAIN(TestHudOverImage)
#include "tst_hudoverimage.moc"
