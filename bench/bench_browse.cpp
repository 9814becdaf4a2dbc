// Browses a folder of large images forward through the image model and prints the resident
// size after every step. The model keeps the shown, the preloaded and the previous image
// decoded; the resident size must level off at about three decoded images over the start.
//
//   bench_browse [folder]   (default: 100 links to the corpus's large photos)
#include "db/DbManager2.h"
#include "loading/ImageProvider.h"
#include "loading/ListLoader.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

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
    QSize size;
    QObject::connect(provider, &ImageProvider::newImage, [&](const FImage &img) {
        if (!img.isNull()) {
            ++shown;
            size = QSize(int(img.width()), int(img.height()));
        }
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
    const qint64 imageKiB = qint64(size.width()) * size.height() * 3 / 1024;
    out << "images: " << provider->count() << ", decoded size " << size.width() << "x" << size.height()
        << " = " << imageKiB << " KiB each; resident before opening " << before << " KiB\n";

    qint64 peak = 0;
    for (int i = 1; i <= steps; ++i) {
        provider->loadNext();
        if (!waitUntil([&] { return shown == i + 1 && idle(); })) {
            out << "step " << i << " did not finish\n";
            return 1;
        }
        const qint64 rss = residentKiB();
        peak = qMax(peak, rss);
        if (i % 10 == 0 || i == steps)
            out << "step " << i << ": resident " << rss << " KiB, " << provider->filename() << "\n";
        out.flush();
    }
    const double msPerStep = double(timer.elapsed()) / (steps + 1);
    out << "peak resident " << peak << " KiB = start + " << double(peak - before) / imageKiB
        << " decoded images; " << msPerStep << " ms per step\n";
    DbManager2::instance()->shutDown();
    return 0;
}
