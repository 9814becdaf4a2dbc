#pragma once

// How SizeFit scales a size towards a target.
enum SizeFitMode {
    SizeFitNone = 0,   // take the target size, factors 1 and 1
    SizeFitWidth = 1,  // the width becomes the target width
    SizeFitHeight = 2, // the height becomes the target height
    SizeFitInside = 3, // fit width or height, whichever keeps the whole size inside the target
    SizeFitStretch = 4 // take the target size, separate horizontal and vertical factors
};

// Scales w and h towards tw and th and reports the factors through sx and sy when they are not
// null. A zero or negative side cannot be scaled: the size then stays and the factors are 1.
void SizeFit(double &w, double &h, double tw, double th, int mode, double *sx = nullptr,
             double *sy = nullptr);
// The scaled side is truncated towards zero.
void SizeFit(int &w, int &h, int tw, int th, int mode, double *sx = nullptr, double *sy = nullptr);
