// The automatic-crop rectangle of each mode for turned images, and the stored mode.
#include "app/Settings.h"
#include "crop/Autocrop.h"

#include <QtTest/QtTest>

Q_DECLARE_METATYPE(Autocrop)

class TestAutocrop : public QObject
{
    Q_OBJECT

private slots:
    void rectangleByMode_data();
    void rectangleByMode();
    void boundingBoxHoldsTheTurnedImage_data();
    void boundingBoxHoldsTheTurnedImage();
    void storedMode_data();
    void storedMode();
};

void TestAutocrop::rectangleByMode_data()
{
    QTest::addColumn<Autocrop>("mode");
    QTest::addColumn<QSize>("image");
    QTest::addColumn<double>("angle");
    QTest::addColumn<bool>("portrait");
    QTest::addColumn<QRect>("expected");
    QTest::addColumn<double>("zoom");

    QTest::newRow("max area at 30 degrees of 1001 x 601 is 600 x 346 about the centre")
        << Autocrop::MaxArea << QSize(1001, 601) << 30.0 << false << QRect(201, 128, 600, 346) << 1.0;
    QTest::newRow("max area at 0 degrees is the whole image")
        << Autocrop::MaxArea << QSize(400, 300) << 0.0 << false << QRect(0, 0, 400, 300) << 1.0;
    QTest::newRow("max area at 180 degrees is the whole image")
        << Autocrop::MaxArea << QSize(400, 300) << 180.0 << false << QRect(0, 0, 400, 300) << 1.0;
    QTest::newRow("max area at 90 degrees swaps width and height")
        << Autocrop::MaxArea << QSize(400, 300) << 90.0 << false << QRect(50, -50, 300, 400) << 1.0;
    QTest::newRow("max area at 270 degrees swaps width and height")
        << Autocrop::MaxArea << QSize(400, 300) << 270.0 << false << QRect(50, -50, 300, 400) << 1.0;
    QTest::newRow("a portrait image at 30 degrees gets a portrait max area")
        << Autocrop::MaxArea << QSize(601, 1001) << 30.0 << false << QRect(128, 201, 346, 600) << 1.0;
    QTest::newRow("preserve ratio, portrait, at 0 degrees of a landscape image keeps the full height")
        << Autocrop::PreserveRatio << QSize(400, 300) << 0.0 << true << QRect(88, 0, 225, 300) << 1.0;
    QTest::newRow("preserve ratio, landscape, at 0 degrees of a portrait image keeps the full width")
        << Autocrop::PreserveRatio << QSize(300, 400) << 0.0 << false << QRect(0, 88, 300, 225) << 1.0;
    QTest::newRow("preserve ratio, landscape, at 90 degrees of a landscape image")
        << Autocrop::PreserveRatio << QSize(400, 300) << 90.0 << false << QRect(50, 38, 300, 225) << 1.0;
    QTest::newRow("preserve size, landscape, at 90 degrees zooms by 4/3")
        << Autocrop::PreserveSize << QSize(400, 300) << 90.0 << false << QRect(0, 0, 400, 300) << 4.0 / 3;
    QTest::newRow("preserve size, landscape, at 0 degrees does not zoom")
        << Autocrop::PreserveSize << QSize(400, 300) << 0.0 << false << QRect(0, 0, 400, 300) << 1.0;
    QTest::newRow("preserve size, portrait, at 0 degrees of a landscape image")
        << Autocrop::PreserveSize << QSize(400, 300) << 0.0 << true << QRect(50, -50, 300, 400) << 4.0 / 3;
    QTest::newRow("a picture one pixel wide at 30 degrees keeps a pixel of max area")
        << Autocrop::MaxArea << QSize(1, 300) << 30.0 << false << QRect(0, 150, 1, 1) << 1.0;
    QTest::newRow("a picture one pixel high at 30 degrees keeps a pixel of its ratio")
        << Autocrop::PreserveRatio << QSize(300, 1) << 30.0 << false << QRect(150, 0, 1, 1) << 1.0;
    QTest::newRow("a mode above 4 gives the whole image")
        << Autocrop(7) << QSize(400, 300) << 30.0 << false << QRect(0, 0, 400, 300) << 1.0;
}

void TestAutocrop::rectangleByMode()
{
    QFETCH(Autocrop, mode);
    QFETCH(QSize, image);
    QFETCH(double, angle);
    QFETCH(bool, portrait);
    QFETCH(QRect, expected);
    QFETCH(double, zoom);
    const QPointF centre(image.width() * 0.5, image.height() * 0.5);
    double gotZoom = -1;
    QCOMPARE(autocropGeometry(mode, image, angle, portrait, centre, &gotZoom), expected);
    QVERIFY2(std::abs(gotZoom - zoom) < 1e-9, qPrintable(QString::number(gotZoom, 'g', 12)));
    // Without a place for the zoom the rectangle is the same.
    QCOMPARE(autocropGeometry(mode, image, angle, portrait, centre, nullptr), expected);
}

void TestAutocrop::boundingBoxHoldsTheTurnedImage_data()
{
    QTest::addColumn<Autocrop>("mode");
    QTest::addColumn<double>("angle");
    QTest::newRow("bounding box at 30 degrees") << Autocrop::BoundingBox << 30.0;
    QTest::newRow("bounding box at 135 degrees") << Autocrop::BoundingBox << 135.0;
    QTest::newRow("no mode chosen yet computes the bounding box") << Autocrop::None << 30.0;
}

void TestAutocrop::boundingBoxHoldsTheTurnedImage()
{
    QFETCH(Autocrop, mode);
    QFETCH(double, angle);
    const QSize image(400, 300);
    double zoom = -1;
    const QRect box = autocropGeometry(mode, image, angle, false, QPointF(200, 150), &zoom);
    QCOMPARE(zoom, 1.0);
    // The integer bounding rectangle of the four turned corners, larger than the image.
    QTransform turn;
    turn.translate(200, 150).rotate(angle).translate(-200, -150);
    const QRectF exact = turn.mapRect(QRectF(0, 0, 400, 300));
    QVERIFY2(box.width() > 400 && box.height() > 300,
             qPrintable(QString("%1 x %2").arg(box.width()).arg(box.height())));
    QVERIFY(std::abs(box.left() - exact.left()) <= 1 && std::abs(box.top() - exact.top()) <= 1);
    QVERIFY(std::abs(box.width() - exact.width()) <= 2 && std::abs(box.height() - exact.height()) <= 2);
}

void TestAutocrop::storedMode_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("mode");
    QTest::newRow("a missing key gives max area") << QVariant() << int(Autocrop::MaxArea);
    QTest::newRow("0 gives max area") << QVariant(0u) << int(Autocrop::MaxArea);
    QTest::newRow("3 gives preserve size") << QVariant(3u) << int(Autocrop::PreserveSize);
    QTest::newRow("4 gives the bounding box") << QVariant(4u) << int(Autocrop::BoundingBox);
}

void TestAutocrop::storedMode()
{
    QFETCH(QVariant, stored);
    QFETCH(int, mode);
    {
        SettingsClass settings;
        settings.remove(QStringLiteral("CropPreset"));
        if (stored.isValid())
            settings.setValue(QStringLiteral("CropPreset/autocrop"), stored);
    }
    QCOMPARE(readAutocropSetting(), mode);
}

QTEST_GUILESS_MAIN(TestAutocrop)
#include "tst_autocrop.moc"
