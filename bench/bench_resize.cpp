// Times the resize engine against FreeImage_Rescale and cv::resize on one large photo, and
// measures each result against a double-precision resample so speed never hides a worse picture.
//
//   bench_resize [image] [--threads N] [--repeat N]
//
// Without an image it takes the 6000x4000 photo of the corpus ($LUMO_CORPUS), else generates one.
#include "bits/FIresize.h"
#include "utils/Resize.h"

#include <FreeImage.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace {

const char *const CorpusPhoto = "deb-lomiri-wallpapers-20.04/Painting-Colors_by__herobrine7gamer.jpg";

FIBITMAP *loadPhoto(QString path, QString *what)
{
    if (path.isEmpty()) {
        const QString corpus =
            qEnvironmentVariable("LUMO_CORPUS", QDir::homePath() + "/.cache/lumovira/corpus");
        path = QDir(corpus).filePath(CorpusPhoto);
    }
    if (QFileInfo::exists(path)) {
        const QByteArray name = QFile::encodeName(path);
        FIBITMAP *dib = FreeImage_Load(FreeImage_GetFileType(name.constData()), name.constData());
        if (dib && FreeImage_GetBPP(dib) != 24) {
            FIBITMAP *rgb = FreeImage_ConvertTo24Bits(dib);
            FreeImage_Unload(dib);
            dib = rgb;
        }
        if (dib) {
            *what = QFileInfo(path).fileName();
            return dib;
        }
    }
    // A stand-in with smooth areas, fine detail and hard edges, like a photo has.
    *what = QStringLiteral("generated 6000x4000");
    const int w = 6000, h = 4000;
    FIBITMAP *dib = FreeImage_Allocate(w, h, 24);
    std::mt19937 gen(42);
    std::uniform_int_distribution<int> grain(-12, 12);
    for (int y = 0; y < h; ++y) {
        BYTE *p = FreeImage_GetScanLine(dib, y);
        for (int x = 0; x < w; ++x, p += 3) {
            const double r = std::hypot(x - 2000.0, y - 1800.0);
            const int base = int(128 + 100 * std::sin(r / 40.0));
            const int edge = ((x / 250) + (y / 250)) % 2 ? 60 : -60;
            p[0] = BYTE(std::clamp(base + grain(gen), 0, 255));
            p[1] = BYTE(std::clamp(128 + edge + grain(gen), 0, 255));
            p[2] = BYTE(std::clamp(x * 255 / w + ((x ^ y) & 16 ? 20 : -20), 0, 255));
        }
    }
    return dib;
}

cv::Mat view(FIBITMAP *dib)
{
    return cv::Mat(int(FreeImage_GetHeight(dib)), int(FreeImage_GetWidth(dib)), CV_8UC3,
                   FreeImage_GetBits(dib), FreeImage_GetPitch(dib));
}

// Separable resample in double precision with no rounding between the passes.
cv::Mat reference(FIBITMAP *src, const CGenericFilter &filter, unsigned w, unsigned h)
{
    const unsigned sw = FreeImage_GetWidth(src), sh = FreeImage_GetHeight(src);
    const ContributionTable tx(filter, w, sw), ty(filter, h, sh);
    std::vector<double> rows(size_t(sh) * w * 3);
    for (unsigned y = 0; y < sh; ++y) {
        const BYTE *line = FreeImage_GetScanLine(src, int(y));
        for (unsigned x = 0; x < w; ++x) {
            const auto &e = tx.entry(x);
            for (int b = 0; b < 3; ++b) {
                double acc = 0;
                for (int i = e.first; i < e.end; ++i)
                    acc += e.weights[size_t(i - e.first)] * line[i * 3 + b];
                rows[(size_t(y) * w + x) * 3 + size_t(b)] = acc;
            }
        }
    }
    cv::Mat out(int(h), int(w), CV_64FC3);
    for (unsigned y = 0; y < h; ++y) {
        const auto &e = ty.entry(y);
        double *o = out.ptr<double>(int(y));
        for (unsigned i = 0; i < w * 3; ++i) {
            double acc = 0;
            for (int j = e.first; j < e.end; ++j)
                acc += e.weights[size_t(j - e.first)] * rows[size_t(j) * w * 3 + i];
            o[i] = std::clamp(acc, 0.0, 255.0);
        }
    }
    return out;
}

double psnr(const cv::Mat &result, const cv::Mat &ref)
{
    cv::Mat r;
    result.convertTo(r, CV_64FC3);
    const double mse = cv::norm(r, ref, cv::NORM_L2SQR) / double(ref.total() * 3);
    return mse > 0 ? 10.0 * std::log10(255.0 * 255.0 / mse) : 99.0;
}

struct Run
{
    double seconds = 0;
    cv::Mat picture; // a deep copy of the last result
};

// Best of repeat runs; make returns a bitmap that unload releases.
Run measure(int repeat, const std::function<FIBITMAP *()> &make)
{
    Run run;
    run.seconds = 1e30;
    for (int i = 0; i < repeat; ++i) {
        QElapsedTimer t;
        t.start();
        FIBITMAP *dib = make();
        run.seconds = std::min(run.seconds, double(t.nsecsElapsed()) * 1e-9);
        if (i == repeat - 1)
            run.picture = view(dib).clone();
        FreeImage_Unload(dib);
    }
    return run;
}

Run measureCv(int repeat, FIBITMAP *src, unsigned w, unsigned h, int interpolation)
{
    const cv::Mat in = view(src);
    Run run;
    run.seconds = 1e30;
    for (int i = 0; i < repeat; ++i) {
        cv::Mat out;
        QElapsedTimer t;
        t.start();
        cv::resize(in, out, cv::Size(int(w), int(h)), 0, 0, interpolation);
        run.seconds = std::min(run.seconds, double(t.nsecsElapsed()) * 1e-9);
        run.picture = out;
    }
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString path;
    int threads = 8;
    int repeat = 5;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--threads" && i + 1 < args.size())
            threads = args[++i].toInt();
        else if (args[i] == "--repeat" && i + 1 < args.size())
            repeat = std::max(1, args[++i].toInt());
        else
            path = args[i];
    }
    QThreadPool::globalInstance()->setMaxThreadCount(threads);

    QString what;
    FIBITMAP *src = loadPhoto(path, &what);
    const unsigned sw = FreeImage_GetWidth(src), sh = FreeImage_GetHeight(src);
    const double megapixels = double(sw) * sh / 1e6;
    std::printf("input: %s, %ux%u (%.1f MP); %d pool threads, best of %d runs\n", qPrintable(what), sw, sh,
                megapixels, threads, repeat);
    std::printf("MP/s counts source megapixels per second; PSNR in dB against a double-precision\n"
                "Catmull-Rom (CR) and box (area) resample of the same source\n");

    const CBoxFilter box;
    const CCatmullRomFilter catmullRom;
    auto engine = [&](const CGenericFilter &f, unsigned w, unsigned h, bool parallel) {
        return [&f, w, h, parallel, src]() {
            CResizeEngine e(&f, nullptr);
            return e.rescale(src, w, h, parallel, false);
        };
    };

    const std::pair<unsigned, unsigned> targets[] = {{1500, 1000}, {256, 171}};
    for (const auto &[w, h] : targets) {
        std::printf("\n== %ux%u -> %ux%u ==\n", sw, sh, w, h);
        const cv::Mat refCR = reference(src, catmullRom, w, h);
        const cv::Mat refBox = reference(src, box, w, h);

        struct Row
        {
            const char *name;
            Run run;
        };
        std::vector<Row> rows;
        rows.push_back({"ours Catmull-Rom, 1 thread", measure(repeat, engine(catmullRom, w, h, false))});
        rows.push_back({"ours Catmull-Rom, parallel", measure(repeat, engine(catmullRom, w, h, true))});
        rows.push_back({"ours box, 1 thread", measure(repeat, engine(box, w, h, false))});
        rows.push_back({"ours box, parallel", measure(repeat, engine(box, w, h, true))});
        rows.push_back({"ours FI::downscale exact CR, parallel", measure(repeat, [&, w = w, h = h]() {
                            return FI::downscale(src, w, h, true, true, false, FILTER_CATMULLROM, nullptr);
                        })});
        rows.push_back({"FreeImage_Rescale Catmull-Rom", measure(repeat, [&, w = w, h = h]() {
                            return FreeImage_Rescale(src, int(w), int(h), FILTER_CATMULLROM);
                        })});
        rows.push_back({"FreeImage_Rescale box", measure(repeat, [&, w = w, h = h]() {
                            return FreeImage_Rescale(src, int(w), int(h), FILTER_BOX);
                        })});
        cv::setNumThreads(1);
        rows.push_back({"cv::resize INTER_CUBIC, 1 thread", measureCv(repeat, src, w, h, cv::INTER_CUBIC)});
        rows.push_back({"cv::resize INTER_AREA, 1 thread", measureCv(repeat, src, w, h, cv::INTER_AREA)});
        cv::setNumThreads(threads);
        rows.push_back({"cv::resize INTER_CUBIC, parallel", measureCv(repeat, src, w, h, cv::INTER_CUBIC)});
        rows.push_back({"cv::resize INTER_AREA, parallel", measureCv(repeat, src, w, h, cv::INTER_AREA)});

        std::printf("%-40s %9s %9s %9s %9s\n", "", "ms", "MP/s", "PSNR CR", "PSNR box");
        for (const Row &r : rows)
            std::printf("%-40s %9.1f %9.1f %9.2f %9.2f\n", r.name, r.run.seconds * 1e3,
                        megapixels / r.run.seconds, psnr(r.run.picture, refCR), psnr(r.run.picture, refBox));

        auto time = [&](const char *name) {
            for (const Row &r : rows)
                if (std::strcmp(r.name, name) == 0)
                    return r.run.seconds;
            return 0.0;
        };
        auto ratio = [&](const char *ours, const char *theirs) {
            std::printf("  %-36s vs %-34s %6.2fx\n", ours, theirs, time(theirs) / time(ours));
        };
        std::printf("speed-up (their time / our time):\n");
        ratio("ours Catmull-Rom, parallel", "FreeImage_Rescale Catmull-Rom");
        ratio("ours box, parallel", "FreeImage_Rescale box");
        ratio("ours Catmull-Rom, 1 thread", "FreeImage_Rescale Catmull-Rom");
        ratio("ours box, 1 thread", "FreeImage_Rescale box");
        ratio("ours Catmull-Rom, parallel", "cv::resize INTER_CUBIC, parallel");
        ratio("ours Catmull-Rom, 1 thread", "cv::resize INTER_CUBIC, 1 thread");
        ratio("ours box, parallel", "cv::resize INTER_AREA, parallel");
        ratio("ours box, 1 thread", "cv::resize INTER_AREA, 1 thread");
        ratio("ours Catmull-Rom, parallel", "cv::resize INTER_AREA, parallel");
    }
    FreeImage_Unload(src);
    return 0;
}
