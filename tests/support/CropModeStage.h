#pragma once
// The program's window with a loaded image and a crop controller over its items, the EXIF
// plug-in with its fix-up calls and lossless crops counted and the edit plug-in with its warps
// counted: for the edit mode's tests in the real window.
#include "app/Edit.h"
#include "app/Metadata.h"
#include "crop/CropButton.h"
#include "crop/CropHelper.h"
#include "crop/CropRotateItemGL.h"
#include "crop/RotButton.h"
#include "gl/ImageItemGL.h"
#include "gl/PanZoom.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowStage.h"

#include <FreeImage.h>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMutex>
#include <QStateMachine>
#include <QTest>

#include <atomic>
#include <memory>
#include <vector>

namespace CropModeStage {

constexpr int Patience = 30000;

// The EXIF plug-in, with its fix-up calls counted and timed, an optional delay, and its lossless
// crops refused on demand.
class CountingExif : public Metadata
{
public:
    bool fixupRect(QString const &path, int &left, int &top, int &right, int &bottom,
                   int orientation) const override
    {
        {
            QMutexLocker lock(&mutex);
            calls.push_back(clock.elapsed());
            orientations.push_back(orientation);
        }
        if (delayMs > 0)
            QThread::msleep(delayMs);
        return Metadata::fixupRect(path, left, top, right, bottom, orientation);
    }
    // Refused while refuseCrops is set.
    bool cropLossless(QString const &source, QString const &target, int &left, int &top, int &right,
                      int &bottom, int orientation) const override
    {
        ++crops;
        return !refuseCrops && Metadata::cropLossless(source, target, left, top, right, bottom, orientation);
    }
    int count() const
    {
        QMutexLocker lock(&mutex);
        return int(calls.size());
    }
    qint64 lastCall() const
    {
        QMutexLocker lock(&mutex);
        return calls.empty() ? -1 : calls.back();
    }

    QElapsedTimer clock;
    std::atomic<int> delayMs{0};
    std::atomic<bool> refuseCrops{false};
    mutable std::atomic<int> crops{0};
    mutable QMutex mutex;
    mutable std::vector<qint64> calls;
    mutable std::vector<int> orientations;
};

// The edit plug-in with its warps counted.
class CountingEdit : public Edit
{
public:
    FIBITMAP *transformed(FIBITMAP const *source, QMatrix4x4 const &matrix, QSize const &size,
                          QColor const &background) const override
    {
        ++warps;
        return Edit::transformed(source, matrix, size, background);
    }

    mutable std::atomic<int> warps{0};
};

// A shown window with a loaded image and a crop controller over its items.
struct Stage : TestSupport::WindowStage
{
    bool open(const QString &path)
    {
        view = std::make_unique<SceneView>(provider, 1024, 768, &options, &background);
        view->setFixedSize(1024, 768);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            return refused("the window was not exposed");
        if (!load(path))
            return refused("the model does not hold the file");
        for (QGraphicsItem *item : view->graphicsScene()->items()) {
            if (auto *p = dynamic_cast<PanZoom *>(item->toGraphicsObject()))
                panZoom = p;
        }
        if (!panZoom)
            return refused("no pan-and-zoom controller");
        image = qobject_cast<ImageItemGL *>(panZoom->content());
        if (!image || !QTest::qWaitFor([this] { return image->hasImage(); }, Patience))
            return refused("no picture in the image item");
        exif.clock.start();
        helper = std::make_unique<CropHelper>(view.get(), view->imageSource(), image, panZoom, &cropButton,
                                              &rotButton, exif, edit, action("saveAction"));
        helper->setFilePath(provider->filepath());
        flashes = 0;
        helper->item()->flashCrop = Fn<void()>::bind<&Stage::flashed>(this);
        return true;
    }
    ~Stage()
    {
        if (helper && helper->isRunning()) {
            helper->deactivate();
            (void)QTest::qWaitFor([this] { return !helper->isRunning(); }, Patience);
        }
        helper.reset();
    }

    void flashed() { ++flashes; }
    // Says which step of the stage failed, and where the model stands, in the test's output.
    bool refused(const char *step) const
    {
        qWarning().nospace() << "stage: " << step << " (the model holds " << provider->filepath() << ")";
        return false;
    }

    QStringList states() const
    {
        QStringList names;
        for (QAbstractState *s : helper->findChild<QStateMachine *>()->configuration())
            names << s->objectName();
        names.sort();
        return names;
    }
    bool in(const QString &state) const { return states().contains(state); }
    bool waitIn(const QString &state) const
    {
        return QTest::qWaitFor([&] { return in(state); }, 2000);
    }
    void key(int k)
    {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        QCoreApplication::sendEvent(helper.get(), &e);
    }
    void rightClick()
    {
        QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(500, 400), QPoint(500, 400));
        QCoreApplication::sendEvent(helper.get(), &e);
    }
    // One crop change as a drag ends it.
    void changeCrop(const QRect &r)
    {
        CropRotateItemGL *item = helper->item();
        item->beginModifyCrop(true, true);
        item->setCropRect(r);
        item->endModifyCrop();
    }
    bool ended() const
    {
        return QTest::qWaitFor([this] { return !helper->isRunning(); }, Patience);
    }

    PanZoom *panZoom = nullptr;
    ImageItemGL *image = nullptr;
    CropButton cropButton;
    RotButton rotButton{false, 2};
    CountingExif exif;
    CountingEdit edit;
    std::unique_ptr<CropHelper> helper;
    int flashes = 0;
    // What a step counted, for its check.
    int counted = 0;
};

inline QString writeJpeg(const QString &dir, const QString &name, int flags, int w = 1001, int h = 601)
{
    const QString path = dir + QLatin1Char('/') + name;
    FIBITMAP *dib = TestSupport::makeGradient(w, h, 24);
    const bool ok = FreeImage_Save(FIF_JPEG, dib, path.toLocal8Bit().constData(), flags);
    FreeImage_Unload(dib);
    return ok ? path : QString();
}

} // namespace CropModeStage
