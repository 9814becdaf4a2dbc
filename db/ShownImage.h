#pragma once
// The picture the viewer shows, as the database threads see it. The image model installs its
// source at start-up; until then nothing is shown and levels always come from the files.
#include "app/FImage.h"

#include <QString>

#include <functional>

namespace ShownImage {

struct Current
{
    QString path; // native separators
    FImage image;
};

// Called from the database thread and pool threads; the source must copy under its own lock.
void setSource(std::function<Current()> source);
Current current();

} // namespace ShownImage
