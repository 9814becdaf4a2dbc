#pragma once
// The thumbnail strip on a stage for its tests: a host widget with a HUD palette, a stand-in
// for the model, a recorder of the strip's requests, folder entry lists and solid thumbnails.
// Header only: for tests that link lumo_strip.
#include "app/FImage.h"
#include "app/Names.h"
#include "app/QueuedWorker.h"
#include "gl/ThumbRequests.h"
#include "items/Thumb.h"
#include "items/ThumbsItem.h"
#include "tests/support/ThumbAnswers.h"
#include "view/ISimpleProvider.h"

#include <FreeImage.h>
#include <QCoreApplication>
#include <QGraphicsScene>
#include <QGraphicsWidget>
#include <QRect>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

namespace StripStage {

const QColor windowColour(240, 170, 60); // the cells' colour
const QColor buttonColour(20, 120, 90);  // the animation tab and the mirror's badge

inline QPalette palette()
{
    QPalette p;
    p.setColor(QPalette::Window, windowColour);
    p.setColor(QPalette::Button, buttonColour);
    return p;
}

// A thumbnail as the database hands it out: top-down RGB, one colour.
inline FImage solidThumb(int width, int height, const QColor &colour = Qt::red)
{
    FIBITMAP *dib = FreeImage_Allocate(width, height, 24);
    for (int y = 0; y < height; ++y) {
        BYTE *row = FreeImage_GetScanLine(dib, y);
        for (int x = 0; x < width; ++x) {
            row[3 * x + FI_RGBA_RED] = BYTE(colour.red());
            row[3 * x + FI_RGBA_GREEN] = BYTE(colour.green());
            row[3 * x + FI_RGBA_BLUE] = BYTE(colour.blue());
        }
    }
    return FImage::toRGBTopDown(FImage(dib));
}

// Where the fit rules put a thumbnail of the given size into a cell's image rectangle: a landscape
// or square one fitted to the height when it is wider than that, a portrait one fitted to the width
// when it is wider than that, with a third of it down at the middle.
inline QRect fitPlace(const QRect &r, const QSize &thumb)
{
    const int iw = thumb.width();
    const int ih = thumb.height();
    const qreal aspect = qreal(iw) / ih;
    int w = iw;
    int h = ih;
    if (aspect >= 1) {
        if (iw > r.height()) {
            w = int(r.height() * aspect);
            h = r.height();
        }
        return QRect(r.left() + r.width() / 2 - w / 2, r.top() + r.height() / 2 - h / 2, w, h);
    }
    if (iw > r.width()) {
        w = r.width();
        h = int(r.width() / aspect);
    }
    return QRect(r.left() + r.width() / 2 - w / 2, int((r.top() + r.height() / 2) - 0.333 * h), w, h);
}

inline DbEntry entry(int id, const QString &name)
{
    return {{EntryKeys::imageId, id}, {EntryKeys::name, name}};
}

// Entries named by one letter or word each, with ids 1, 2, 3, ...
inline DbEntryList entries(const QStringList &names)
{
    DbEntryList list;
    for (int i = 0; i < names.size(); ++i)
        list.append(entry(i + 1, names.at(i)));
    return list;
}

// An answer entry of a thumbnail work.
inline DbEntry thumbAnswer(int id, const FImage &thumb, int width, int height)
{
    return {{EntryKeys::key, id},
            {EntryKeys::thumb, QVariant::fromValue(thumb)},
            {EntryKeys::width, width},
            {EntryKeys::height, height}};
}

inline DbEntry pagesAnswer(int id, int pages)
{
    return {{EntryKeys::key, id}, {EntryKeys::pages, pages}};
}

// Answers whether the strip may move its selection, and records what it was asked.
struct Gatekeeper
{
    bool accept(int index)
    {
        asked << index;
        return answer;
    }
    Fn<bool(int)> callback() { return Fn<bool(int)>::bind<&Gatekeeper::accept>(this); }

    QList<int> asked;
    bool answer = true;
};

class Provider : public ISimpleProvider
{
public:
    PathImage current() const override { return {}; }
    QString currentDirNative() const override { return dir; }
    QString currentDirName() const override { return dirName; }
    int currentIndex() const override { return index; }
    int count() const override { return total; }
    QString currentFilePath() const override { return QString(); }
    QString pathInCurrentDir(const QString &name) const override { return dir + '/' + name; }
    bool isSupported(const QString &path) const override { return supported(path); }
    bool isDirReadable() const override { return readable; }
    bool hasDir() const override { return !dir.isEmpty(); }
    bool isLoading() const override { return false; }
    bool isAllFramesMode() const override { return false; }
    void loadPath(const QString &path) override { loaded << path; }
    void fileChanged(const QString &) override {}

    int index = 0;
    int total = 0;
    QString dir = QStringLiteral("/pictures"); // empty: no folder
    QString dirName = QStringLiteral("pictures");
    bool readable = true;
    std::function<bool(const QString &)> supported = [](const QString &) { return true; };
    QStringList loaded; // the paths handed to loadPath
};

using ThumbAnswers::answer;
using ThumbAnswers::RecordingRequests;

// A strip of the given size in a host widget with the stage palette, asking the recorder.
struct Stage
{
    explicit Stage(const QSize &size = QSize(500, 33))
    {
        host->setPalette(palette());
        scene.addItem(host);
        strip = new ThumbsItem(&provider, host);
        strip->thumbRequests = &requests;
        strip->itemSize = size;
        // The host's first polish reports the strip visible once more: let it pass now.
        QCoreApplication::processEvents();
    }
    ~Stage() { delete host; }

    // Fills the strip with cells named by names (ids 1, 2, ...); the recorder is emptied.
    void fill(const QStringList &names)
    {
        strip->setThumbs(entries(names));
        requests.take();
    }
    // n cells named "0.jpg", "1.jpg", ...
    void fill(int n)
    {
        QStringList names;
        for (int i = 0; i < n; ++i)
            names << QStringLiteral("%1.jpg").arg(i);
        fill(names);
    }

    QGraphicsScene scene;
    QGraphicsWidget *host = new QGraphicsWidget;
    Provider provider;
    RecordingRequests requests;
    ThumbsItem *strip = nullptr;
};

} // namespace StripStage
