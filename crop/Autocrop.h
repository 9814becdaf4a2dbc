#pragma once
// Automatic crop: the rectangle that follows the picture's rotation in each mode, and the mode
// the user picked last, kept in the settings file. Pure geometry; any thread.
#include <QPointF>
#include <QRect>
#include <QSize>

// Stored as an int; 0 means no mode was chosen yet.
enum class Autocrop {
    None = 0,
    MaxArea = 1,
    PreserveRatio = 2,
    PreserveSize = 3,
    BoundingBox = 4,
};

// The automatic rectangle, inclusive corners, in the plane of the picture turned by angle
// degrees clockwise, for an image of imageSize whose centre lies at centre in that plane.
// portrait asks the ratio and size modes for a crop taller than wide. *zoom (when given) gets the
// picture's extra scale, 1.0 for every mode but PreserveSize. Never smaller than 1 x 1.
QRect autocropGeometry(Autocrop mode, QSize imageSize, double angle, bool portrait, QPointF centre,
                       double *zoom);

// "CropPreset"/"autocrop"; a missing or 0 value gives MaxArea.
int readAutocropSetting();
