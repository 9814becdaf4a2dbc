#pragma once
// The colours of the share window and its album card, the same in every colour group.
#include <QPalette>

namespace SharePalette {
QPalette palette();
} // namespace SharePalette
