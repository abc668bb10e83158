#pragma once

// A page's zoom, in percent of its own size: the levels the zoom keys step through, as the
// agent's browsers have them, from kZoomMin to kZoomMax.

namespace toolkit {

inline constexpr int kZoomMin = 50;
inline constexpr int kZoomMax = 300;
inline constexpr int kZoomNormal = 100;

// The percent within kZoomMin..kZoomMax nearest to `percent`.
int clampedZoom(int percent);
// The next level above or below `percent`; the end level stays where it is.
int zoomedIn(int percent);
int zoomedOut(int percent);

} // namespace toolkit
