#pragma once
// The EXIF plug-in's root object: lossless JPEG transforms and the raw EXIF block.
#include "interfaces/IExif.h"

#include <QObject>

class Quillomar : public QObject, public IExif
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IExif_iid)
    Q_INTERFACES(IExif)

public:
    bool rotateLossless(QString const &source, QString const &target, int orientation) const override;
    Turn applyOrientation(QString const &source, QString const &target, int seen) const override;
    bool cropLossless(QString const &source, QString const &target, int &left, int &top, int &right,
                      int &bottom, int orientation) const override;
    bool fixupRect(QString const &path, int &left, int &top, int &right, int &bottom,
                   int orientation) const override;
    ExifBlock rebuildExif(ExifBlock const &raw, int width, int height,
                          FIBITMAP const *thumbnail) const override;
    void setJpegDecoder(JpegDecoder decode) override;
};
