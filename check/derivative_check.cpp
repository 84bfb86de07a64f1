#include "check/derivative_check.h"

#include <algorithm>
#include <boost/math/differentiation/autodiff.hpp>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "check/domain_facts.h"
#include "check/word_forms.h"
#include "check/words.h"
#include "console/snap.h"
#include "expression/expression.h"
#include "expression/reading.h"

namespace check {

namespace {

using Dual = boost::math::differentiation::autodiff_fvar<double, 3>;

constexpr double kStep = 1e-05;       // the differentiator's step
constexpr double kTolerance = 0.001;  // and its test of the two quotients

// ---- The reference ----

// Narrow enough that its 17 digits are known, or that it is 0 to far below any double's
// resolution of the function's scale.
bool narrow(const Ball& b, double scale) {
  return b.finite() && (b.relativeRadius() <= 0x1p-64 || b.radius() <= 1e-40 * std::max(1.0, scale));
}

// The derivative at x by the rules of calculus in ball arithmetic: at 128 bits, and again
// at higher precision while the enclosure is wider than the double's resolution (terms
// that nearly cancel, or an argument as large as e^1500, whose sine needs 2200 bits). The
// narrowest finite enclosure, if any.
std::optional<Jet> jetAtPoint(const Function& f, double x) {
  std::optional<Jet> best;
  for (long bits : {128L, 512L, 2048L, 8192L}) {
    const Ball::Precision scope(bits);
    Jet j = f(Jet::variable(Ball(x)));
    if (!j.v.finite() || !j.d.finite()) continue;
    if (!best || j.d.radius() < best->d.radius()) best = j;
    if (narrow(j.d, std::fabs(j.v.mid()))) break;
  }
  return best;
}

// The value at x in balls, pointwise, with what it proves about the domain there.
struct ValueAt {
  Ball v;
  DomainFacts facts;
};
ValueAt valueAt(const Function& f, const Ball& x) {
  const Ball::Pointwise pointwise(true);
  ValueAt out;
  out.v = f(x, out.facts);
  return out;
}

// The power of two 2^e with 2^e <= max(1, |x|) < 2^(e + 1).
int scaleExponent(double x) { return std::max(0, std::ilogb(std::max(1.0, std::fabs(x)))); }

// The slope over a ball around x, two-sided (side 0) or on one side, by the rules of calculus
// evaluated pointwise over the whole ball: by the mean value theorem, every difference
// quotient between x and a point of the ball lies in its enclosure of the slopes.
std::optional<Ball> slopeOver(const Function& f, double x, int side, int k) {
  const int e = scaleExponent(x);
  const Ball::Precision scope(k + e + 192);
  const Ball::Pointwise pointwise(true);
  const double delta = std::ldexp(1.0, e - k);
  const Ball around = side == 0   ? Ball(x) + Ball::between(-delta, delta)
                      : side > 0 ? Ball(x) + Ball::between(0, delta)
                                 : Ball(x) + Ball::between(-delta, 0);
  DomainFacts facts;
  const Jet j = f(Jet::variable(around), facts);
  if (!j.v.finite() || !j.d.finite() || facts.partlyOutside) return std::nullopt;
  return j.d;
}

// The limit of the difference quotients (f(x + d) - f(x)) / d from one side, at the exact
// points d = 2^-k (scaled to x) for k = 32, 64, 128, ..., each in balls at a precision that
// holds x + d exactly and the quotient to far more than a double.
struct SideLimit {
  enum Kind { settles, grows, undefined, unsettled } kind = unsettled;
  Ball limit;  // settles: the last quotient, widened by the last step's change
};
SideLimit sideLimit(const Function& f, double x, int side) {
  SideLimit out;
  const int e = scaleExponent(x);
  // At 0 the points 2^-k are exact at any precision, so the quotients go far nearer (a power
  // 1.001 of |x| settles only there); elsewhere x + 2^-k needs k bits.
  const int most = x == 0 ? 1 << 20 : 4096;
  std::vector<Ball> q;
  int undefinedPoints = 0;
  for (int k = 32; k <= most; k *= 2) {
    Ball quotient;
    bool known = false;
    for (long bits = (x == 0 ? 128 : k + e + 128); bits <= std::min(4L * (k + e) + 512, 16384L) && !known;
         bits *= 2) {
      const Ball::Precision scope(bits);
      const Ball d = Ball(double(side)).scaled(e - k);  // exact, however far below the doubles
      const ValueAt at = valueAt(f, Ball(x)), near = valueAt(f, Ball(x) + d);
      if (near.facts.outside()) {
        ++undefinedPoints;
        break;
      }
      if (!at.v.finite() || !near.v.finite()) continue;
      quotient = (near.v - at.v) / d;
      known = quotient.finite() && (quotient.relativeRadius() <= 0x1p-60 || quotient.radius() <= 0x1p-80);
    }
    if (undefinedPoints > 0) {
      if (undefinedPoints >= 3) out.kind = SideLimit::undefined;
      if (k >= 128 && undefinedPoints >= 3) return out;
      continue;
    }
    if (!known) return out;
    q.push_back(quotient);
    const std::size_t n = q.size();
    if (n < 3) continue;
    const double g1 = std::fabs(q[n - 1].mid() - q[n - 2].mid()), g0 = std::fabs(q[n - 2].mid() - q[n - 3].mid());
    const double size = std::max(1.0, std::fabs(q[n - 1].mid()));
    // Settled: the last change is far below a double's resolution and the changes shrink.
    if (g1 <= 0x1p-60 * size && g1 <= g0 / 2 + 0x1p-80 * size) {
      out.kind = SideLimit::settles;
      out.limit = q[n - 1] + Ball::between(-g1, g1);
      return out;
    }
    // Without bound: the quotients grow in size at every step, by half again or more.
    if (n >= 4) {
      bool growing = true;
      for (std::size_t i = n - 3; i < n; ++i)
        growing = growing && (q[i].mid() > 0) == (q[i - 1].mid() > 0) &&
                  std::fabs(q[i].mid()) >= 1.5 * std::fabs(q[i - 1].mid());
      if (growing && std::fabs(q[n - 1].mid()) >= 100 * std::fabs(q[0].mid()) + 1) {
        out.kind = SideLimit::grows;
        return out;
      }
    }
  }
  return out;
}

constexpr const char* kAtPoint = "the rules of calculus in ball arithmetic at the exact point";
constexpr const char* kOverBall =
    "the slope's proven bounds over a small interval around the point (the mean value theorem, in ball "
    "arithmetic), where the rules of calculus meet 0/0 at the point itself";
constexpr const char* kQuotients =
    "the difference quotients from either side at points 2^-32, 2^-64, 2^-128 ... away, in ball arithmetic, and "
    "their limit, where the rules of calculus meet 0/0 at the point itself";

// f'', f''' at x in doubles, for the figures of the causes.
void curvature(const Function& f, double x, DerivativeReference& r) {
  const Dual d = f(boost::math::differentiation::make_fvar<double, 3>(x));
  r.f = d.derivative(0);
  r.second = d.derivative(2);
  r.third = d.derivative(3);
}

// Where the rules of calculus fail at the point but the function has a value there.
Reference atNonSmoothPoint(const Function& f, double x) {
  // The slope over the ball around the point: a proof where it is narrow.
  for (int k : {128, 1024})
    if (const auto s = slopeOver(f, x, 0, k); s && narrow(*s, 1)) return Reference::of(*s, kOverBall);
  // A corner, proven where the slopes over either side are narrow and apart.
  const auto left = slopeOver(f, x, -1, 1024), right = slopeOver(f, x, 1, 1024);
  if (left && right && narrow(*left, 1) && narrow(*right, 1)) {
    if (left->upper() < right->lower() || right->upper() < left->lower())
      return Reference::noValue("a corner: the slope from the left is " + six(left->mid()) + " and from the right " +
                                    six(right->mid()),
                                kOverBall);
  }
  const SideLimit l = sideLimit(f, x, -1), r = sideLimit(f, x, 1);
  if (l.kind == SideLimit::undefined || r.kind == SideLimit::undefined)
    return Reference::noValue(std::string("the edge of the domain: the function is undefined just to the ") +
                                  (l.kind == SideLimit::undefined ? "left" : "right"),
                              kQuotients);
  if (l.kind == SideLimit::grows || r.kind == SideLimit::grows)
    return Reference::noValue("the slope grows without bound there (from the " +
                                  std::string(l.kind == SideLimit::grows ? "left" : "right") + ")",
                              kQuotients);
  if (l.kind == SideLimit::settles && r.kind == SideLimit::settles) {
    const Ball gap = l.limit - r.limit;
    if (gap.holdsZero()) return Reference::of(hull(l.limit, r.limit), kQuotients);
    return Reference::noValue("a corner: the slope from the left is " + six(l.limit.mid()) + " and from the right " +
                                  six(r.limit.mid()),
                              kQuotients);
  }
  return Reference::unknown(
      "the difference quotients from the " + std::string(l.kind != SideLimit::settles ? "left" : "right") +
          " settle on no value the check can tell (they oscillate, or their change is too slow)",
      kQuotients);
}

}  // namespace

DerivativeReference derivativeReference(const Function& f, double x) {
  DerivativeReference r;
  curvature(f, x, r);
  if (!std::isfinite(x)) {
    r.ref = Reference::unknown("the point is not a finite number");
    return r;
  }
  if (const auto j = jetAtPoint(f, x)) {
    r.ref = Reference::of(j->d, kAtPoint);
    // Not one digit known, even at 8192 bits (the sine of e^(e^9)): the balls cannot tell.
    if (!j->d.radiusAtMost(1e-12, 0.5))
      r.ref = Reference::unknown("the balls cannot resolve the derivative, even at 8192 bits (its bound is " +
                                 proven::decimal(j->d.radiusBall(), 3) + ")");
    return r;
  }
  r.atPoint = false;
  r.second = r.third = 0;  // not known there
  // The value at the point, and what it proves: outside the domain, or a pole.
  ValueAt at;
  for (long bits : {128L, 2048L}) {
    const Ball::Precision scope(bits);
    at = valueAt(f, Ball(x));
    if (at.v.finite() || at.facts.decided()) break;
  }
  if (at.facts.outside())
    r.ref = Reference::noValue("the point is outside the function's domain: " + at.facts.outsideWhy);
  else if (at.facts.pole())
    r.ref = Reference::noValue("the point is a pole: " + at.facts.poleWhy);
  else if (!at.v.finite() && nanEverywhere(f) && at.facts.touchWhy.empty() && !at.facts.partlyOutside)
    r.ref = Reference::noValue("the function has no value at the point: as the text reads, it is not a number there");
  else if (!at.v.finite())
    r.ref = Reference::unknown("the balls cannot enclose the function's value at the point" +
                               (at.facts.touchWhy.empty() ? std::string() : ": " + at.facts.touchWhy));
  else
    r.ref = atNonSmoothPoint(f, x);
  return r;
}

DerivativeSteps derivativeSteps(const Function& f, double x) {
  DerivativeSteps s;
  const double h = kStep;
  s.refused = !f.validNested(x);
  s.up = (x + h) - x;
  s.down = x - (x - h);
  if (s.refused) return s;
  s.above = f.value(x + h);
  s.at = f.value(x);
  s.below = f.value(x - h);
  s.rhd = (s.above - s.at) / h;
  s.lhd = (s.at - s.below) / h;
  s.differentiable = std::fabs(s.rhd - s.lhd) < kTolerance;
  s.average = (s.rhd + s.lhd) / 2;
  s.printed = snapToInteger(s.average);
  return s;
}

namespace {

// ---- Why the tool answered as it did ----

// The word whose domain rule the nested test asks in one term: the outermost word, against
// the value of the chain inside it, each piece between two "(" evaluated in turn.
struct Refusal {
  std::size_t row = 0;
  int digit = 0;
  double argument = 0;
  bool found = false;
  bool innerDigit = false;  // the piece just inside it ends in a digit
};
Refusal refusal(const char* text, double x) {
  Refusal out;
  terms::forEachTerm(text, [&](std::string_view term, char) {
    const std::string t(term);
    int end = int(t.size()) - 1;
    double v = x;
    bool digit = false;
    while (end >= 1) {
      const std::size_t i = t.rfind('(', std::size_t(end - 1));
      if (i == std::string::npos) break;
      const std::string piece = t.substr(i + 1, std::size_t(end) - i);
      digit = words::isDigit(piece.back());
      v = composite2(piece.c_str(), v);
      end = int(i);
    }
    const int k = end >= 0 ? words::find(t.c_str(), end) : -1;
    if (k < 0 || !words::rejects(words::kWords[std::size_t(k)].rule, v)) return true;
    out = {std::size_t(k), words::kWords[std::size_t(k)].digit(t.c_str(), end), v, true, digit};
    return false;
  });
  return out;
}

std::string refusalReason(const Refusal& r) {
  const std::string named = wordName(r.row, r.digit);
  const std::string rule = "the domain rule of " + named + " rejects its argument " + six(r.argument);
  if (r.innerDigit)
    return rule + ", the digit that ends the term inside it; but a digit ends the walk, so " + named +
           " takes no part in the function's value";
  if (r.row == words::kNegativePower && r.digit == 0) return rule + ", though 1/x^0 is 1 everywhere";
  switch (words::kWords[r.row].rule) {
    case words::Rule::Odd:
    case words::Rule::Even:
      return rule + ", a whole multiple of 1.57; the true poles are at multiples of pi/2 = 1.5707963267948966";
    default:
      return "";
  }
}

// Where a place of lost smoothness lies between x - h and x + h: a word or a divisor whose
// argument meets a break value (0, or a pole of a trigonometric word) between the two,
// crossing it or touching it, where the function has no derivative.
using Slope = boost::math::differentiation::autodiff_fvar<double, 1>;
struct Site {
  std::size_t row;  // words::kCount for a divisor, kCount + 1 for a power that is not whole
  int digit;
  double a, slope;
};
struct Sites {
  std::vector<Site> seen;
  void word(std::size_t row, int digit, const Slope& a) {
    if (row == words::kModulus || row == words::kSquareRoot || row == words::kLogarithm ||
        (row == words::kNegativePower && digit > 0) || (row <= words::kCotangent && row >= words::kTangent))
      seen.push_back({row, digit, a.derivative(0), a.derivative(1)});
  }
  void divisor(const Slope& b) { seen.push_back({words::kCount, 0, b.derivative(0), b.derivative(1)}); }
  void power(const Slope& a, const Slope&) { seen.push_back({words::kCount + 1, 0, a.derivative(0), a.derivative(1)}); }
};
std::vector<Site> sitesAt(const Function& f, double x) {
  Sites s;
  f(boost::math::differentiation::make_fvar<double, 1>(x), s);
  return s.seen;
}
// Which side of its break values an argument lies on: for the trigonometric words the
// count of poles below it (twice, and one more on a pole), for the others its sign.
double side(std::size_t row, double a) {
  constexpr double kPi = 3.14159265358979323846;
  const double turns = row == words::kTangent || row == words::kSecant ? (a - kPi / 2) / kPi
                       : row <= words::kCotangent                       ? a / kPi
                                                                        : a;
  if (row > words::kCotangent) return turns < 0 ? -1 : turns > 0 ? 1 : 0;
  return 2 * std::floor(turns) + (turns == std::floor(turns) ? 0 : 1);
}
// The first point of [l, h] where test turns from its value at l (to the last unit in the
// last place), 0 first where the range holds it.
template <class Test>
double bisect(double l, double h, Test same) {
  if (l < 0 && h > 0) (same(0.0) ? l : h) = 0;
  for (;;) {
    const double m = l + (h - l) / 2;
    if (!(m > l && m < h)) return h;
    (same(m) ? l : h) = m;
  }
}
std::string siteName(std::size_t row, int digit) {
  if (row == words::kCount) return "a divisor";
  if (row == words::kCount + 1) return "the base of a power";
  return wordName(row, digit);
}
std::optional<std::string> breakWithin(const Function& f, double lo, double hi) {
  const std::vector<Site> a = sitesAt(f, lo), b = sitesAt(f, hi);
  for (std::size_t k = 0; k < a.size() && k < b.size(); ++k) {
    const std::size_t row = a[k].row;
    auto at = [&](double x) {
      const std::vector<Site> s = sitesAt(f, x);
      return k < s.size() ? s[k] : Site{row, 0, NAN, NAN};
    };
    double where = NAN;
    bool touches = false;
    if (side(row, a[k].a) != side(row, b[k].a)) {
      where = bisect(lo, hi, [&](double x) { return side(row, at(x).a) == side(row, a[k].a); });
    } else if ((a[k].slope < 0) != (b[k].slope < 0)) {
      // The argument turns between the two: a break where it touches a break value there.
      const double m = bisect(lo, hi, [&](double x) { return (at(x).slope < 0) == (a[k].slope < 0); });
      if (side(row, at(m).a) != side(row, a[k].a) && !derivativeReference(f, m).ref.hasValue()) where = m, touches = true;
    }
    if (std::isnan(where)) continue;
    if (lo < 0 && hi > 0 && side(row, at(0.0).a) == side(row, at(where).a)) where = 0;
    // Only where the function itself has no derivative: elsewhere the break of a word is
    // smoothed over (|x|^3, sqrt(x^4)). A break that falls between two doubles (the corner of
    // |sin x| at pi) is one where the slopes at the two differ.
    std::string none;
    if (!touches) {
      const DerivativeReference there = derivativeReference(f, where);
      if (there.ref.kind == Reference::Kind::none) {
        none = there.ref.why;
      } else if (side(row, at(where).a) != 0 && there.ref.hasValue()) {
        const DerivativeReference before = derivativeReference(f, std::nextafter(where, -INFINITY));
        const double s0 = before.ref.nearest(), s1 = there.ref.nearest();
        if (!before.ref.hasValue() || std::fabs(s0 - s1) > 1e-6 * std::max({1.0, std::fabs(s0), std::fabs(s1)}))
          none = "a corner";
      }
      if (none.empty()) continue;
    }
    const std::string named = siteName(row, a[k].digit);
    std::string what;
    if (row == words::kCount)
      what = touches ? "a pole of even order, where a divisor touches 0 without changing sign," : "a zero of a divisor";
    else if (touches && row == words::kModulus)
      what = "a corner, where the argument of mod( touches 0,";
    else if (touches && (row == words::kLogarithm || row == words::kNegativePower))
      what = "a pole of " + named + ", where its argument touches 0,";
    else if (touches) {
      const std::string why = derivativeReference(f, where).ref.why;
      what = (why.rfind("a corner", 0) == 0 ? "a corner" : "a point without a derivative") +
             std::string(", where the argument of ") + named + " touches " + six(at(where).a) + ",";
    }
    else if (row == words::kModulus)
      what = "the corner of mod(";
    else if (row == words::kLogarithm || row == words::kSquareRoot || row == words::kCount + 1)
      what = "the end of the domain of " + named;
    else
      what = "a pole of " + named;
    return what + " at x = " + six(where);
  }
  return std::nullopt;
}

// The function's value at x in balls, finite where the true function is finite there.
Ball trueValue(const Function& f, const Ball& x, long bits) {
  const Ball::Precision scope(bits);
  return valueAt(f, x).v;
}

// The precision at which x + h and x - h are exact.
long bitsFor(double x) { return 192 + std::max(0, std::ilogb(std::max(std::fabs(x), 1e-300)) + 17); }

// The tool's quotients taken apart: with exact arithmetic at the nominal step h (the step's
// own error), at the doubles x + h and x - h the tool evaluates at (the steps' rounding),
// and in doubles (rounding in the quotients). Not finite where the balls fail.
struct Quotients {
  double rhdNominal = NAN, lhdNominal = NAN, rhdReal = NAN, lhdReal = NAN;
  bool finite() const {
    return std::isfinite(rhdNominal) && std::isfinite(lhdNominal) && std::isfinite(rhdReal) && std::isfinite(lhdReal);
  }
};
Quotients exactQuotients(const Function& f, double x) {
  Quotients q;
  const long bits = bitsFor(x);
  const Ball::Precision scope(bits);
  const Ball h(kStep), at = trueValue(f, Ball(x), bits);
  const Ball upN = trueValue(f, Ball(x) + h, bits), downN = trueValue(f, Ball(x) - h, bits);
  const Ball upR = trueValue(f, Ball(x + kStep), bits), downR = trueValue(f, Ball(x - kStep), bits);
  if (!at.finite()) return q;
  q.rhdNominal = ((upN - at) / h).mid();
  q.lhdNominal = ((at - downN) / h).mid();
  q.rhdReal = ((upR - at) / h).mid();
  q.lhdReal = ((at - downR) / h).mid();
  return q;
}

// The predictions sorted from the largest to the smallest, so that the cause named is the
// one that accounts for most of the gap.
void sortBySize(std::vector<Prediction>& p) {
  std::stable_sort(p.begin(), p.end(), [](const Prediction& a, const Prediction& b) {
    return std::fabs(a.predicted) > std::fabs(b.predicted);
  });
}

void explainFailedTest(const Function& f, double x, DerivativeModel& m) {
  const DerivativeSteps& s = m.steps;
  const double h = kStep;
  if (!std::isfinite(s.above) || !std::isfinite(s.below) || !std::isfinite(s.at)) {
    const bool right = !std::isfinite(s.above);
    const double p = !std::isfinite(s.at) ? x : right ? x + h : x - h;
    const double v = f.value(p);
    const std::string point = p == x ? "the point x = " + exact(x)
                                     : std::string("the sample point x ") + (right ? "+" : "-") + " h = " + exact(p);
    const Ball truth = trueValue(f, Ball(p), 256);
    if (truth.finite())
      m.reason = "an intermediate value leaves the double's range: at " + point + " the function's value is " +
                 proven::decimal(truth, 6) + ", but a value on the way overflows the doubles, which give " + six(v) +
                 ", so the quotients cannot agree";
    else
      m.reason = point + " is outside the domain or on a pole (the value there is " + six(v) +
                 "), so the quotients cannot agree";
    return;
  }
  if (!std::isfinite(s.rhd) || !std::isfinite(s.lhd)) {
    m.reason = "a quotient leaves the double's range: (f(x + h) - f(x))/h = " + six(s.rhd) +
               " and (f(x) - f(x - h))/h = " + six(s.lhd) + ", though the values are finite";
    return;
  }
  if (const auto where = breakWithin(f, x - h, x + h)) {
    m.reason = *where + " lies within [x - h, x + h] = [" + six(x - h) + ", " + six(x + h) +
               "], so the two quotients straddle it";
    return;
  }
  const double seen = s.rhd - s.lhd;
  const Quotients q = exactQuotients(f, x);
  const std::string quotients = "rhd - lhd = " + six(seen);
  if (q.finite()) {
    const double step = q.rhdNominal - q.lhdNominal;
    const double real = (q.rhdReal - q.lhdReal) - step;
    const double rounding = seen - (q.rhdReal - q.lhdReal);
    const double fromCurvature = m.reference.second * h;
    const bool smooth = m.reference.atPoint && accounts(fromCurvature, step);
    m.predictions.push_back(
        {smooth ? "the test |rhd - lhd| < 0.001 is absolute" : "the fixed step h = 1e-05 is too coarse here", step,
         smooth ? "here " + quotients + ", about h*f''(x) = " + six(fromCurvature) +
                      ", so it fails wherever |f''| reaches 100, whatever the size of the derivative (" +
                      six(m.reference.ref) + ")"
                : "the slope changes within [x - h, x + h]: the exact quotients at the step differ by " + six(step) +
                      " (" + quotients + ")"});
    m.predictions.push_back({"x + h and x - h round to doubles at the scale of x, so the real steps are " + six(s.up) +
                                 " and " + six(s.down),
                             real, quotients + ", of which the rounded steps give " + six(real)});
    m.predictions.push_back({"rounding in the quotients", rounding,
                             quotients + ", of which rounding in the values gives " + six(rounding) +
                                 " (eps*|f(x)|/h = " +
                                 six(std::numeric_limits<double>::epsilon() * std::fabs(s.at) / h) + ")"});
    sortBySize(m.predictions);
    m.cause = firstAccounting(m.predictions, Gap{seen, seen});
  }
  if (!m.cause) m.reason = "not identified: " + quotients;
}

// The printed answer's gap taken apart: printed - truth = the snap (printed - average) +
// rounding in the quotients (average - exact average at the real steps) + the steps'
// rounding (exact average at the real steps - at the nominal ones) + the step's own error
// (exact average at the nominal step - truth).
void predictValue(const Function& f, double x, DerivativeModel& m) {
  const DerivativeSteps& s = m.steps;
  const DerivativeReference& r = m.reference;
  const Gap gap = gapOf(s.printed, r.ref);
  const Quotients q = exactQuotients(f, x);
  const double d = r.ref.nearest();
  if (s.printed != s.average)
    m.predictions.push_back({"the integer snap", s.printed - s.average,
                             "the average of the quotients, " + six(s.average) + ", lies within 0.01 of " +
                                 six(s.printed) + " and was printed as that integer"});
  if (q.finite()) {
    const double nominal = (q.rhdNominal + q.lhdNominal) / 2, real = (q.rhdReal + q.lhdReal) / 2;
    const std::string average =
        "the average of the quotients (" + exact(s.average) + ") is off by " + six(s.average - d);
    m.predictions.push_back({"the fixed step h = 1e-05", nominal - d,
                             average + "; the exact quotients at the step average to " + exact(nominal) +
                                 (r.atPoint ? ", about h^2/6*f'''(x) = " + six(r.third * kStep * kStep / 6) + " off"
                                            : std::string())});
    m.predictions.push_back({"x + h and x - h round to doubles at the scale of x, so the real steps are " + six(s.up) +
                                 " and " + six(s.down),
                             real - nominal,
                             average + "; the exact quotients over the real steps average to " + exact(real) +
                                 ", over the nominal ones to " + exact(nominal)});
    m.predictions.push_back({"rounding in the quotients", s.average - real,
                             average + "; the exact quotients at the same points average to " + exact(real) +
                                 " (eps*|f(x)|/h = " +
                                 six(std::numeric_limits<double>::epsilon() * std::fabs(r.f) / kStep) + ")"});
  }
  sortBySize(m.predictions);
  m.cause = firstAccounting(m.predictions, gap);
  if (!m.cause) {
    std::string figures;
    for (const Prediction& p : m.predictions)
      figures += (figures.empty() ? "" : "; ") + p.cause + " gives " + six(p.predicted);
    m.reason = "not identified: the printed answer is off by " + six(s.printed - d) +
               (figures.empty() ? "" : "; " + figures);
  }
}

}  // namespace

DerivativeModel derivativeModel(const Function& f, double x) {
  DerivativeModel m;
  m.x = x;
  m.reference = derivativeReference(f, x);
  m.steps = derivativeSteps(f, x);
  const Reference& ref = m.reference.ref;
  const DerivativeSteps& s = m.steps;
  if (ref.kind == Reference::Kind::unknown) return m;
  if (s.refused) {
    m.wrong = ref.hasValue();
    if (m.wrong) {
      // The usual notation refuses only where a function is undefined.
      const Refusal r = f.syntax() == Syntax::words ? refusal(f.text(), x) : Refusal{};
      m.reason = r.found ? refusalReason(r) : "";
      if (m.reason.empty()) m.reason = "not identified";
    }
    return m;
  }
  if (!s.differentiable) {
    m.wrong = ref.hasValue();
    if (m.wrong) explainFailedTest(f, x, m);
    return m;
  }
  if (!ref.hasValue()) {
    m.wrong = true;
    m.reason = "the two quotients agreed within 0.001 all the same (rhd = " + six(s.rhd) + ", lhd = " + six(s.lhd) + ")";
    return m;
  }
  const Standing st = standing(s.printed, ref);
  m.wrong = provenWrong(st);
  if (st == Standing::reference || st == Standing::inside || st == Standing::sixDigits || st == Standing::unsure)
    return m;
  predictValue(f, x, m);
  return m;
}

Lines derivativeLines(const DerivativeModel& m) {
  const Reference& ref = m.reference.ref;
  const DerivativeSteps& s = m.steps;
  Lines out;
  if (!openingLines(ref, out)) return out;
  const std::string cause = causeWords(m.cause, m.reason);
  if (s.refused) {
    if (!ref.hasValue()) {
      out.push_back("check: the tool is right to refuse the point: " + ref.why);
      return out;
    }
    out.push_back("check: the tool refused the point, but the function has a value (" + six(m.reference.f) +
                  ") and a derivative there");
    out.push_back("check: cause: " + cause);
    return out;
  }
  if (!s.differentiable) {
    if (!ref.hasValue()) {
      out.push_back("check: the tool agrees: there is no derivative here: " + ref.why);
      return out;
    }
    out.push_back("check: the tool says not differentiable, but the derivative is " + six(ref));
    out.push_back("check: cause: " + cause);
    return out;
  }
  if (!ref.hasValue()) {
    out.push_back("check: the printed answer " + six(s.printed) + " has no reference: " + ref.why);
    out.push_back("check: cause: " + cause);
    return out;
  }
  out.push_back(standingLine("the printed answer " + six(s.printed), s.printed, ref));
  if (!cause.empty()) out.push_back("check: cause: " + cause);
  return out;
}

Alarm derivativeAlarm(const DerivativeModel& m) {
  if (!m.wrong) return std::nullopt;
  const Reference& ref = m.reference.ref;
  const DerivativeSteps& s = m.steps;
  const std::string said = s.refused            ? "\"Point not in domain\""
                           : !s.differentiable ? "\"not differentiable\""
                                                : six(s.printed);
  const std::string truth = ref.hasValue() ? "the derivative at " + six(m.x) + " is " + six(ref)
                                           : "there is no derivative at " + six(m.x);
  return truth + ", not " + said;
}

}  // namespace check
