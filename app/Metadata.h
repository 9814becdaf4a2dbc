#pragma once
// Reaches the EXIF plug-in, which is loaded on the first call. Without it every
// operation fails: false, or an empty block.
#include "interfaces/IExif.h"

class Metadata : public IExif
{
public:
    bool rotateLossless(QString const &source, QString const &target, int orientation) const override;
    Turn applyOrientation(QString const &source, QString const &target, int seen) const override;
    bool cropLossless(QString const &source, QString const &target, int &left, int &top, int &right,
                      int &bottom, int orientation) const override;
    bool fixupRect(QString const &path, int &left, int &top, int &right, int &bottom,
                   int orientation) const override;
    ExifBlock rebuildExif(ExifBlock const &raw, int width, int height,
                          FIBITMAP const *thumbnail) const override;

private:
    static IExif *plugin();
};
