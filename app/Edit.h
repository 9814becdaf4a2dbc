#pragma once
// Reaches the edit plug-in, which is loaded on the first call.
#include "interfaces/IEdit.h"

class Edit : public IEdit
{
public:
    // Without the plug-in both return null and the program quits with exit code 1
    // through the GUI thread's event loop.
    FIBITMAP *transformed(FIBITMAP const *source, QMatrix4x4 const &matrix, QSize const &size,
                          QColor const &background) const override;
    FIBITMAP *resized(FIBITMAP const *source, QSize const &size, int interpolation) const override;

private:
    static IEdit *plugin();
};
