#pragma once
// main() for the HUD's scene tests: Qt's high-DPI scaling stays off (the HUD draws icons at
// their natural size) and the resource font at a fixed pixel size is the application font, so
// pictures compare the same on every machine.
#include <QApplication>
#include <QFontDatabase>
#include <QtTest/QtTest>

namespace TestSupport {

inline void pinHudScaling()
{
    qputenv("QT_SCALE_FACTOR", "1");
    qputenv("QT_AUTO_SCREEN_SCALE_FACTOR", "0");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
}

// False when the font resource is missing.
inline bool useHudFont(int pixelSize = 15)
{
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/DejaVuSans.ttf"));
    if (id < 0)
        return false;
    QFont font(QFontDatabase::applicationFontFamilies(id).value(0));
    font.setPixelSize(pixelSize);
    QApplication::setFont(font);
    return true;
}

} // namespace TestSupport

#define LUMO_HUD_TEST_MAIN(TestObject)                                                                       \
    int main(int argc, char **argv)                                                                          \
    {                                                                                                        \
        TestSupport::pinHudScaling();                                                                        \
        QApplication app(argc, argv);                                                                        \
        if (!TestSupport::useHudFont())                                                                      \
            qWarning("the resource font :/DejaVuSans.ttf is missing");                                       \
        TestObject test;                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
