// Intervals that enclose what the program's double evaluation gives anywhere in a range of
// arguments: every double v in [x.lo, x.hi] evaluated by the word table's operations and the
// module's operators (in round-to-nearest, as the program runs) gives a result the interval
// of the result holds.
//
// An interval is a set of doubles: the numbers between lo and hi (either may be infinite;
// none when lo > hi), and NaN when `nan` is set. Zeros of either sign count as 0.
//
// Rounding. + - * / round to nearest, and rounding is monotone: a sum, difference, product
// or quotient of two intervals lies between the rounded results at the corners, so the
// corners computed in the program's own rounding mode enclose it with nothing to widen. The
// library's sin, cos, tan, exp and log are faithful (an error below one unit in the last
// place) but not monotone: their results at the ends, widened by kLibraryUlps units, enclose
// their results inside. The powers of a word are the module's own products (exprops::power):
// monotone on each side of zero, taken at the ends; the longer powers of the usual notation,
// std::pow's, are widened as the library's functions are.
//
// The functions of the usual notation alone (asin, ..., log2) are monotone on each side of at
// most one turning point. glibc lists their known errors as at most 2 ulps (its manual's
// table of errors in math functions); a result at the end of a range may lie 2 ulps inside
// the true value and one inside the range 2 ulps beyond it, so their results at the ends,
// widened by kUsualUlps (twice that, for a change of binade between the two), enclose
// theirs inside.
//
// The domain rules get interval forms (passes): whether every point of an interval passes
// the rule, none does, or some may.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

#include "expression/compiled_ops.h"
#include "expression/words.h"

namespace interval {

inline constexpr double kInf = std::numeric_limits<double>::infinity();
// Units in the last place added on each side of a library function's results.
inline constexpr int kLibraryUlps = 4;
// The same for the functions of the usual notation alone.
inline constexpr int kUsualUlps = 8;

// v moved n doubles down (towards -inf) or up; infinities and NaN stay.
inline double down(double v, int n = kLibraryUlps) {
  for (int k = 0; k < n && std::isfinite(v); ++k) v = std::nextafter(v, -kInf);
  return v;
}
inline double up(double v, int n = kLibraryUlps) {
  for (int k = 0; k < n && std::isfinite(v); ++k) v = std::nextafter(v, kInf);
  return v;
}

struct Interval {
  double lo = kInf, hi = -kInf;  // the numbers held; none when lo > hi
  bool nan = false;              // NaN may be a result

  Interval() = default;
  // The one double v (NaN: NaN alone). Implicit: constants of the word table mix with
  // intervals (1.0 / sin(a)).
  Interval(double v) : lo(v), hi(v), nan(v != v) {  // NOLINT(google-explicit-constructor)
    if (nan) lo = kInf, hi = -kInf;
  }
  Interval(double l, double h, bool n = false) : lo(l), hi(h), nan(n) {}

  bool empty() const { return !(lo <= hi); }  // no number held, at most NaN
  bool holds(double v) const { return v != v ? nan : (lo <= v && v <= hi); }
  // Every number held is infinite, or there is none: no point gives a finite value.
  bool neverFinite() const { return empty() || (lo == hi && std::isinf(lo)); }

  // The least interval that holds both.
  friend Interval hull(const Interval& a, const Interval& b) {
    return {std::min(a.lo, b.lo), std::max(a.hi, b.hi), a.nan || b.nan};
  }

  friend Interval operator+(const Interval& a, const Interval& b) {
    if (a.empty() || b.empty()) return {kInf, -kInf, a.nan || b.nan};
    // inf + -inf is NaN.
    const bool nan = a.nan || b.nan || (a.hi == kInf && b.lo == -kInf) || (a.lo == -kInf && b.hi == kInf);
    const double lo = a.lo + b.lo, hi = a.hi + b.hi;
    return {lo != lo ? -kInf : lo, hi != hi ? kInf : hi, nan};
  }
  friend Interval operator-(const Interval& a) { return {-a.hi, -a.lo, a.nan}; }
  friend Interval operator-(const Interval& a, const Interval& b) { return a + -b; }
  friend Interval operator*(const Interval& a, const Interval& b) { return corners(a, b, false); }
  friend Interval operator/(const Interval& a, const Interval& b) {
    if (a.empty() || b.empty()) return {kInf, -kInf, a.nan || b.nan};
    // A divisor that may be zero gives infinities of either sign, and 0 / 0 NaN.
    if (b.lo <= 0 && b.hi >= 0) return {-kInf, kInf, true};
    return corners(a, b, true);
  }

 private:
  // The product or quotient at the four corners; a corner that is NaN (0 * inf, inf / inf)
  // gives every number and NaN.
  static Interval corners(const Interval& a, const Interval& b, bool divide) {
    if (a.empty() || b.empty()) return {kInf, -kInf, a.nan || b.nan};
    const double c[4] = {divide ? a.lo / b.lo : a.lo * b.lo, divide ? a.lo / b.hi : a.lo * b.hi,
                         divide ? a.hi / b.lo : a.hi * b.lo, divide ? a.hi / b.hi : a.hi * b.hi};
    double lo = kInf, hi = -kInf;
    for (double v : c) {
      if (v != v) return {-kInf, kInf, true};
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    // A factor of either sign that holds 0 with the other unbounded: 0 * inf inside.
    const bool zeroTimesInf = !divide && ((a.lo < 0 && a.hi > 0 && (std::isinf(b.lo) || std::isinf(b.hi))) ||
                                          (b.lo < 0 && b.hi > 0 && (std::isinf(a.lo) || std::isinf(a.hi))));
    return {lo, hi, a.nan || b.nan || zeroTimesInf};
  }
};

// A monotone library function f at the ends of [lo, hi], widened.
template <class F>
Interval increasing(F f, double lo, double hi, bool nan) {
  return {down(f(lo)), up(f(hi)), nan};
}

inline Interval exp(const Interval& a) {
  if (a.empty()) return a;
  return {std::max(0.0, down(std::exp(a.lo))), up(std::exp(a.hi)), a.nan};
}

// log and sqrt: NaN below zero.
inline Interval log(const Interval& a) {
  const bool nan = a.nan || a.lo < 0;
  if (a.empty() || a.hi < 0) return {kInf, -kInf, nan};
  return increasing([](double v) { return std::log(v); }, std::max(a.lo, 0.0), a.hi, nan);
}
inline Interval sqrt(const Interval& a) {
  const bool nan = a.nan || a.lo < 0;
  if (a.empty() || a.hi < 0) return {kInf, -kInf, nan};
  return {std::max(0.0, down(std::sqrt(std::max(a.lo, 0.0)))), up(std::sqrt(a.hi)), nan};
}

inline Interval fabs(const Interval& a) {
  if (a.empty() || a.lo >= 0) return a;
  if (a.hi <= 0) return {-a.hi, -a.lo, a.nan};
  return {0.0, std::max(-a.lo, a.hi), a.nan};
}

namespace detail {

// Arguments beyond this size are taken as anywhere on the circle.
inline constexpr double kTurnLimit = 1e15;

// The whole numbers n with shift + n * pi in [lo, hi] (lo, hi finite, below kTurnLimit in
// size): the first and the last, found with a margin that more than covers the rounding of
// the division, so that no such n is missed (an n near the edge may be counted in excess).
struct Turns {
  double first, last;
};
inline Turns turns(double lo, double hi, double shift) {
  constexpr double pi = 3.14159265358979323846;
  const double ulo = (lo - shift) / pi, uhi = (hi - shift) / pi;
  const double mlo = 1e-9 + std::fabs(ulo) * 1e-12, mhi = 1e-9 + std::fabs(uhi) * 1e-12;
  return {std::ceil(ulo - mlo), std::floor(uhi + mhi)};
}

// sin (shift pi / 2: its peaks) or cos (shift 0): +1 at even n, -1 at odd n of shift + n * pi.
template <class F>
Interval wave(F f, const Interval& a, double shift) {
  if (a.empty()) return a;
  const bool nan = a.nan || std::isinf(a.lo) || std::isinf(a.hi);
  if (!(std::fabs(a.lo) < kTurnLimit && std::fabs(a.hi) < kTurnLimit)) return {-1.0, 1.0, nan};
  const Turns t = turns(a.lo, a.hi, shift);
  if (t.last - t.first >= 1) return {-1.0, 1.0, nan};  // a peak and a trough
  const double flo = f(a.lo), fhi = f(a.hi);
  double lo = std::max(-1.0, down(std::min(flo, fhi))), hi = std::min(1.0, up(std::max(flo, fhi)));
  if (t.last == t.first) {  // one extremum inside
    if (std::fmod(std::fabs(t.first), 2.0) == 0)
      hi = 1.0;
    else
      lo = -1.0;
  }
  return {lo, hi, nan};
}

}  // namespace detail

inline Interval sin(const Interval& a) {
  return detail::wave([](double v) { return std::sin(v); }, a, 1.57079632679489661923);
}
inline Interval cos(const Interval& a) {
  return detail::wave([](double v) { return std::cos(v); }, a, 0.0);
}
// tan: increasing between its poles at pi / 2 + n * pi; an interval that may hold one gives
// every number.
inline Interval tan(const Interval& a) {
  if (a.empty()) return a;
  const bool nan = a.nan || std::isinf(a.lo) || std::isinf(a.hi);
  if (!(std::fabs(a.lo) < detail::kTurnLimit && std::fabs(a.hi) < detail::kTurnLimit))
    return {-kInf, kInf, nan};
  const detail::Turns t = detail::turns(a.lo, a.hi, 1.57079632679489661923);
  if (t.last >= t.first) return {-kInf, kInf, nan};
  return increasing([](double v) { return std::tan(v); }, a.lo, a.hi, nan);
}

// The functions of the usual notation alone. Each is NaN outside its domain: an interval that
// reaches beyond it may give NaN, and its numbers come from the part inside.
namespace detail {

// f increasing on [lo, hi] (lo <= hi, inside its domain), or decreasing.
template <class F>
Interval rising(F f, double lo, double hi, bool nan) {
  return {down(f(lo), kUsualUlps), up(f(hi), kUsualUlps), nan};
}
template <class F>
Interval falling(F f, double lo, double hi, bool nan) {
  return {down(f(hi), kUsualUlps), up(f(lo), kUsualUlps), nan};
}
// f increasing on [from, to] of a: the part of a inside, NaN for the rest.
template <class F>
Interval risingWithin(F f, const Interval& a, double from, double to) {
  const bool nan = a.nan || a.lo < from || a.hi > to;
  if (a.empty() || a.hi < from || a.lo > to) return {kInf, -kInf, nan};
  return rising(f, std::max(a.lo, from), std::min(a.hi, to), nan);
}

}  // namespace detail

inline Interval asin(const Interval& a) {
  return detail::risingWithin([](double v) { return std::asin(v); }, a, -1.0, 1.0);
}
inline Interval acos(const Interval& a) {
  const bool nan = a.nan || a.lo < -1 || a.hi > 1;
  if (a.empty() || a.hi < -1 || a.lo > 1) return {kInf, -kInf, nan};
  return detail::falling([](double v) { return std::acos(v); }, std::max(a.lo, -1.0), std::min(a.hi, 1.0), nan);
}
inline Interval atan(const Interval& a) {
  return detail::risingWithin([](double v) { return std::atan(v); }, a, -kInf, kInf);
}
inline Interval sinh(const Interval& a) {
  return detail::risingWithin([](double v) { return std::sinh(v); }, a, -kInf, kInf);
}
inline Interval tanh(const Interval& a) {
  return detail::risingWithin([](double v) { return std::tanh(v); }, a, -kInf, kInf);
}
inline Interval asinh(const Interval& a) {
  return detail::risingWithin([](double v) { return std::asinh(v); }, a, -kInf, kInf);
}
inline Interval acosh(const Interval& a) {
  return detail::risingWithin([](double v) { return std::acosh(v); }, a, 1.0, kInf);
}
inline Interval atanh(const Interval& a) {
  return detail::risingWithin([](double v) { return std::atanh(v); }, a, -1.0, 1.0);
}
inline Interval log10(const Interval& a) {
  return detail::risingWithin([](double v) { return std::log10(v); }, a, 0.0, kInf);
}
inline Interval log2(const Interval& a) {
  return detail::risingWithin([](double v) { return std::log2(v); }, a, 0.0, kInf);
}
// cosh: falling to its least value, 1 at 0, then rising.
inline Interval cosh(const Interval& a) {
  if (a.empty()) return a;
  auto f = [](double v) { return std::cosh(v); };
  if (a.lo >= 0) return detail::rising(f, a.lo, a.hi, a.nan);
  if (a.hi <= 0) return detail::falling(f, a.lo, a.hi, a.nan);
  return {down(f(0.0), kUsualUlps), up(std::max(f(a.lo), f(a.hi)), kUsualUlps), a.nan};
}

// What a domain rule says of every point of an interval.
enum class Verdict { all, none, maybe };  // all pass, none passes, some may fail

// Every point passes both checks, some fails one everywhere, or neither is known.
inline Verdict both(Verdict a, Verdict b) {
  if (a == Verdict::none || b == Verdict::none) return Verdict::none;
  return a == Verdict::all && b == Verdict::all ? Verdict::all : Verdict::maybe;
}

// The interval form of words::rejects: NaN passes every rule.
inline Verdict passes(words::Rule r, const Interval& a) {
  using words::Rule;
  if (a.empty()) return Verdict::all;  // NaN alone, or nothing
  if (a.lo == a.hi && !a.nan) return words::rejects(r, a.lo) ? Verdict::none : Verdict::all;
  const Verdict fails = a.nan ? Verdict::maybe : Verdict::none;  // where every number fails
  switch (r) {
    case Rule::None:
      return Verdict::all;
    case Rule::NonPositive:  // rejects a <= 0
      return a.lo > 0 ? Verdict::all : a.hi <= 0 ? fails : Verdict::maybe;
    case Rule::Zero:
      return (a.lo > 0 || a.hi < 0) ? Verdict::all : Verdict::maybe;
    case Rule::Negative:
      return a.lo >= 0 ? Verdict::all : a.hi < 0 ? fails : Verdict::maybe;
    case Rule::BeyondOne:  // rejects |a| > 1
      return (a.lo >= -1 && a.hi <= 1) ? Verdict::all : (a.hi < -1 || a.lo > 1) ? fails : Verdict::maybe;
    case Rule::FromOne:  // rejects |a| >= 1
      return (a.lo > -1 && a.hi < 1) ? Verdict::all : (a.hi <= -1 || a.lo >= 1) ? fails : Verdict::maybe;
    case Rule::BelowOne:  // rejects a < 1
      return a.lo >= 1 ? Verdict::all : a.hi < 1 ? fails : Verdict::maybe;
    case Rule::Odd:
    case Rule::Even: {
      // a / 1.57 is monotone: the whole numbers it may be lie in [lo / 1.57, hi / 1.57], and
      // only those of the rule's parity within 32 bits can fail.
      const double plo = std::max(a.lo / 1.57, -2147483648.0), phi = std::min(a.hi / 1.57, 2147483647.0);
      const double first = std::ceil(plo), last = std::floor(phi);
      if (!(first <= last)) return Verdict::all;
      if (first == last) {
        const bool odd = std::fmod(std::fabs(first), 2.0) == 1;
        if (odd != (r == Rule::Odd)) return Verdict::all;
      }
      return Verdict::maybe;
    }
  }
  return Verdict::maybe;
}

}  // namespace interval

// The module's powers on intervals: exprops::power on doubles is monotone on each side of
// zero (each product rounds monotonely), odd powers keep the sign and even ones lose it;
// power(x, 0) is 1 for every x, NaN included. Above 9 the power is std::pow's, which the
// library rounds within an ulp but not monotonely: its results at the ends are widened.
template <>
inline interval::Interval exprops::power<interval::Interval>(interval::Interval x, int d) {
  if (d == 0) return {1.0};
  if (x.empty()) return x;
  const int widen = d > kLongestProduct ? interval::kLibraryUlps : 0;
  auto low = [&](double v) { return interval::down(power(v, d), widen); };
  auto high = [&](double v) { return interval::up(power(v, d), widen); };
  if (d % 2 == 1 || x.lo >= 0) return {low(x.lo), high(x.hi), x.nan};
  if (x.hi <= 0) return {low(x.hi), high(x.lo), x.nan};
  return {0.0, std::max(high(x.lo), high(x.hi)), x.nan};
}

// The functions that the word table takes from exprops on types other than double: on
// intervals, their interval forms above.
template <>
inline interval::Interval exprops::tanh<interval::Interval>(const interval::Interval& a) {
  return interval::tanh(a);
}
template <>
inline interval::Interval exprops::asinh<interval::Interval>(const interval::Interval& a) {
  return interval::asinh(a);
}
template <>
inline interval::Interval exprops::acosh<interval::Interval>(const interval::Interval& a) {
  return interval::acosh(a);
}
template <>
inline interval::Interval exprops::atanh<interval::Interval>(const interval::Interval& a) {
  return interval::atanh(a);
}
template <>
inline interval::Interval exprops::log10<interval::Interval>(const interval::Interval& a) {
  return interval::log10(a);
}
template <>
inline interval::Interval exprops::log2<interval::Interval>(const interval::Interval& a) {
  return interval::log2(a);
}
