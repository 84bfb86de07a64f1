// The references against an oracle that shares none of their code: closed forms in
// Boost.Multiprecision's 50-digit floats, over tables drawn with fixed seeds and the kinds of
// input that once misled the check (huge arguments, values beyond the double's range,
// fractional powers of |x|, limits next to poles, singular ends, oscillation). Each
// reference must hold the truth in its enclosure, and its digits must be the truth
// correctly rounded to the digits shown.
#include <gtest/gtest.h>

#include <boost/multiprecision/cpp_bin_float.hpp>
#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "check/derivative_check.h"
#include "check/integral_check.h"
#include "check/roots_check.h"

namespace {

using Truth = boost::multiprecision::cpp_bin_float_50;
using TruthFn = std::function<Truth(const Truth&)>;

Function read(const std::string& text, Syntax syntax) {
  std::string error;
  return *Function::read(text, syntax, error);
}

// The enclosure holds the truth (known to 45 digits), and the digits shown are the truth
// correctly rounded to as many significant digits as they show.
void expectTruth(const check::Reference& ref, const Truth& truth, const std::string& what) {
  ASSERT_TRUE(ref.hasValue()) << what << ": " << ref.shown() << " " << ref.why;
  arb_t t;
  arb_init(t);
  ASSERT_EQ(arb_set_str(t, truth.str(50, std::ios_base::scientific).c_str(), 256), 0) << what;
  arb_t slack;
  arb_init(slack);
  arb_set_str(slack, Truth(abs(truth) * Truth(1e-45) + Truth(1e-300)).str(10, std::ios_base::scientific).c_str(), 64);
  arb_add_error(t, slack);
  EXPECT_TRUE(arb_overlaps(ref.enclosure.real(), t)) << what << ": the enclosure " << ref.shown() << " +- "
                                                     << ref.bound() << " misses " << truth.str(20);
  arb_clear(t);
  arb_clear(slack);
  const std::string shown = ref.shown();
  if (shown == "0") {
    EXPECT_LE(abs(truth), Truth(2 * ref.bound() + 1e-300)) << what;
    return;
  }
  // Its significant digits, and the unit of the last.
  std::string mantissa = shown.substr(0, shown.find('e'));
  std::size_t digits = 0;
  bool leading = true;
  for (char c : mantissa) {
    if (c < '0' || c > '9') continue;
    if (leading && c == '0') continue;
    leading = false;
    ++digits;
  }
  const Truth v(shown);
  const int e = int(boost::multiprecision::floor(boost::multiprecision::log10(abs(v))));
  const Truth unit = boost::multiprecision::pow(Truth(10), e - int(digits) + 1);
  EXPECT_LE(abs(v - truth), unit / 2 * (1 + Truth(1e-30)) + abs(truth) * Truth(1e-45))
      << what << ": " << shown << " is not the truth " << truth.str(25) << " correctly rounded";
}

struct DerivativeKind {
  const char* text;
  Syntax syntax;
  double lo, hi;  // where the points are drawn
  TruthFn derivative;
  std::vector<double> also;  // points of their own: corners, poles' neighbours, extremes
};

TEST(Oracle, DerivativesHoldTheTruthToTheirDigits) {
  using boost::multiprecision::abs;
  using boost::multiprecision::cos;
  using boost::multiprecision::exp;
  using boost::multiprecision::pow;
  using boost::multiprecision::sin;
  using boost::multiprecision::sqrt;
  const Syntax W = Syntax::words, S = Syntax::standard;
  const double halfPi = 1.5707963267948966;  // the double below pi/2
  const DerivativeKind kinds[] = {
      {"sin(", W, -50, 50, [](const Truth& x) { return cos(x); }, {1e22, -1e-300, 45678901.5}},
      {"e^(", W, -700, 700, [](const Truth& x) { return exp(x); }, {1, 5, 709.78, 750, -800}},
      {"tan(", W, -1.5, 1.5, [](const Truth& x) { return 1 / (cos(x) * cos(x)); }, {halfPi, -halfPi, 1.57}},
      {"log(sin(", W, 0.1, 3, [](const Truth& x) { return cos(x) / sin(x); }, {3.141592653589793}},
      {"sr(^2(sin(", W, 0.1, 3, [](const Truth& x) { return cos(x); }, {1e-200}},
      {"mod(sin(", W, 3.2, 6, [](const Truth& x) { return -cos(x); }, {3.141592653589793 + 4.4e-16}},
      {"^_3(", W, 0.5, 4, [](const Truth& x) { return -3 / (x * x * x * x); }, {1e-100, 1e100}},
      {"x*exp(-x^2)", S, -3, 3, [](const Truth& x) { return (1 - 2 * x * x) * exp(-x * x); }, {0}},
      {"abs(x)^1.5", S, -4, 4,
       [](const Truth& x) { return x == 0 ? Truth(0) : 1.5 * sqrt(abs(x)) * (x > 0 ? 1 : -1); },
       {0, 1e-300, -1e-300}},
      {"x*abs(x)^0.2", S, -2, 2, [](const Truth& x) { return x == 0 ? Truth(0) : (1 + Truth(0.2)) * pow(abs(x), Truth(0.2)); },
       {0}},
      {"1.7976931348623157e308*x", S, -1, 1, [](const Truth&) { return Truth(1.7976931348623157e308); }, {0.5}},
      {"exp(x)*exp(-x)", S, -900, 900, [](const Truth&) { return Truth(0); }, {800}},
      {"sin(exp(x))*exp(-x)", S, -5, 20,
       [](const Truth& x) { return cos(exp(x)) - sin(exp(x)) * exp(-x); }, {}},
      {"(x^2+1)^(1/3)", S, -5, 5,
       [](const Truth& x) { return 2 * x / 3 * pow(x * x + 1, Truth(-2) / 3); }, {0}},
  };
  std::mt19937 draw(34);
  for (const DerivativeKind& k : kinds) {
    const Function f = read(k.text, k.syntax);
    std::vector<double> xs = k.also;
    std::uniform_real_distribution<double> in(k.lo, k.hi);
    for (int i = 0; i < 6; ++i) xs.push_back(in(draw));
    for (double x : xs) {
      const std::string what = std::string(k.text) + " at " + std::to_string(x);
      expectTruth(check::derivativeReference(f, x).ref, k.derivative(Truth(x)), what);
    }
  }
}

struct IntegralKind {
  const char* text;
  Syntax syntax;
  double lo, hi;  // where the limits are drawn
  TruthFn antiderivative;
  std::vector<std::pair<double, double>> also;
};

TEST(Oracle, IntegralsHoldTheTruthToTheirDigits) {
  using boost::multiprecision::abs;
  using boost::multiprecision::cos;
  using boost::multiprecision::exp;
  using boost::multiprecision::log;
  using boost::multiprecision::pow;
  using boost::multiprecision::sin;
  using boost::multiprecision::sqrt;
  const Syntax W = Syntax::words, S = Syntax::standard;
  const double halfPi = 1.5707963267948966, pi = 3.141592653589793;
  const IntegralKind kinds[] = {
      {"sin(", W, -20, 20, [](const Truth& x) { return -cos(x); }, {{0, 0.1}}},
      {"e^(", W, -30, 30, [](const Truth& x) { return exp(x); }, {{0, 800}, {0, 1000}}},
      {"^2(", W, -100, 100, [](const Truth& x) { return x * x * x / 3; }, {{0, 3}}},
      {"mod(", W, -5, 5, [](const Truth& x) { return x * abs(x) / 2; }, {{-1, 2}}},
      {"^_1(sr(", W, 0, 9, [](const Truth& x) { return 2 * sqrt(x); }, {{0, 1}}},
      {"log(", W, 0, 5, [](const Truth& x) { return x == 0 ? Truth(0) : x * log(x) - x; }, {{0, 1}}},
      {"tan(x)", S, -1.5, 1.5, [](const Truth& x) { return -log(cos(x)); }, {{0, halfPi}, {-halfPi, 0}}},
      {"sec(", W, -1.5, 1.5, [](const Truth& x) { return log(1 / cos(x) + sin(x) / cos(x)); }, {{0, halfPi}}},
      {"cot(", W, 0.5, 3, [](const Truth& x) { return log(sin(x)); }, {{1, pi}}},
      {"x*ln(x)", S, 0, 3, [](const Truth& x) { return x == 0 ? Truth(0) : x * x / 2 * log(x) - x * x / 4; }, {{0, 1}}},
      {"x^(-1/3)", S, 0, 8, [](const Truth& x) { return 1.5 * pow(x, Truth(2) / 3); }, {{0, 1}}},
      {"(x^2)^(-1/3)", S, 0.5, 8, [](const Truth& x) { return 3 * pow(x, Truth(1) / 3); }, {}},
      {"x", S, -1e300, 1e300, [](const Truth& x) { return x * x / 2; }, {{-1e300, 1e300}}},
  };
  std::mt19937 draw(3434);
  for (const IntegralKind& k : kinds) {
    const Function f = read(k.text, k.syntax);
    std::vector<std::pair<double, double>> ranges = k.also;
    std::uniform_real_distribution<double> in(k.lo, k.hi);
    for (int i = 0; i < 3; ++i) ranges.push_back({in(draw), in(draw)});
    for (auto [a, b] : ranges) {
      const std::string what = std::string(k.text) + " over [" + std::to_string(a) + ", " + std::to_string(b) + "]";
      expectTruth(check::integralReference(f, a, b, false).ref,
                  k.antiderivative(Truth(b)) - k.antiderivative(Truth(a)), what);
    }
  }
  // Kinds without an elementary antiderivative: Si(1), and sin 1 - Ci(1) for sin(1/x).
  expectTruth(check::integralReference(read("sin(x)/x", S), 0, 1, false).ref,
              Truth("0.94608307036718301494135331382317965781233795473811"), "sin(x)/x over [0, 1]");
  expectTruth(check::integralReference(read("sin(^_1(", W), 0, 1, false).ref,
              sin(Truth(1)) - Truth("0.33740392290096813466264620388915076"),  // Ci(1)
              "sin(1/x) over [0, 1]");
}

// The roots of the equation solvers: each part of each certified root holds the truth,
// printed as its correctly rounded digits, for coefficients drawn over many orders of
// magnitude (the cubic from chosen roots, the truth then known exactly).
TEST(Oracle, RootsHoldTheTruthToTheirDigits) {
  std::mt19937 draw(343);
  std::uniform_int_distribution<int> exponent(-100, 100);
  std::uniform_int_distribution<int> mantissa(-999, 999);
  for (int i = 0; i < 40; ++i) {
    // (x - r1)(x - r2)(x - r3) with roots exact in doubles and products exact in doubles:
    // small whole mantissas times powers of 2.
    double r[3];
    for (double& x : r) x = std::ldexp(double(mantissa(draw)), exponent(draw) / 8);
    const double b = -(r[0] + r[1] + r[2]), c = r[0] * r[1] + r[0] * r[2] + r[1] * r[2], d = -r[0] * r[1] * r[2];
    // Only where the coefficients are exact (the sums round otherwise).
    if (Truth(b) != -(Truth(r[0]) + r[1] + r[2]) || Truth(c) != Truth(r[0]) * r[1] + Truth(r[0]) * r[2] + Truth(r[1]) * r[2] ||
        Truth(d) != -Truth(r[0]) * r[1] * r[2])
      continue;
    const auto roots = proven::polynomialRoots({1, b, c, d});
    ASSERT_TRUE(roots) << r[0] << " " << r[1] << " " << r[2];
    std::vector<double> want(r, r + 3);
    std::sort(want.begin(), want.end());
    ASSERT_EQ(roots->size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
      const std::string what = "root " + std::to_string(k) + " of (x - " + std::to_string(want[0]) + ")(x - " +
                               std::to_string(want[1]) + ")(x - " + std::to_string(want[2]) + ")";
      EXPECT_TRUE((*roots)[k].real()) << what;
      expectTruth(check::Reference::of((*roots)[k].re, ""), Truth(want[k]), what);
    }
  }
}

}  // namespace
