// Times the thumbnail strip over a large folder: the layout of one scroll step and one hit test,
// for 500 and 5000 cells. A layout places every cell; a hit test must visit only the cells inside
// the strip, which the cells here count.
//
//   bench_strip [steps]   (default 2000 scroll steps of 10 units)
#include "app/Names.h"
#include "db/DbManager2.h"
#include "gl/ThumbRequests.h"
#include "items/Thumb.h"
#include "items/ThumbsItem.h"
#include "view/ISimpleProvider.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace {

const QSize stripSize(500, 96);

// A cell that counts the strip's hit tests on it.
class CountingThumb : public Thumb
{
public:
    using Thumb::Thumb;
    bool contains(const QPointF &p) const override
    {
        ++visits;
        return Thumb::contains(p);
    }
    static qint64 visits;
};
qint64 CountingThumb::visits = 0;

// The strip asks nothing: only its own work is timed.
class NoRequests : public ThumbRequests
{
public:
    void cancelRequests(QObject *) override {}
    void requestThumbs(QObject *, int, const QVariantList &, int, int) override {}
    void queueThumbs(QObject *, int, const QVariantList &, int, int) override {}
    void requestScaledPreview(QObject *, int, const QString &, QSize) override {}
};

class Provider : public ISimpleProvider
{
public:
    PathImage current() const override { return {}; }
    QString currentDirNative() const override { return QStringLiteral("/pictures"); }
    QString currentDirName() const override { return QStringLiteral("pictures"); }
    int currentIndex() const override { return 0; }
    int count() const override { return 0; }
    QString currentFilePath() const override { return QString(); }
    QString pathInCurrentDir(const QString &name) const override { return "/pictures/" + name; }
    bool isSupported(const QString &) const override { return true; }
    bool isDirReadable() const override { return true; }
    bool hasDir() const override { return true; }
    bool isLoading() const override { return false; }
    bool isAllFramesMode() const override { return false; }
    void loadPath(const QString &) override {}
    void fileChanged(const QString &) override {}
};

void run(int cellCount, int steps, QTextStream &out)
{
    QGraphicsScene scene;
    Provider provider;
    NoRequests requests;
    auto *strip = new ThumbsItem(&provider, nullptr);
    strip->thumbRequests = &requests;
    strip->itemSize = stripSize;
    scene.addItem(strip);

    DbEntryList entries;
    for (int i = 0; i < cellCount; ++i)
        entries.append({{EntryKeys::imageId, i + 1}, {EntryKeys::name, QStringLiteral("img%1.jpg").arg(i)}});
    strip->setThumbs(entries);
    // The same cells, counting.
    for (Thumb *&cell : strip->cells) {
        Thumb *old = cell;
        cell = new CountingThumb(strip, old->id, old->name, old->margin);
        delete old;
    }
    strip->buffersStale = true;
    strip->resizeBuffers();
    strip->layoutThumbs();
    const int w = strip->cellWidth();

    // Scroll steps of 10 units to the left, then back once the end is near.
    QVector<qint64> layoutNs;
    layoutNs.reserve(steps);
    const int lowest = stripSize.width() - cellCount * w;
    int direction = -10;
    QElapsedTimer timer;
    for (int i = 0; i < steps; ++i) {
        int next = strip->scroll + direction;
        if (next < lowest || next > 0) {
            direction = -direction;
            next = strip->scroll + direction;
        }
        timer.start();
        strip->setScroll(next);
        layoutNs.append(timer.nsecsElapsed());
    }
    std::sort(layoutNs.begin(), layoutNs.end());
    qint64 layoutSum = 0;
    for (qint64 ns : layoutNs)
        layoutSum += ns;

    // Hit tests along the strip, at the middle height, on a strip scrolled into the folder.
    strip->setScroll(-(cellCount / 2) * w);
    const int hits = 200000;
    int found = 0;
    CountingThumb::visits = 0;
    timer.start();
    for (int i = 0; i < hits; ++i)
        found += strip->thumbAt(QPointF(i % stripSize.width() + 0.5, stripSize.height() / 2.0)) != nullptr;
    const qint64 hitNs = timer.nsecsElapsed();

    out << QStringLiteral("%1 cells of %2 units, strip %3 wide:\n")
               .arg(cellCount)
               .arg(w)
               .arg(stripSize.width());
    out << QStringLiteral("  layout per scroll step: mean %1 us, median %2 us, max %3 us (%4 steps)\n")
               .arg(layoutSum / 1000.0 / steps, 0, 'f', 1)
               .arg(layoutNs.at(steps / 2) / 1000.0, 0, 'f', 1)
               .arg(layoutNs.last() / 1000.0, 0, 'f', 1)
               .arg(steps);
    out << QStringLiteral("  hit test: %1 ns each, %2 cells visited on average (%3 inside the strip), "
                          "%4 of %5 points on a cell\n")
               .arg(hitNs / double(hits), 0, 'f', 0)
               .arg(CountingThumb::visits / double(hits), 0, 'f', 2)
               .arg(strip->visibleCount)
               .arg(found)
               .arg(hits);
    out.flush();
    delete strip;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The strip opens the folder database: keep it out of the user's folders.
    QTemporaryDir home;
    for (const char *var : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
        qputenv(var, home.path().toLocal8Bit() + '/' + var);
    QApplication app(argc, argv);
    const int steps = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 2000;
    QTextStream out(stdout);
    run(500, steps, out);
    run(5000, steps, out);
    DbManager2::instance()->shutDown();
    return 0;
}
