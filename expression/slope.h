// Where a function's double values rise or fall from point to point, proven over an interval
// of arguments.
//
// The exact function is the one the same operations give in exact arithmetic, on the same
// double constants. Over an interval X of arguments a Slope holds
//   v  what the program's double evaluation gives at the doubles of X (an Interval, interval.h);
//   d  the exact function's derivative at every point of X;
//   e  how far the double evaluation can lie from the exact function at a double of X.
// Each operation carries the three along: v as interval.h takes it, d by the chain rule in
// interval arithmetic over the exact values' range (v widened by e), rounded outward, and e as
// the error of the operands carried through the operation plus the operation's own rounding
// (half a unit in the last place for + - * / and sqrt, kLibraryError units for the library's
// functions). Where the exact function may have no derivative (a quotient by a range that
// holds 0, a logarithm or a root of a range that reaches 0, a pole of tan, a power that is not
// whole), d is everything and e infinite. |x| has no derivative where x changes sign: there
// d holds both signs.
//
// If d > 0 on X, then between two points of X at least gap apart the exact function grows by
// at least d.lo * gap, and the double values by at least d.lo * gap - 2e: when that is more
// than 0, the double values strictly increase from each point of X to any later one at least
// gap apart (rising); the same for falling. So over the points of a walk in X, spaced at least
// gap apart, the least value is at the first point and the greatest at the last.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "expression/compiled_ops.h"
#include "expression/interval.h"

namespace interval {

struct Slope {
  Interval v;
  Interval d{-kInf, kInf};
  double e = kInf;

  Slope() = default;
  // A constant: its double, exact, with no slope. Implicit, as for Interval.
  Slope(double c) : v(c), d(0.0), e(0) {}  // NOLINT(google-explicit-constructor)
  Slope(const Interval& value, const Interval& derivative, double error) : v(value), d(derivative), e(error) {}

  // The argument itself over [lo, hi].
  static Slope of(double lo, double hi) { return {Interval(lo, hi), Interval(1.0), 0}; }
  // v with nothing known of the slope.
  static Slope unknown(const Interval& value) { return {value, Interval(-kInf, kInf), kInf}; }
  bool known() const { return std::isfinite(e) && std::isfinite(d.lo) && std::isfinite(d.hi) && !d.nan; }
};

namespace slope_detail {

inline Interval outward(const Interval& a) {
  if (a.nan || a.empty()) return {-kInf, kInf, true};
  return {down(a.lo, 1), up(a.hi, 1)};
}
inline double maxAbs(const Interval& a) { return a.empty() ? 0 : std::max(std::fabs(a.lo), std::fabs(a.hi)); }
// The least magnitude of an interval's numbers (0 when it holds 0).
inline double minAbs(const Interval& a) {
  if (a.lo > 0) return a.lo;
  if (a.hi < 0) return -a.hi;
  return 0;
}
// Sums and products of non-negative numbers, rounded up.
inline double sumUp(double a, double b) { return up(a + b, 1); }
inline double productUp(double a, double b) { return a == 0 || b == 0 ? 0 : up(a * b, 1); }
// The rounding of one + - * / or sqrt whose results lie in v: half a unit in the last place,
// at most (subnormal results too).
inline double rounding(const Interval& v) { return up(maxAbs(v) * 0x1.00001p-53 + 0x1p-1074, 1); }
// The exact values' range: v widened by e.
inline Interval exact(const Slope& a) { return outward({a.v.lo - a.e, a.v.hi + a.e}); }
// The chain rule's product f'(a) * a' over intervals, rounded outward.
inline Interval chain(const Interval& outer, const Interval& inner) { return outward(outer * inner); }
// The squares of an interval's numbers.
inline Interval squares(const Interval& a) {
  const double lo = minAbs(a), hi = maxAbs(a);
  return outward({lo * lo, hi * hi});
}
// A result whose value is known but whose slope is not: any NaN, empty or infinite value
// leaves the slope unknown.
inline Slope checked(const Slope& s) {
  if (!s.known() || s.v.nan || s.v.empty() || !std::isfinite(s.v.lo) || !std::isfinite(s.v.hi))
    return Slope::unknown(s.v);
  return s;
}

}  // namespace slope_detail

inline Slope operator+(const Slope& a, const Slope& b) {
  using namespace slope_detail;
  const Interval v = a.v + b.v;
  return checked({v, outward(a.d + b.d), sumUp(sumUp(a.e, b.e), rounding(v))});
}
inline Slope operator-(const Slope& a) { return {-a.v, -a.d, a.e}; }
inline Slope operator-(const Slope& a, const Slope& b) { return a + -b; }

inline Slope operator*(const Slope& a, const Slope& b) {
  using namespace slope_detail;
  const Interval v = a.v * b.v;
  const Interval ra = exact(a), rb = exact(b);
  const Interval d = outward(chain(a.d, rb) + chain(ra, b.d));
  // |a~ b~ - a b| <= |a| eb + |b| ea + ea eb, plus the product's rounding.
  const double e = sumUp(sumUp(productUp(maxAbs(ra), b.e), productUp(maxAbs(rb), a.e)),
                         sumUp(productUp(a.e, b.e), rounding(v)));
  return checked({v, d, e});
}

inline Slope operator/(const Slope& a, const Slope& b) {
  using namespace slope_detail;
  const Interval v = a.v / b.v;
  const Interval ra = exact(a), rb = exact(b);
  const double bMin = minAbs(rb), bDoubleMin = minAbs(b.v);
  if (!(bMin > 0) || !(bDoubleMin > 0)) return Slope::unknown(v);
  const Interval d = outward((chain(a.d, rb) - chain(ra, b.d)) / squares(rb));
  // a~ / b~ - a / b = (ea b - a eb) / (b b~): at most ea / |b~| + |a| eb / (|b| |b~|).
  const double carried = up(productUp(maxAbs(ra), b.e) / down(bMin * bDoubleMin, 1), 1);
  const double e = sumUp(sumUp(up(a.e / bDoubleMin, 1), carried), rounding(v));
  return checked({v, d, e});
}

namespace slope_detail {

// A word's result: its value v as interval.h takes it; its slope, the exact word's derivative
// over the exact arguments (slopeOver(exact arguments, v), or nothing where it may have
// none); and its error: its own rounding (half a unit in the last place where it rounds
// correctly, else kLibraryError units) plus the argument's error carried through at the
// steepest slope.
template <class Value, class SlopeOver>
Slope word(const Slope& a, Value value, SlopeOver slopeOver, bool roundsCorrectly = false) {
  const Interval v = value(a.v);
  if (!a.known()) return Slope::unknown(v);
  const std::optional<Interval> slope = slopeOver(exact(a), v);
  if (!slope) return Slope::unknown(v);
  const double own = roundsCorrectly ? rounding(v) : detail::libraryError(maxAbs(v)) * (1 + 0x1p-50);
  return checked({v, chain(*slope, a.d), sumUp(own, productUp(maxAbs(*slope), a.e))});
}

}  // namespace slope_detail

inline Slope sin(const Slope& a) {
  return slope_detail::word(
      a, [](const Interval& x) { return sin(x); },
      [](const Interval& ra, const Interval&) -> std::optional<Interval> { return cos(ra); });
}
inline Slope cos(const Slope& a) {
  return slope_detail::word(
      a, [](const Interval& x) { return cos(x); },
      [](const Interval& ra, const Interval&) -> std::optional<Interval> { return -sin(ra); });
}
// tan' = 1 + tan^2, over the exact arguments (their tan widened as interval.h widens it).
inline Slope tan(const Slope& a) {
  const bool exactArgument = a.e == 0;
  return slope_detail::word(
      a, [](const Interval& x) { return tan(x); },
      [exactArgument](const Interval& ra, const Interval& v) -> std::optional<Interval> {
        const Interval t = exactArgument ? v : tan(ra);
        if (!std::isfinite(t.lo) || !std::isfinite(t.hi)) return std::nullopt;
        return slope_detail::outward(Interval(1.0) + slope_detail::squares(t));
      });
}
// exp' = exp over the exact arguments: the library's results at their ends, widened.
inline Slope exp(const Slope& a) {
  return slope_detail::word(
      a, [](const Interval& x) { return exp(x); },
      [](const Interval& ra, const Interval&) -> std::optional<Interval> {
        return slope_detail::outward({std::max(0.0, down(std::exp(ra.lo))), up(std::exp(ra.hi))});
      });
}
// log' = 1 / x, where the exact arguments are all above 0.
inline Slope log(const Slope& a) {
  return slope_detail::word(
      a, [](const Interval& x) { return log(x); },
      [](const Interval& ra, const Interval&) -> std::optional<Interval> {
        if (!(ra.lo > 0)) return std::nullopt;
        return slope_detail::outward(Interval(1.0) / ra);
      });
}
// sqrt' = 1 / (2 sqrt x), where the exact arguments are all above 0; sqrt rounds correctly.
inline Slope sqrt(const Slope& a) {
  return slope_detail::word(
      a, [](const Interval& x) { return sqrt(x); },
      [](const Interval& ra, const Interval&) -> std::optional<Interval> {
        if (!(ra.lo > 0)) return std::nullopt;
        const Interval roots = slope_detail::outward({std::sqrt(ra.lo), std::sqrt(ra.hi)});
        return slope_detail::outward(Interval(1.0) / (Interval(2.0) * roots));
      },
      true);
}
// The functions of the usual notation alone: their values as interval.h takes them, their
// slopes not known (no stretch of theirs is taken as rising or falling).
inline Slope asin(const Slope& a) { return Slope::unknown(asin(a.v)); }
inline Slope acos(const Slope& a) { return Slope::unknown(acos(a.v)); }
inline Slope atan(const Slope& a) { return Slope::unknown(atan(a.v)); }
inline Slope sinh(const Slope& a) { return Slope::unknown(sinh(a.v)); }
inline Slope cosh(const Slope& a) { return Slope::unknown(cosh(a.v)); }

inline Slope fabs(const Slope& a) {
  using namespace slope_detail;
  const Interval v = fabs(a.v);
  if (!a.known()) return Slope::unknown(v);
  const Interval ra = exact(a);
  if (ra.lo > 0) return {v, a.d, a.e};
  if (ra.hi < 0) return {v, -a.d, a.e};
  return {v, hull(a.d, -a.d), a.e};  // no derivative where the argument changes sign
}

}  // namespace interval

// The module's powers on slopes: the value as interval.h takes it; the exact x^d's slope
// d x^(d-1) over the exact arguments; the error of ~d products, each within a relative 2^-53,
// compounding to a relative (d - 1) 2^-53 (and a subnormal unit each), plus the argument's
// error at the steepest slope. The functions of the usual notation that the word table takes
// from exprops: their values, without slopes.
template <>
inline interval::Slope exprops::tanh<interval::Slope>(const interval::Slope& a) {
  return interval::Slope::unknown(interval::tanh(a.v));
}
template <>
inline interval::Slope exprops::asinh<interval::Slope>(const interval::Slope& a) {
  return interval::Slope::unknown(interval::asinh(a.v));
}
template <>
inline interval::Slope exprops::acosh<interval::Slope>(const interval::Slope& a) {
  return interval::Slope::unknown(interval::acosh(a.v));
}
template <>
inline interval::Slope exprops::atanh<interval::Slope>(const interval::Slope& a) {
  return interval::Slope::unknown(interval::atanh(a.v));
}
template <>
inline interval::Slope exprops::log10<interval::Slope>(const interval::Slope& a) {
  return interval::Slope::unknown(interval::log10(a.v));
}
template <>
inline interval::Slope exprops::log2<interval::Slope>(const interval::Slope& a) {
  return interval::Slope::unknown(interval::log2(a.v));
}

template <>
inline interval::Slope exprops::power<interval::Slope>(interval::Slope x, int d) {
  using namespace interval;
  using namespace interval::slope_detail;
  if (d == 0) return {1.0};
  const Interval v = power(x.v, d);
  if (d == 1) return x;
  if (!x.known() || d > (1 << 20)) return Slope::unknown(v);
  const Interval rx = exact(x);
  const double m = maxAbs(rx);
  // The exact (d - 1)-th powers: the doubles' powers within a relative d 2^-53, and 2^-1000.
  const Interval p = power(rx, d - 1);
  const Interval exactPowers = outward({down(p.lo, 2 * d) - 0x1p-1000, up(p.hi, 2 * d) + 0x1p-1000});
  const Interval slope = outward(Interval(double(d)) * exactPowers);
  const double steepest = maxAbs(slope);
  // Above kLongestProduct the power is std::pow's, within two library errors.
  const double products =
      d > kLongestProduct
          ? 2 * detail::libraryError(maxAbs(v))
          : up(double(d) * 0x1.0001p-53 * maxAbs(v) + double(d) * 0x1p-1074 * std::pow(std::max(1.0, m), d), 1);
  return checked({v, chain(slope, x.d), sumUp(products, productUp(steepest, x.e))});
}

namespace interval {

// How the double values run over the points of an interval spaced at least gap apart.
enum class Order { unknown, rising, falling };

inline Order orderOf(const Slope& s, double gap) {
  if (!s.known() || s.v.nan || !std::isfinite(s.v.lo) || !std::isfinite(s.v.hi) || !(gap > 0)) return Order::unknown;
  const double twice = up(2 * s.e, 1);
  if (s.d.lo > 0 && down(s.d.lo * gap, 1) > twice) return Order::rising;
  if (s.d.hi < 0 && down(-s.d.hi * gap, 1) > twice) return Order::falling;
  return Order::unknown;
}

}  // namespace interval
