#pragma once
// A JPEG's quantised DCT coefficients, read through TurboJPEG's transform filter without
// decoding: tests compare saved blocks with the source's to prove a save was lossless.
#include <QByteArray>

#include <turbojpeg.h>

#include <cstring>
#include <vector>

namespace JpegCoefficients {

// One component's blocks in rows, 64 coefficients each.
struct Plane
{
    int bw = 0, bh = 0;
    std::vector<short> c;
    short const *block(int x, int y) const { return &c[(size_t(y) * bw + x) * 64]; }
};
using Planes = std::vector<Plane>;

inline int collect(short *coeffs, tjregion array, tjregion plane, int ci, int, tjtransform *t)
{
    auto &planes = *static_cast<Planes *>(t->data);
    if (int(planes.size()) <= ci)
        planes.resize(size_t(ci) + 1);
    Plane &p = planes[size_t(ci)];
    if (p.c.empty()) {
        p.bw = plane.w / 8;
        p.bh = plane.h / 8;
        p.c.assign(size_t(p.bw) * p.bh * 64, 0);
    }
    const int rowBlocks = array.w / 8;
    for (int r = 0; r < array.h / 8; ++r) {
        const int by = array.y / 8 + r;
        if (by < p.bh)
            std::memcpy(&p.c[size_t(by) * p.bw * 64], coeffs + size_t(r) * rowBlocks * 64,
                        size_t(p.bw) * 64 * sizeof(short));
    }
    return 0;
}

// Every component's plane; empty when TurboJPEG cannot read the file.
inline Planes read(QByteArray const &jpeg)
{
    Planes planes;
    tjhandle tj = tjInitTransform();
    tjtransform xf = {};
    xf.op = TJXOP_NONE;
    xf.options = TJXOPT_NOOUTPUT;
    xf.data = &planes;
    xf.customFilter = collect;
    unsigned char *out = nullptr;
    unsigned long size = 0;
    tjTransform(tj, reinterpret_cast<const unsigned char *>(jpeg.constData()), jpeg.size(), 1, &out, &size,
                &xf, 0);
    tjFree(out);
    tjDestroy(tj);
    return planes;
}

} // namespace JpegCoefficients
