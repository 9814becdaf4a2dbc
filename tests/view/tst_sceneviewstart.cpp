// A start the way the program makes it: the model asked to load the command-line file before the
// window exists. The early decode is the one shown, a failed start still gets its title and its
// message, the first frame fills the window and shows the picture in its place (put straight on the
// window under a software GL driver, pixel for pixel what the GL frames after it show, the window's
// background while the picture decodes), and once the picture has settled nothing in the window
// keeps running.
#include "app/Settings.h"
#include "background/BgOpts.h"
#include "gl/GraphicsScene.h"
#include "loading/EarlyLook.h"
#include "loading/ImageProvider.h"
#include "loading/ImageWorker.h"
#include "loading/ListLoader.h"
#include "tests/support/DecodeGate.h"
#include "tests/support/ExifJpeg.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowStage.h"
#include "view/SceneView.h"

#include <FreeImage.h>
#include <QAction>
#include <QApplication>
#include <QGLWidget>
#include <QGraphicsRectItem>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPair>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QtTest/QtTest>

#include <memory>
#include <utility>

namespace {

constexpr int Patience = 30000; // ms; the sanitizers slow decodes and the database down

using TestSupport::writeImage;

// The model asked for path first, the window made after it, as the program starts.
struct Start
{
    std::unique_ptr<ImageProvider> provider{new ImageProvider};
    std::shared_ptr<TestSupport::DecodeGate> gate{new TestSupport::DecodeGate};
    QAction options{"Options..."};
    QAction background{"Background..."};
    std::unique_ptr<SceneView> view;
    QStringList titles; // every title the window took after it was made
    // Each of those titles with the model's last message at that moment.
    QList<QPair<QString, QString>> shown;

    explicit Start(const QString &blocked = QString())
    {
        gate->blocked = blocked;
        provider->loader->imageWorker()->setDecodeHook(TestSupport::DecodeGate::hook(gate));
    }
    ~Start()
    {
        gate->open();
        view.reset();
    }

    void makeWindow()
    {
        view.reset(new SceneView(provider.get(), 800, 600, &options, &background));
        QObject::connect(view.get(), &QWidget::windowTitleChanged, [this](const QString &title) {
            titles << title;
            shown << qMakePair(title, provider->lastInfoMessage());
        });
    }
    // The model asked for path before the window is made: its decode ended, or held at the gate
    // (the file this start blocks).
    bool loadBeforeWindow(const QString &path, bool decoded)
    {
        provider->loadPath(path);
        return decoded ? QTest::qWaitFor([this] { return !provider->isLoading(); }, Patience)
                       : gate->entered.tryAcquire(1, Patience);
    }
    bool show()
    {
        view->show();
        return QTest::qWaitForWindowExposed(view.get());
    }
    bool idle() const { return !provider->isLoading() && !provider->loader->isBusy(); }
};

// Counts the paints of one widget and the timer events of every object in the program.
class ActivityCounter : public QObject
{
public:
    explicit ActivityCounter(QWidget *viewport)
        : viewport(viewport)
    {
        qApp->installEventFilter(this);
    }
    ~ActivityCounter() override { qApp->removeEventFilter(this); }

    int paints = 0;
    QStringList timers; // class names of the objects that got a timer event

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && watched == viewport)
            ++paints;
        else if (e->type() == QEvent::Timer)
            timers << QString::fromLatin1(watched->metaObject()->className());
        return false;
    }

private:
    QWidget *viewport;
};

// A HUD item that counts its paints.
class PaintProbe : public QGraphicsRectItem
{
public:
    PaintProbe()
        : QGraphicsRectItem(0, 0, 40, 40)
    {
        setZValue(1e9);
        setBrush(Qt::white);
    }
    int paints = 0;

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override
    {
        ++paints;
        QGraphicsRectItem::paint(painter, option, widget);
    }
};

// The window's pixels as the X server has them.
QImage onScreen(QWidget *widget)
{
    return widget->screen()->grabWindow(widget->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The pixels of inside where two frames differ, outside mark (the fit change's, for a moment).
int differingInside(const QImage &a, const QImage &b, const QRect &inside, const QRect &mark)
{
    int count = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (!mark.contains(x, y) && a.pixel(x, y) != b.pixel(x, y))
                ++count;
        }
    }
    return count;
}

// The window as the widget's first paint left it. Watched from the application: the window's
// own filter of its viewport takes the paint.
class AfterFirstPaint : public QObject
{
public:
    AfterFirstPaint(QWidget *widget, QWidget *window)
        : widget(widget)
        , window(window)
    {
        qApp->installEventFilter(this);
    }
    ~AfterFirstPaint() override { qApp->removeEventFilter(this); }
    QImage frame;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (watched == widget && e->type() == QEvent::Paint && !std::exchange(painted, true))
            QTimer::singleShot(0, this, [this] { frame = onScreen(window); });
        return false;
    }

private:
    QWidget *widget;
    QWidget *window;
    bool painted = false;
};

// The frame on screen and the probe's paints when the viewport's first paint after the window's
// puts-th frame put on it began.
class FrameAfterPut : public QObject
{
public:
    FrameAfterPut(SceneView *view, int puts)
        : view(view)
        , puts(puts)
    {
        view->viewport()->installEventFilter(this);
    }
    int probePaints = -1;
    QImage frame;
    // The first GL frame after the put, as that paint left the window.
    QImage firstGLFrame;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && frame.isNull() && view->framesPutOnWindow() >= puts) {
            const auto items = view->graphicsScene()->items();
            for (QGraphicsItem *item : items) {
                if (auto *probe = dynamic_cast<PaintProbe *>(item))
                    probePaints = probe->paints;
            }
            frame = onScreen(view->viewport());
            QTimer::singleShot(0, this, [this] { firstGLFrame = onScreen(view->viewport()); });
        }
        return false;
    }

private:
    SceneView *view;
    int puts;
};

// The frame on screen and the probe's paints as they stood when the viewport's second paint began.
class FirstFrame : public QObject
{
public:
    FirstFrame(QWidget *viewport, const PaintProbe *probe)
        : viewport(viewport)
        , probe(probe)
    {
        viewport->installEventFilter(this);
    }
    int paints = 0;
    int probePaints = -1;
    QImage frame;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && ++paints == 2) {
            probePaints = probe->paints;
            frame = onScreen(viewport);
        }
        return false;
    }

private:
    QWidget *viewport;
    const PaintProbe *probe;
};

// The frames put on the window and whether a panel was open when the viewport's first paint
// with the model's picture in began.
class AtPictureFrame : public QObject
{
public:
    AtPictureFrame(SceneView *view, const ImageProvider *provider, const EdgePanel *panel)
        : view(view)
        , provider(provider)
        , panel(panel)
    {
        view->viewport()->installEventFilter(this);
    }
    bool painted = false;
    int putsBefore = -1;
    bool panelOpen = false;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && !painted && !provider->isLoading()) {
            painted = true;
            putsBefore = view->framesPutOnWindow();
            panelOpen = panel->isExpanded();
        }
        return false;
    }

private:
    const SceneView *view;
    const ImageProvider *provider;
    const EdgePanel *panel;
};

} // namespace

class TestSceneViewStart : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void earlyDecodeUsedOnce_data();
    void earlyDecodeUsedOnce();
    void failedStartKeepsTitleAndMessage_data();
    void failedStartKeepsTitleAndMessage();
    void firstFrame_data();
    void firstFrame();
    void firstFramePutOnWindow_data();
    void firstFramePutOnWindow();
    void earlyLookStandsForThePicture_data();
    void earlyLookStandsForThePicture();
    void idleAfterThePicture();
    void firstImagePanelsAfterThePicturesFrame_data();
    void firstImagePanelsAfterThePicturesFrame();
    void firstFrameBeforeTheGLViewport_data();
    void firstFrameBeforeTheGLViewport();
    void backgroundPictureTakesTheGLViewportFirst();
};

void TestSceneViewStart::init()
{
    QFile::remove(settingsFilePath());
}

void TestSceneViewStart::earlyDecodeUsedOnce_data()
{
    QTest::addColumn<bool>("finishedFirst");
    QTest::newRow("the decode ended before the window was made") << true;
    QTest::newRow("the decode still runs when the window is shown") << false;
}

void TestSceneViewStart::earlyDecodeUsedOnce()
{
    QFETCH(bool, finishedFirst);
    const QString folder = TestSupport::makeTempDir("Photos");
    const QString a = writeImage(folder, "a.png", 64, 48);
    QVERIFY(!writeImage(folder, "b.png", 80, 48).isEmpty());

    Start s(finishedFirst ? QString() : QStringLiteral("a.png"));
    QVERIFY(s.loadBeforeWindow(a, finishedFirst));
    s.makeWindow();
    QVERIFY(s.show());
    s.gate->open();

    QTRY_COMPARE_WITH_TIMEOUT(s.view->windowTitle(), QStringLiteral("a.png (64x48) in Photos"), Patience);
    // The listing is in and nothing decodes any more.
    QTRY_VERIFY_WITH_TIMEOUT(s.provider->count() == 2 && s.idle(), Patience);
    QTest::qWait(200);
    QCOMPARE(s.gate->decodesOf("a.png"), 1);
    QCOMPARE(s.titles.count(QStringLiteral("a.png (64x48) in Photos")), 1);
}

void TestSceneViewStart::failedStartKeepsTitleAndMessage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("a missing file, beside a picture the listing lists") << "gone.png"
                                                                        << "gone.png: file does not exist";
    QTest::newRow("a file that does not decode") << "bad.png" << QString();
}

void TestSceneViewStart::failedStartKeepsTitleAndMessage()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    const QString folder = TestSupport::makeTempDir(QStringLiteral("Failed ") + QTest::currentDataTag());
    if (name == QLatin1String("bad.png")) {
        QFile file(QDir(folder).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(200, '\0'));
    } else {
        QVERIFY(!writeImage(folder, "a.png", 64, 48).isEmpty());
    }
    const QString path = QDir(folder).filePath(name);

    // What the window shows when it opens the file itself.
    QPair<QString, QString> opened;
    {
        Start s;
        s.makeWindow();
        QVERIFY(s.show());
        s.provider->loadPath(path);
        QTRY_VERIFY_WITH_TIMEOUT(s.idle() && s.titles.contains(name), Patience);
        opened = s.shown.value(int(s.titles.indexOf(name)));
    }
    if (!message.isNull())
        QCOMPARE(opened.second, message);
    QVERIFY(!opened.second.isEmpty());

    Start s;
    s.provider->loadPath(path);
    s.makeWindow();
    QVERIFY(s.show());
    QTRY_VERIFY_WITH_TIMEOUT(s.idle() && s.titles.contains(name), Patience);
    QCOMPARE(s.shown.value(int(s.titles.indexOf(name))), opened);
}

void TestSceneViewStart::firstFrame_data()
{
    QTest::addColumn<bool>("decodedFirst");
    QTest::newRow("decoded before the window: the picture alone, then the HUD") << true;
    QTest::newRow("still decoding: the background, then the HUD once the wait for it ends") << false;
}

void TestSceneViewStart::firstFrame()
{
    QFETCH(bool, decodedFirst);
    const QString folder = TestSupport::makeTempDir("Photos");
    const QString a = QDir(folder).filePath(QStringLiteral("a.png"));
    FIBITMAP *green = FreeImage_Allocate(620, 465, 24);
    RGBQUAD colour{90, 160, 30, 0}; // blue, green, red
    FreeImage_FillBackground(green, &colour);
    QVERIFY(TestSupport::saveBitmap(green, a));
    FreeImage_Unload(green);

    Start s(decodedFirst ? QString() : QStringLiteral("a.png"));
    QVERIFY(s.loadBeforeWindow(a, decodedFirst));
    s.makeWindow();
    auto *probe = new PaintProbe;
    static_cast<QGraphicsView *>(s.view.get())->scene()->addItem(probe);
    FirstFrame first(s.view->viewport(), probe);
    QVERIFY(s.show());
    QTRY_VERIFY_WITH_TIMEOUT(first.paints >= 2, Patience);
    s.gate->open();
    QTRY_VERIFY_WITH_TIMEOUT(probe->paints > 0 && s.view->windowTitle().startsWith(QLatin1String("a.png")),
                             Patience);

    if (decodedFirst) {
        QCOMPARE(first.probePaints, 0);
        // In its place at once, not in the corner it would glide from.
        QCOMPARE(QColor(first.frame.pixel(first.frame.rect().center())), QColor(30, 160, 90));
        QVERIFY(QColor(first.frame.pixel(30, 30)) != QColor(30, 160, 90));
    } else {
        // The window waits for the picture, showing its background, before the HUD's first frame.
        QCOMPARE(first.probePaints, 0);
        QCOMPARE(QColor(first.frame.pixel(first.frame.rect().center())),
                 s.view->graphicsScene()->plainBackground());
    }
    // The first frame fills the window: the software driver drew it at the viewport's size, not
    // at the size its context first saw (black beyond it).
    QVERIFY(first.frame.width() > 700 && first.frame.height() > 520);
    QVERIFY(QColor(first.frame.pixel(first.frame.width() - 30, first.frame.height() - 30)) !=
            QColor(Qt::black));
    // The frames after it show the picture in the middle, with the HUD over it.
    QTest::qWait(300);
    const QImage later = onScreen(s.view->viewport());
    // Beside the centre, where the mark of a fit change shows for a moment.
    QCOMPARE(QColor(later.pixel(later.rect().center() + QPoint(150, 100))), QColor(30, 160, 90));
    QCOMPARE(QColor(later.pixel(5, 5)), QColor(Qt::white));
}

void TestSceneViewStart::firstFramePutOnWindow_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("decodedFirst");
    QTest::addColumn<QSize>("shown"); // on screen
    // Both parities of the margins, whatever the viewport's sides are.
    QTest::newRow("even sides") << QSize(620, 466) << true << QSize(620, 466);
    QTest::newRow("odd sides") << QSize(621, 465) << true << QSize(621, 465);
    QTest::newRow("odd width") << QSize(621, 466) << true << QSize(621, 466);
    QTest::newRow("odd height") << QSize(620, 465) << true << QSize(620, 465);
    QTest::newRow("decoding when the window is shown: the background, then its copy for the screen")
        << QSize(1700, 1300) << false << QSize(850, 650);
}

void TestSceneViewStart::firstFramePutOnWindow()
{
    QFETCH(QSize, size);
    QFETCH(bool, decodedFirst);
    QFETCH(QSize, shown);
    const QString folder = TestSupport::makeTempDir("Photos");
    const QString a = QDir(folder).filePath(QStringLiteral("a.png"));
    QVERIFY(TestSupport::saveBitmap(TestSupport::makeNoise(size.width(), size.height(), 24).get(), a));

    Start s(decodedFirst ? QString() : QStringLiteral("a.png"));
    QVERIFY(s.loadBeforeWindow(a, decodedFirst));
    s.makeWindow();
    auto *probe = new PaintProbe;
    static_cast<QGraphicsView *>(s.view.get())->scene()->addItem(probe);
    // What the window shows once the picture is put on it, before the GL frame that follows.
    const int puts = decodedFirst ? 1 : 2;
    FrameAfterPut put(s.view.get(), puts);
    QVERIFY(s.show());
    if (!decodedFirst) {
        QTRY_COMPARE_WITH_TIMEOUT(s.view->framesPutOnWindow(), 1, Patience);
        const QImage background = onScreen(s.view->viewport());
        QCOMPARE(QColor(background.pixel(background.rect().center())),
                 s.view->graphicsScene()->plainBackground());
        s.gate->open();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!put.frame.isNull() && probe->paints > 0, Patience);
    QCOMPARE(s.view->framesPutOnWindow(), puts);
    QCOMPARE(put.probePaints, 0);

    // The GL frames after it show the same pixels, the first of them too: the picture does not
    // move or change (a driver that drew the first at a size of the window's past would).
    QTRY_VERIFY_WITH_TIMEOUT(!put.firstGLFrame.isNull(), Patience);
    QTest::qWait(300);
    const QImage later = onScreen(s.view->viewport());
    QCOMPARE(put.frame.size(), later.size());
    QCOMPARE(put.firstGLFrame.size(), later.size());
    const QPoint centre = later.rect().center();
    // Inside the picture, clear of the HUD along the window's sides.
    const QRect inside = QRect(centre - QPoint(shown.width() / 2, shown.height() / 2), shown)
                             .intersected(later.rect().adjusted(70, 70, -70, -70))
                             .adjusted(4, 4, -4, -4);
    QVERIFY(inside.width() > 300 && inside.height() > 200);
    const QRect mark(centre - QPoint(20, 20), QSize(41, 41));
    QCOMPARE(differingInside(put.frame, put.firstGLFrame, inside, mark), 0);
    QCOMPARE(differingInside(put.frame, later, inside, mark), 0);
    // Not the background: the picture's noise.
    QVERIFY(put.frame.pixel(inside.topLeft()) != put.frame.pixel(inside.topLeft() + QPoint(1, 0)) ||
            put.frame.pixel(inside.topLeft()) != put.frame.pixel(inside.topLeft() + QPoint(0, 1)));
    // The background around it, left of the picture.
    if (inside.left() > 20) {
        const QPoint beside(inside.left() / 2, centre.y());
        QCOMPARE(QColor(put.frame.pixel(beside)), QColor(later.pixel(beside)));
    }
}

void TestSceneViewStart::earlyLookStandsForThePicture_data()
{
    QTest::addColumn<bool>("beforeWindow");
    QTest::newRow("ready when the window is shown: put at once") << true;
    QTest::newRow("ready while the window waits, its background put: put then") << false;
}

// A large JPEG's reduced decode is on the window while its own decode still runs, and the frames
// once the picture has come show the very same pixels.
void TestSceneViewStart::earlyLookStandsForThePicture()
{
    QFETCH(bool, beforeWindow);
    const QString folder = TestSupport::makeTempDir("Photos");
    const QString a = QDir(folder).filePath(QStringLiteral("a.jpg"));
    QVERIFY(ExifJpeg::write(a, TestSupport::makeNoise(2400, 1800, 24).release(), -1, JPEG_QUALITYGOOD));

    Start s(QStringLiteral("a.jpg"));
    QVERIFY(s.loadBeforeWindow(a, false));
    s.makeWindow();
    // Ready before it is handed over, so that it comes before the window's wait for the picture
    // could end, however slow the machine.
    QFuture<EarlyLook> look = EarlyLook::start(a, QSize(800, 600));
    look.waitForFinished();
    if (beforeWindow)
        s.view->setEarlyLook(look);
    auto *probe = new PaintProbe;
    static_cast<QGraphicsView *>(s.view.get())->scene()->addItem(probe);
    QVERIFY(s.show());
    const QColor background = s.view->graphicsScene()->plainBackground();
    if (!beforeWindow) {
        QTRY_COMPARE_WITH_TIMEOUT(s.view->framesPutOnWindow(), 1, Patience);
        QCOMPARE(QColor(onScreen(s.view->viewport()).pixel(400, 300)), background);
        s.view->setEarlyLook(look);
    }
    // On the window while the picture's own decode waits.
    QImage early;
    QTRY_VERIFY_WITH_TIMEOUT(s.view->framesPutOnWindow() > 0 &&
                                 QColor((early = onScreen(s.view->viewport())).pixel(400, 300)) != background,
                             Patience);
    QVERIFY(s.provider->isLoading());
    QCOMPARE(probe->paints, 0);

    s.gate->open();
    QTRY_VERIFY_WITH_TIMEOUT(!s.provider->isLoading() && probe->paints > 0, Patience);
    QTest::qWait(300);
    const QImage later = onScreen(s.view->viewport());
    QCOMPARE(early.size(), later.size());
    const QPoint centre = later.rect().center();
    const QRect inside = later.rect().adjusted(70, 70, -70, -70);
    const QRect mark(centre - QPoint(20, 20), QSize(41, 41));
    QCOMPARE(differingInside(early, later, inside, mark), 0);
    // The picture's noise, not the background.
    QVERIFY(early.pixel(inside.topLeft()) != early.pixel(inside.topLeft() + QPoint(1, 0)));
    // The model decoded the file once: the early look is not one of its decodes.
    QCOMPARE(s.gate->decodesOf("a.jpg"), 1);
}

void TestSceneViewStart::idleAfterThePicture()
{
    const QString folder = TestSupport::makeTempDir("Photos");
    const QString a = writeImage(folder, "a.png", 1600, 1200);
    QVERIFY(!writeImage(folder, "b.png", 800, 600).isEmpty());

    Start s;
    s.provider->loadPath(a);
    s.makeWindow();
    QVERIFY(s.show());
    QTRY_VERIFY_WITH_TIMEOUT(s.idle() && s.gate->decodesOf("b.png") == 1, Patience);

    // The picture's last steps and the fades end on their own: one quiet second comes.
    ActivityCounter counter(s.view->viewport());
    QElapsedTimer clock;
    clock.start();
    bool quiet = false;
    while (!quiet && clock.elapsed() < Patience) {
        counter.paints = 0;
        counter.timers.clear();
        QTest::qWait(1000);
        quiet = counter.paints == 0 && counter.timers.isEmpty();
    }
    QVERIFY2(quiet, qPrintable(QStringLiteral("%1 paints a second; timers of %2")
                                   .arg(counter.paints)
                                   .arg(counter.timers.join(", "))));
}

void TestSceneViewStart::firstImagePanelsAfterThePicturesFrame_data()
{
    QTest::addColumn<bool>("beforeFirstPaint");
    QTest::newRow("the picture reaches the shown window before its first paint, as at the start") << true;
    QTest::newRow("the picture reaches a window held for it") << false;
}

// The frame that shows the start's picture is the picture put alone; the first image's panels
// open after it.
void TestSceneViewStart::firstImagePanelsAfterThePicturesFrame()
{
    QFETCH(bool, beforeFirstPaint);
    const QString folder = TestSupport::makeTempDir("Photos");
    const QString a = writeImage(folder, "a.png", 620, 466);
    TestSupport::WindowStage stage(true);
    auto gate = std::make_shared<TestSupport::DecodeGate>();
    gate->blocked = QStringLiteral("a.png");
    // Open before the stage waits for its model to rest, also when a check fails.
    const auto opened = qScopeGuard([gate] { gate->open(); });
    stage.provider->loader->imageWorker()->setDecodeHook(TestSupport::DecodeGate::hook(gate));
    stage.provider->loadPath(a);
    QVERIFY(gate->entered.tryAcquire(1, Patience));
    stage.view.reset(new SceneView(stage.provider, 800, 600, &stage.options, &stage.background));
    stage.view->show();
    EdgePanel *left = stage.panel(Qt::AlignLeft);
    QVERIFY(left);
    AtPictureFrame frame(stage.view.get(), stage.provider, left);
    if (beforeFirstPaint) {
        // The decode ends and its answer waits in the queue, as the window's expose does.
        gate->open();
        QThread::msleep(1000);
    } else {
        // The window puts its background and holds for the picture.
        QTRY_COMPARE_WITH_TIMEOUT(stage.view->framesPutOnWindow(), 1, Patience);
        gate->open();
    }

    QTRY_VERIFY_WITH_TIMEOUT(frame.painted, Patience);
    QCOMPARE(frame.putsBefore, beforeFirstPaint ? 0 : 1);
    QVERIFY(!frame.panelOpen);
    QTRY_VERIFY_WITH_TIMEOUT(left->isExpanded(), Patience);
    QCOMPARE(stage.view->framesPutOnWindow(), frame.putsBefore + 1);
}

void TestSceneViewStart::firstFrameBeforeTheGLViewport_data()
{
    QTest::addColumn<bool>("decodedFirst");
    QTest::newRow("the picture decoded: put at the first paint") << true;
    QTest::newRow("decoding: the background put, then the picture") << false;
}

// Where GL is drawn in software the window's first frames are put before its GL viewport exists,
// which is made once the picture is on the window (its making would hold the picture up); the GL
// viewport shows the same pixels from its first frame on, with the HUD.
void TestSceneViewStart::firstFrameBeforeTheGLViewport()
{
    QFETCH(bool, decodedFirst);
    const QString folder = TestSupport::makeTempDir("Photos");
    const QString a = QDir(folder).filePath(QStringLiteral("a.png"));
    QVERIFY(TestSupport::saveBitmap(TestSupport::makeNoise(620, 466, 24).get(), a));

    Start s(decodedFirst ? QString() : QStringLiteral("a.png"));
    QVERIFY(s.loadBeforeWindow(a, decodedFirst));
    s.view.reset(
        new SceneView(s.provider.get(), 800, 600, &s.options, &s.background, SceneView::ViewportLater{}));
    auto *probe = new PaintProbe;
    static_cast<QGraphicsView *>(s.view.get())->scene()->addItem(probe);
    int made = 0;
    int putsBeforeGL = -1;
    int probePaintsBeforeGL = -1;
    QImage beforeGL;
    std::unique_ptr<AfterFirstPaint> glFirst;
    s.view->takeViewportAfterFirstFrame([&] {
        ++made;
        putsBeforeGL = s.view->framesPutOnWindow();
        probePaintsBeforeGL = probe->paints;
        beforeGL = onScreen(s.view->viewport());
        QGLWidget *gl = SceneView::makeViewport();
        glFirst = std::make_unique<AfterFirstPaint>(gl, s.view.get());
        return gl;
    });
    QVERIFY(s.show());
    const QColor background = s.view->graphicsScene()->plainBackground();
    if (!decodedFirst) {
        QTRY_COMPARE_WITH_TIMEOUT(s.view->framesPutOnWindow(), 1, Patience);
        const QImage waiting = onScreen(s.view->viewport());
        QCOMPARE(QColor(waiting.pixel(waiting.rect().center())), background);
        QCOMPARE(made, 0);
        s.gate->open();
    }
    QTRY_COMPARE_WITH_TIMEOUT(made, 1, Patience);
    QCOMPARE(putsBeforeGL, decodedFirst ? 1 : 2);
    QCOMPARE(probePaintsBeforeGL, 0);
    QTRY_VERIFY_WITH_TIMEOUT(!s.provider->isLoading() && probe->paints > 0 && !glFirst->frame.isNull(),
                             Patience);
    QTest::qWait(300);
    QVERIFY(qobject_cast<QGLWidget *>(s.view->viewport()));
    QCOMPARE(made, 1);
    const QImage later = onScreen(s.view->viewport());
    QCOMPARE(beforeGL.size(), later.size());
    QCOMPARE(glFirst->frame.size(), later.size());

    const QPoint centre = later.rect().center();
    const QRect inside = QRect(centre - QPoint(310, 233), QSize(620, 466))
                             .intersected(later.rect().adjusted(70, 70, -70, -70))
                             .adjusted(4, 4, -4, -4);
    const QRect mark(centre - QPoint(20, 20), QSize(41, 41));
    // The picture's noise, not the background.
    QVERIFY(beforeGL.pixel(inside.topLeft()) != beforeGL.pixel(inside.topLeft() + QPoint(1, 0)) ||
            beforeGL.pixel(inside.topLeft()) != beforeGL.pixel(inside.topLeft() + QPoint(0, 1)));
    QCOMPARE(differingInside(beforeGL, glFirst->frame, inside, mark), 0);
    QCOMPARE(differingInside(beforeGL, later, inside, mark), 0);
    const QPoint beside(inside.left() / 2, centre.y());
    QCOMPARE(QColor(later.pixel(beside)), background);
    // The GL viewport took the frame as it stood: nothing covered it for a moment to be put again.
    QCOMPARE(s.view->framesPutOnWindow(), putsBeforeGL);
}

// Only GL draws a background picture: the window takes its GL viewport in the polish, before any
// frame is put.
void TestSceneViewStart::backgroundPictureTakesTheGLViewportFirst()
{
    const QString folder = TestSupport::makeTempDir("Photos");
    const QString a = writeImage(folder, "a.png", 300, 200);
    const QString tile = QDir(TestSupport::makeTempDir("Backgrounds")).filePath(QStringLiteral("red.png"));
    QImage red(64, 64, QImage::Format_RGB32);
    red.fill(QColor(200, 0, 0));
    QVERIFY(red.save(tile));
    {
        QSettings settings(settingsFilePath(), settingsFormat());
        BgOpts window;
        window.imagepath = tile;
        window.trasp = 1;
        saveBgOpts(settings, window, BgOpts());
    }

    Start s;
    QVERIFY(s.loadBeforeWindow(a, true));
    s.view.reset(
        new SceneView(s.provider.get(), 800, 600, &s.options, &s.background, SceneView::ViewportLater{}));
    int made = 0;
    int putsBeforeGL = -1;
    s.view->takeViewportAfterFirstFrame([&] {
        ++made;
        putsBeforeGL = s.view->framesPutOnWindow();
        return SceneView::makeViewport();
    });
    QVERIFY(s.show());
    QCOMPARE(made, 1);
    QCOMPARE(putsBeforeGL, 0);
    QVERIFY(qobject_cast<QGLWidget *>(s.view->viewport()));
    // Beside the picture, clear of the panels.
    QTRY_VERIFY_WITH_TIMEOUT(
        TestSupport::near(onScreen(s.view->viewport()).pixel(120, 120), qRgb(200, 0, 0), 2), Patience);
}

// Top-level windows made without GL, as the program makes them.
int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestSceneViewStart test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_sceneviewstart.moc"
