// Decoding in-process against through the sandboxed decoder processes, side by side: a 24 MP
// JPEG, a 5120 x 2880 PNG and a 16-bit TIFF (median of several decodes each), a stop right after
// a 24 MP JPEG decode began, and the thumbnail batch of bench_thumbs over 200 photos. Each mode
// runs in a process of its own (LUMO_DECODE_INPROCESS=1 for the first).
//   bench_decode [COUNT]
#include "app/DecoderPool.h"
#include "app/FreeImageCB.h"

#include <FreeImage.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <random>
#include <vector>

namespace {

constexpr int Runs = 7;

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// A photo of the corpus scaled to width x height, else a gradient with noise.
FIBITMAP *picture(int width, int height)
{
    QString root = qEnvironmentVariable("LUMO_CORPUS");
    if (root.isEmpty())
        root = QDir::home().filePath(QStringLiteral(".cache/lumovira/corpus"));
    const QString photo =
        QDir(root).filePath(QStringLiteral("deb-lomiri-wallpapers-20.04/Kleiber_by_Lukas_Baubkus.jpg"));
    if (FIBITMAP *source = FreeImage_Load(FIF_JPEG, QFile::encodeName(photo).constData(), 0)) {
        FIBITMAP *scaled = FreeImage_Rescale(source, width, height, FILTER_BILINEAR);
        FreeImage_Unload(source);
        return scaled;
    }
    FIBITMAP *dib = FreeImage_Allocate(width, height, 24);
    std::mt19937 random(1);
    for (int y = 0; y < height; ++y) {
        BYTE *row = FreeImage_GetScanLine(dib, y);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = BYTE(x * 255 / width + random() % 16);
            row[3 * x + 1] = BYTE(y * 255 / height + random() % 16);
            row[3 * x + 2] = BYTE((x + y) % 256);
        }
    }
    return dib;
}

bool write(FIBITMAP *dib, FREE_IMAGE_FORMAT fif, const QString &path, int flags = 0)
{
    const bool saved = dib && FreeImage_Save(fif, dib, QFile::encodeName(path).constData(), flags);
    FreeImage_Unload(dib);
    return saved;
}

FIBITMAP *sixteenBit(int width, int height)
{
    FIBITMAP *rgb = picture(width, height);
    FIBITMAP *wide = FreeImage_ConvertToType(rgb, FIT_RGB16);
    FreeImage_Unload(rgb);
    return wide;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double millisecondsSince(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

void timeDecode(const char *name, FREE_IMAGE_FORMAT fif, const QString &path, int flags)
{
    std::vector<double> times;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        FIBITMAP *dib = FreeImage_LoadCBU(fif, path, nullptr, flags);
        times.push_back(millisecondsSince(clock));
        if (!dib) {
            out() << name << ": no image\n";
            return;
        }
        FreeImage_Unload(dib);
    }
    out() << QString::asprintf("%-32s %9.1f ms\n", name, median(times));
}

// Goes on before the load starts, stops at the first question during it.
int stopAtOnce(void *user, double)
{
    return (*static_cast<int *>(user))++ == 0;
}

void timeStop(const QString &path)
{
    std::vector<double> times;
    for (int i = 0; i < Runs; ++i) {
        int asked = 0;
        FreeImageCB cb;
        cb.user = &asked;
        cb.continueTest = stopAtOnce;
        QElapsedTimer clock;
        clock.start();
        FIBITMAP *dib = FreeImage_LoadCBU(FIF_JPEG, path, &cb, JPEG_EXIFROTATE);
        times.push_back(millisecondsSince(clock));
        FreeImage_Unload(dib);
        QThread::msleep(100); // the replacement decoder starts
    }
    out() << QString::asprintf("%-32s %9.1f ms\n", "stop a 24 MP JPEG at once", median(times));
}

int child(const QString &folder)
{
    DecoderPool::start();
    const QString jpeg = QDir(folder).filePath(QStringLiteral("24mp.jpg"));
    const QString png = QDir(folder).filePath(QStringLiteral("5k.png"));
    const QString tiff = QDir(folder).filePath(QStringLiteral("16bit.tif"));
    out() << (DecoderPool::instance().available() ? "through the decoder processes\n" : "in-process\n");
    timeDecode("24 MP JPEG", FIF_JPEG, jpeg, JPEG_EXIFROTATE);
    timeDecode("5120 x 2880 PNG", FIF_PNG, png, 0);
    timeDecode("16-bit TIFF 4000 x 3000", FIF_TIFF, tiff, 0);
    timeDecode("24 MP JPEG header", FIF_JPEG, jpeg, FIF_LOAD_NOPIXELS);
    timeStop(jpeg);
    out().flush();
    return 0;
}

QString run(const QString &program, const QStringList &args, bool inProcess)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (inProcess)
        env.insert(QStringLiteral("LUMO_DECODE_INPROCESS"), QStringLiteral("1"));
    env.insert(QStringLiteral("LUMO_BIN_DIR"),
               QCoreApplication::applicationDirPath() + QStringLiteral("/../bin"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, args);
    process.waitForFinished(-1);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 2 && QByteArray(argv[1]) == "--child")
        return child(QString::fromLocal8Bit(argv[2]));

    const QString count = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("200");
    QTemporaryDir folder;
    if (!write(picture(6000, 4000), FIF_JPEG, QDir(folder.path()).filePath(QStringLiteral("24mp.jpg")),
               JPEG_QUALITYGOOD) ||
        !write(picture(5120, 2880), FIF_PNG, QDir(folder.path()).filePath(QStringLiteral("5k.png"))) ||
        !write(sixteenBit(4000, 3000), FIF_TIFF, QDir(folder.path()).filePath(QStringLiteral("16bit.tif")))) {
        out() << "cannot write the test pictures\n";
        return 1;
    }
    const QString self = QCoreApplication::applicationFilePath();
    const QString thumbs = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_thumbs");
    for (bool inProcess : {true, false}) {
        out() << run(self, {QStringLiteral("--child"), folder.path()}, inProcess);
        out() << run(thumbs, {count}, inProcess) << "\n";
        out().flush();
    }
    return 0;
}
