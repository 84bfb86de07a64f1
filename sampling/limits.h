// The limits of a range that the integrator and the plotter accept, in one place.
//
// Both walk their range by adding a fixed step to each point in turn (1e-7 for the
// integrator, 1e-6 for the plotter's scans). At 2^30 the spacing of doubles is 2^-22,
// about 2.4e-7: there the additions of the plotter's step round ever more coarsely, and the
// integrator's step no longer moves a point at all (the plain loop would never end). Limits
// of that size or more are refused before any walk.
#pragma once

#include <cmath>

inline constexpr double kLimitBound = 1073741824.0;  // 2^30

// Whether both limits lie strictly between -2^30 and 2^30 (not a number never does).
inline bool limitsInBounds(double lower, double upper) {
  return std::fabs(lower) < kLimitBound && std::fabs(upper) < kLimitBound;
}
