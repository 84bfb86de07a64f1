#include "check/derivative_check.h"

#include <boost/math/differentiation/autodiff.hpp>
#include <cmath>
#include <limits>

#include "calculator/snap.h"
#include "check/reading.h"
#include "expression/expression.h"

namespace check {

namespace {

using Dual = boost::math::differentiation::autodiff_fvar<double, 3>;

// Where the words meet the points at which they lose smoothness: a modulus whose argument
// is 0 while changing (a corner), a square root of 0 (the edge of its domain).
struct Kinks {
  std::string why;
  void word(std::size_t row, int, const Dual& a) {
    if (!why.empty()) return;
    const double v = static_cast<double>(a);
    if (row == words::kModulus && v == 0 && a.derivative(1) != 0)
      why = "a corner: the argument of mod( is 0 there and changes sign";
    if (row == words::kSquareRoot && v == 0) why = "the edge of the domain: the argument of sr( is 0 there";
  }
  void divisor(const Dual&) {}
};

constexpr double kStep = 1e-05;       // the differentiator's step
constexpr double kTolerance = 0.001;  // and its test of the two quotients

}  // namespace

DerivativeReference derivativeReference(const char* text, double x) {
  DerivativeReference r;
  Kinks kinks;
  const Dual f = evaluate(text, boost::math::differentiation::make_fvar<double, 3>(x), kinks);
  r.f = f.derivative(0);
  r.second = f.derivative(2);
  r.third = f.derivative(3);
  const double d = f.derivative(1);
  if (std::isnan(r.f))
    r.why = "the point is outside the function's domain (its value there is nan)";
  else if (std::isinf(r.f))
    r.why = "the point is a pole (the function's value there is " + six(r.f) + ")";
  else if (!kinks.why.empty())
    r.why = kinks.why;
  else if (!std::isfinite(d))
    r.why = "the slope there is infinite";
  else
    r.value = d;
  return r;
}

Lines checkDerivative(const char* text, double x) {
  const DerivativeReference ref = derivativeReference(text, x);
  Lines out;
  out.push_back("check: reference " + (ref.value ? exact(*ref.value) : std::string("none")));
  out.push_back(
      "check: method: automatic differentiation (forward mode) of the function as typed; exact but for "
      "rounding, a few units in the last place");

  // The tool's own arithmetic, step by step.
  const double h = kStep;
  if (!validate2(text, x)) {
    if (!ref.value) {
      out.push_back("check: the tool is right to refuse the point: " + ref.why);
    } else {
      out.push_back("check: the tool refused the point, but the function has a value (" + six(ref.f) +
                    ") and a derivative there");
      out.push_back(
          "check: cause: the domain test takes the poles of tan(, sec(, csc( and cot( at whole multiples of "
          "1.57, where the true ones are at multiples of pi/2 = 1.5707963267948966");
    }
    return out;
  }
  const double above = composite2(text, x + h), at = composite2(text, x), below = composite2(text, x - h);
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
