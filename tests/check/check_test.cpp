// calcpad --check: the references against closed forms, the causes named on the examples
// that motivated the check, and the tools' own output unchanged by it.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/math/differentiation/autodiff.hpp>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "calculator/tool_table.h"
#include "check/derivative_check.h"
#include "check/integral_check.h"
#include "check/word_forms.h"
#include "expression/reading.h"
#include "check/roots_check.h"
#include "check/words.h"
#include "proven/ball.h"
#include "check/session.h"
#include "expression/expression.h"
#include "tests/support/check_lines.h"
#include "tests/support/console.h"
#include "tests/support/dialogue_results.h"

namespace {

using boost::math::differentiation::make_fvar;

// Within a relative 1e-12 of the true value, or an absolute 1e-12 near 0.
void expectClose(double got, double want, const std::string& what) {
  EXPECT_LE(std::fabs(got - want), 1e-12 * std::max(1.0, std::fabs(want)))
      << what << ": got " << got << ", want " << want;
}

// A reference against its case's closed form, or none (with the proof given) where the
// case's value is NaN.
void expectReference(const check::Reference& r, double want, const std::string& what) {
  if (std::isnan(want)) {
    EXPECT_EQ(r.kind, check::Reference::Kind::none) << what << ": " << r.shown() << " " << r.why;
    EXPECT_FALSE(r.why.empty()) << what;
    return;
  }
  ASSERT_TRUE(r.hasValue()) << what << ": " << r.why;
  expectClose(r.nearest(), want, what);
}

bool hasLine(const check::Lines& lines, const std::string& part) {
  for (const std::string& l : lines)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0 || (a != a && b != b); }

// Every word's one operation over the automatic-differentiation type: its value part is the
// word's own double, and its derivative agrees with a central difference of that double
// operation, extrapolated (Richardson), wherever the word is defined. Every row is taken
// from the table, so a new word is checked here without a case of its own.
TEST(WordForms, ValueAndDerivativeOfEveryWord) {
  for (std::size_t k = 0; k < words::kCount; ++k) {
    const words::Word& w = words::kWords[k];
    const int d = w.digitPosition() >= 0 ? 3 : 0;
    const auto f = [&](double a) { return w.op(a, d); };
    for (double a : {0.3, 0.7, 1.1, 2.5, -0.4, -1.3}) {
      if (std::isnan(f(a))) continue;  // outside the word's domain
      const auto g = check::apply(k, make_fvar<double, 1>(a), d);
      EXPECT_EQ(g.derivative(0), f(a)) << w.text << " at " << a;
      const auto central = [&](double h) { return (f(a + h) - f(a - h)) / (2 * h); };
      const double h = 1e-3 * std::max(1.0, std::fabs(a));
      const double want = (4 * central(h / 2) - central(h)) / 3;
      EXPECT_LE(std::fabs(g.derivative(1) - want), 1e-7 * std::max(1.0, std::fabs(want)))
          << w.text << "' at " << a << ": " << g.derivative(1) << ", the difference gives " << want;
    }
  }
}

// The reading over doubles and over the automatic-differentiation type gives composite2's
// value to the bit: it is the same function.
TEST(Reading, SameValueAsTheModule) {
  const char* texts[] = {
      "sin(",         "^2(-4*^1(+4",    "log(sin(", "tan(",   "8/^1(",    "sr(", "^_2(",  "cos(^3(",
      "e^(sin(*mod(", "csc(-cot(/sec(", "1+2*3{4",  "-log(*", "sin(x",    "12",  "2sin(", "^_1(log(+sr(^1(",
      "^1(*^_1(",     "sin({cos(",      "6/^1(/2",  "^9(",    "^_9(sin(", "",    "+",     "x",
      "e^(e^(e^("};
  const double xs[] = {0, -0.0, 1, -1, 0.5, 2, 3.14159, 1.57, 1e-300, -7.5, 1e10, NAN, INFINITY, -INFINITY};
  for (const char* t : texts)
    for (double x : xs) {
      const double want = composite2(t, x);
      EXPECT_TRUE(sameBits(reading::evaluate(t, x), want)) << t << " at " << x;
      EXPECT_TRUE(sameBits(reading::evaluate(t, make_fvar<double, 3>(x)).derivative(0), want))
          << t << " at " << x;
    }
}

// Closed forms of the derivative for every word and a few chains; none where there is none.
TEST(DerivativeReference, ClosedFormsAndPointsWithoutADerivative) {
  struct Case {
    const char* text;
    double x;
    double want;  // NaN: no derivative
  };
  const double none = NAN;
  const Case cases[] = {
      {"sin(", 1, std::cos(1.0)},
      {"cos(", 1, -std::sin(1.0)},
      {"tan(", 1.57, 1 / (std::cos(1.57) * std::cos(1.57))},
      {"csc(", 1, -std::cos(1.0) / (std::sin(1.0) * std::sin(1.0))},
      {"sec(", 1, std::sin(1.0) / (std::cos(1.0) * std::cos(1.0))},
      {"cot(", 1, -1 / (std::sin(1.0) * std::sin(1.0))},
      {"e^(", 5, std::exp(5.0)},
      {"^2(", 2, 4},
      {"^_1(", 2, -0.25},
      {"log(", 2, 0.5},
      {"mod(", -3, -1},
      {"sr(", 4, 0.25},
      {"7", 1, 0},
      {"^2(-4*^1(+4", 2, 0},
      {"log(sin(", 1, std::cos(1.0) / std::sin(1.0)},
      {"e^(^2(", 1, 2 * std::exp(1.0)},
      {"2sin(", 1, 0},         // the digit ends the walk: a constant
      {"mod(^2(", 0, 0},       // no corner: the argument does not change sign
      {"mod(", 0, none},       // a corner
      {"mod(sin(", 0, none},   // a corner inside a chain
      {"sr(", 0, none},        // the edge of the domain
      {"log(", 0, none},       // a pole
      {"^_1(", 0, none},       // a pole
      {"log(", -1, none},      // outside the domain
      {"csc(+sin(", 0, none},  // a pole in one term
      {"sin(x", 1, none},      // the walk meets no word: nan everywhere
      // A modulus or a square root of 0 on the way: the one-sided slopes decide.
      {"sr(^4(", 0, 0},         // x^2: 0/0 in the rules, a derivative all the same
      {"sr(^4(+^1(", 0, 1},     // x^2 + x
      {"mod(^3(", 0, 0},        // |x|^3
      {"^2(sr(^2(", 0, 0},      // |x|^2
      {"sr(^2(", 0, none},      // |x|: a corner
      {"sr(^2(sin(", 0, none},  // |sin x|: a corner
      {"sr(mod(", 0, none},     // sqrt|x|: the slope grows without bound
      {"^2(sr(", 0, none},      // x, but only for x >= 0: the edge of the domain
      {"sr(^3(", 0, none},      // the edge of the domain
  };
  for (const Case& c : cases) {
    const check::DerivativeReference r = check::derivativeReference(c.text, c.x);
    const std::string what = std::string(c.text) + " at " + std::to_string(c.x) + ": " + r.ref.why;
    expectReference(r.ref, c.want, what);
  }
}

// Where there is no derivative, the reason named: a corner, an edge, an unbounded slope.
TEST(DerivativeReference, NamesWhyThereIsNone) {
  const std::pair<const char*, const char*> cases[] = {
      {"sr(^2(", "a corner: the slope from the left is -1 and from the right 1"},
      {"mod(", "a corner"},
      {"sr(", "the edge of the domain: the function is undefined just to the left"},
      {"^2(sr(", "the edge of the domain"},
      {"sr(mod(", "the slope grows without bound"},
      {"^_1(", "the point is a pole"},
      {"log(", "the point is a pole"},
  };
  for (const auto& [text, why] : cases)
    EXPECT_EQ(check::derivativeReference(text, 0).ref.why.rfind(why, 0), 0u)
        << text << ": " << check::derivativeReference(text, 0).ref.why;
}

// Closed forms of the integral and the area for every word, singular ends, a singular point
// inside, reversed ranges, and integrals that do not exist.
TEST(IntegralReference, ClosedFormsDivergentAndSingular) {
  struct Case {
    const char* text;
    double ll, ul;
    bool area;
    double want;  // NaN: no value
  };
  const double none = NAN;
  const double ln2 = std::log(2.0);
  const Case cases[] = {
      {"sin(", 0, 1, false, 1 - std::cos(1.0)},
      {"sin(", -1, 2, true, 2 - std::cos(1.0) - std::cos(2.0)},
      {"cos(", 0, 1, false, std::sin(1.0)},
      {"cos(", 0, 3, true, 2 - std::sin(3.0)},
      {"tan(", 0, 1, false, -std::log(std::cos(1.0))},
      {"tan(", -1, 1, true, -2 * std::log(std::cos(1.0))},
      {"csc(", 0.5, 1, false, std::log(std::tan(0.5)) - std::log(std::tan(0.25))},
      {"csc(", -1, -0.5, true, std::log(std::tan(0.5)) - std::log(std::tan(0.25))},
      {"sec(", 0, 1, false, std::log(1 / std::cos(1.0) + std::tan(1.0))},
      {"sec(", -1, 1, true, 2 * std::log(1 / std::cos(1.0) + std::tan(1.0))},
      {"cot(", 0.5, 1, false, std::log(std::sin(1.0)) - std::log(std::sin(0.5))},
      {"cot(", 0.5, 2, true, -std::log(std::sin(0.5)) - std::log(std::sin(2.0))},
      {"e^(", 0, 1, false, std::exp(1.0) - 1},
      {"e^(", -1, 1, true, std::exp(1.0) - std::exp(-1.0)},
      {"^3(", 0, 2, false, 4},
      {"^3(", -1, 2, true, 4.25},
      {"^_2(", 1, 2, false, 0.5},
      {"^_3(", -2, -1, true, 0.375},
      {"log(", 0, 1, false, -1},  // an integrable singular end
      {"log(", 0.5, 2, true, 1.5 * ln2 - 0.5},
      {"mod(", -1, 2, false, 2.5},
      {"mod(", -1, 2, true, 2.5},
      {"sr(", 0, 1, false, 2.0 / 3},
      {"sr(", 0, 4, true, 16.0 / 3},
      {"7", 0, 2, false, 14},
      {"0-7", 0, 2, true, 14},
      {"^1(", 1, 0, false, -0.5},  // reversed: negated
      {"^1(", 1, -1, true, 1},     // reversed area: not negated
      {"^1(", 2, 2, false, 0},
      {"sin(", 0, 0.1, false, 1 - std::cos(0.1)},
      {"^_1(sr(", 0, 1, false, 2},             // 1/sqrt(x): singular end
      {"log(^2(", -1, 2, false, 4 * ln2 - 6},  // a logarithmic singularity inside
      {"tan(", 0, 3, false, none},             // a pole inside
      {"^_1(", -1, 1, false, none},            // a pole inside, odd
      {"^_2(", -1, 1, true, none},             // a pole inside, even
      {"^_1(", 0, 1, false, none},             // a pole at an end
      {"^_1(^2(", -1, 2, false, none},         // a pole that the argument touches
      {"cot(", 0, 1, false, none},
      {"log(", -1, 1, false, none},  // undefined on part of the range
      {"sr(", -1, 1, true, none},
  };
  for (const Case& c : cases) {
    const check::IntegralReference r = check::integralReference(c.text, c.ll, c.ul, c.area);
    const std::string what = std::string(c.text) + (c.area ? " area " : " integral ") + std::to_string(c.ll) +
                             ".." + std::to_string(c.ul);
    expectReference(r.ref, c.want, what);
    if (!std::isnan(c.want)) {
      EXPECT_TRUE(r.trusted()) << what << ": error " << r.ref.bound();
    }
  }
}

// Where the work limit ends the check before the reference is accurate, it says so, and the
// error it gives still covers the true value: never a too-small estimate.
TEST(IntegralReference, WorkLimitReachedHonestly) {
  struct Case {
    const char* text;
    double ll, ul;
    bool area;
    double truth;
  };
  const double top = 1073741823;  // the largest limit the integrator takes
  // The integral of |sin| over [0, b]: 2 per half turn, and what is left of the last one.
  auto absSin = [](double b) {
    const double k = std::floor(b / M_PI);
    return 2 * k + 1 - std::cos(b - k * M_PI);
  };
  const Case cases[] = {
      {"sin(", 0, top, false, 1 - std::cos(top)},
      {"sin(", 0, top, true, absSin(top)},
      {"mod(sin(", 0, 1e6, false, absSin(1e6)},
  };
  for (const Case& c : cases) {
    const check::IntegralReference r = check::integralReference(c.text, c.ll, c.ul, c.area);
    const std::string what =
        std::string(c.text) + " over [" + std::to_string(c.ll) + ", " + std::to_string(c.ul) + "]";
    ASSERT_TRUE(r.ref.hasValue()) << what;
    EXPECT_FALSE(r.trusted()) << what;
    EXPECT_TRUE(r.exhausted || r.searchIncomplete) << what;
    EXPECT_LE(std::fabs(r.ref.nearest() - c.truth), r.ref.bound()) << what;
    const check::Lines lines = check::checkIntegral(answeredIntegral(c.text, c.area ? 1 : 0, c.ll, c.ul, 0));
    EXPECT_TRUE(hasLine(lines, "the work limit")) << what;
  }
}

// The five answers that cannot be told from the truth by looking at them, each with its cause.
TEST(Causes, NamedOnTheExamples) {
  const check::Lines snap =
      check::checkIntegral(answeredIntegral("sin(", 0, 0, 0.1, 0));
  EXPECT_EQ(snap[0], "check: reference 0.0049958347219742345");  // at the double nearest 0.1
  EXPECT_TRUE(hasLine(snap, "cause: the integer snap")) << snap.size();

  const check::Lines tolerance = check::checkDerivative("e^(", 5);
  EXPECT_EQ(tolerance[0], "check: reference 148.4131591025766");
  EXPECT_TRUE(hasLine(tolerance, "cause: the test |rhd - lhd| < 0.001 is absolute"));

  const check::Lines divergent =
      check::checkIntegral(answeredIntegral("tan(", 0, 0, 3, 2.83077));
  EXPECT_EQ(divergent[0], "check: reference none");
  EXPECT_TRUE(hasLine(divergent, "diverges at x = 1.5707963267948966"));

  const check::Lines cancellation = check::checkQuadratic(1, -1e8, 1);
  EXPECT_EQ(cancellation[0], "check: root 1.0000000000000001e-08");  // 1e-8 + 1e-24
  EXPECT_TRUE(hasLine(cancellation, "cause: cancellation in the quadratic formula: Root 2"));

  const check::Lines early = check::checkCubic(
      {Ending::answered, 1, 0, -1e-10, 0, CubicResult::three, {-0.0019589, 0, 0.0019589}});
  EXPECT_EQ(early[1], "check: root 0");
  EXPECT_TRUE(hasLine(early, "cause: the iteration stops early"));

  // A point on a pole summed by the tool, and a point that the domain test rejects wrongly.
  EXPECT_TRUE(
      hasLine(check::checkIntegral(answeredIntegral("log(", 0, 0, 1, -HUGE_VAL)),
              "cause: a sample point lies on a pole or outside the domain at x = 0"));
  EXPECT_TRUE(hasLine(check::checkDerivative("tan(", 1.57), "a whole multiple of 1.57"));
  EXPECT_TRUE(
      hasLine(check::checkDerivative("mod(", 0), "the tool agrees: there is no derivative here: a corner"));
}

// The line that names the cause, or "" when there is none.
std::string causeLine(const check::Lines& lines) {
  for (const std::string& l : lines)
    if (l.rfind("check: cause: ", 0) == 0) return l;
  return "";
}

// The hard points of the differentiator: rounding of inner values (the reference must be
// exact at the point the tool read), a corner or pole within the step, a refusal by one
// word's own rule, the real step at large x. Each case: the true derivative (NaN: none) and
// the start of its cause ("" where the answer needs none).
TEST(DerivativeCheck, HardPointsAndTheirCauses) {
  using proven::Ball;
  struct Case {
    const char* text;
    double x;
    double want;
    const char* cause;
  };
  const double none = NAN;
  // Closed forms in ball arithmetic at the double the tool read.
  auto sinSquare = [](double x) {  // d/dx sin(x^2) = 2x cos(x^2)
    const Ball b(x);
    return (Ball(2.0) * b * cos(b * b)).mid();
  };
  auto sinExp = [](double x) {  // d/dx sin(e^x) = e^x cos(e^x)
    const Ball e = exp(Ball(x));
    return (e * cos(e)).mid();
  };
  const Case cases[] = {
      {"sin(^2(", 15171.785, 14407.405823583653, "check: cause: the test |rhd - lhd| < 0.001 is absolute"},
      {"sin(^2(", 15171.785, sinSquare(15171.785), "check: cause: the test |rhd - lhd| < 0.001 is absolute"},
      {"sin(e^(", 33.27, sinExp(33.27), "check: cause: the fixed step h = 1e-05 is too coarse here"},
      {"sr(^2(", 1e-200, 1, "check: cause: a corner, where the argument of sr( touches 0, at x = 0"},
      {"mod(", 1e-6, 1, "check: cause: the corner of mod( at x = 0 lies within [x - h, x + h]"},
      {"mod(sin(", 3.14159, std::cos(3.14159), "check: cause: the corner of mod( at x = 3.14159"},
      {"^_1(", 1e-6, -1e12, "check: cause: a pole of ^_1( at x = 0"},
      {"^_0(", 0, 0, "check: cause: the domain rule of ^_0( rejects its argument 0, though 1/x^0 is 1"},
      {"log(0", 1, 0, "check: cause: the domain rule of log( rejects its argument 0, the digit"},
      {"sec(", 1.57, std::sin(1.57) / (std::cos(1.57) * std::cos(1.57)), "check: cause: the domain rule of sec("},
      {"sin(", 45678901.5, std::cos(45678901.5), "check: cause: x + h and x - h round to doubles"},
      {"e^(", 5, std::exp(5.0), "check: cause: the test |rhd - lhd| < 0.001 is absolute"},
      {"mod(", 0, none, ""},
      {"^_1(", 0, none, ""},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.text) + " at " + check::exact(c.x);
    const check::DerivativeReference r = check::derivativeReference(c.text, c.x);
    expectReference(r.ref, c.want, what);
    const check::Lines lines = check::checkDerivative(c.text, c.x);
    EXPECT_EQ(causeLine(lines).rfind(c.cause, 0), 0u) << what << ": " << causeLine(lines);
  }
  // Proven digits: the shortest decimal inside the enclosure, never -0.
  EXPECT_EQ(check::checkDerivative("sr(^2(", 1e-200)[0], "check: reference 1");
  EXPECT_EQ(check::checkDerivative("^2(", -0.0)[0], "check: reference 0");
}

// The integrals the check once got wrong: a power below 1 or a logarithm's power below -1
// converges, a limit near a pole but not on it is finite, a small coefficient changes
// nothing, nodes at large x are exact; and the tool's sum explained by its walk.
TEST(IntegralCheck, ConvergenceAndTheWalk) {
  struct Case {
    const char* text;
    int choice;
    double ll, ul;
    double want;              // NaN: none
    const char* printed;      // the tool's line ("" when it is not looked at)
    const char* cause;        // how the cause line begins ("" for none)
  };
  const double none = NAN;
  const double b = 1.570796326794;
  const Case cases[] = {
      {"^_1(*sr(sr(sr(sr(^1(", 0, 0, 1, 16, "", ""},  // x^(-15/16)
      {"^_1(*^_2(log(", 0, 0, 0.5, 1 / std::log(2.0), "", ""},
      {"^_1(", 0, 1e-13, 1, std::log(1e13), "", ""},
      {"sec(", 0, 0, b, std::log(1 / std::cos(b) + std::tan(b)), "", ""},
      {"log(^2(", 0, -1, 2, 4 * std::log(2.0) - 6, "", ""},
      {"^_1(/9/9/9/9/9/9/9/9/9", 1, -1, 1, none, "Area between the limits -1 and 1 is 0\n",
       "check: cause: no sample point fell where the function is infinite"},
      {"tan(^1(/9/9/9/9/9/9/9/9", 1, 1, 2, none, "", ""},
      {"e^(^_1(", 0, 0, 1, none, "", ""},  // faster than any power
      {"csc(", 0, 0, 1, none, "", ""},
      {"^_1(*^1(", 0, -1, 1, 2, "", ""},  // (1/x)*x: 1 but at 0, a single point
      {"cos(^1(", 1, 5000000, 5000000.3, 0.026898022768980300, "", ""},
      {"9", 0, 0, 0.01, 0.09, "Definite integral between the limits 0 and 0.01 is 0.0900009\n",
       "check: cause: the fixed step h = 1e-07: the walk samples the upper limit"},
      {"1", 0, 536870912, 536870913, 1, "Definite integral between the limits 536870912 and 536870913 is 0.838861\n",
       "check: cause: steps rounded at large limits"},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.text) + " over [" + check::exact(c.ll) + ", " + check::exact(c.ul) + "]";
    const check::IntegralReference r = check::integralReference(c.text, c.ll, c.ul, c.choice == 1);
    expectReference(r.ref, c.want, what);
    if (!std::isnan(c.want)) {
      EXPECT_TRUE(r.trusted()) << what << ": error " << r.ref.bound();
      EXPECT_LE(std::fabs(r.ref.nearest() - c.want), std::max(r.ref.bound(), 1e-15 * std::fabs(c.want))) << what;
    }
    if (*c.printed) {
      const double value = std::strtod(std::strstr(c.printed, " is ") + 4, nullptr);
      const check::Lines lines = check::checkIntegral(answeredIntegral(c.text, c.choice, c.ll, c.ul, value));
      EXPECT_EQ(causeLine(lines).rfind(c.cause, 0), 0u) << what << ": " << causeLine(lines);
    }
  }
  EXPECT_EQ(check::checkIntegral(answeredIntegral("^2(", 0, 0, 3, 9))[0], "check: reference 9");
  // Where the growth follows no law but the function stays bounded (sin(1/x) at 0), the
  // sliver next to the point is bounded by it: a value, not trusted, that holds the truth
  // (sin 1 - Ci(1), 0.50406706190692837...).
  const check::IntegralReference oscillating = check::integralReference("sin(^_1(", 0, 1, false);
  ASSERT_TRUE(oscillating.ref.hasValue()) << oscillating.ref.why;
  EXPECT_TRUE(oscillating.ref.enclosure.contains(0.50406706190692837)) << oscillating.ref.shown();
}

// The equation solvers' hard cases: underflow and overflow in the discriminant, and the
// cubics whose roots the tool's search in doubles cannot reach: it prints them all the
// same, found as the check finds them.
TEST(RootsCheck, RangeOfTheDoubles) {
  const check::Lines under = check::checkQuadratic(1e-170, 3e-170, 2e-170);
  EXPECT_EQ(causeLine(under).rfind("check: cause: underflow in the discriminant", 0), 0u) << causeLine(under);
  const check::Lines over = check::checkQuadratic(1, 1e200, 1);
  EXPECT_EQ(causeLine(over).rfind("check: cause: overflow in the discriminant", 0), 0u) << causeLine(over);
  const struct {
    const char* input;
    const char* line;  // the tool's result line
  } cubics[] = {
      {"1e200 1e200 1e200 1e200", "ONLY ONE REAL ROOT: -1"},
      {"4 1e200 -5.28578 -2", "THREE REAL ROOTS: -2.5e+199,-1.41421e-100,1.41421e-100"},
      {"-4 -1e200 5.28578 2", "THREE REAL ROOTS: 1.41421e-100,-1.41421e-100,-2.5e+199"},
      {"1e-300 1 -1 0.2", "THREE REAL ROOTS: -1e+300,0.276393,0.723607"},
  };
  for (const auto& c : cubics) {
    const std::string out = withConsole(std::string(c.input), [] { findTool("cubic")->run(true); });
    EXPECT_NE(out.find(c.line), std::string::npos) << c.input << ": " << out;
    // And the check finds each printed root right.
    EXPECT_EQ(out.find(" off "), std::string::npos) << c.input << ": " << out;
    EXPECT_EQ(out.find("cause:"), std::string::npos) << c.input << ": " << out;
  }
}

// Runs a tool on the given input, with or without the check; returns what it wrote.
std::string run(const Tool& tool, const std::string& input, bool checked) {
  return withConsole(input, [&] { tool.run(checked); });
}

// The tool's own output comes first, byte for byte; then, after a line break if it did not
// end with one, only lines that begin "check: ", the first of the fixed form.
TEST(Session, ToolOutputUnchanged) {
  struct Case {
    const char* tool;
    std::string input;
    const char* first;  // how the first check line begins
  };
  const Case cases[] = {
      {"differentiator", "^2( 2", "check: reference 4"},
      {"differentiator", "mod( 0", "check: reference none"},
      {"differentiator", "log( 0", "check: reference none"},
      {"differentiator", "e^( 5", "check: reference 148.4131591025766"},
      {"differentiator", "sin( x", "check: nothing to check"},
      {"differentiator", "", "check: nothing to check"},
      {"integrator", "0 ^1( 0 1", "check: reference 0.5"},
      {"integrator", "1 ^1( -1 1", "check: reference 1\n"},
      {"integrator", "0 sin( 0 0.1", "check: reference 0.0049958347219742345"},
      {"integrator", "0 log( 2 2", "check: reference 0"},
      {"integrator", "1 sr( -1 1", "check: reference none"},
      {"integrator", "0 8/^1( 0 5e-08", "check: reference none"},
      {"integrator", "0 sin( 0 1073741824", "check: reference"},
      {"integrator", "2 sin( 0 1", "check: nothing to check"},
      {"integrator", "0 sin( a 1", "check: nothing to check"},
      {"quadratic", "1 -3 2", "check: root 1"},
      {"quadratic", "1 2 5", "check: root -1+2i"},
      {"quadratic", "0 y 1 2 1", "check: root -1"},
      {"quadratic", "0 n", "check: nothing to check"},
      {"quadratic", "1 x", "check: nothing to check"},
      {"cubic", "1 0 -7 6", "check: root -3"},
      {"cubic", "1 0 1 1", "check: root -0.682327803828019"},
      {"cubic", "1 2", "check: nothing to check"},
      {"cubic", "0 1 2 3", "check: nothing to check: a is 0"},
      {"cubic", "1" + std::string(70000, '0'), "check: nothing to check: the dialogue ended"},
  };
  for (const Case& c : cases) {
    const Tool* tool = findTool(c.tool);
    ASSERT_NE(tool, nullptr);
    const std::string plain = run(*tool, c.input, false);
    const std::string checked = run(*tool, c.input, true);
    const std::string what = std::string(c.tool) + " on '" + c.input + "'";
    const std::string lines = checkLinesAfter(plain, checked, what);
    EXPECT_EQ(lines.rfind(c.first, 0), 0u) << what << "\n" << lines;
  }
}

// A function text with characters outside the language: one note, on standard error, with
// or without the check; standard output holds none.
TEST(Session, TheNoteOnce) {
  for (const char* tool : {"differentiator", "integrator"}) {
    for (bool checked : {false, true}) {
      std::ostringstream err;
      std::streambuf* oldErr = std::cerr.rdbuf(err.rdbuf());
      const std::string out = run(*findTool(tool), tool == std::string("differentiator") ? "x^2 2" : "0 x^2 0 1e-6",
                                  checked);
      std::cerr.rdbuf(oldErr);
      const std::string notes = err.str();
      const std::string what = std::string(tool) + (checked ? " checked" : "");
      EXPECT_EQ(std::count(notes.begin(), notes.end(), '\n'), 1) << what << ": " << notes;
      EXPECT_NE(notes.find("\"x\" \"^\""), std::string::npos) << what << ": " << notes;
      EXPECT_EQ(out.find("\"x\""), std::string::npos) << what << ": " << out;
    }
  }
}

// The functions of the usual notation alone, in the balls of the references: derivatives and
// integrals against closed forms, and none where there is none (the edges and poles of their
// domains).
TEST(UsualFunctions, ReferencesAgainstClosedForms) {
  auto usual = [](const char* text) {
    std::string error;
    return *Function::read(text, Syntax::standard, error);
  };
  const double none = NAN, ln2 = std::log(2.0), ln10 = std::log(10.0);
  const struct {
    const char* text;
    double x, want;
  } derivatives[] = {
      {"asin(x)", 0.5, 1 / std::sqrt(0.75)},   {"arccos(x)", 0.5, -1 / std::sqrt(0.75)},
      {"atan(x)", 1, 0.5},                     {"sinh(x)", 1, std::cosh(1.0)},
      {"cosh(x)", 1, std::sinh(1.0)},          {"tanh(x)", 0.5, 1 - std::tanh(0.5) * std::tanh(0.5)},
      {"asinh(x)", 1, 1 / std::sqrt(2.0)},     {"acosh(x)", 2, 1 / std::sqrt(3.0)},
      {"atanh(x)", 0.5, 4.0 / 3},              {"log10(x)", 2, 1 / (2 * ln10)},
      {"log2(x)", 4, 1 / (4 * ln2)},           {"asin(x^2)", 0.5, 1 / std::sqrt(1 - 0.0625)},
      {"asin(x)", 1, none},                    {"atanh(x)", 1, none},
      {"acosh(x)", 1, none},                   {"log10(x)", 0, none},
      {"acos(x)", 2, none},
  };
  for (const auto& c : derivatives) {
    const check::DerivativeReference r = check::derivativeReference(usual(c.text), c.x);
    expectReference(r.ref, c.want, std::string(c.text) + " at " + std::to_string(c.x) + ": " + r.ref.why);
  }
  const struct {
    const char* text;
    double ll, ul;
    bool area;
    double want;
  } integrals[] = {
      {"asin(x)", 0, 1, false, std::acos(-1.0) / 2 - 1},  // an edge of the domain at the end
      {"atan(x)", 0, 1, false, std::atan(1.0) - ln2 / 2},
      {"sinh(x)", 0, 1, false, std::cosh(1.0) - 1},
      {"cosh(x)", -1, 1, false, 2 * std::sinh(1.0)},
      {"tanh(x)", -1, 1, true, 2 * std::log(std::cosh(1.0))},
      {"acosh(x)", 1, 2, false, 2 * std::acosh(2.0) - std::sqrt(3.0)},
      {"atanh(x)", 0, 0.5, false, 0.5 * std::atanh(0.5) + 0.5 * std::log(0.75)},
      {"log10(x)", 0, 1, false, -1 / ln10},
      {"log2(x)", 1, 2, false, 2 - 1 / ln2},
      {"atanh(x)", 0, 2, false, none},  // undefined beyond 1
      {"log2(x)", -1, 1, false, none},
  };
  for (const auto& c : integrals) {
    const check::IntegralReference r = check::integralReference(usual(c.text), c.ll, c.ul, c.area);
    const std::string what = std::string(c.text) + " " + std::to_string(c.ll) + ".." + std::to_string(c.ul);
    expectReference(r.ref, c.want, what + ": " + r.ref.why);
    if (!std::isnan(c.want)) {
      EXPECT_TRUE(r.trusted()) << what << ": error " << r.ref.bound();
    }
  }
}

}  // namespace
