// The oracle of the check's references: closed forms in Boost.Multiprecision's 50-digit
// floats, sharing no code with the references (Arb's balls over the word table), and the
// kinds of input they are drawn over. The in-suite test draws a few points of each kind
// with a fixed seed (oracle_test.cpp); the sweep (oracle_sweep.cpp, `check_sweep N SEED`)
// draws many, as a tool for finding new mismatches. Header only.
#pragma once

#include <acb.h>

#include <algorithm>
#include <boost/math/constants/constants.hpp>
#include <boost/multiprecision/cpp_bin_float.hpp>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "check/derivative_check.h"
#include "check/integral_check.h"
#include "expression/function.h"

namespace oracle {

using Truth = boost::multiprecision::cpp_bin_float_50;
using TruthFn = std::function<Truth(const Truth&)>;
using boost::multiprecision::abs;
using boost::multiprecision::cos;
using boost::multiprecision::exp;
using boost::multiprecision::log;
using boost::multiprecision::pow;
using boost::multiprecision::sin;
using boost::multiprecision::sqrt;
constexpr Syntax W = Syntax::words, S = Syntax::standard;
constexpr double halfPi = 1.5707963267948966, pi = 3.141592653589793;

inline Function read(const std::string& text, Syntax syntax) {
  std::string error;
  return *Function::read(text, syntax, error);
}

// Why the reference is not the truth, or "": its enclosure must hold the truth (known to 45
// digits), and its digits must be the truth correctly rounded to as many significant digits
// as they show. A truth that is NaN wants a reference of none; an "unknown" reference is
// never wrong, but is named when `unknownIsAMiss` is set.
inline std::string mismatch(const check::Reference& ref, const Truth& truth, bool unknownIsAMiss = false) {
  if (boost::multiprecision::isnan(truth))
    return ref.kind == check::Reference::Kind::value ? "a value, " + ref.shown() + ", where there is none" : "";
  if (ref.kind == check::Reference::Kind::unknown) return unknownIsAMiss ? "unknown: " + ref.why : "";
  if (ref.kind == check::Reference::Kind::none) return "none where the truth is " + truth.str(20) + ": " + ref.why;
  arb_t t, slack;
  arb_init(t);
  arb_init(slack);
  arb_set_str(t, truth.str(50, std::ios_base::scientific).c_str(), 256);
  arb_set_str(slack, Truth(abs(truth) * Truth(1e-45) + Truth(1e-300)).str(10, std::ios_base::scientific).c_str(), 64);
  arb_add_error(t, slack);
  const bool holds = arb_overlaps(ref.enclosure.real(), t) != 0;
  arb_clear(t);
  arb_clear(slack);
  const std::string shown = ref.shown();
  if (!holds) return "the enclosure " + shown + " +- " + std::to_string(ref.bound()) + " misses " + truth.str(20);
  if (shown.rfind("between ", 0) == 0) {
    const std::size_t and_ = shown.find(" and ");
    const Truth lo(shown.substr(8, and_ - 8)), hi(shown.substr(and_ + 5));
    return lo <= truth && truth <= hi ? "" : shown + " misses " + truth.str(20);
  }
  if (shown == "0") return abs(truth) <= Truth(2 * ref.bound() + 1e-300) ? "" : "0 where the truth is " + truth.str(20);
  std::size_t digits = 0;
  bool leading = true;
  for (char c : shown.substr(0, shown.find('e'))) {
    if (c < '0' || c > '9' || (leading && c == '0')) continue;
    leading = false;
    ++digits;
  }
  const Truth v(shown);
  const int e = int(boost::multiprecision::floor(boost::multiprecision::log10(abs(v))));
  const Truth unit = boost::multiprecision::pow(Truth(10), e - int(digits) + 1);
  if (abs(v - truth) > unit / 2 * (1 + Truth(1e-30)) + abs(truth) * Truth(1e-45))
    return shown + " is not the truth " + truth.str(25) + " correctly rounded";
  return "";
}

inline Truth none() { return std::numeric_limits<Truth>::quiet_NaN(); }

struct DerivativeKind {
  const char* text;
  Syntax syntax;
  double lo, hi;  // where the points are drawn
  TruthFn derivative;
  std::vector<double> also;  // points of their own: corners, poles' neighbours, extremes
};

struct IntegralKind {
  const char* text;
  Syntax syntax;
  double lo, hi;  // where the limits are drawn
  TruthFn antiderivative;  // of the function, or of its absolute value for an area
  std::vector<std::pair<double, double>> also;
  bool area = false;
};

// The double k units in the last place from x.
inline double ulps(double x, int k) {
  for (; k > 0; --k) x = std::nextafter(x, INFINITY);
  for (; k < 0; ++k) x = std::nextafter(x, -INFINITY);
  return x;
}

inline std::vector<DerivativeKind> derivativeKinds() {
  const auto sgn = [](const Truth& x) { return x > 0 ? Truth(1) : Truth(-1); };
  return {
      {"sin(", W, -50, 50, [](const Truth& x) { return cos(x); }, {1e22, -1e-300, 45678901.5}},
      {"e^(", W, -700, 700, [](const Truth& x) { return exp(x); }, {1, 5, 709.78, 750, -800, 5000}},
      {"tan(", W, -1.5, 1.5, [](const Truth& x) { return 1 / (cos(x) * cos(x)); },
       {halfPi, -halfPi, 1.57, ulps(halfPi, -3)}},
      {"log(sin(", W, 0.1, 3, [](const Truth& x) { return cos(x) / sin(x); }, {pi, ulps(pi, -2), 1e-300}},
      {"sr(^2(sin(", W, 0.1, 3, [](const Truth& x) { return cos(x); }, {1e-200, ulps(pi, -1)}},
      {"mod(sin(", W, 3.2, 6, [](const Truth& x) { return -cos(x); }, {ulps(pi, 1), ulps(pi, 3)}},
      {"^_3(", W, 0.5, 4, [](const Truth& x) { return -3 / (x * x * x * x); }, {1e-100, 1e100, -1e-77}},
      {"^_1(", W, -1e-300, 1e-300, [](const Truth& x) { return x == 0 ? none() : -1 / (x * x); }, {0, 5e-324}},
      {"mod(", W, -1, 1, [=](const Truth& x) { return x == 0 ? none() : sgn(x); }, {0, 5e-324, -5e-324}},
      {"sr(", W, 0, 4, [](const Truth& x) { return x == 0 ? none() : 1 / (2 * sqrt(x)); }, {0, 5e-324, 1e-300}},
      {"sr(mod(^3(", W, -2, 2, [=](const Truth& x) { return 1.5 * sqrt(abs(x)) * (x == 0 ? Truth(0) : sgn(x)); },
       {0, 1e-300}},
      {"x*exp(-x^2)", S, -3, 3, [](const Truth& x) { return (1 - 2 * x * x) * exp(-x * x); }, {0}},
      {"abs(x)^1.5", S, -4, 4, [=](const Truth& x) { return x == 0 ? Truth(0) : 1.5 * sqrt(abs(x)) * sgn(x); },
       {0, 1e-300, -1e-300}},
      {"abs(x)^1.25", S, -4, 4,
       [=](const Truth& x) { return x == 0 ? Truth(0) : 1.25 * pow(abs(x), Truth(0.25)) * sgn(x); }, {0}},
      {"abs(x)^0.5", S, -4, 4, [=](const Truth& x) { return x == 0 ? none() : 0.5 / sqrt(abs(x)) * sgn(x); }, {0}},
      {"x*abs(x)^0.2", S, -2, 2,
       [](const Truth& x) { return x == 0 ? Truth(0) : (1 + Truth(0.2)) * pow(abs(x), Truth(0.2)); }, {0}},
      {"abs(x-1)", S, 0, 2, [=](const Truth& x) { return x == 1 ? none() : sgn(x - 1); }, {1, ulps(1, 1), ulps(1, -2)}},
      {"1.7976931348623157e308*x", S, -1, 1, [](const Truth&) { return Truth(1.7976931348623157e308); }, {0.5}},
      {"exp(x)*exp(-x)", S, -900, 900, [](const Truth&) { return Truth(0); }, {800}},
      {"sin(exp(x))*exp(-x)", S, -5, 20, [](const Truth& x) { return cos(exp(x)) - sin(exp(x)) * exp(-x); }, {}},
      {"(x^2+1)^(1/3)", S, -5, 5, [](const Truth& x) { return 2 * x / 3 * pow(x * x + 1, Truth(-2) / 3); }, {0}},
      {"log(x)", S, 1e-300, 1e300, [](const Truth& x) { return 1 / x; }, {1e-300, 5e-324, 1e300}},
      {"exp(sin(x))", S, -10, 10, [](const Truth& x) { return cos(x) * exp(sin(x)); }, {}},
      {"e^(e^(", W, -3, 6.5, [](const Truth& x) { return exp(x) * exp(exp(x)); }, {6.5}},
      {"sqrt(x^2+1)-x", S, 1e3, 1e12,
       [](const Truth& x) { return -1 / (sqrt(x * x + 1) * (sqrt(x * x + 1) + x)); }, {1e150}},
      {"x^x", S, 0.01, 5, [](const Truth& x) { return pow(x, x) * (log(x) + 1); }, {}},
      {"abs(sin(x))", S, 0, 1e6, [=](const Truth& x) { return cos(x) * sgn(sin(x)); },
       {ulps(pi, 1), ulps(pi, -1), 314159.26535897932}},
      {"1/(x-1)^2", S, 0, 2, [](const Truth& x) { return x == 1 ? none() : -2 / ((x - 1) * (x - 1) * (x - 1)); },
       {1, ulps(1, 1), ulps(1, -1)}},
      {"^3(", W, -1e100, 1e100, [](const Truth& x) { return 3 * x * x; }, {1e200, -1e200}},
      {"log(1+x)", S, -0.5, 0.5, [](const Truth& x) { return 1 / (1 + x); }, {1e-300, -1e-17}},
      // The usual notation's own functions, at their edges too.
      {"asin(x)", S, -0.99, 0.99, [](const Truth& x) { return abs(x) == 1 ? none() : 1 / sqrt(1 - x * x); }, {1, -1, ulps(1, -1)}},
      {"acos(x)", S, -0.99, 0.99, [](const Truth& x) { return abs(x) == 1 ? none() : -1 / sqrt(1 - x * x); }, {1, 0}},
      {"atanh(x)", S, -0.99, 0.99, [](const Truth& x) { return abs(x) == 1 ? none() : 1 / (1 - x * x); }, {1, ulps(1, -1)}},
      {"acosh(x)", S, 1.01, 10, [](const Truth& x) { return x == 1 ? none() : 1 / sqrt(x * x - 1); }, {1, ulps(1, 1)}},
      {"log10(x)", S, 0.01, 100, [](const Truth& x) { return 1 / (x * log(Truth(10))); }, {1e-300}},
      {"sinh(x)", S, -700, 700, [](const Truth& x) { return boost::multiprecision::cosh(x); }, {800}},
      // pi and e as typed are the exact constants.
      {"sin(pi*x)", S, -3, 3,
       [](const Truth& x) {
         const Truth p = boost::math::constants::pi<Truth>();
         return p * cos(p * x);
       },
       {1, 2}},  // (at 0.5 the truth is 0, which 50 digits of pi cannot tell)
      {"e*x^2", S, -3, 3, [](const Truth& x) { return 2 * boost::math::constants::e<Truth>() * x; }, {1}},
  };
}

inline std::vector<IntegralKind> integralKinds() {
  return {
      {"sin(", W, -20, 20, [](const Truth& x) { return -cos(x); }, {{0, 0.1}}},
      {"e^(", W, -30, 30, [](const Truth& x) { return exp(x); }, {{0, 800}, {0, 1000}}},
      {"^2(", W, -100, 100, [](const Truth& x) { return x * x * x / 3; }, {{0, 3}}},
      {"mod(", W, -5, 5, [](const Truth& x) { return x * abs(x) / 2; }, {{-1, 2}}},
      {"^_1(sr(", W, 0, 9, [](const Truth& x) { return 2 * sqrt(x); }, {{0, 1}}},
      {"log(", W, 0, 5, [](const Truth& x) { return x == 0 ? Truth(0) : x * log(x) - x; }, {{0, 1}}},
      {"tan(x)", S, -1.5, 1.5, [](const Truth& x) { return -log(cos(x)); },
       {{0, halfPi}, {-halfPi, 0}, {0, ulps(halfPi, -1)}}},
      {"sec(", W, -1.5, 1.5, [](const Truth& x) { return log(1 / cos(x) + sin(x) / cos(x)); }, {{0, halfPi}}},
      {"cot(", W, 0.5, 3, [](const Truth& x) { return log(sin(x)); }, {{1, pi}}},
      {"csc(", W, 0.5, 3, [](const Truth& x) { return log(sin(x / 2) / cos(x / 2)); }, {{1, pi}}},
      {"x*ln(x)", S, 0, 3, [](const Truth& x) { return x == 0 ? Truth(0) : x * x / 2 * log(x) - x * x / 4; },
       {{0, 1}}},
      {"x^(-1/3)", S, 0, 8, [](const Truth& x) { return 1.5 * pow(x, Truth(2) / 3); }, {{0, 1}}},
      {"x^(-0.9)", S, 0, 8, [](const Truth& x) { return pow(x, Truth(1) - Truth(0.9)) / (Truth(1) - Truth(0.9)); },
       {{0, 1}}},
      {"(x^2)^(-1/3)", S, 0.5, 8, [](const Truth& x) { return 3 * pow(x, Truth(1) / 3); }, {}},
      {"1/sqrt(abs(x-1))", S, 1.5, 3,
       [](const Truth& x) { return x >= 1 ? 2 * sqrt(x - 1) : -2 * sqrt(1 - x); }, {{0, 2}, {1, 2}, {0, 1}}},
      {"x", S, -1e300, 1e300, [](const Truth& x) { return x * x / 2; }, {{-1e300, 1e300}}},
      {"1/x", S, 1e-10, 10, [](const Truth& x) { return log(x); }, {{1e-13, 1}, {1e-30, 1}, {1e-300, 1}, {1, 5e-324}}},
      {"x^(-2)", S, 0, 0, [](const Truth& x) { return -1 / x; }, {{1e-100, 1}, {1e-10, 1}}},
      {"sec(x)^2", S, 0, 0, [](const Truth& x) { return sin(x) / cos(x); }, {{0, halfPi}, {ulps(-halfPi, 1), 0}}},
      {"exp(-x)*x^2", S, 0, 50, [](const Truth& x) { return -exp(-x) * (x * x + 2 * x + 2); }, {{0, 700}}},
      {"sin(x)^2", S, -1e4, 1e4, [](const Truth& x) { return x / 2 - sin(2 * x) / 4; }, {}},
      {"1/(1+x^2)", S, -1e10, 1e10, [](const Truth& x) { return boost::multiprecision::atan(x); }, {{-1e10, 1e10}}},
      {"log(abs(x))", S, -3, 3, [](const Truth& x) { return x == 0 ? Truth(0) : x * log(abs(x)) - x; }, {{-1, 1}}},
      {"abs(x)^(-0.5)", S, -3, 3, [](const Truth& x) { return x >= 0 ? 2 * sqrt(x) : -2 * sqrt(-x); }, {{-1, 1}}},
      {"tan(", W, 1, 1.5, [](const Truth& x) { return -log(cos(x)); },
       {{1, ulps(halfPi, -2)}, {1, ulps(halfPi, -5)}, {ulps(-halfPi, 3), -1}}},
      {"sqrt(x)", S, 0, 4, [](const Truth& x) { return 2 * pow(x, Truth(1.5)) / 3; }, {{0, 1}, {0, 1e-300}}},
      {"1/x^2", S, 0.1, 4, [](const Truth& x) { return x == 0 ? Truth(0) : -1 / x; }, {}},
      // Divergent: no ranges drawn (lo == hi), none of these has a value.
      {"1/x^2", S, 0, 0, [](const Truth&) { return none(); }, {{-1, 1}, {0, 1}}},
      {"1/x", S, 0, 0, [](const Truth&) { return none(); }, {{-1, 1}, {-1, 0}}},
      {"tan(", W, 0, 0, [](const Truth&) { return none(); }, {{1, 2}, {0, 3}}},
      {"log(x)^2", S, 0, 3, [](const Truth& x) { return x == 0 ? Truth(0) : x * log(x) * log(x) - 2 * x * log(x) + 2 * x; },
       {{0, 1}}},
      {"1/sqrt(1-x^2)", S, -0.99, 0.99, [](const Truth& x) { return boost::multiprecision::asin(x); }, {{0, 1}, {-1, 1}}},
      {"sqrt(1-x^2)", S, -0.99, 0.99,
       [](const Truth& x) { return (x * sqrt(1 - x * x) + boost::multiprecision::asin(x)) / 2; }, {{-1, 1}}},
      {"asin(x)", S, -1, 1, [](const Truth& x) { return x * boost::multiprecision::asin(x) + sqrt(1 - x * x); },
       {{0, 1}, {-1, 1}}},
      {"atanh(x)", S, -0.99, 0.99,
       [](const Truth& x) { return x * boost::multiprecision::atanh(x) + log(1 - x * x) / 2; }, {{0, ulps(1, -1)}}},
      {"atanh(x)", S, 0, 0, [](const Truth& x) { return x == 1 ? log(Truth(2)) : x == 0 ? Truth(0) : none(); },
       {{0, 1}}},  // a logarithm's growth at 1: ln 2
      {"atanh(x)", S, 0, 0, [](const Truth&) { return none(); }, {{0, 2}}},
      {"acosh(x)", S, 1, 5,
       [](const Truth& x) { return x * boost::multiprecision::acosh(x) - sqrt(x * x - 1); }, {{1, 2}}},
      // Infinite limits.
      {"exp(-x)", S, 0, 0, [](const Truth& x) { return boost::multiprecision::isinf(x) ? Truth(0) : -exp(-x); },
       {{0, INFINITY}, {5, INFINITY}}},
      {"1/(1+x^2)", S, 0, 0,
       [](const Truth& x) {
         const Truth h = boost::math::constants::half_pi<Truth>();
         return boost::multiprecision::isinf(x) ? (x > 0 ? h : -h) : boost::multiprecision::atan(x);
       },
       {{-INFINITY, INFINITY}, {0, -INFINITY}, {1, INFINITY}}},
      {"x^(-1.5)", S, 0, 0, [](const Truth& x) { return boost::multiprecision::isinf(x) ? Truth(0) : -2 / sqrt(x); },
       {{1, INFINITY}, {4, INFINITY}}},
      {"1/x", S, 0, 0, [](const Truth&) { return none(); }, {{1, INFINITY}}},
      {"x^x", S, 0, 0, [](const Truth&) { return none(); },
       {{0, 1}}},  // the truth at [0, 1] is Sophomore's dream, set in the sweep
      {"^1(", W, -5, 5, [](const Truth& x) { return x * abs(x) / 2; }, {{-1, 2}, {2, -1}}, true},
      {"sin(", W, -20, 20,
       [](const Truth& x) {
         // The integral of |sin| from 0 to x: 2 per half turn, and what is left of the last one.
         const Truth pi = boost::math::constants::pi<Truth>();
         const Truth k = boost::multiprecision::floor(x / pi);
         return 2 * k + 1 - cos(x - k * pi);
       },
       {{0, 10}}, true},
  };
}

// Why the check's verdict on the differentiator's answer at x is false, or "": it may call the
// answer wrong only where the truth shows it so (a value where the tool said there is none,
// or one more than a unit in the last of its six digits away).
inline std::string falseAlarm(const Function& f, double x, const Truth& truth) {
  const check::DerivativeModel m = check::derivativeModel(f, x);
  if (!m.wrong) return "";
  if (boost::multiprecision::isnan(truth)) {
    const bool numberPrinted = !m.steps.refused && m.steps.differentiable;
    return numberPrinted ? "" : "called wrong, but there is no derivative, as the tool said";
  }
  if (m.steps.refused || !m.steps.differentiable) return "";
  const double unit = check::unitOfSixDigits(m.steps.printed);
  if (abs(Truth(m.steps.printed) - truth) > Truth(unit)) return "";
  return "called wrong, but the printed " + std::to_string(m.steps.printed) + " is within a unit of " + truth.str(17);
}

// The trigonometric words' integrals with limits a few units in the last place from their
// poles, on either side: none where the true pole lies within the range.
struct PoleKind {
  const char* text;
  double pole;  // the double nearest a pole
  TruthFn antiderivative;
  Truth truePole;
};
inline std::vector<PoleKind> poleKinds() {
  const Truth truePi = boost::math::constants::pi<Truth>();
  return {
      {"tan(", halfPi, [](const Truth& x) { return -log(abs(cos(x))); }, truePi / 2},
      {"tan(", -halfPi, [](const Truth& x) { return -log(abs(cos(x))); }, -truePi / 2},
      {"sec(", halfPi, [](const Truth& x) { return log(abs(1 / cos(x) + sin(x) / cos(x))); }, truePi / 2},
      {"cot(", pi, [](const Truth& x) { return log(abs(sin(x))); }, truePi},
      {"csc(", pi, [](const Truth& x) { return log(abs(sin(x / 2) / cos(x / 2))); }, truePi},
      {"tan(x)", halfPi, [](const Truth& x) { return -log(abs(cos(x))); }, truePi / 2},
  };
}

// Draws `n` points of each derivative kind, and `n` ranges of each integral kind, and calls
// seen(what, mismatch) for each.
template <class Seen>
void sweep(int n, unsigned seed, Seen seen, bool unknownIsAMiss = false) {
  std::mt19937 draw(seed);
  for (const DerivativeKind& k : derivativeKinds()) {
    const Function f = read(k.text, k.syntax);
    std::vector<double> xs = k.also;
    std::uniform_real_distribution<double> in(k.lo, k.hi);
    for (int i = 0; i < n; ++i) xs.push_back(in(draw));
    for (double x : xs) {
      char at[40];
      std::snprintf(at, sizeof at, "%.17g", x);
      const Truth truth = k.derivative(Truth(x));
      seen(std::string(k.text) + " at " + at, mismatch(check::derivativeReference(f, x).ref, truth, unknownIsAMiss));
      seen(std::string(k.text) + " at " + at + ", the verdict", falseAlarm(f, x, truth));
    }
  }
  for (const PoleKind& k : poleKinds()) {
    const Function f = read(k.text, std::string(k.text).find('x') == std::string::npos ? W : S);
    for (int u : {-3, -1, 0, 1, 3})
      for (double length : {0.5, -0.5}) {
        const double a = ulps(k.pole, u), b = a + length;
        const bool inside = (Truth(std::min(a, b)) <= k.truePole) && (k.truePole <= Truth(std::max(a, b)));
        const Truth truth = inside ? none() : k.antiderivative(Truth(b)) - k.antiderivative(Truth(a));
        char over[80];
        std::snprintf(over, sizeof over, " over [%.17g, %.17g]", a, b);
        seen(std::string(k.text) + over, mismatch(check::integralReference(f, a, b, false).ref, truth, unknownIsAMiss));
      }
  }
  for (const IntegralKind& k : integralKinds()) {
    const Function f = read(k.text, k.syntax);
    std::vector<std::pair<double, double>> ranges = k.also;
    std::uniform_real_distribution<double> in(k.lo, k.hi);
    for (int i = 0; i < n && k.lo < k.hi; ++i) ranges.push_back({in(draw), in(draw)});
    for (auto [a, b] : ranges) {
      char over[80];
      std::snprintf(over, sizeof over, " over [%.17g, %.17g]", a, b);
      Truth truth = k.antiderivative(Truth(b)) - k.antiderivative(Truth(a));
      if (k.area && b < a) truth = -truth;  // an area is never negative
      if (std::string(k.text) == "x^x") {
        truth = Truth("0.78343051071213440705926438652697546940768199014");  // the sum of n^-n
      }
      seen(std::string(k.area ? "area of " : "") + k.text + over,
           mismatch(check::integralReference(f, a, b, k.area).ref, truth, unknownIsAMiss));
    }
  }
}

}  // namespace oracle
