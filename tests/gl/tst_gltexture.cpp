// Texture uploads from FreeImage bitmaps, FImages and QImages, whole and by region, and the size
// test against an injected driver limit. Contents are read back with glGetTexImage.
#include "tests/gl/GLTestView.h"

#include "app/FImage.h"
#include "gl/GLInfo.h"
#include "gl/GLTexture.h"
#include "tests/support/TestSupport.h"

#include <FreeImage.h>

#include <QtTest/QtTest>

#include <memory>

using GLTools::Texture;

namespace {

using TestSupport::Bitmap;

// 24-bit bitmap whose memory row r, column c holds (c & 0xff, r & 0xff, (c >> 8) * 16 + (r >> 8)).
Bitmap patternBitmap(int width, int height)
{
    Bitmap dib(FreeImage_Allocate(width, height, 24));
    for (int r = 0; r < height; ++r) {
        BYTE *row = FreeImage_GetScanLine(dib.get(), r);
        for (int c = 0; c < width; ++c) {
            row[3 * c + FI_RGBA_RED] = BYTE(c & 0xff);
            row[3 * c + FI_RGBA_GREEN] = BYTE(r & 0xff);
            row[3 * c + FI_RGBA_BLUE] = BYTE((c >> 8) * 16 + (r >> 8));
        }
    }
    return dib;
}

// Level 0 of the texture as tightly packed BGR rows, first row first.
QByteArray readBGR(const Texture &t)
{
    QByteArray pixels(t.size.width() * t.size.height() * 3, '\0');
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGR, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

QByteArray bitmapBlock(FIBITMAP *dib, QPoint skip, QSize size)
{
    QByteArray block;
    for (int r = skip.y(); r < skip.y() + size.height(); ++r)
        block.append(reinterpret_cast<const char *>(FreeImage_GetScanLine(dib, r)) + 3 * skip.x(),
                     3 * size.width());
    return block;
}

GLint unpackState(GLenum name)
{
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

bool isEmpty(const Texture &t)
{
    return t.id == 0 && t.format == 0 && t.type == 0 && t.size == QSize(-1, -1);
}

} // namespace

class TestGLTexture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sameImageTwiceRefillsTheTexture();
    void mipmapRequestRecreatesTheTexture();
    void regionAtAnOffsetUploadsThatBlock();
    void regionOutsideTheSourceIsRefused();
    void sizeLimitKeepsHeadroomBelowTheMaximum_data();
    void sizeLimitKeepsHeadroomBelowTheMaximum();
    void nullImagesReleaseTheTexture();
    void qimageUploadsTopRowFirst();
    void formatFollowsTheBitmapType_data();
    void formatFollowsTheBitmapType();
    void unsupportedDepthIsNotUploaded();
    void singlePixelTextureHasNoMipLevels();

private:
    std::unique_ptr<GLTestView> view;
};

void TestGLTexture::initTestCase()
{
    view.reset(new GLTestView(QSize(64, 64)));
    QVERIFY(view->start());
}

void TestGLTexture::init()
{
    view->makeCurrent();
}

void TestGLTexture::cleanup()
{
    GLTools::overrideMaxTextureSize(0);
}

void TestGLTexture::sameImageTwiceRefillsTheTexture()
{
    FImage image(patternBitmap(300, 200).release());
    Texture t;
    QVERIFY(t.setImage(image, false, false));
    const GLuint id = t.id;
    QVERIFY(glIsTexture(id));
    QCOMPARE(t.size, QSize(300, 200));
    QCOMPARE(t.format, GLenum(GL_BGR));
    QCOMPARE(t.type, GLenum(GL_UNSIGNED_BYTE));
    QCOMPARE(readBGR(t), bitmapBlock(image.bitmap(), QPoint(0, 0), QSize(300, 200)));

    // Change the pixels in place: the second upload keeps the texture and refills it.
    FreeImage_GetScanLine(image.bitmap(), 7)[3 * 11 + FI_RGBA_RED] = 0xAB;
    QVERIFY(t.setImage(image, false, false));
    QCOMPARE(t.id, id);
    QCOMPARE(readBGR(t), bitmapBlock(image.bitmap(), QPoint(0, 0), QSize(300, 200)));
    t.release();
    QVERIFY(!glIsTexture(id));
}

void TestGLTexture::mipmapRequestRecreatesTheTexture()
{
    Bitmap dib = patternBitmap(64, 32);
    Texture t;
    QVERIFY(t.setImage(dib.get(), false, false));
    QVERIFY(!t.mipmapped);
    QCOMPARE(texParameter(t.id, GL_TEXTURE_MAX_LEVEL), 0);

    QVERIFY(t.setImage(dib.get(), true, false));
    QVERIFY(t.mipmapped);
    // Made for mip levels: at most four above the base.
    QCOMPARE(texParameter(t.id, GL_TEXTURE_MAX_LEVEL), 4);
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 4, GL_TEXTURE_WIDTH, &width);
    QCOMPARE(width, 4);

    QVERIFY(t.setImage(dib.get(), false, false));
    QCOMPARE(texParameter(t.id, GL_TEXTURE_MAX_LEVEL), 0);
    t.release();
}

void TestGLTexture::regionAtAnOffsetUploadsThatBlock()
{
    Bitmap dib = patternBitmap(2000, 1000);
    Texture t;
    QVERIFY(t.setImage(dib.get(), false, false, QSize(256, 256), QPoint(512, 256)));
    QCOMPARE(t.size, QSize(256, 256));
    QCOMPARE(readBGR(t), bitmapBlock(dib.get(), QPoint(512, 256), QSize(256, 256)));
    QCOMPARE(unpackState(GL_UNPACK_ROW_LENGTH), 0);
    QCOMPARE(unpackState(GL_UNPACK_SKIP_PIXELS), 0);
    QCOMPARE(unpackState(GL_UNPACK_SKIP_ROWS), 0);

    // The last, narrower tile of a row, refilled into a record of another size.
    QVERIFY(t.setImage(dib.get(), false, false, QSize(208, 232), QPoint(1792, 768)));
    QCOMPARE(t.size, QSize(208, 232));
    QCOMPARE(readBGR(t), bitmapBlock(dib.get(), QPoint(1792, 768), QSize(208, 232)));

    // Raw pixels with a region use the given width as the row length.
    QVERIFY(t.setData(FreeImage_GetBits(dib.get()), 2000, 1000, GL_BGR, GL_UNSIGNED_BYTE, false, false,
                      QSize(100, 50), QPoint(3, 900)));
    QCOMPARE(readBGR(t), bitmapBlock(dib.get(), QPoint(3, 900), QSize(100, 50)));
    t.release();
}

void TestGLTexture::regionOutsideTheSourceIsRefused()
{
    Bitmap dib = patternBitmap(300, 300);
    Texture t;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("outside"));
    QVERIFY(!t.setImage(dib.get(), false, false, QSize(256, 256), QPoint(256, 0)));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("outside"));
    QVERIFY(!t.setImage(dib.get(), false, false, QSize(-1, -1), QPoint(1, 0)));
    QVERIFY(t.setImage(dib.get(), false, false, QSize(44, 300), QPoint(256, 0)));
    t.release();
}

void TestGLTexture::sizeLimitKeepsHeadroomBelowTheMaximum_data()
{
    // 0.85 x 8192 = 6963.2
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("mipmaps");
    QTest::addColumn<bool>("fits");
    QTest::newRow("6963 wide") << QSize(6963, 4) << false << true;
    QTest::newRow("6964 wide") << QSize(6964, 4) << false << false;
    QTest::newRow("6963 high") << QSize(4, 6963) << false << true;
    QTest::newRow("6964 high") << QSize(4, 6964) << false << false;
    QTest::newRow("6963 mipmapped") << QSize(6963, 4) << true << true;
    QTest::newRow("6964 mipmapped") << QSize(6964, 4) << true << false;
}

void TestGLTexture::sizeLimitKeepsHeadroomBelowTheMaximum()
{
    QFETCH(QSize, size);
    QFETCH(bool, mipmaps);
    QFETCH(bool, fits);
    GLTools::overrideMaxTextureSize(8192);
    QCOMPARE(GLTools::maxTextureSize(), 8192);
    QCOMPARE(GLTools::canCreateTexture(size, mipmaps, GL_BGR, GL_UNSIGNED_BYTE), fits);

    Bitmap dib = patternBitmap(size.width(), size.height());
    Texture t;
    QCOMPARE(t.setImage(dib.get(), mipmaps, false), fits);
    QCOMPARE(isEmpty(t), !fits);
    if (fits)
        QCOMPARE(t.size, size);

    // A refused request also empties a texture that held something before.
    Bitmap small = patternBitmap(8, 8);
    QVERIFY(t.setImage(small.get(), false, false));
    QCOMPARE(t.allocate(size, mipmaps, GL_BGR, GL_UNSIGNED_BYTE), fits);
    QCOMPARE(isEmpty(t), !fits);
    t.release();
}

void TestGLTexture::nullImagesReleaseTheTexture()
{
    Bitmap dib = patternBitmap(16, 16);
    Texture t;
    QVERIFY(t.setImage(dib.get(), false, false));
    GLuint id = t.id;
    QVERIFY(t.setImage(FImage(), false, false));
    QVERIFY(isEmpty(t));
    QVERIFY(!glIsTexture(id));

    QVERIFY(t.setImage(dib.get(), false, false));
    id = t.id;
    QVERIFY(t.setImage(QImage(), false, false));
    QVERIFY(isEmpty(t));
    QVERIFY(!glIsTexture(id));
}

void TestGLTexture::qimageUploadsTopRowFirst()
{
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(qRgba(10, 20, 30, 255));
    image.setPixel(0, 0, qRgba(200, 0, 0, 128));
    Texture t;
    QVERIFY(t.setImage(image, false, false));
    QCOMPARE(t.format, GLenum(GL_BGRA));
    QCOMPARE(t.type, GLenum(GL_UNSIGNED_INT_8_8_8_8_REV));
    quint32 pixels[6] = {};
    glBindTexture(GL_TEXTURE_2D, t.id);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
    QCOMPARE(pixels[0], quint32(qRgba(200, 0, 0, 128)));
    QCOMPARE(pixels[5], quint32(qRgba(10, 20, 30, 255)));

    // Narrower layouts are widened rather than overrun.
    QImage indexed = image.convertToFormat(QImage::Format_RGB888);
    QVERIFY(t.setImage(indexed, false, false));
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
    QCOMPARE(pixels[0], quint32(qRgba(200, 0, 0, 255)));
    t.release();
}

void TestGLTexture::formatFollowsTheBitmapType_data()
{
    QTest::addColumn<int>("imageType");
    QTest::addColumn<int>("bpp");
    QTest::addColumn<uint>("format");
    QTest::addColumn<uint>("type");
    QTest::newRow("8 bit") << int(FIT_BITMAP) << 8 << uint(GL_RED) << uint(GL_UNSIGNED_BYTE);
    QTest::newRow("24 bit") << int(FIT_BITMAP) << 24 << uint(GL_BGR) << uint(GL_UNSIGNED_BYTE);
    QTest::newRow("32 bit") << int(FIT_BITMAP) << 32 << uint(GL_BGRA) << uint(GL_UNSIGNED_INT_8_8_8_8_REV);
    QTest::newRow("16 bit") << int(FIT_BITMAP) << 16 << 0u << 0u;
    QTest::newRow("uint16") << int(FIT_UINT16) << 16 << uint(GL_RED) << uint(GL_UNSIGNED_SHORT);
    QTest::newRow("int16") << int(FIT_INT16) << 16 << uint(GL_RED) << uint(GL_SHORT);
    QTest::newRow("uint32") << int(FIT_UINT32) << 32 << uint(GL_RED) << uint(GL_UNSIGNED_INT);
    QTest::newRow("int32") << int(FIT_INT32) << 32 << uint(GL_RED) << uint(GL_INT);
    QTest::newRow("float") << int(FIT_FLOAT) << 32 << uint(GL_RED) << uint(GL_FLOAT);
    QTest::newRow("double") << int(FIT_DOUBLE) << 64 << uint(GL_RED) << 0u;
    QTest::newRow("rgb16") << int(FIT_RGB16) << 48 << uint(GL_RGB) << uint(GL_UNSIGNED_SHORT);
    QTest::newRow("rgba16") << int(FIT_RGBA16) << 64 << uint(GL_RGBA) << uint(GL_UNSIGNED_SHORT);
    QTest::newRow("rgbf") << int(FIT_RGBF) << 96 << uint(GL_RGB) << uint(GL_FLOAT);
    QTest::newRow("rgbaf") << int(FIT_RGBAF) << 128 << uint(GL_RGBA) << uint(GL_FLOAT);
    QTest::newRow("complex") << int(FIT_COMPLEX) << 128 << 0u << 0u;
}

void TestGLTexture::formatFollowsTheBitmapType()
{
    QFETCH(int, imageType);
    QFETCH(int, bpp);
    QFETCH(uint, format);
    QFETCH(uint, type);
    Bitmap dib(FreeImage_AllocateT(FREE_IMAGE_TYPE(imageType), 5, 3, bpp));
    QVERIFY(dib);
    GLenum f = 1, t = 1;
    GLTools::formatOfBitmap(dib.get(), &f, &t);
    QCOMPARE(uint(f), format);
    QCOMPARE(uint(t), type);
    if (format && type) {
        Texture texture;
        QVERIFY(texture.setImage(dib.get(), false, false));
        QCOMPARE(texture.size, QSize(5, 3));
        texture.release();
    }
}

void TestGLTexture::unsupportedDepthIsNotUploaded()
{
    Bitmap dib(FreeImage_Allocate(8, 8, 16));
    Texture t;
    QVERIFY(!t.setImage(dib.get(), false, false));
    QVERIFY(isEmpty(t));
}

void TestGLTexture::singlePixelTextureHasNoMipLevels()
{
    QVERIFY(GLTools::canCreateTexture(QSize(1, 1), true, GL_RED, GL_UNSIGNED_BYTE));
    const GLubyte white = 255;
    Texture t;
    QVERIFY(t.setData(&white, 1, 1, GL_RED, GL_UNSIGNED_BYTE, false, false));
    QCOMPARE(t.format, GLenum(GL_RED));
    QCOMPARE(texParameter(t.id, GL_TEXTURE_MAX_LEVEL), 0);
    GLint internal = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    QCOMPARE(internal, GLint(GL_RED));
    t.release();
}

QTEST_MAIN(TestGLTexture)
#include "tst_gltexture.moc"
