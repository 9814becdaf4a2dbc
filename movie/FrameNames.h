#pragma once
// The file names of saved frames: the name the save dialog proposes, the folder and prefix of a
// save of all frames, and the text that reports failed writes. Pure functions of their inputs.
#include <QString>

namespace FrameNames {

// The file's complete base name + "_fm" + index + 1 (nothing for a negative index), then ".png"
// when PNG comes first, else the file's own extension; the folder part stays as written.
// "/pics/anim.gif" with index 2 gives "/pics/anim_fm3.png".
QString proposal(const QString &path, int index, bool pngFirst);

struct SaveAll
{
    QString folder; // made beside the chosen file
    QString prefix; // of each file in it, before the frame number
};
// From the base name (up to the first "."): "anim_fm.png" gives the folder "anim_fm" of
// "anim_fm1.png" ..., "walk.png" the folder "walk_fm" of "walk_1.png" ....
SaveAll saveAll(const QString &path);

// The warning after a save in which failed frames could not be written, naming the first.
QString failureText(const QString &firstFailed, int failed);

} // namespace FrameNames
