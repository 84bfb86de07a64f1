// The intervals of a compiled function hold what its double evaluation gives at every point
// of the range they were taken over, for every word and combinations of them, and the
// domain verdicts agree with the point checks.
#include "expression/interval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "expression/compiled.h"
#include "expression/function.h"
#include "tests/expression/word_texts.h"

namespace {

using interval::Interval, interval::Verdict;

// Every word alone (word_texts.h), and words in chains and joined by operators.
const std::vector<std::string> kCombinations = {
    "log(sin(",
    "sr(cos(",
    "e^(sin(",
    "3*sin(+2*cos(-^2(",
    "tan(^2(",
    "sin(^_1(",
    "1/sin(",
    "sin(-cos(",
    "log(mod(",
    "sr(-^2(",
    "e^(/log(",
    "log(-3",
    "^_2(sin(*8",
    "cot(e^(",
    "csc(log(",
    "sec(sr(",
    "tan(*tan(",
    "x",
    "",
    "sin(3log(",
    "^3(tan(",
    "e^(e^(",
    "log(log(",
    "sr(sr(",
    "^9(-^8(",
    "mod(sin(/^_1(",
    "0/0",
    "e^(^2(",
    "cos(^4(",
    "sin(e^(",
    "2-sin(*e^(-^_3(",
    "^0(log(",
    "^_0(",
    "log(tan(",
    "5{sin(",
};

// Ranges about places where words change: 0, the poles and whole multiples of 1.57, large
// arguments; widths from one point to 1e4.
Interval someRange(std::mt19937_64& rng) {
  std::uniform_real_distribution<double> unit(0, 1);
  const double centres[] = {0, 1e-6, -1e-6, 1.57, -3.14, 4.71, 3.14159265358979,
                            1, -1,   10,    700,  1e4,   -5e3, 1e6};
  const double c =
      centres[rng() % std::size(centres)] + (unit(rng) - 0.5) * std::pow(10.0, -7 + 8 * unit(rng));
  const double w = rng() % 8 == 0 ? 0 : std::pow(10.0, -9 + 13 * unit(rng));
  return {c - w / 2, c + w / 2};
}

TEST(IntervalTest, EnclosesEveryWordAndCombinationAtManyPoints) {
  std::vector<std::string> texts = kCombinations;
  for (const std::string& w : wordtexts::everyWord("0123456789")) texts.push_back(w);
  std::mt19937_64 rng(29);
  std::uniform_real_distribution<double> unit(0, 1);
  for (const std::string& text : texts) {
    const CompiledFunction f(text.c_str());
    for (int r = 0; r < 300; ++r) {
      const Interval x = someRange(rng);
      const CompiledFunction::Bounds b = f.bounds(x.lo, x.hi);
      for (int k = 0; k < 60; ++k) {
        double t = k == 0 ? x.lo : k == 1 ? x.hi : x.lo + (x.hi - x.lo) * unit(rng);
        if (k >= 2 && k < 10) t = x.lo + (k - 2) * 1e-6;  // grid points near the start
        if (!(t >= x.lo && t <= x.hi)) continue;
        const double v = f.value(t);
        const bool ok = f.validNested(t);
        ASSERT_TRUE(b.value.holds(v))
            << text << " at " << t << " in [" << x.lo << ", " << x.hi << "]: " << v << " outside ["
            << b.value.lo << ", " << b.value.hi << "]" << (b.value.nan ? " or NaN" : "");
        if (b.nested != Verdict::maybe) {
          ASSERT_EQ(ok, b.nested == Verdict::all) << text << " at " << t;
        }
      }
    }
  }
}

// Where bounds can be sharp, they are: a proof that most of a range cannot hold an extreme
// rests on it.
TEST(IntervalTest, BoundsAreNarrowWhereTheFunctionIsSmooth) {
  struct Case {
    const char* text;
    double lo, hi;
    double within;  // the bounds' width at most
    Verdict nested;
  };
  const Case cases[] = {
      {"sin(", 0.1, 0.2, 0.11, Verdict::all},
      {"sin(", 1.5, 1.7, 0.02, Verdict::all},
      {"log(sin(", 0.1, 0.2, 0.71, Verdict::all},
      {"log(sin(", 3.2, 6.2, 0, Verdict::none},
      {"sr(", -2, -1, 0, Verdict::none},
      {"^2(", -1, 2, 4, Verdict::all},
      {"tan(", -1, 1, 3.2, Verdict::all},
      {"e^(sin(", 0, 1e-3, 2e-3, Verdict::all},
      {"3*sin(+2*cos(-^2(", 0, 1e-3, 1e-2, Verdict::all},
  };
  for (const Case& c : cases) {
    const CompiledFunction::Bounds b = CompiledFunction(c.text).bounds(c.lo, c.hi);
    EXPECT_EQ(b.nested, c.nested) << c.text;
    if (c.nested != Verdict::none) {
      EXPECT_LE(b.value.hi - b.value.lo, c.within) << c.text;
    }
  }
}

// The same for the functions of the usual notation alone and its long whole powers
// (std::pow's), alone and in combinations, over ranges about their edges (-1, 0, 1) too; at
// points spread over each range and at runs of neighbouring doubles, where a library result
// that is not monotone would show.
TEST(IntervalTest, EnclosesTheUsualNotationsFunctionsAtManyPoints) {
  std::vector<std::string> texts = {"x^10", "x^11", "x^-10", "x^-13", "x^1000", "(x/1000)^12", "(1+x/1e6)^1000000",
                                    "asin(x)^2 + acos(x)", "atan(x)/x", "sqrt(acosh(x))", "log10(abs(x)) - log2(x)",
                                    "tanh(sinh(x)) * cosh(x)", "atanh(sin(x))", "asinh(x^3)"};
  for (const words::Word& w : words::kWords)
    if (w.text.empty()) texts.push_back(std::string(w.names.substr(0, w.names.find(' '))) + "(x)");
  std::mt19937_64 rng(36);
  std::uniform_real_distribution<double> unit(0, 1);
  std::string error;
  for (const std::string& text : texts) {
    const auto f = Function::read(text, Syntax::standard, error);
    ASSERT_TRUE(f) << text << ": " << error;
    for (int r = 0; r < 400; ++r) {
      Interval x = someRange(rng);
      if (r % 2 == 0) {  // about an edge of the new functions' domains
        const double edge = r % 3 == 0 ? 1.0 : r % 3 == 1 ? -1.0 : 0.0;
        const double w = std::pow(10.0, -16 + 16 * unit(rng));
        x = {edge - w * unit(rng), edge + w * unit(rng)};
      }
      const CompiledFunction::Bounds b = f->compiled().bounds(x.lo, x.hi);
      double run = x.lo;
      for (int k = 0; k < 80; ++k) {
        double t = k < 20 ? run : x.lo + (x.hi - x.lo) * unit(rng);
        if (k < 20) run = std::nextafter(run, INFINITY);
        if (k == 79) t = x.hi;
        if (!(t >= x.lo && t <= x.hi)) continue;
        const double v = f->value(t);
        ASSERT_TRUE(b.value.holds(v)) << text << " at " << t << " in [" << x.lo << ", " << x.hi << "]: " << v
                                      << " outside [" << b.value.lo << ", " << b.value.hi << "]"
                                      << (b.value.nan ? " or NaN" : "");
        if (b.nested != Verdict::maybe) {
          ASSERT_EQ(f->validNested(t), b.nested == Verdict::all) << text << " at " << t;
        }
      }
    }
  }
}

}  // namespace

// A divisor that ends exactly at a zero, from either side or as either zero, may be that zero:
// the quotient holds the infinity of each sign it can give (1 / -0 is -inf) and, over 0 / 0,
// NaN. Its other end alone would miss them.
TEST(IntervalTest, DivisorsEndingAtZero) {
  using interval::kInf;
  struct Case {
    Interval a, b;
  };
  const Case cases[] = {
      {Interval(1.0), Interval(0.0, 1.0)},   {Interval(1.0), Interval(-1.0, 0.0)},
      {Interval(1.0), Interval(-0.0, 1.0)},  {Interval(1.0), Interval(-1.0, -0.0)},
      {Interval(-3.0), Interval(0.0, 2.0)},  {Interval(2.0, 5.0), Interval(-0.5, 0.0)},
      {Interval(0.0, 1.0), Interval(0.0, 1.0)},
  };
  for (const Case& c : cases) {
    const Interval q = c.a / c.b;
    for (double x : {c.a.lo, c.a.hi})
      for (double y : {c.b.lo, c.b.hi, 0.0, -0.0, (c.b.lo + c.b.hi) / 2}) {
        if (!c.b.holds(y)) continue;
        EXPECT_TRUE(q.holds(x / y)) << x << " / " << y << " in [" << c.b.lo << ", " << c.b.hi << "]";
      }
    EXPECT_TRUE(q.holds(kInf) && q.holds(-kInf)) << "[" << c.b.lo << ", " << c.b.hi << "]";
  }
  EXPECT_TRUE((Interval(0.0, 1.0) / Interval(0.0, 1.0)).nan);
}
