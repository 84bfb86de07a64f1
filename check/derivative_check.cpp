#include "check/derivative_check.h"

#include <boost/math/differentiation/autodiff.hpp>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "console/snap.h"
#include "check/ball.h"
#include "check/word_forms.h"
#include "expression/expression.h"
#include "expression/reading.h"

namespace check {

namespace {



using Dual = boost::math::differentiation::autodiff_fvar<double, 3>;

// The derivative at x in ball arithmetic: at 128 bits, and again at higher precision while
// the enclosure is wider than the double's resolution (terms that nearly cancel).
template <class Reader>
Jet jetAt(const Reader& f, const Ball& x) {
  Jet r;
  for (long bits : {128L, 512L, 2048L}) {
    const Ball::Precision scope(bits);
    r = f(Jet::variable(x));
    if (!r.v.finite() || !r.d.finite()) return r;
    if (r.d.radius() <= 1e-20 * std::fabs(r.d.mid())) return r;
  }
  return r;
}

// The slopes from one side of x: at x + direction * 2^-k * max(1, |x|) for k = 40, 80, 160,
// each point exact in the balls. None where the function is undefined on that side, or the
// slope does not settle (it grows without bound).
struct OneSided {
  std::optional<double> slope;
  bool defined = true;
  bool decided = true;  // false: a ball could not enclose the slope
};
template <class Reader>
OneSided oneSided(const Reader& f, double x, int direction) {
  OneSided out;
  const double scale = std::max(1.0, std::fabs(x));
  double previous = 0;
  for (int k : {40, 80, 160}) {
    const Ball::Precision scope(256 + k);
    const Ball at = Ball(x) + Ball(direction * std::ldexp(scale, -k));
    const Jet j = f(Jet::variable(at));
    if (!j.v.finite()) {
      // Outside the domain on this side, or the ball straddles a break: the double says which.
      out.defined = !std::isnan(f(at.mid()));
      out.decided = !out.defined || std::isinf(f(at.mid()));
      return out;
    }
    if (!j.d.finite()) {
      out.decided = false;
      return out;
    }
    const double slope = j.d.mid();
    // Settling: from one distance to the next the slope moves by less than 1e-9 of its size.
    if (k > 40 && std::fabs(slope - previous) > 1e-9 * std::max(1.0, std::fabs(slope))) return out;
    previous = slope;
  }
  out.slope = previous;
  return out;
}

// f'', f''' at x in doubles, for the figures of the causes.
void curvature(const Function& f, double x, DerivativeReference& r) {
  const Dual d = f(boost::math::differentiation::make_fvar<double, 3>(x));
  r.f = d.derivative(0);
  r.second = d.derivative(2);
  r.third = d.derivative(3);
}

template <class Reader>
DerivativeReference referenceOf(const Reader& f, double x) {
  DerivativeReference r;
  const Jet j = jetAt(f, Ball(x));
  if (j.v.finite() && j.d.finite()) {
    r.value = j.d.mid();
    r.shown = shortestInside(j.d);
    return r;
  }
  const double fx = f(x);
  if (!j.v.finite() && std::isnan(fx)) {
    r.why = "the point is outside the function's domain (its value there is nan)";
  } else if (!j.v.finite() && std::isinf(fx)) {
    r.why = "the point is a pole (the function's value there is " + six(fx) + ")";
  } else {
    // A modulus or a square root of 0 on the way, or an infinite slope: the limits of the
    // slope from either side decide.
    const OneSided left = oneSided(f, x, -1), right = oneSided(f, x, +1);
    if (!left.decided || !right.decided) {
      r.undecided = true;
      r.why = "the check cannot decide: beside the point, the balls straddle a corner or a pole";
    } else if (!left.defined || !right.defined) {
      r.why = std::string("the edge of the domain: the function is undefined just to the ") +
              (left.defined ? "right" : "left");
    } else if (!left.slope || !right.slope) {
      r.why = "the slope grows without bound there";
    } else if (std::fabs(*left.slope - *right.slope) > 1e-9 * std::max(1.0, std::fabs(*right.slope))) {
      r.why = "a corner: the slope from the left is " + six(*left.slope) + " and from the right " +
              six(*right.slope);
    } else {
      r.value = (*left.slope + *right.slope) / 2;
      r.shown = shortestInside(Ball(*r.value));
      r.oneSided = true;
    }
  }
  return r;
}

constexpr double kStep = 1e-05;       // the differentiator's step
constexpr double kTolerance = 0.001;  // and its test of the two quotients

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

// A word as typed, its digit in place.
std::string wordName(std::size_t row, int digit) {
  std::string word(words::kWords[row].text);
  const std::size_t at = word.find('#');
  if (at != std::string::npos) word[at] = char('0' + digit);
  return word;
}

std::string refusalCause(const Refusal& r) {
  const std::string named = wordName(r.row, r.digit);
  const std::string rule = "check: cause: the domain rule of " + named + " rejects its argument " + six(r.argument);
  if (r.innerDigit)
    return rule + ", the digit that ends the term inside it; but a digit ends the walk, so " + named +
           " takes no part in the function's value";
  if (r.row == words::kNegativePower && r.digit == 0)
    return rule + ", though 1/x^0 is 1 everywhere";
  switch (words::kWords[r.row].rule) {
    case words::Rule::Odd:
    case words::Rule::Even:
      return rule + ", a whole multiple of 1.57; the true poles are at multiples of pi/2 = 1.5707963267948966";
    default:
      return "check: cause: not identified: the domain rule of " + named + " rejects its argument " +
             six(r.argument);
  }
}

// Where a place of lost smoothness lies between x - h and x + h: a word or a divisor whose
// argument meets a break value (0, or a pole of a trigonometric word) between the two,
// crossing it or touching it, where the function has no derivative.
using Slope = boost::math::differentiation::autodiff_fvar<double, 1>;
struct Site {
  std::size_t row;  // words::kCount for a divisor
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
  // A divisor (words::kCount) too: its sign.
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
      if (side(row, at(m).a) != side(row, a[k].a) && !referenceOf(f, m).value) where = m, touches = true;
    }
    if (std::isnan(where)) continue;
    const std::string what = touches ? "a corner, where the argument of " +
                                           (row == words::kCount ? std::string("a divisor") : wordName(row, a[k].digit)) +
                                           " touches " + six(at(where).a) + ","
                             : row == words::kCount    ? "a zero of a divisor"
                             : row == words::kModulus ? "the corner of mod("
                             : row == words::kLogarithm || row == words::kSquareRoot
                                 ? "the end of the domain of " + wordName(row, 0)
                                 : "a pole of " + wordName(row, a[k].digit);
    return what + " at x = " + six(where);
  }
  return std::nullopt;
}

}  // namespace

DerivativeReference derivativeReference(const Function& f, double x) {
  DerivativeReference r = referenceOf(f, x);
  curvature(f, x, r);
  if (r.oneSided) r.second = r.third = 0;  // not known there
  if (!r.value) r.shown = "none";
  return r;
}

Lines checkDerivative(const Function& f, double x) {
  const DerivativeReference ref = derivativeReference(f, x);
  Lines out;
  out.push_back("check: reference " + ref.shown);
  out.push_back(ref.oneSided
                    ? "check: method: the slopes from either side in ball arithmetic (Arb), at points 2^-40, "
                      "2^-80 and 2^-160 away, where the rules of calculus meet 0/0"
                    : "check: method: automatic differentiation in ball arithmetic (Arb) at the exact point; "
                      "the digits shown are proven");
  if (ref.undecided) out.push_back("check: " + ref.why);

  // The tool's own arithmetic, step by step.
  const double h = kStep;
  if (!f.validNested(x)) {
    if (!ref.value) {
      out.push_back("check: the tool is right to refuse the point: " + ref.why);
      return out;
    }
    out.push_back("check: the tool refused the point, but the function has a value (" + six(ref.f) +
                  ") and a derivative there");
    // The usual notation refuses only where a function is undefined.
    const Refusal r = f.syntax() == Syntax::words ? refusal(f.text(), x) : Refusal{};
    out.push_back(r.found ? refusalCause(r) : "check: cause: not identified");
    return out;
  }
  const double above = f.value(x + h), at = f.value(x), below = f.value(x - h);
  const double rhd = (above - at) / h, lhd = (at - below) / h;
  const bool passes = std::fabs(rhd - lhd) < kTolerance;
  const double average = (rhd + lhd) / 2;
  const double printed = snapToInteger(average);
  // The steps as the doubles take them: x + h and x - h round at the scale of x.
  const double up = (x + h) - x, down = x - (x - h);
  const bool stepRounded = up != h || down != h;
  const std::string realStep = "x + h and x - h round to doubles at the scale of x, so the real steps are " +
                               six(up) + " and " + six(down);

  if (!passes) {
    if (!ref.value) {
      out.push_back("check: the tool agrees: there is no derivative here: " + ref.why);
      return out;
    }
    out.push_back("check: the tool says not differentiable, but the derivative is " + six(*ref.value));
    if (!std::isfinite(above) || !std::isfinite(below)) {
      const bool right = !std::isfinite(above);
      out.push_back(std::string("check: cause: the sample point x ") + (right ? "+" : "-") +
                    " h = " + exact(right ? x + h : x - h) +
                    " is outside the domain or on a pole (the value there is " + six(right ? above : below) +
                    "), so the quotients cannot agree");
      return out;
    }
    if (const auto where = breakWithin(f, x - h, x + h)) {
      out.push_back("check: cause: " + *where + " lies within [x - h, x + h] = [" + six(x - h) + ", " +
                    six(x + h) + "], so the two quotients straddle it");
      return out;
    }
    // rhd - lhd from the steps the doubles took and the curvature.
    const double d = *ref.value;
    const double fromSteps = d * (up - down) / h, fromCurvature = ref.second * (up * up + down * down) / (2 * h);
    const double gap = rhd - lhd;
    if (stepRounded && accounts(fromSteps + fromCurvature, gap) && std::fabs(fromSteps) > std::fabs(fromCurvature))
      out.push_back("check: cause: " + realStep + ": rhd - lhd = " + six(gap) + ", about f'(x)*(" + six(up) +
                    " - " + six(down) + ")/h = " + six(fromSteps));
    else if (accounts(fromSteps + fromCurvature, gap))
      out.push_back("check: cause: the test |rhd - lhd| < 0.001 is absolute: here rhd - lhd = " + six(gap) +
                    ", about h*f''(x) = " + six(fromCurvature) +
                    ", so it fails wherever |f''| reaches 100, whatever the size of the derivative (" + six(d) +
                    ")");
    else
      out.push_back("check: cause: not identified: rhd - lhd = " + six(gap) + ", while h*f''(x) = " +
                    six(fromCurvature) + " and the steps' rounding gives " + six(fromSteps));
    return out;
  }

  if (!ref.value) {
    out.push_back("check: the printed answer " + six(printed) + " has no reference: " + ref.why);
    out.push_back("check: cause: the two quotients agreed within 0.001 all the same (rhd = " + six(rhd) +
                  ", lhd = " + six(lhd) + ")");
    return out;
  }
  const double d = *ref.value;
  if (printed == d)
    out.push_back("check: the printed answer " + six(printed) + " is the reference");
  else
    out.push_back("check: the printed answer " + six(printed) + " is " + offBy(printed, d));
  if (printed != average)
    out.push_back("check: cause: the integer snap: the average of the quotients, " + six(average) +
                  ", lies within 0.01 of " + six(printed) + " and was printed as that integer");
  const double gap = average - d;
  if (std::fabs(gap) <= 1e-15 * std::max(1.0, std::fabs(d))) return out;
  // The average of the quotients over the real steps: f'(x)*(up + down)/(2h) + f''(x)*(up^2 -
  // down^2)/(4h) + f'''(x)*(up^3 + down^3)/(12h), and rounding in the quotients about
  // eps*|f(x)|/h.
  const double fromSteps = d * ((up + down) / (2 * h) - 1) + ref.second * (up * up - down * down) / (4 * h);
  const double truncation = ref.third * (up * up * up + down * down * down) / (12 * h);
  const double rounding = std::numeric_limits<double>::epsilon() * std::fabs(ref.f) / h;
  const std::string figures = "the average of the quotients (" + exact(average) + ") is off by " + six(gap) +
                              "; the step's own error is about h^2/6*f'''(x) = " + six(truncation) +
                              " and rounding in the quotients about eps*|f(x)|/h = " + six(rounding);
  if (stepRounded && accounts(fromSteps + truncation, gap) && std::fabs(fromSteps) > std::fabs(truncation))
    out.push_back("check: cause: " + realStep + ": they predict an error of " + six(fromSteps + truncation) +
                  "; " + figures);
  else if (accounts(truncation, gap) || accounts(fromSteps + truncation, gap))
    out.push_back("check: cause: the fixed step h = 1e-05: " + figures);
  else if (std::fabs(gap) <= 2 * rounding)
    out.push_back("check: cause: rounding in the quotients: " + figures);
  else
    out.push_back("check: cause: not identified: " + figures);
  return out;
}

}  // namespace check
