#pragma once
// The arithmetic of the Browse panel and the top track: the strip's scale for the window height,
// where the selected thumbnail goes under the handle, and how positions along the track map to
// images of the folder. Pure; the window applies the results.

namespace PanelGeometry {

// The strip's scale for a view height in pixels: 0 at 600 and below, 1 at 1536 and above.
double stripScale(int viewHeight);

// Where the selected thumbnail goes, as a share of the strip's width, for the strip from left to
// right and the handle's grip at grip (all scene x). Near an end or outside the strip it is
// pulled inward so that the thumbnail stays whole; a strip with no width yet gives 0.075.
double selectionPlace(double left, double right, double grip);

// The image at position t (0 to 1, clamped) along the track of a folder of count images.
int trackIndex(double t, int count);
// The track position of an image; 0 for folders of fewer than two images.
double trackPosition(int index, int count);

} // namespace PanelGeometry
