// Filling a texture a slice at a time: the mipmap levels computed on the CPU, and a stepped fill
// that reads back like its image, samples only level 0 until every level is in, and can stop.
#include "tests/gl/GLTestView.h"

#include "app/FImage.h"
#include "gl/TextureFill.h"

#include <FreeImage.h>

#include <QtTest/QtTest>

#include <memory>

namespace {

// A 24-bit bitmap whose memory row r, column c holds (c, r, c + r), all modulo 256.
FImage pattern(int width, int height)
{
    FIBITMAP *dib = FreeImage_Allocate(width, height, 24);
    for (int r = 0; r < height; ++r) {
        BYTE *row = FreeImage_GetScanLine(dib, r);
        for (int c = 0; c < width; ++c) {
            row[3 * c] = BYTE(c);
            row[3 * c + 1] = BYTE(r);
            row[3 * c + 2] = BYTE(c + r);
        }
    }
    return FImage(dib);
}

QByteArray readLevel(GLuint texture, int level, QSize size)
{
    QByteArray pixels(size.width() * size.height() * 3, '\0');
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, level, GL_BGR, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return pixels;
}

QByteArray tight(const QByteArray &rows, QSize size)
{
    const int line = size.width() * 3;
    const int pitch = (line + 3) & ~3;
    QByteArray packed;
    for (int y = 0; y < size.height(); ++y)
        packed.append(rows.constData() + y * pitch, line);
    return packed;
}

} // namespace

class TestTextureFill : public QObject
{
    Q_OBJECT

    std::unique_ptr<GLTestView> view;

private slots:
    void initTestCase()
    {
        view.reset(new GLTestView(QSize(64, 64)));
        if (!view->start())
            QSKIP("no OpenGL 2.1 context");
    }

    void cleanupTestCase() { view.reset(); }

    void levelsHalveEachSide_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QList<QSize>>("sizes");
        QTest::newRow("even sides halve four times")
            << QSize(64, 32) << QList<QSize>{{32, 16}, {16, 8}, {8, 4}, {4, 2}};
        QTest::newRow("odd sides round down")
            << QSize(37, 21) << QList<QSize>{{18, 10}, {9, 5}, {4, 2}, {2, 1}};
        QTest::newRow("a side never falls below one")
            << QSize(16, 1) << QList<QSize>{{8, 1}, {4, 1}, {2, 1}, {1, 1}};
    }
    void levelsHalveEachSide()
    {
        QFETCH(QSize, image);
        QFETCH(QList<QSize>, sizes);
        const QVector<TextureFill::Level> levels =
            TextureFill::mipmapLevels(pattern(image.width(), image.height()), sizes.size());
        QCOMPARE(levels.size(), sizes.size());
        for (int i = 0; i < sizes.size(); ++i)
            QCOMPARE(levels[i].size, sizes[i]);
    }

    void aLevelPixelIsTheMeanOfFourAbove()
    {
        const QVector<TextureFill::Level> levels = TextureFill::mipmapLevels(pattern(8, 8), 1);
        const auto *p = reinterpret_cast<const uchar *>(levels[0].pixels.constData());
        const int pitch = 12;
        // Pixel (1, 2) of level 1 averages columns 2 and 3 of rows 4 and 5.
        const uchar *pixel = p + 2 * pitch + 3;
        QCOMPARE(int(pixel[0]), 3); // (2 + 3 + 2 + 3 + 2) / 4
        QCOMPARE(int(pixel[1]), 5); // (4 + 4 + 5 + 5 + 2) / 4
        QCOMPARE(int(pixel[2]), 7); // (6 + 7 + 7 + 8 + 2) / 4
    }

    void aSteppedFillReadsBackLikeItsImage()
    {
        view->makeCurrent();
        const FImage image = pattern(1500, 900);
        GLTools::Texture texture;
        TextureFill fill;
        QVERIFY(fill.start(&texture, image, true));
        QCOMPARE(texture.size, QSize(1500, 900));
        int steps = 0;
        TextureFill::Progress progress = TextureFill::Progress::More;
        while ((progress = fill.step()) != TextureFill::Progress::Done) {
            ++steps;
            QCOMPARE(texParameter(texture.id, GL_TEXTURE_MAX_LEVEL), 0);
            if (progress == TextureFill::Progress::Waiting)
                QThread::msleep(1);
            view->makeCurrent();
        }
        QVERIFY2(steps > 1, "the fill took one step");
        QVERIFY(!fill.isRunning());
        QVERIFY(texture.mipmapped);
        QCOMPARE(texParameter(texture.id, GL_TEXTURE_MAX_LEVEL), 4);
        QCOMPARE(readLevel(texture.id, 0, texture.size),
                 tight(QByteArray(reinterpret_cast<const char *>(image.bits()),
                                  int(FreeImage_GetPitch(image.bitmap())) * 900),
                       texture.size));
        const QVector<TextureFill::Level> levels = TextureFill::mipmapLevels(image, 4);
        for (int level = 1; level <= 4; ++level)
            QCOMPARE(readLevel(texture.id, level, levels[level - 1].size),
                     tight(levels[level - 1].pixels, levels[level - 1].size));
        texture.release();
    }

    void finishFillsWhatIsLeftAtOnce()
    {
        view->makeCurrent();
        GLTools::Texture texture;
        TextureFill fill;
        QVERIFY(fill.start(&texture, pattern(700, 500), true));
        QCOMPARE(fill.step(), TextureFill::Progress::More);
        fill.finish();
        QVERIFY(!fill.isRunning());
        QVERIFY(texture.mipmapped);
        QCOMPARE(fill.step(), TextureFill::Progress::Done);
        texture.release();
    }

    void layoutsGLCannotTakeAreRefused_data()
    {
        QTest::addColumn<int>("bpp");
        QTest::newRow("16-bit pixels") << 16;
        QTest::newRow("4-bit palette") << 4;
    }
    void layoutsGLCannotTakeAreRefused()
    {
        QFETCH(int, bpp);
        view->makeCurrent();
        GLTools::Texture texture;
        TextureFill fill;
        QVERIFY(!fill.start(&texture, FImage(FreeImage_Allocate(40, 30, bpp)), true));
        QVERIFY(!fill.isRunning());
        QCOMPARE(texture.id, 0u);
    }
};

QTEST_MAIN(TestTextureFill)
#include "tst_texturefill.moc"
