// The defaults of the file and folder dialogs; the dialogs themselves are never opened here.
#include "app/FileDialogs.h"
#include "app/ImageFormats.h"

#include <QDir>
#include <QStandardPaths>
#include <QtTest/QtTest>

class TestFileDialogs : public QObject
{
    Q_OBJECT

private slots:
    void filter_data()
    {
        QTest::addColumn<QStringList>("extensions");
        QTest::addColumn<QString>("filter");
        QTest::newRow("two") << QStringList{"bmp", "png"} << "Images (*.bmp *.png)";
        QTest::newRow("repeats stay") << QStringList{"tif", "tiff", "tif"} << "Images (*.tif *.tiff *.tif)";
        QTest::newRow("none") << QStringList() << "Images ()";
    }
    void filter()
    {
        QFETCH(QStringList, extensions);
        QFETCH(QString, filter);
        QCOMPARE(FileDialogs::imagesFilter(extensions), filter);
    }

    // The image dialogs offer every FreeImage extension, in FreeImage's order.
    void filterOfFreeImageFormats()
    {
        const QStringList all = FI::allExtensions();
        QVERIFY(all.contains("jpg") && all.contains("png") && all.contains("rgba"));
        const QString filter = FileDialogs::imagesFilter(all);
        QVERIFY(filter.startsWith("Images (*." + all.first() + " *."));
        QCOMPARE(filter.count("*."), all.size());
        QVERIFY(filter.indexOf("*.bmp ") < filter.indexOf("*.jpg "));
    }

    void titles()
    {
        QCOMPARE(FileDialogs::imageTitle(QString()), QString("Select Image"));
        QCOMPARE(FileDialogs::folderTitle(QString()), QString("Select Folder"));
        QCOMPARE(FileDialogs::imageTitle("Pick a background"), QString("Pick a background"));
        QCOMPARE(FileDialogs::folderTitle("Move to"), QString("Move to"));
    }

    void startFolder()
    {
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        QVERIFY(!pictures.isEmpty());
        QCOMPARE(FileDialogs::startFolderOrPictures(QString()), pictures);
        QCOMPARE(FileDialogs::startFolderOrPictures("/some/where"), QString("/some/where"));
    }
};

QTEST_GUILESS_MAIN(TestFileDialogs)
#include "tst_filedialogs.moc"
