// The decode a start begins before its application object: the decoding thread takes it once,
// for that file only, with the pixels and the messages of its own decode; a stop lets go of it.
#include "app/FreeImageCB.h"
#include "bits/FIutils.h"
#include "loading/ImageWorker.h"
#include "loading/StartDecode.h"
#include "tests/support/ExifJpeg.h"
#include "tests/support/TestSupport.h"

#include <FreeImage.h>
#include <QDir>
#include <QElapsedTimer>
#include <QtTest/QtTest>

namespace {

constexpr int Patience = 60000; // ms; decodes run slowly under the sanitizers

// A record that keeps the messages it is handed and says stop when told.
struct Record
{
    QStringList messages;
    bool stop = false;

    FreeImageCB cb()
    {
        FreeImageCB cb;
        cb.user = this;
        cb.continueTest = [](void *user, double) { return static_cast<Record *>(user)->stop ? 0 : 1; };
        cb.message = [](void *user, const char *text, int, int) {
            static_cast<Record *>(user)->messages << QString::fromUtf8(text);
        };
        cb.keepTruncatedJpeg = true;
        return cb;
    }
};

// What the decoding thread's own decode of path gives.
TestSupport::Bitmap ownDecode(const QString &path, QStringList *messages)
{
    Record record;
    FreeImageCB cb = record.cb();
    const FREE_IMAGE_FORMAT format = FI::fileFormat(path);
    TestSupport::Bitmap bitmap(FI::load(format, path, &cb, StartDecode::flagsFor(format)));
    *messages = record.messages;
    return bitmap;
}

} // namespace

class TestStartDecode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void takenOnceWithItsPixelsAndMessages_data();
    void takenOnceWithItsPixelsAndMessages();
    void onlyForItsFile();
    void nothingBegunForWhatItCannotRead_data();
    void nothingBegunForWhatItCannotRead();
    void theDecodingThreadTakesIt();
    void stopLetsGo();

private:
    QString folder;
};

void TestStartDecode::initTestCase()
{
    folder = TestSupport::makeTempDir();
}

void TestStartDecode::takenOnceWithItsPixelsAndMessages_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a PNG") << "a.png";
    QTest::newRow("a JPEG turned by its orientation") << "turned.jpg";
    QTest::newRow("a JPEG cut inside its scans: the decoded part and the message") << "cut.jpg";
}

void TestStartDecode::takenOnceWithItsPixelsAndMessages()
{
    QFETCH(QString, name);
    const QString path = QDir(folder).filePath(name);
    if (name == QLatin1String("a.png")) {
        QVERIFY(!TestSupport::writeImage(folder, name, 300, 200).isEmpty());
    } else {
        QVERIFY(ExifJpeg::write(path, TestSupport::makeNoise(300, 200, 24).release(), 6, JPEG_QUALITYGOOD));
        if (name == QLatin1String("cut.jpg")) {
            const QByteArray whole = TestSupport::readFile(path);
            QVERIFY(!TestSupport::writeFile(path, whole.left(whole.size() / 2)).isEmpty());
        }
    }
    QStringList expectedMessages;
    const TestSupport::Bitmap expected = ownDecode(path, &expectedMessages);
    QVERIFY(expected);
    QCOMPARE(expectedMessages.isEmpty(), name != QLatin1String("cut.jpg"));

    StartDecode::begin(path);
    Record record;
    FreeImageCB cb = record.cb();
    FIBITMAP *taken = nullptr;
    QVERIFY(StartDecode::take(path, &cb, &taken));
    const TestSupport::Bitmap bitmap(taken);
    QVERIFY(TestSupport::samePixels(bitmap.get(), expected.get()));
    QCOMPARE(record.messages, expectedMessages);
    // Once: the next decode of the file is the thread's own.
    FIBITMAP *again = nullptr;
    QVERIFY(!StartDecode::take(path, &cb, &again));
    QVERIFY(!again);
}

void TestStartDecode::onlyForItsFile()
{
    const QString a = TestSupport::writeImage(folder, "only-a.png", 64, 48);
    const QString b = TestSupport::writeImage(folder, "only-b.png", 64, 48);
    StartDecode::begin(a);
    // A second begin while the first is not taken changes nothing.
    StartDecode::begin(b);
    FreeImageCB cb;
    FIBITMAP *bitmap = nullptr;
    QVERIFY(!StartDecode::take(b, &cb, &bitmap));
    QVERIFY(StartDecode::take(a, &cb, &bitmap));
    QVERIFY(bitmap);
    FreeImage_Unload(bitmap);
}

void TestStartDecode::nothingBegunForWhatItCannotRead_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a folder") << "sub";
    QTest::newRow("a missing file") << "gone.png";
    QTest::newRow("a file of no image format") << "notes.txt";
    QTest::newRow("a GIF, which Qt's reader decodes") << "moving.gif";
}

void TestStartDecode::nothingBegunForWhatItCannotRead()
{
    QFETCH(QString, name);
    const QString path = QDir(folder).filePath(name);
    if (name == QLatin1String("sub"))
        QVERIFY(QDir(folder).mkpath(name));
    else if (name == QLatin1String("notes.txt"))
        QVERIFY(!TestSupport::writeFile(path, "not a picture").isEmpty());
    else if (name == QLatin1String("moving.gif"))
        QVERIFY(TestSupport::writeGif(path, 2, 32, 32));
    StartDecode::begin(path);
    FreeImageCB cb;
    FIBITMAP *bitmap = nullptr;
    QVERIFY(!StartDecode::take(path, &cb, &bitmap));
}

// The image model's decoding thread: one decode, the begun one, and its picture.
void TestStartDecode::theDecodingThreadTakesIt()
{
    const QString path = TestSupport::writeImage(folder, "worker.png", 320, 240);
    StartDecode::begin(path);
    ImageWorker worker;
    worker.start();
    FImage shown;
    bool done = false;
    worker.requestLoad(path,
                       [&](const FImage &img, bool isLast, bool) {
                           shown = img;
                           done = isLast;
                       },
                       false, ITaskWeak(), {}, {});
    QTRY_VERIFY_WITH_TIMEOUT(done, Patience);
    QCOMPARE(worker.decodeCount(), 1);
    QCOMPARE(QSize(int(shown.width()), int(shown.height())), QSize(320, 240));
    FreeImageCB cb;
    FIBITMAP *bitmap = nullptr;
    QVERIFY(!StartDecode::take(path, &cb, &bitmap)); // taken by the thread
}

// Last: the decode let go of may still be ending, and a begin waits for that.
void TestStartDecode::stopLetsGo()
{
    const QString path = QDir(folder).filePath(QStringLiteral("large.png"));
    QVERIFY(TestSupport::saveBitmap(TestSupport::makeNoise(4000, 3000, 24).get(), path));
    StartDecode::begin(path);
    Record record;
    record.stop = true;
    FreeImageCB cb = record.cb();
    FIBITMAP *bitmap = reinterpret_cast<FIBITMAP *>(&record); // must be cleared
    QElapsedTimer clock;
    clock.start();
    QVERIFY(StartDecode::take(path, &cb, &bitmap));
    QVERIFY(!bitmap);
    QVERIFY(clock.elapsed() < 1000);
}

QTEST_MAIN(TestStartDecode)
#include "tst_startdecode.moc"
