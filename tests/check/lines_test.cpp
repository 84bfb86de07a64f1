// The check pinned by value: what it says at and beside each of its thresholds (a printed
// answer within half a unit, one unit, or more of the truth; a cause's figure within a
// factor of 2 of the gap; a decimal's digits where the enclosure straddles a rounding
// boundary), the line it writes unasked on standard error, the issue's cases, and no
// contradiction between its lines.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

#include "calculator/tool_table.h"
#include "check/derivative_check.h"
#include "check/integral_check.h"
#include "check/roots_check.h"
#include "check/words.h"
#include "proven/ball.h"
#include "tests/support/console.h"
#include "tests/support/dialogue_results.h"

namespace {

using check::Reference;
using check::Standing;
using proven::Ball;

Reference exactly(double v) { return Reference::of(Ball(v), ""); }

// A reference is its certain digits, however many; the bounds themselves only where fewer
// than two digits are certain and it is not trusted (0.69 known to within 0.06 would show as
// 1), or where not one is.
TEST(Thresholds, HowAReferenceIsShown) {
  const struct {
    double lo, hi;
    const char* want;
  } cases[] = {
      {690.7755278982137 - 8.4e-9, 690.7755278982137 + 8.4e-9, "690.7755279"},  // not trusted
      {230.25850929940458 - 8.7e-10, 230.25850929940458 + 8.7e-10, "230.2585093"},
      {1 - 1e-15, 1 + 1e-15, "1"},                                                // trusted
      {0.125 - 1e-20, 0.125 + 1e-20, "0.125"},
      {0.68, 0.70, "between 0.679993 and 0.700007"},
      {0.5, 1.5, "between 0.499995 and 1.50002"},
      {1.06, 1.14, "1.1"},
  };
  for (const auto& c : cases) EXPECT_EQ(Reference::of(Ball::between(c.lo, c.hi), "").shown(), c.want) << c.lo << " " << c.hi;
}

// A printed 1 against truths at and beside the thresholds: half a unit (5e-06) and one unit
// (1e-05) in its sixth digit; 0 has the unit of 0.00000.
TEST(Thresholds, HowAPrintedNumberStands) {
  const struct {
    double printed, truth;
    Standing want;
  } cases[] = {
      {1, 1, Standing::reference},
      {1, 1 + 4.9e-06, Standing::sixDigits},
      {1, 1 + 5.1e-06, Standing::oneUnit},
      {1, 1 - 9.9e-06, Standing::oneUnit},
      {1, 1 + 1.01e-05, Standing::off},
      {1, 1 - 1.01e-05, Standing::off},
      {123456, 123456 + 0.99, Standing::oneUnit},  // the unit is 1 here
      {123456, 123456 + 1.01, Standing::off},
      {0, 4e-06, Standing::sixDigits},
      {0, 1.1e-05, Standing::off},
      {0, -0.00499583, Standing::off},
      {2.71828, 2.718281828459045, Standing::sixDigits},
  };
  for (const auto& c : cases)
    EXPECT_EQ(int(check::standing(c.printed, exactly(c.truth))), int(c.want)) << c.printed << " for " << c.truth;
  // An enclosure that straddles the one-unit line cannot be judged; one inside it is right.
  EXPECT_EQ(check::standing(1, Reference::of(Ball::between(1 + 0.9e-05, 1 + 1.1e-05), "")), Standing::unsure);
  EXPECT_EQ(check::standing(1, Reference::of(Ball::between(0.5, 1.5), "")), Standing::inside);
  EXPECT_EQ(check::standing(NAN, exactly(1)), Standing::off);
}

// A reference is trusted within a relative 1e-12, or an absolute 1e-12 near 0; beyond, its
// bound is said.
TEST(Thresholds, TrustedWithin1e12) {
  const struct {
    double lo, hi;
    bool trusted;
  } cases[] = {
      {1 - 0.9e-12, 1 + 0.9e-12, true}, {1 - 1.1e-12, 1 + 1.1e-12, false},
      {1e6 - 0.9e-6, 1e6 + 0.9e-6, true}, {1e6 - 2e-6, 1e6 + 2e-6, false},
      {-0.9e-12, 0.9e-12, true},          {-1.1e-12, 1.1e-12, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Reference::of(Ball::between(c.lo, c.hi), "").trusted(), c.trusted) << c.lo << " " << c.hi;
  const check::Lines lines = check::methodLines(Reference::of(Ball::between(1 - 0.5e-9, 1 + 0.5e-9), "m"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "check: method: m; error bound 5e-10");
  EXPECT_EQ(lines[1], "check: the reference is not trusted to 1e-12: its error bound is 5e-10");
}

// A cause accounts for a gap when its figure has the gap's sign and lies within a factor of 2.
TEST(Thresholds, ACauseAccountsWithinAFactorOf2) {
  const struct {
    double predicted, gap;
    bool accounts;
  } cases[] = {
      {1, 1, true},      {0.51, 1, true},  {0.49, 1, false}, {1.99, 1, true}, {2.01, 1, false},
      {-1, 1, false},    {-1.5, -1, true}, {-2.1, -1, false}, {1, 0, false},  {NAN, 1, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(check::accounts(c.predicted, c.gap), c.accounts) << c.predicted << " for " << c.gap;
  // Over an enclosure: some value of the gap within the factor.
  EXPECT_TRUE(check::accounts(2.5, check::Gap{1, 1.3}));
  EXPECT_FALSE(check::accounts(2.7, check::Gap{1, 1.3}));
  EXPECT_TRUE(check::accounts(0.7, check::Gap{1.3, 1.5}));
  EXPECT_FALSE(check::accounts(0.6, check::Gap{1.3, 1.5}));
  EXPECT_FALSE(check::accounts(1, check::Gap{0, 1}));  // the answer may be right: nothing to explain
}

// A ball from Arb's own notation, "[m +/- r]".
Ball ball(const char* text) {
  Ball b;
  arb_set_str(acb_realref(b.get()), text, 256);
  return b;
}

// The digits shown are the ones every number of the enclosure rounds to: 17 where the ball
// is narrow, fewer where it straddles a boundary, 0 where all of it rounds to 0.
TEST(Thresholds, DecimalDigitsFromTheEnclosure) {
  const struct {
    const char* ball;
    const char* shown;
  } cases[] = {
      {"[2.718281828459045235360287 +/- 1e-25]", "2.7182818284590452"},
      {"[2.718281828459045243 +/- 1e-19]", "2.7182818284590452"},  // both ends round to ...52
      {"[2.71828182845904525 +/- 1e-19]", "2.718281828459045"},    // ...52 and ...53: 16 digits
      {"[0.1 +/- 1e-30]", "0.1"},                                   // the zeros it shows are dropped
      {"[9 +/- 1e-30]", "9"},
      {"[123.45 +/- 0.004]", "123.45"},
      {"[123.45 +/- 0.006]", "123"},  // 123.444 and 123.456 round apart at 0.1
      {"[1e-300 +/- 1e-320]", "1e-300"},
      {"[1.97007111401704699388887935224332e434 +/- 1e400]", "1.970071114017047e+434"},
      {"[0 +/- 1e-30]", "0"},
      {"[-0.25 +/- 1e-40]", "-0.25"},
      {"[37 +/- 0.4]", "37"},
      {"[50.4 +/- 0.7]", "5e+01"},
      // A first digit of 9 (its power of ten is found one too high): still 17 digits.
      {"[9.87654321098765432101 +/- 1e-25]", "9.8765432109876543"},
      {"[0.000987654321098765432101 +/- 1e-28]", "0.00098765432109876543"},
  };
  for (const auto& c : cases) EXPECT_EQ(proven::decimal(ball(c.ball)), c.shown) << c.ball;
  EXPECT_EQ(proven::decimal(Ball(9.0)), "9");
  EXPECT_EQ(proven::decimal(Ball(0.1)), "0.10000000000000001");  // the double nearest 0.1
  EXPECT_EQ(proven::decimal(Ball(-0.0)), "0");
  EXPECT_EQ(proven::decimal(ball("[2.718281828459045235 +/- 1e-18]"), 6), "2.71828");
  // An exact tie rounds to the even digit.
  EXPECT_EQ(proven::decimal(Ball(2.5), 1), "2");
  EXPECT_EQ(proven::decimal(Ball(3.5), 1), "4");
  EXPECT_EQ(proven::decimal(Ball(0.125), 2), "0.12");
}

std::string spoken(const std::string& tool, const std::string& input, std::string* out = nullptr) {
  setSpokenCheck(true);
  std::ostringstream err;
  std::streambuf* old = std::cerr.rdbuf(err.rdbuf());
  const std::string printed = withConsole(input, [&] { findTool(tool)->run(false); });
  std::cerr.rdbuf(old);
  setSpokenCheck(false);
  if (out) *out = printed;
  return err.str();
}

// Without --check, one line on standard error where the check proves the answer wrong, and
// nothing where it is right or cannot be judged; standard output is the tool's own.
TEST(Alarm, OneLineWhereTheAnswerIsProvenWrong) {
  const struct {
    const char* tool;
    const char* input;
    const char* line;  // "" for none
  } cases[] = {
      {"differentiator", "e^( 5",
       "calcpad: the derivative at 5 is 148.413, not \"not differentiable\" (calcpad --check explains)\n"},
      {"differentiator", "mod( 0", ""},
      {"differentiator", "^2( 2", ""},
      {"differentiator", "sin( x", ""},
      {"differentiator", "tan( 1.57", "calcpad: the derivative at 1.57 is 1.57695e+06, not \"Point not in domain\" (calcpad --check explains)\n"},
      {"integrator", "0 ^_1(sr( 0 1", "calcpad: the integral from 0 to 1 is 2, not inf (calcpad --check explains)\n"},
      {"integrator", "0 tan( 0 3", "calcpad: there is no integral from 0 to 3, not 2.83077 (calcpad --check explains)\n"},
      {"integrator", "0 sin( 0 0.1", "calcpad: the integral from 0 to 0.1 is 0.00499583, not 0 (calcpad --check explains)\n"},
      {"integrator", "0 ^1( 0 1", ""},
      {"integrator", "1 ^1( -1 1", ""},
      {"quadratic", "1 -3 2", ""},
      {"quadratic", "1 -1e8 1",
       "calcpad: the roots are 1e-08 and 1e+08, not 1e+08 and 7.45058e-09 (calcpad --check explains)\n"},
      {"cubic", "1 0 -7 6", ""},
      {"cubic", "1 0 -1e-10 0",
       "calcpad: the real roots are -1e-05, 0 and 1e-05, not -0.0019589, 0 and 0.0019589 (calcpad --check "
       "explains)\n"},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(spoken(c.tool, c.input, &out), c.line) << c.tool << " " << c.input;
    EXPECT_EQ(out, withConsole(c.input, [&] { findTool(c.tool)->run(false); })) << c.tool << " " << c.input;
  }
}

bool hasLine(const check::Lines& lines, const std::string& part) {
  for (const std::string& l : lines)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

Function standard(const char* text) {
  std::string error;
  return *Function::read(text, Syntax::standard, error);
}

// The issue's cases: values where they exist, none only where it is proven, and no line
// that contradicts another.
TEST(IssueCases, DecidedAndTrue) {
  const struct {
    const char* text;
    double x;
    const char* shown;
  } derivatives[] = {
      {"1.7976931348623157e308*x", 0.5, "1.7976931348623157e+308"},
      {"sin(exp(x))*exp(-x)", 1500, "0.4266970978813918"},
      {"abs(x)^1.5", 0, "0"},
      {"abs(x)^1.25", 0, "0"},
      {"x*abs(x)^0.2", 0, "0"},
      {"sqrt(abs(x^3))", 0, "0"},
      {"exp(x)", 1, "2.7182818284590452"},
      {"abs(x)", 0, "none"},
      {"sqrt(x)", 0, "none"},
      {"1/x", 0, "none"},
  };
  for (const auto& c : derivatives) {
    const check::Lines lines = check::checkDerivative(standard(c.text), c.x);
    EXPECT_EQ(lines[0], std::string("check: reference ") + c.shown) << c.text << " at " << c.x;
  }
  const struct {
    const char* text;
    double ll, ul;
    double truth;  // NaN: none
  } integrals[] = {
      {"tan(x)", 0, 1.5707963267948966, 37.33185619326892},
      {"1/(x*abs(ln(x))^1.02)", 0, 0.5, 50.36785953},
      {"(x^2)^(-1/3)", -1, 1, 6},
      {"x^(-1/3)", 0, 1, 1.5},
      {"x^(-0.9)", 0, 1, 10},
      {"x*ln(x)", 0, 1, -0.25},
      {"sin(x)/x", 0, 1, 0.946083070367183},
      {"sin(1/x)", 0, 1, 0.504067061906928},
      {"sqrt(sqrt(1/x^3))", 0, 1, 4},
      {"tan(x)", 0, 3, NAN},
      {"1/x", -1, 1, NAN},
      {"1/(x*abs(ln(x)))", 0, 0.5, NAN},
  };
  for (const auto& c : integrals) {
    const check::IntegralReference r = check::integralReference(standard(c.text), c.ll, c.ul, false);
    const std::string what = std::string(c.text) + " over [" + std::to_string(c.ll) + ", " + std::to_string(c.ul) + "]";
    if (std::isnan(c.truth)) {
      EXPECT_EQ(r.ref.kind, Reference::Kind::none) << what << ": " << r.ref.shown();
      continue;
    }
    ASSERT_TRUE(r.ref.hasValue()) << what << ": " << r.ref.why;
    EXPECT_LE(std::fabs(r.ref.nearest() - c.truth), std::max(r.ref.bound(), 1e-8 * std::fabs(c.truth))) << what;
  }
}

TEST(IssueCases, NoContradictions) {
  const struct {
    const char* text;
    int choice;
    double ll, ul, printed;
  } integrals[] = {
      {"sin(", 0, 0, 1, 0.459698}, {"^1(", 0, -1, 1, 0}, {"tan(", 0, 0, 3, 2.83077}, {"sin(^_1(", 0, 0, 1, 0.504},
      {"^_1(", 0, 1e-300, 1, 1e293}, {"log(", 0, 0, 1, -1},
  };
  for (const auto& c : integrals) {
    const check::Lines lines = check::checkIntegral(answeredIntegral(c.text, c.choice, c.ll, c.ul, c.printed));
    const std::string what = std::string(c.text) + " printed " + std::to_string(c.printed);
    EXPECT_FALSE(hasLine(lines, "reference none") && hasLine(lines, "cannot decide")) << what;
    if (hasLine(lines, "agrees with the reference") || hasLine(lines, "is the reference") ||
        hasLine(lines, "within the reference's error")) {
      EXPECT_FALSE(hasLine(lines, "cause:")) << what;
    }
  }
  // The gap is measured against the enclosure: a printed 0 inside it is not "off".
  const check::Lines zero = check::checkIntegral(answeredIntegral("^1(", 0, -1, 1, 0));
  EXPECT_FALSE(hasLine(zero, "off by")) << zero[2];
  // Plain words: no library's function names.
  for (const check::Lines& lines : {check::checkQuadratic(1, -3, 2), check::checkDerivative("e^(", 5),
                                    check::checkIntegral(answeredIntegral("sin(", 0, 0, 1, 0.459698))})
    for (const std::string& l : lines)
      for (const char* jargon : {"acb_", "arb_", "Arb", "128 bits", "Boost"})
        EXPECT_EQ(l.find(jargon), std::string::npos) << l;
}

}  // namespace
