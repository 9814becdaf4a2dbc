#pragma once
// The one place most code gets its icons: every icon kind in any tint, built once per
// (kind, RGBA) and shared from a process-wide cache. GUI thread only.
#include <QColor>
#include <QIcon>

namespace IconKind {
enum Kind : int {
    App,
    Close16,
    CheckBox,
    Radio,
    SmallRadio,
    SmallCheckBox,
    Close,
    MenuOpt,
    SaveSmall,
    SaveSmallOk,
    BackMirrored,
    NextMirrored,
    MenuMirrored,
    Megaphone,
    Fit,
    FitWindow,
    Back,
    Next,
    Menu,
    MenuDown,
    UpDown,
    Delete,
    CopyName,
    Reveal,
    Album,
    BgOpts,
    CloseShadow,
    Say,
    SayFull,
    Count
};
} // namespace IconKind

namespace IconFactory {
// Kind Close ignores the colour (always white). Tinted kinds answer all four modes and both
// states with pixmaps at the mask's own size; unknown kinds give an icon that draws nothing.
QIcon icon(int kind, QColor color);
} // namespace IconFactory
