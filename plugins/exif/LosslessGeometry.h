#pragma once
// Where a lossless JPEG transform can cut: the eight transforms, how they compose, and the
// block grid and unreachable edge band of the transformed picture.

namespace LosslessGeometry {

// The eight lossless operations, numbered as TurboJPEG's TJXOP values.
enum Op { None = 0, HFlip, VFlip, Transpose, Transverse, Rot90, Rot180, Rot270 };

// The operation that shows stored pixels as EXIF orientation 1..8 describes; 0 and values
// above 8 count as 1.
Op opForOrientation(int orientation);
bool isMirrored(int orientation);
// `first`, then `then`.
Op compose(Op first, Op then);
// The whole turn for a crop: `turn` is the orientation code of the displayed turn (1, 3, 6 or
// 8), which already holds the file's own rotation; a mirrored file orientation adds its
// mirror, which a turn code cannot express.
Op cropOp(int turn, int fileOrientation);
bool swapsAxes(Op op);

// The transformed picture, in displayed pixels. The stored picture's partial MCU column and
// row cannot be transformed; where the operation moves them to the left or top they form a
// band (bandX, bandY) that the output cannot contain.
struct Placement
{
    int width = 0, height = 0;       // displayed size
    int mcuWidth = 8, mcuHeight = 8; // the output's MCU
    int bandX = 0, bandY = 0;
};

Placement place(int storedWidth, int storedHeight, int mcuWidth, int mcuHeight, Op op);

// Left and top snap down onto the output's MCU grid beyond the band, right and bottom
// (exclusive) clamp to the picture. False for an empty rectangle or when nothing remains.
bool snap(Placement const &p, int &left, int &top, int &right, int &bottom);

} // namespace LosslessGeometry
