#pragma once
// The strip's animated move of its scroll offset toward a target.
// Least form for ThumbsItem; the strip's scroll animation replaces it.
#include "items/ThumbsItem.h"

#include <QObject>

class AnimateScroll : public QObject
{
public:
    // A child of the strip it drives.
    explicit AnimateScroll(ThumbsItem *strip)
        : QObject(strip)
        , strip(strip)
    {}

    ThumbsItem *const strip;
};
