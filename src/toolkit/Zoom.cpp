#include "Zoom.h"

#include <algorithm>
#include <array>

namespace toolkit {

namespace {

constexpr std::array kLevels = {50, 67, 75, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300};
static_assert(kLevels.front() == kZoomMin && kLevels.back() == kZoomMax);

} // namespace

int clampedZoom(int percent) {
    return std::clamp(percent, kZoomMin, kZoomMax);
}

int zoomedIn(int percent) {
    const auto next = std::upper_bound(kLevels.begin(), kLevels.end(), percent);
    return next == kLevels.end() ? kZoomMax : *next;
}

int zoomedOut(int percent) {
    const auto below = std::lower_bound(kLevels.begin(), kLevels.end(), percent);
    return below == kLevels.begin() ? kZoomMin : *(below - 1);
}

} // namespace toolkit
