// The logo button: its size and place per appearance, its pixels over the painted background,
// clicks, the highlight animation, its return to rest, the bare active flag and the tooltip gate.
#include "tests/gl/GLTestView.h"

#include "app/EventTypes.h"
#include "gl/LogoItemGL.h"
#include "tests/support/TestSupport.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>

namespace {

const QRgb sceneGrey = qRgb(48, 48, 48);

QImage resourceImage(const QString &path)
{
    return QImage(path).convertToFormat(QImage::Format_ARGB32);
}

// Non-premultiplied "over" with an extra opacity factor, as the GL layer blends.
void blend(QImage &frame, const QImage &layer, QPoint at, double opacity)
{
    for (int y = 0; y < layer.height(); ++y) {
        for (int x = 0; x < layer.width(); ++x) {
            const QRgb s = layer.pixel(x, y);
            const QRgb d = frame.pixel(at.x() + x, at.y() + y);
            const double a = qAlpha(s) / 255.0 * opacity;
            auto mix = [a](int src, int dst) { return int(std::lround(src * a + dst * (1 - a))); };
            frame.setPixel(at.x() + x, at.y() + y,
                           qRgb(mix(qRed(s), qRed(d)), mix(qGreen(s), qGreen(d)), mix(qBlue(s), qBlue(d))));
        }
    }
}

// What the item at its size should show over the scene grey.
QImage expectedLogo(LogoType type, QSize size, const QColor &bgCol, double strength)
{
    QImage frame(size, QImage::Format_RGB32);
    frame.fill(sceneGrey);
    QImage background(size, QImage::Format_ARGB32);
    background.fill(Qt::transparent);
    if (type != LogoSmall) {
        QPainter painter(&background);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(bgCol);
        const QRectF shape = type == LogoLarge ? QRectF(QPointF(0, 0), QSizeF(size))
                                               : QRectF(4, 5, size.width() - 7, size.height() - 8);
        painter.drawRoundedRect(shape, 5, 5, Qt::AbsoluteSize);
    }
    blend(frame, background, QPoint(0, 0), 1.0);

    const bool large = type == LogoLarge;
    const QImage normal = resourceImage(large ? ":/lumo.png" : ":/lu32-logo.png");
    const QImage active = resourceImage(large ? ":/lumoOn.png" : ":/lu32.png");
    const QPoint at((size.width() - active.width()) / 2, (size.height() - active.height()) / 2);
    blend(frame, normal, at, 0.5 * (1 - strength));
    if (strength > 0)
        blend(frame, active, at, strength);
    return frame;
}

using TestSupport::describe;

QMouseEvent mouseEvent(QEvent::Type type, QPointF at)
{
    return QMouseEvent(type, at, Qt::LeftButton,
                       type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
}

// A view with a logo whose type is set before it joins the scene.
struct LogoFixture
{
    explicit LogoFixture(LogoType type, QSize viewport = QSize(400, 300))
        : view(viewport)
    {
        logo.setType(type);
    }
    bool start()
    {
        if (!view.start())
            return false;
        view.graphicsScene->addItemGL(&logo);
        return true;
    }
    ~LogoFixture()
    {
        view.graphicsScene->removeItemGL(&logo);
        view.makeCurrent();
        logo.releaseGL();
    }

    GLTestView view;
    LogoItemGL logo;
};

} // namespace

class TestLogoItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sizeAndPlaceByType_data();
    void sizeAndPlaceByType();
    void noLogoStaysHidden();
    void pixelsAreTheImagesOverTheBackground_data();
    void pixelsAreTheImagesOverTheBackground();
    void newColourRepaintsTheBackground();
    void clicksOnlyOnAReleaseInsideWhileActive();
    void activationRisesAndFalls();
    void activationUnderTheMouseGoesToFull();
    void hoverBrightensAndIgnoresAReturnWhileFalling();
    void activateDuringDeactivationEndsActive();
    void tooltipOnlyWhileActive();
    void animateToRestLowersTheHighlightOnly();
    void setActiveFlag_data();
    void setActiveFlag();
};

void TestLogoItem::initTestCase()
{
    // Away from every view the tests open.
    QCursor::setPos(1900, 1060);
}

void TestLogoItem::sizeAndPlaceByType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QRectF>("target");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPointF>("pos");
    const QRectF scene(0, 0, 1000, 700);
    QTest::newRow("large") << int(LogoLarge) << scene << QSize(102, 126) << QPointF(449, 287);
    QTest::newRow("small inset") << int(LogoSmallInset) << scene << QSize(50, 50) << QPointF(475, 325);
    QTest::newRow("small") << int(LogoSmall) << scene << QSize(50, 50) << QPointF(475, 325);
    QTest::newRow("target's origin ignored")
        << int(LogoSmallInset) << QRectF(100, 100, 1000, 700) << QSize(50, 50) << QPointF(475, 325);
    QTest::newRow("odd target") << int(LogoLarge) << QRectF(0, 0, 401, 301) << QSize(102, 126)
                                << QPointF(149, 87);
}

void TestLogoItem::sizeAndPlaceByType()
{
    QFETCH(int, type);
    QFETCH(QRectF, target);
    QFETCH(QSize, size);
    QFETCH(QPointF, pos);
    LogoFixture f{LogoType(type), QSize(1000, 700)};
    QVERIFY(f.start());
    QCOMPARE(f.logo.size, size);
    // Joining the scene centres it in the scene rectangle.
    QCOMPARE(f.logo.pos, QPointF(500 - size.width() / 2, 350 - size.height() / 2));
    f.logo.setTargetRect(target);
    QCOMPARE(f.logo.pos, pos);
}

void TestLogoItem::noLogoStaysHidden()
{
    LogoFixture f(LogoLarge);
    QVERIFY(f.start());
    f.logo.setType(LogoNone);
    QVERIFY(!f.logo.visible);
    f.logo.setVisible(true);
    QVERIFY(!f.logo.visible);
    QCOMPARE(f.view.grabFrame().pixel(200, 150), sceneGrey);

    // Another type loads its images but stays hidden until it is shown.
    f.logo.setType(LogoSmall);
    QCOMPARE(f.logo.size, QSize(50, 50));
    QVERIFY(!f.logo.visible);
    f.logo.setHidden(false);
    QVERIFY(f.logo.visible);
}

void TestLogoItem::pixelsAreTheImagesOverTheBackground_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("strength");
    QTest::newRow("large, inactive") << int(LogoLarge) << 0.0;
    QTest::newRow("large, active") << int(LogoLarge) << 0.5;
    QTest::newRow("large, hovered") << int(LogoLarge) << 1.0;
    QTest::newRow("small inset, inactive") << int(LogoSmallInset) << 0.0;
    QTest::newRow("small inset, hovered") << int(LogoSmallInset) << 1.0;
    QTest::newRow("small, active") << int(LogoSmall) << 0.5;
}

void TestLogoItem::pixelsAreTheImagesOverTheBackground()
{
    QFETCH(int, type);
    QFETCH(double, strength);
    LogoFixture f{LogoType(type)};
    const QColor bgCol(20, 90, 160);
    f.logo.setBgCol(bgCol);
    QVERIFY(f.start());
    f.logo.setActiveStrength(strength);

    const QImage frame = f.view.grabFrame();
    const QPoint origin = f.logo.pos.toPoint();
    const QImage expected = expectedLogo(LogoType(type), f.logo.size, bgCol, strength);
    for (int y = -2; y < expected.height() + 2; ++y) {
        for (int x = -2; x < expected.width() + 2; ++x) {
            const bool inside = expected.rect().contains(x, y);
            const QRgb want = inside ? expected.pixel(x, y) : sceneGrey;
            const QRgb got = frame.pixel(origin + QPoint(x, y));
            const bool close = std::abs(qRed(got) - qRed(want)) <= 2 &&
                               std::abs(qGreen(got) - qGreen(want)) <= 2 &&
                               std::abs(qBlue(got) - qBlue(want)) <= 2;
            if (!close)
                QFAIL(qPrintable(QStringLiteral("item pixel (%1, %2) is %3, expected %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(describe(got), describe(want))));
        }
    }
}

void TestLogoItem::newColourRepaintsTheBackground()
{
    LogoFixture f(LogoLarge);
    QVERIFY(f.start());
    // Inside the rounded background, clear of the logo's artwork.
    const QPoint probe = f.logo.pos.toPoint() + QPoint(3, 60);
    f.logo.setBgCol(QColor(200, 0, 0));
    QCOMPARE(describe(f.view.grabFrame().pixel(probe)), describe(qRgb(200, 0, 0)));
    f.logo.setBgCol(QColor(0, 150, 0));
    QCOMPARE(describe(f.view.grabFrame().pixel(probe)), describe(qRgb(0, 150, 0)));
}

void TestLogoItem::clicksOnlyOnAReleaseInsideWhileActive()
{
    LogoFixture f(LogoSmallInset);
    QVERIFY(f.start());
    QSignalSpy clicks(&f.logo, &LogoItemGL::clicked);

    QMouseEvent press = mouseEvent(QEvent::MouseButtonPress, QPointF(25, 25));
    f.logo.mousePressEvent(&press);
    QVERIFY(!press.isAccepted());
    QMouseEvent release = mouseEvent(QEvent::MouseButtonRelease, QPointF(25, 25));
    f.logo.mouseReleaseEvent(&release);
    QCOMPARE(clicks.count(), 0);

    f.logo.setActive(true);
    press = mouseEvent(QEvent::MouseButtonPress, QPointF(25, 25));
    f.logo.mousePressEvent(&press);
    QVERIFY(press.isAccepted());
    QMouseEvent outside = mouseEvent(QEvent::MouseButtonRelease, QPointF(60, 25));
    f.logo.mouseReleaseEvent(&outside);
    QCOMPARE(clicks.count(), 0);
    QMouseEvent inside = mouseEvent(QEvent::MouseButtonRelease, QPointF(49, 0));
    f.logo.mouseReleaseEvent(&inside);
    QCOMPARE(clicks.count(), 1);
}

void TestLogoItem::activationRisesAndFalls()
{
    LogoFixture f(LogoLarge);
    QVERIFY(f.start());
    f.logo.setActive(true);
    QVERIFY(f.logo.isActive());
    QTRY_COMPARE(f.logo.activeStrength(), 0.5);

    f.logo.setActive(false);
    QVERIFY(f.logo.isActive()); // until the fade-out ends
    QTRY_VERIFY(!f.logo.isActive());
    QCOMPARE(f.logo.activeStrength(), 0.0);
}

void TestLogoItem::activationUnderTheMouseGoesToFull()
{
    LogoFixture f(LogoLarge);
    QVERIFY(f.start());
    const QPoint centre = f.view.viewport()->mapToGlobal(f.view.mapFromScene(f.logo.pos + QPointF(51, 63)));
    QCursor::setPos(centre);
    QTRY_COMPARE(QCursor::pos(), centre);
    f.logo.setActive(true);
    QTRY_COMPARE(f.logo.activeStrength(), 1.0);
    QCursor::setPos(1900, 1060);
}

void TestLogoItem::hoverBrightensAndIgnoresAReturnWhileFalling()
{
    LogoFixture f(LogoLarge);
    QVERIFY(f.start());
    QMouseEvent move = mouseEvent(QEvent::MouseMove, QPointF(50, 50));

    // Inactive: hover does nothing.
    f.logo.hoverEnterEvent(&move);
    QTest::qWait(200);
    QCOMPARE(f.logo.activeStrength(), 0.0);

    f.logo.setActive(true);
    QTRY_COMPARE(f.logo.activeStrength(), 0.5);
    f.logo.hoverEnterEvent(&move);
    QCOMPARE(f.view.cursor().shape(), Qt::PointingHandCursor);
    QTRY_COMPARE(f.logo.activeStrength(), 1.0);

    // A return right after leaving does not interrupt the fall back to rest.
    f.logo.hoverLeaveEvent();
    f.logo.hoverEnterEvent(&move);
    QTRY_COMPARE(f.logo.activeStrength(), 0.5);
    QTest::qWait(200);
    QCOMPARE(f.logo.activeStrength(), 0.5);
    QVERIFY(f.logo.isActive());
}

void TestLogoItem::activateDuringDeactivationEndsActive()
{
    LogoFixture f(LogoLarge);
    QVERIFY(f.start());
    f.logo.setActive(true);
    QTRY_COMPARE(f.logo.activeStrength(), 0.5);
    f.logo.setActive(false);
    QTest::qWait(50);
    f.logo.setActive(true);
    QTRY_COMPARE(f.logo.activeStrength(), 0.5);
    QTest::qWait(300);
    QVERIFY(f.logo.isActive());
    QCOMPARE(f.logo.activeStrength(), 0.5);
}

void TestLogoItem::tooltipOnlyWhileActive()
{
    LogoFixture f(LogoLarge);
    QVERIFY(f.start());
    QHelpEvent tip(EventTypes::toolTip(), QPoint(5, 5), QPoint(5, 5));
    QVERIFY(!f.logo.event(&tip));
    f.logo.setActive(true);
    QVERIFY(f.logo.event(&tip));
}

void TestLogoItem::animateToRestLowersTheHighlightOnly()
{
    LogoFixture f(LogoLarge);
    QVERIFY(f.start());
    auto *animation = f.logo.findChild<QPropertyAnimation *>();
    QVERIFY(animation);

    // Inactive: nothing starts.
    f.logo.animateToRest();
    QCOMPARE(animation->state(), QAbstractAnimation::Stopped);
    QCOMPARE(f.logo.activeStrength(), 0.0);

    f.logo.setActive(true);
    QMouseEvent move = mouseEvent(QEvent::MouseMove, QPointF(50, 50));
    f.logo.hoverEnterEvent(&move);
    QTRY_COMPARE(f.logo.activeStrength(), 1.0);
    f.logo.animateToRest();
    QTRY_COMPARE(f.logo.activeStrength(), 0.5);
    QVERIFY(f.logo.isActive());
    QCOMPARE(f.view.cursor().shape(), Qt::PointingHandCursor);
}

void TestLogoItem::setActiveFlag_data()
{
    QTest::addColumn<bool>("activeBefore");
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<qreal>("strength");
    QTest::newRow("setting an inactive logo's flag makes it a button at once, still dim")
        << false << true << true << 0.0;
    QTest::newRow("clearing an active logo's flag leaves its highlight") << true << false << true << 0.5;
    QTest::newRow("the flag it has already changes nothing") << true << true << false << 0.5;
}

void TestLogoItem::setActiveFlag()
{
    QFETCH(bool, activeBefore);
    QFETCH(bool, on);
    QFETCH(bool, changed);
    QFETCH(qreal, strength);
    LogoFixture f(LogoSmallInset);
    QVERIFY(f.start());
    auto *animation = f.logo.findChild<QPropertyAnimation *>();
    QVERIFY(animation);
    if (activeBefore) {
        f.logo.setActive(true);
        QTRY_COMPARE(animation->state(), QAbstractAnimation::Stopped);
    }

    QCOMPARE(f.logo.setActiveFlag(on), changed);
    QCOMPARE(f.logo.isActive(), on);
    QCOMPARE(animation->state(), QAbstractAnimation::Stopped);
    QCOMPARE(f.logo.activeStrength(), strength);
    // Presses and the tooltip follow the flag.
    QMouseEvent press = mouseEvent(QEvent::MouseButtonPress, QPointF(25, 25));
    f.logo.mousePressEvent(&press);
    QCOMPARE(press.isAccepted(), on);
    QHelpEvent tip(EventTypes::toolTip(), QPoint(5, 5), QPoint(5, 5));
    QCOMPARE(f.logo.event(&tip), on);
}

QTEST_MAIN(TestLogoItem)
#include "tst_logoitem.moc"
