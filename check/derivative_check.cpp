#include "check/derivative_check.h"

#include <boost/math/differentiation/autodiff.hpp>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "check/word_forms.h"
#include "console/snap.h"
#include "expression/expression.h"
#include "expression/function.h"
#include "expression/reading.h"

namespace check {

namespace {

using Dual = boost::math::differentiation::autodiff_fvar<double, 3>;

// Where the words meet the points at which they lose smoothness: a modulus of 0, a square
// root of 0 (the edge of its domain). There the rules of calculus may meet 0/0 or inf*0, so
// the derivative is taken from its one-sided limits instead.
struct Kinks {
  bool met = false;
  void word(std::size_t row, int, const Dual& a) {
    if ((row == words::kModulus || row == words::kSquareRoot) && static_cast<double>(a) == 0) met = true;
  }
  void divisor(const Dual&) {}
};

// The slope from one side of x: the automatic derivative at x + direction * d for d shrinking
// by 2^-10 from 2^-20 to 2^-50 of the scale of x, where it settles. None where the function
// is undefined on that side, or the slope does not settle (it grows without bound).
struct OneSided {
  std::optional<double> slope;
  bool defined = true;
};
OneSided oneSided(const Function& f, double x, int direction) {
  OneSided out;
  const double scale = std::max(1.0, std::fabs(x));
  double previous = 0, change = 0;
  for (int k = 20; k <= 50; k += 10) {
    const double at = x + direction * std::ldexp(scale, -k);
    const auto d = f(boost::math::differentiation::make_fvar<double, 1>(at));
    if (!std::isfinite(static_cast<double>(d))) {
      out.defined = false;
      return out;
    }
    const double slope = d.derivative(1);
    if (!std::isfinite(slope)) return out;
    if (k > 20) {
      const double step = std::fabs(slope - previous);
      // Settling: each step of 2^-10 in d shrinks the change at least tenfold.
      if (k > 30 && step > 0.1 * change && step > 1e-13 * std::max(1.0, std::fabs(slope))) return out;
      change = step;
    }
    previous = slope;
  }
  out.slope = previous;
  return out;
}

constexpr double kStep = 1e-05;       // the differentiator's step
constexpr double kTolerance = 0.001;  // and its test of the two quotients

}  // namespace

DerivativeReference derivativeReference(const Function& reading, double x) {
  DerivativeReference r;
  Kinks kinks;
  const Dual f = reading(boost::math::differentiation::make_fvar<double, 3>(x), kinks);
  r.f = f.derivative(0);
  r.second = f.derivative(2);
  r.third = f.derivative(3);
  const double d = f.derivative(1);
  if (std::isnan(r.f)) {
    r.why = "the point is outside the function's domain (its value there is nan)";
  } else if (std::isinf(r.f)) {
    r.why = "the point is a pole (the function's value there is " + six(r.f) + ")";
  } else if (!kinks.met && std::isfinite(d)) {
    r.value = d;
  } else {
    // A modulus or a square root of 0 on the way, or an infinite slope: the limits of the
    // slope from either side decide.
    const OneSided left = oneSided(reading, x, -1), right = oneSided(reading, x, +1);
    if (!left.defined || !right.defined) {
      r.why = std::string("the edge of the domain: the function is undefined just to the ") +
              (left.defined ? "right" : "left");
    } else if (!left.slope || !right.slope) {
      r.why = "the slope grows without bound there";
    } else if (std::fabs(*left.slope - *right.slope) > 1e-9 * std::max(1.0, std::fabs(*right.slope))) {
      r.why = "a corner: the slope from the left is " + six(*left.slope) + " and from the right " +
              six(*right.slope);
    } else {
      r.value = (*left.slope + *right.slope) / 2;
      r.second = r.third = 0;  // not known there
    }
  }
  return r;
}

Lines checkDerivative(const Function& text, double x) {
  const DerivativeReference ref = derivativeReference(text, x);
  Lines out;
  out.push_back("check: reference " + (ref.value ? exact(*ref.value) : std::string("none")));
  out.push_back(
      "check: method: automatic differentiation (forward mode) of the function as typed; exact but for "
      "rounding, a few units in the last place");

  // The tool's own arithmetic, step by step.
  const double h = kStep;
  if (!text.validNested(x)) {
    if (!ref.value) {
      out.push_back("check: the tool is right to refuse the point: " + ref.why);
    } else {
      out.push_back("check: the tool refused the point, but the function has a value (" + six(ref.f) +
                    ") and a derivative there");
      if (text.syntax() == Syntax::words)
        out.push_back(
            "check: cause: the domain test takes the poles of tan(, sec(, csc( and cot( at whole "
            "multiples of 1.57, where the true ones are at multiples of pi/2 = 1.5707963267948966");
    }
    return out;
  }
  const double above = text.value(x + h), at = text.value(x), below = text.value(x - h);
  const double rhd = (above - at) / h, lhd = (at - below) / h;
  const bool passes = std::fabs(rhd - lhd) < kTolerance;
  const double average = (rhd + lhd) / 2;
  const double printed = snapToInteger(average);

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
    } else {
      out.push_back("check: cause: the test |rhd - lhd| < 0.001 is absolute: here rhd - lhd = " +
                    six(rhd - lhd) + ", about h*f''(x) = " + six(h * ref.second) +
                    ", so it fails wherever |f''| reaches 100, whatever the size of the derivative (" +
                    six(*ref.value) + ")");
    }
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
  const double truncation = h * h / 6 * ref.third;
  const double rounding = std::numeric_limits<double>::epsilon() * std::fabs(ref.f) / h;
  if (std::fabs(average - d) > 1e-15 * std::max(1.0, std::fabs(d)))
    out.push_back("check: cause: the fixed step h = 1e-05: the average of the quotients (" + exact(average) +
                  ") is off by " + six(average - d) + "; the step's own error is about h^2/6*f'''(x) = " +
                  six(truncation) + " and rounding in the quotients about eps*|f(x)|/h = " + six(rounding));
  return out;
}

}  // namespace check
