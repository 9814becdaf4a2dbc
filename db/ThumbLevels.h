#pragma once
// The thumbnail levels of the folder database and the flags of a thumbnail request: one vocabulary
// for the database worker, its manager and every item that asks for thumbnails. Any thread.
#include <QSize>

namespace ThumbLevels {

constexpr int levelCount = 4;
constexpr int maxLevelFactor = 8; // the factor of the largest level
constexpr int baseEdge = 128;     // the edge of level 1

// Level L fits the picture into a square of baseEdge times 2 to the power L - 1. Levels outside
// 1 to levelCount count as the largest.
constexpr int factorOfLevel(unsigned level)
{
    return level >= 1 && level <= unsigned(levelCount) ? 1 << (level - 1) : maxLevelFactor;
}

// The smallest level whose factor reaches factor.
constexpr int levelOfFactor(int factor)
{
    int level = 1;
    while ((1 << (level - 1)) < factor)
        ++level;
    return level;
}

// The edge of a level: 128, 256, 512, 1024.
constexpr unsigned thumbSize(unsigned level)
{
    return unsigned(baseEdge) * unsigned(factorOfLevel(level));
}

// Sides are compared unsigned, so an invalid size (-1) counts as huge.
constexpr unsigned largerSide(const QSize &size)
{
    return qMax(unsigned(size.width()), unsigned(size.height()));
}

constexpr bool isSmallerThanLevel(const QSize &size, unsigned level)
{
    return largerSide(size) < thumbSize(level);
}

constexpr bool isLargerThanLevel(const QSize &size, unsigned level)
{
    return largerSide(size) > thumbSize(level);
}

constexpr bool reachesLevel(const QSize &size, unsigned level)
{
    return largerSide(size) >= thumbSize(level);
}

// Whether pictures of this size get the level stored: levels 1 and 2 always, a larger one only
// when a quarter of the larger side reaches its edge.
bool isLevelUseful(int level, const QSize &size);
// The smallest level whose edge is above the larger side, at most levelCount.
int levelForSize(const QSize &size);

// Format flags of a thumbnail request, or-ed into the int that the requests carry.
enum ThumbFlag : int {
    StoreOnly = 0x02,    // make and store, deliver nothing
    EmbeddedOnly = 0x04, // never decode a whole file
    ShownOnly = 0x08,    // only from the picture the viewer shows
    AsFImage = 0x10,     // "thumb" as FImage, else a QImage copy
    AsRGBTopDown = 0x20, // with AsFImage: top-down RGB first
};

} // namespace ThumbLevels
