// The module as the text is read: words, evaluation and both domain checks.
#include "expression/expression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "tests/support/bits.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Exact comparison: same bits, or both NaN when the sign of the NaN is not the question.
void expectSame(double want, double got, const std::string& what) {
  if (std::isnan(want)) {
    EXPECT_TRUE(std::isnan(got)) << what << " gave " << got;
  } else {
    EXPECT_EQ(bits(want), bits(got)) << what << ": want " << want << " got " << got;
  }
}

TEST(Words, RecognisersAcceptOnlyWholeWordsWithinTheText) {
  struct Case {
    const char* fn;
    int i;
    bool (*chk)(const char*, int);
    bool want;
  } cases[] = {
      {"sin(", 3, sinechk, true},      {"sin(", 3, cosinechk, false},     {"in(", 2, sinechk, false},
      {"sin(", 2, sinechk, false},     {"cos(", 3, cosinechk, true},      {"tan(", 3, tangentchk, true},
      {"csc(", 3, cosecantchk, true},  {"cosec(", 5, cosecantchk, false}, {"sec(", 3, secantchk, true},
      {"cot(", 3, cotangentchk, true}, {"e^(", 2, exponentialchk, true},  {"^(", 1, exponentialchk, false},
      {"^2(", 2, powerchk, true},      {"^_2(", 3, powerchk, true},       {"^12(", 3, powerchk, false},
      {"_2(", 2, powerchk, false},     {"2(", 1, powerchk, false},        {"^x(", 2, powerchk, false},
      {"log(", 3, logchk, true},       {"mod(", 3, modulochk, true},      {"sr(", 2, sqrtchk, true},
      {"r(", 1, sqrtchk, false},       {"SIN(", 3, sinechk, false},       {"7", 0, constantchk, true},
      {"x", 0, constantchk, false},    {"7", -1, constantchk, false},     {"{", 0, signchk, true},
      {"+-*/", 3, signchk, true},      {"(", 0, signchk, false},          {"x", 0, signchk, false},
      {"5", 0, signchk, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, c.chk(c.fn, c.i)) << c.fn << " at " << c.i;
}

// The named recognisers and evaluators of the module's interface each stand for their own
// word: each recogniser accepts its word and no other named one, and each evaluator gives
// what the walk gives for its word.
TEST(Words, NamedFunctionsAreTheirWords) {
  struct Named {
    bool (*chk)(const char*, int);
    double (*val)(const char*, int, double);
    const char* text;
  } named[] = {
      {sinechk, sineval, "sin("},
      {cosinechk, cosineval, "cos("},
      {tangentchk, tangentval, "tan("},
      {cosecantchk, cosecantval, "csc("},
      {secantchk, secantval, "sec("},
      {cotangentchk, cotangentval, "cot("},
      {exponentialchk, exponentialval, "e^("},
      {powerchk, powerval, "^3("},
      {powerchk, powerval, "^_3("},
      {logchk, logval, "log("},
      {modulochk, moduloval, "mod("},
      {sqrtchk, sqrtval, "sr("},
      {constantchk, constantval, "7"},
  };
  for (const Named& n : named) {
    const int end = int(std::string(n.text).size()) - 1;
    for (const Named& other : named)
      EXPECT_EQ(n.chk == other.chk, n.chk(other.text, int(std::string(other.text).size()) - 1))
          << "the recogniser of " << n.text << " on " << other.text;
    for (double x : {0.7, -1.3}) expectSame(composite2(n.text, x), n.val(n.text, end, x), n.text);
  }
}

TEST(Words, EvaluatorOfTheOutermostWordReturnsItsValue) {
  ct = 0;
  result = 42;
  expectSame(std::sin(0.5), sineval("sin(", 3, 0.5), "sineval");
  EXPECT_EQ(0, ct);  // composite was not called
  EXPECT_EQ(42, result);
  expectSame(1.0 / std::sin(0.5), cosecantval("csc(", 3, 0.5), "cosecantval");
  expectSame(7, constantval("7", 0, 123), "constantval");
  expectSame(3, moduloval("mod(", 3, -3), "moduloval");
  expectSame(1, powerval("^0(", 2, 0), "^0( at 0");
  expectSame(1, powerval("^0(", 2, kNaN), "^0( at NaN");
  expectSame(1, powerval("^_0(", 3, 0), "^_0( at 0");
  expectSame(kInf, powerval("^_2(", 3, 0), "^_2( at 0");
  // An inner word hands its value on and returns NaN.
  ct = 0;
  EXPECT_TRUE(std::isnan(cosineval("sin(cos(", 7, 1)));
  EXPECT_EQ(1, ct);
  expectSame(std::sin(std::cos(1.0)), result, "chain through composite");
}

TEST(Words, PowerIsBinaryExponentiation) {
  // x^7 = x * x^2 * x^4, with the squares taken first: differs from repeated multiplication.
  for (double x : {1.1, -2.7, 1e-3, 3.3}) {
    double x2 = x * x, x4 = x2 * x2;
    double want = (x * x2) * x4;
    expectSame(want, composite2("^7(", x), "^7(");
    expectSame(1.0 / want, composite2("^_7(", x), "^_7(");
    expectSame(x2 * x2, composite2("^4(", x), "^4(");
  }
}

TEST(Evaluate, WorkedExamplesAndEdgeCases) {
  const double s1 = std::sin(1.0);
  struct Case {
    const char* fn;
    double x;
    double want;
  } cases[] = {
      {"sin(cos(", 1, std::sin(std::cos(1.0))},
      {"^2(sin(", 1, s1 * s1},
      {"log(sin(", 1, std::log(s1)},
      {"e^(^2(", 2, std::exp(4.0)},
      {"^1(", 5, 5},
      {"2*^3(", 2, 16},
      {"3*^1(+2", 4, 14},
      {"^2(-4*^1(+4", 3, 1},
      {"6/^1(/2", 3, 1},
      {"1*2+3+4", 0.3, 9},
      {"1+2*3", 0.3, 7},
      {"1*2+3", 0.3, 5},
      {"1+2*3-4", 0.3, 3},
      {"1*2-3*4", 0.3, -10},
      {"12", 0.3, 2},
      {"0", 0.3, 0},
      {"2sin(", 0.3, 2},
      {"sin(2", 0.3, 2},
      {"xsin(", 0.3, kNaN},
      {"x", 0.3, kNaN},
      {"sin(x)", 0.3, kNaN},
      {"^12(", 0.3, kNaN},
      {"sin({cos(", 1, s1},
      {"sin({", 1, s1},
      {"1+2{3+4", 0.3, 6},
      {"8/^1(", 0, kInf},
      {"^1(/^1(", 0, kNaN},
      // Empty terms are 0, and so is the term missing after a trailing operator.
      {"", 0.3, 0},
      {"-sin(", 1, 0.0 - s1},
      {"sin(+", 1, s1 + 0.0},
      {"sin(*", kInf, kNaN},
      {"1++2", 0.3, 3},
      {"+", 0.3, 0},
  };
  for (const Case& c : cases) expectSame(c.want, composite2(c.fn, c.x), c.fn);
}

TEST(Evaluate, SignsOfZeroFollowTheWrittenOperations) {
  // An empty first term then "-" is 0 - v, so -sin( at 0 is +0, not -0.
  EXPECT_EQ(bits(0.0), bits(composite2("-sin(", 0.0)));
  EXPECT_EQ(bits(-0.0), bits(composite2("sin(", -0.0)));
  EXPECT_EQ(bits(0.0), bits(composite2("sin(+", -0.0)));  // -0 + 0 = +0
  EXPECT_EQ(bits(-0.0), bits(composite2("sin(*0", -0.0)));
}

TEST(Evaluate, ValueDoesNotDependOnEarlierEvaluations) {
  composite2("7", 0);
  expectSame(kNaN, composite2("x", 0), "x after 7");
  expectSame(0, composite2("-0", 0), "-0 after 7");
}

TEST(Evaluate, CountsWordsOfTheLastTerm) {
  composite2("sin(", 0.5);
  EXPECT_EQ(1, ct);
  composite2("sin(cos(", 0.5);
  EXPECT_EQ(2, ct);
  expectSame(std::sin(std::cos(0.5)), result, "result");
}

TEST(Evaluate, LongTextsAndJunkBytesAreRead) {
  std::string fn;
  double want = 0.3;
  for (int k = 0; k < 300; ++k) {
    fn = "sin(" + fn;
    want = std::sin(want);
  }
  expectSame(want, composite2(fn.c_str(), 0.3), "300 nested words");
  std::string sum = "1";
  for (int k = 0; k < 200; ++k) sum += "+1";
  expectSame(201, composite2(sum.c_str(), 0), "201 terms");
  EXPECT_TRUE(std::isnan(composite2("\xff\x80(", 1)));
  EXPECT_TRUE(validate2("\xff\x80(((", 1));
}

// Each word's own rule is in words_test.cpp; here, how the two forms read whole texts.
TEST(Domain, RulesInBothForms) {
  struct Case {
    const char* fn;
    double x;
    bool nested;
    bool direct;
  } cases[] = {
      {"log(sin(", 4, false, true},    {"sin(log(", -1, true, false},
      {"sin(+log(", -1, false, false}, {"-log(", 1, true, true},
      {"-log(", -1, false, false},     {"2", -1, true, true},
      {"sin({cos(", -1, true, true},   {"sin({log(", -1, false, false},  // every term is checked, used or not
      {"log(sin(", kNaN, true, true},  {"", 0, true, true},
      {"log(0", 5, false, true},       // the piece "0" is the logarithm's argument
      {"log(2sin(", -5, true, true},   // the piece "2sin(" is 2
      {"log(xsin(", -5, true, true},   // NaN passes
      {"log(e^(", -800, false, true},  // e^-800 is 0
      {"sr(+", -1, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.nested, validate2(c.fn, c.x)) << "nested " << c.fn << " at " << c.x;
    EXPECT_EQ(c.direct, validate2direct(c.fn, c.x)) << "direct " << c.fn << " at " << c.x;
  }
}

TEST(Domain, Validate0ChecksTheWordEndingAtThePosition) {
  EXPECT_FALSE(validate0("log(", 3, 0));
  EXPECT_TRUE(validate0("log(", 2, 0));  // no word ends at "g"
  EXPECT_TRUE(validate0("log(", -1, 0));
  EXPECT_FALSE(validate1("log(sin(", 7, 4));
  EXPECT_TRUE(validate1("log(sin(", 3, 4));
}

}  // namespace
