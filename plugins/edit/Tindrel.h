#pragma once
// The edit plug-in's root object.
#include "interfaces/IEdit.h"

#include <QObject>

class Tindrel : public QObject, public IEdit
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IEdit_iid)
    Q_INTERFACES(IEdit)

public:
    FIBITMAP *transformed(FIBITMAP const *source, QMatrix4x4 const &matrix, QSize const &size,
                          QColor const &background) const override;
    FIBITMAP *resized(FIBITMAP const *source, QSize const &size, int interpolation) const override;
};
