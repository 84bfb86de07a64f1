// The integer snap of the differentiator and the integrator.
#pragma once

#include <cmath>

// A result within 0.01 of an integer prints as that integer, keeping its sign: the integer
// part is the result truncated toward zero, and a fractional part above 0.99 moves to the
// next integer away from zero. Both comparisons are strict. A result beyond 32-bit
// integers, or one that is not a finite number, is left as it is. (For a sum that is never
// negative, such as an area, this is the same as looking only upward from the integer part.)
inline double snapToInteger(double v) {
  if (!(std::fabs(v) < 2147483648.0)) return v;
  const int a = static_cast<int>(v);
  const double d1 = v - a;
  const double d2 = std::fabs(d1);
  if (d2 > 0.99) return d1 > 0 ? a + 1.0 : a - 1.0;
  if (d2 < 0.01) return a;
  return v;
}
