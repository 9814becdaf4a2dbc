// Times the rotation work of a rotated preview: a 6000 x 4000 JPEG turned by 30 degrees on the
// pool, and the GUI thread's longest stall meanwhile (its event loop should keep turning).
//
//   bench_rotatework [runs]   (default 3; needs the edit plug-in, LUMO_PLUGIN_DIR)
#include "app/Edit.h"
#include "crop/RotateWork.h"

#include <FreeImage.h>

#include <QApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QPolygonF>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QTransform>

#include <algorithm>

namespace {

FIBITMAP *decodedJpeg(const QString &path)
{
    FIBITMAP *dib = FreeImage_Allocate(6000, 4000, 24);
    for (int y = 0; y < 4000; ++y) {
        BYTE *row = FreeImage_GetScanLine(dib, y);
        for (int x = 0; x < 6000; ++x) {
            row[3 * x] = BYTE(x);
            row[3 * x + 1] = BYTE(y);
            row[3 * x + 2] = BYTE((x / 64 + y / 64) & 1 ? 220 : 30);
        }
    }
    const QByteArray name = path.toLocal8Bit();
    FreeImage_Save(FIF_JPEG, dib, name.constData(), JPEG_QUALITYGOOD);
    FreeImage_Unload(dib);
    return FreeImage_Load(FIF_JPEG, name.constData(), 0);
}

// The whole turned picture, as the crop item bounds it.
EditParams turned(double angle)
{
    QTransform m;
    m.translate(3000, 2000);
    m.rotate(angle);
    m.translate(-3000, -2000);
    EditParams p;
    p.rect = m.map(QPolygonF(QRectF(0, 0, 6000, 4000))).boundingRect().toRect();
    p.angle = angle;
    p.color = Qt::white;
    return p;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The edit plug-in sits with the viewer, in the build's bin folder.
    if (qEnvironmentVariableIsEmpty("LUMO_PLUGIN_DIR"))
        qputenv("LUMO_PLUGIN_DIR", QFile::encodeName(QCoreApplication::applicationDirPath() +
                                                     QStringLiteral("/../bin/plugins")));
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    QTextStream out(stdout);
    QTemporaryDir dir;
    const FImage source(decodedJpeg(dir.filePath("big.jpg")));
    if (source.isNull()) {
        out << "cannot make the JPEG\n";
        return 1;
    }
    const Edit edit;
    for (int i = 0; i < runs; ++i) {
        auto work = SimpleRunnable::makeShared<RotateWork>();
        work->params = turned(30);
        const QRect &r = work->params.rect;
        work->centre = QPointF(r.left() + r.width() * 0.5, r.top() + r.height() * 0.5);
        work->source = source;
        work->edit = &edit;
        qint64 longest = 0;
        QElapsedTimer gap;
        QTimer tick;
        tick.setInterval(0);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longest = std::max(longest, gap.nsecsElapsed());
            gap.restart();
        });
        QElapsedTimer timer;
        timer.start();
        gap.start();
        tick.start();
        SimpleRunnable::start(work);
        while (!work->isFinished())
            app.processEvents(QEventLoop::WaitForMoreEvents, 5);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        tick.stop();
        if (work->result.isNull()) {
            // Without the edit plug-in beside the program the warp gives nothing.
            out << "the rotation work gave no picture (is the edit plug-in built?)\n";
            return 1;
        }
        out << "run " << i + 1 << ": " << ms << " ms, " << work->result.width() << " x "
            << work->result.height() << ", longest GUI stall " << double(longest) / 1e6 << " ms\n";
    }
    return 0;
}
