/*
 * Reads the real part of a ball out as doubles and as text. The text form tries ever longer
 * decimals of the midpoint against a widened copy of the ball.
 */
#include "check/ball.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace check {

double Ball::radius() const {
  if (!finite()) return std::numeric_limits<double>::infinity();
  return mag_get_d(arb_radref(acb_realref(v_)));
}

double Ball::logMagnitude() const {
  arb_t a;
  arb_init(a);
  arb_abs(a, acb_realref(v_));
  double out = -std::numeric_limits<double>::infinity();
  if (!arb_is_zero(a)) {
    // Taken in Arb before the conversion, so a ball at e^1000 gives 1000 though its value would
    // overflow a double.
    arb_log(a, a, precision());
    out = arf_get_d(arb_midref(a), ARF_RND_NEAR);
  }
  arb_clear(a);
  return out;
}

namespace {

// The decimal of %.*e with n significant digits of m, when it lies in the ball w.
bool inside(arb_srcptr w, double m, int n) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.*e", n - 1, m);
  arb_t decimal;
  arb_init(decimal);
  // The 64 extra bits keep the parsed decimal's own radius tiny, since all of it must fit in w.
  const bool in = arb_set_str(decimal, buf, Ball::precision() + 64) == 0 && arb_contains(w, decimal);
  arb_clear(decimal);
  return in;
}

}  // namespace

std::string shortestInside(const Ball& b) {
  const double m = b.mid();
  int digits = 17;
  bool zero = false;
  if (b.finite() && std::isfinite(m)) {
    arb_t wide, half;
    arb_init(wide);
    arb_init(half);
    arb_set(wide, b.real());
    const double a = std::fabs(m);
    // For m = 1 this is 2^-53.
    arb_set_d(half, (std::nextafter(a, std::numeric_limits<double>::infinity()) - a) / 2);
    arb_add_error(wide, half);
    zero = arb_contains_zero(wide) != 0;
    // Stops at 16 because 17 is already the fallback; a tight ball at the double 0.1 passes at n =
    // 1 with 1e-01.
    for (int n = 1; n < 17 && !zero; ++n)
      if (inside(wide, m, n)) {
        digits = n;
        break;
      }
    arb_clear(wide);
    arb_clear(half);
  }
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.*g", digits, zero || m == 0 ? 0.0 : m);
  return std::string(buf);
}

}  // namespace check
