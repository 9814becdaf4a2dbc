// The program's own PNG files read without asking the image plug-ins: none of them is loaded.
#include "app/ResourcePng.h"

#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest/QtTest>

namespace {

// Image plug-ins this process has loaded, from its memory map.
bool imagePluginLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

} // namespace

class TestResourcePng : public QObject
{
    Q_OBJECT

private slots:
    // First, while this process has read no image yet.
    void readsWithoutThePlugins()
    {
        QVERIFY(!imagePluginLoaded());
        const QImage icon = ResourcePng::read(QStringLiteral(":/lu16.png"));
        QCOMPARE(icon.size(), QSize(16, 16));
        QVERIFY(!imagePluginLoaded());

        // The same pixels as a reader that finds the format itself, which asks the plug-ins.
        const QImage probed(QStringLiteral(":/lu16.png"));
        QCOMPARE(icon, probed);
        if (QImageReader::supportedImageFormats().contains("gif"))
            QVERIFY2(imagePluginLoaded(), "the check above would not see a loaded plug-in");
    }

    void missingOrNoPng()
    {
        QVERIFY(ResourcePng::read(QStringLiteral(":/no-such.png")).isNull());
        QTemporaryDir dir;
        const QString jpeg = dir.filePath(QStringLiteral("photo.png"));
        QImage(8, 8, QImage::Format_RGB32).save(jpeg, "JPEG");
        QVERIFY(ResourcePng::read(jpeg).isNull());
    }
};

QTEST_GUILESS_MAIN(TestResourcePng)
#include "tst_resourcepng.moc"
