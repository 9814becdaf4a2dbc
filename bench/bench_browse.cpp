// Browses a folder of large images forward through the image model and prints the resident
// size after every step. The model keeps the shown, the preloaded and the previous image
// decoded; the resident size must level off at about three decoded images over the start.
//
//   bench_browse [folder]   (default: 100 links to the corpus's large photos)
//   BENCH_DEFAULT_MALLOC=1 keeps glibc's adaptive mmap threshold.
#include "db/DbManager2.h"
#include "loading/ImageProvider.h"
#include "loading/ListLoader.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QVector>

#include <FreeImage.h>

#include <malloc.h>

#include <algorithm>
#include <limits>

namespace {

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray line; !(line = status.readLine()).isEmpty();) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// 100 links named img000.jpg.. to the large photos of the corpus, in turn.
QString linkCorpusPhotos(const QString &into)
{
    QString corpus = qEnvironmentVariable("LUMO_CORPUS");
    if (corpus.isEmpty())
        corpus = QDir::homePath() + QStringLiteral("/.cache/lumovira/corpus");
    const QDir photos(corpus + QStringLiteral("/deb-lomiri-wallpapers-20.04"));
    const QStringList names = photos.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    if (names.isEmpty())
        return QString();
    const QString folder = into + QStringLiteral("/photos");
    QDir().mkpath(folder);
    for (int i = 0; i < 100; ++i) {
        const QString link = QStringLiteral("%1/img%2.jpg").arg(folder).arg(i, 3, 10, QLatin1Char('0'));
        QFile::link(photos.filePath(names.at(i % names.size())), link);
    }
    return folder;
}

bool waitUntil(const std::function<bool()> &done, int msecs = 120000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > msecs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // glibc raises its mmap threshold to the size of a freed mapping (up to 32 MiB) and then
    // keeps freed images of that size in the heap; a fixed threshold makes the resident size
    // show the decoded images that are alive rather than what the allocator holds on to.
    if (!qEnvironmentVariableIsSet("BENCH_DEFAULT_MALLOC"))
        mallopt(M_MMAP_THRESHOLD, 1 << 20);
    // The folder database writes under the data location: keep it away from the user's.
    QTemporaryDir home;
    for (const char *var : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
        qputenv(var, home.path().toLocal8Bit() + '/' + var);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Read the corpus location before HOME may change under a test wrapper.
    const QString defaultFolder = argc > 1 ? QString() : linkCorpusPhotos(home.path());
    QApplication app(argc, argv);
    QTextStream out(stdout);

    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : defaultFolder;
    if (folder.isEmpty()) {
        out << "no images: pass a folder, or fetch the corpus (../shared/corpus/fetch.sh)\n";
        return 1;
    }

    ImageProvider *provider = ImageProvider::instance();
    int shown = 0;
    QVector<qint64> imageKiB; // decoded size by list position
    QObject::connect(provider, &ImageProvider::newImage, [&](const FImage &img) {
        if (img.isNull())
            return;
        ++shown;
        const int pos = qMax(provider->index(), 0);
        if (imageKiB.size() <= pos)
            imageKiB.resize(pos + 1);
        imageKiB[pos] = qint64(FreeImage_GetPitch(img.bitmap())) * img.height() / 1024;
    });
    auto idle = [&] { return !provider->isLoading() && !provider->loader->isBusy(); };

    const qint64 before = residentKiB();
    QElapsedTimer timer;
    timer.start();
    provider->loadPath(folder);
    if (!waitUntil([&] { return provider->count() > 1 && shown == 1 && idle(); })) {
        out << "the first image did not show\n";
        return 1;
    }
    const int steps = provider->count() - 1;
    out << "images: " << provider->count() << "; resident before opening " << before << " KiB\n";

    QVector<qint64> resident(steps + 1);
    for (int i = 1; i <= steps; ++i) {
        provider->loadNext();
        if (!waitUntil([&] { return shown == i + 1 && idle(); })) {
            out << "step " << i << " did not finish\n";
            return 1;
        }
        resident[i] = residentKiB();
    }
    const double msPerStep = double(timer.elapsed()) / (steps + 1);

    // After step i the previous (i - 1), the shown (i) and the preloaded (i + 1) image are
    // decoded; whatever the process holds beyond them must stay below one more image.
    qint64 peak = 0;
    qint64 worstExtra = std::numeric_limits<qint64>::min();
    const qint64 smallest = *std::min_element(imageKiB.begin(), imageKiB.end());
    for (int i = 1; i <= steps; ++i) {
        qint64 kept = imageKiB.value(i - 1) + imageKiB.value(i) + (i < steps ? imageKiB.value(i + 1) : 0);
        const qint64 extra = resident[i] - before - kept;
        peak = qMax(peak, resident[i]);
        worstExtra = qMax(worstExtra, extra);
        if (i % 10 == 0 || i == steps)
            out << "step " << i << ": resident " << resident[i] << " KiB = start + kept images (" << kept
                << " KiB) + " << extra << " KiB\n";
    }
    out << "peak resident " << peak << " KiB; at most " << worstExtra
        << " KiB beyond the three decoded images (smallest image " << smallest
        << " KiB): " << (worstExtra < smallest ? "no further image stays alive" : "MORE IMAGES STAY ALIVE")
        << "; " << msPerStep << " ms per step\n";
    DbManager2::instance()->shutDown();
    return 0;
}
