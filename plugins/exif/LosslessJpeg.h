#pragma once
// Lossless rotation, mirroring and cropping of JPEG files with TurboJPEG. Every write reads
// the whole source first and replaces the target atomically, so source and target may be
// the same file and a failure leaves the target as it was.
#include <QString>

namespace LosslessJpeg {

bool rotate(QString const &source, QString const &target, int orientation);
enum class Applied { Turned, Upright, NotLossless, Failed };
// Turns the source as the Orientation tag of the very bytes it reads says; an upright source
// writes nothing, and so does one whose partial block band the turn would have to cut.
Applied applyOrientation(QString const &source, QString const &target);
bool crop(QString const &source, QString const &target, int &left, int &top, int &right, int &bottom,
          int turn);
bool fixupRect(QString const &path, int &left, int &top, int &right, int &bottom, int turn);

} // namespace LosslessJpeg
