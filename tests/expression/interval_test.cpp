// The intervals of a compiled function hold what its double evaluation gives at every point
// of the range they were taken over, for every word and combinations of them, and the
// domain verdicts agree with the point checks; an end kept exact holds at every double next
// to it; and where the values are said to rise or fall from point to point, they do.
#include "expression/interval.h"

#include <gtest/gtest.h>

#include <limits>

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

// exp and log keep an end as the library's result there where that is proven by the doubles
// next to it: every double of a narrow range at an end, looked at one by one, lies within
// the bounds (ends about the extremes of sin and cos, 0, 1, powers of two, and at random).
TEST(IntervalTest, ExactEndsHoldAtEveryDoubleNextToThem) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> unit(-1, 1);
  std::vector<double> ends = {1.0, -1.0, 0.0, 0.5, 2.0, 0x1p-30, 700.0, -700.0, 1e-300, 0.9999999999999999};
  for (int k = 0; k < 300; ++k) ends.push_back(std::ldexp(unit(rng), int(rng() % 40) - 20));
  for (const char* text : {"e^(", "log(", "e^(sin(", "log(mod(sin("}) {
    const CompiledFunction f(text);
    for (double e : ends)
      for (int side : {-1, 1}) {
        const double other = side < 0 ? interval::down(e, 60) : interval::up(e, 60);
        const double lo = std::min(e, other), hi = std::max(e, other);
        const CompiledFunction::Bounds b = f.bounds(lo, hi);
        for (double x = lo; x <= hi; x = interval::up(x, 1)) {
          ASSERT_TRUE(b.value.holds(f.value(x))) << text << " at " << x << " in [" << lo << ", " << hi << "]";
          if (x == hi) break;
        }
      }
  }
  // The proof looks at each double within reach: a library whose result at one of them passed
  // the end's would keep the end from being exact (here the third double below 1).
  const double e1 = std::exp(1.0), err = interval::detail::libraryError(e1), slope = e1 * (1 - 0x1p-40);
  auto exp = [](double v) { return std::exp(v); };
  auto bumped = [e1](double v) { return v == interval::down(1.0, 3) ? interval::up(e1, 1) : std::exp(v); };
  EXPECT_TRUE(interval::detail::exactEnd(exp, 1.0, e1, -1, err, slope, 0x1p-42));
  EXPECT_FALSE(interval::detail::exactEnd(bumped, 1.0, e1, -1, err, slope, 0x1p-42));
  // Where the extremes are reached, the ends are the library's own results: e^(sin( peaks at
  // exp(1) and log |sin| at 0, so that a stretch that only reaches them can be passed over.
  const CompiledFunction::Bounds peak = CompiledFunction("e^(sin(").bounds(1.5, 1.6);
  EXPECT_EQ(peak.value.hi, std::exp(1.0));
  EXPECT_EQ(CompiledFunction("e^(sin(").bounds(4.7, 4.8).value.lo, std::exp(-1.0));
  EXPECT_EQ(CompiledFunction("log(mod(sin(").bounds(1.5, 1.6).value.hi, 0.0);
}

// Where the values are said to rise (or fall) over an interval, each point's value is above
// (below) the one before, a step or more earlier: checked over runs of consecutive points at
// both ends of many intervals, for every word and the combinations, steps from 1e-9 to 1e-3
// wide, and for functions whose values move by less than their rounding from one point to
// the next (which must not be said to rise).
TEST(IntervalTest, RisingAndFallingHoldFromPointToPoint) {
  std::vector<std::string> texts = kCombinations;
  for (const std::string& w : wordtexts::everyWord("0123456789")) texts.push_back(w);
  for (const char* t : {"^3(-^1(", "^_1(*^1(+^1(/9/9/9/9/9/9/9/9/9/9", "e^(log(+^1(/9/9/9/9/9/9/9/9/9/9",
                        "e^(^_1(", "tan(*^_1("})
    texts.emplace_back(t);
  std::mt19937_64 rng(31);
  const double steps[] = {1e-9, 1e-6, 1e-3};
  int said = 0;
  for (const std::string& text : texts) {
    const CompiledFunction f(text.c_str());
    for (int r = 0; r < 200; ++r) {
      const Interval x = someRange(rng);
      const double h = steps[rng() % std::size(steps)];
      const double far = std::max(std::fabs(x.lo), std::fabs(x.hi));
      const double gap = h - (interval::up(far, 1) - far);
      if (!(gap > 0) || !(x.hi > x.lo)) continue;
      const interval::Order o = f.order(x.lo, x.hi, gap);
      if (o == interval::Order::unknown) continue;
      ++said;
      const bool rising = o == interval::Order::rising;
      auto check = [&](double start) {
        double before = f.value(start);
        for (double t = start + h; t <= x.hi && t < start + 2000 * h; t = t + h) {
          const double v = f.value(t);
          ASSERT_TRUE(rising ? v > before : v < before)
              << text << (rising ? " rising" : " falling") << " over [" << x.lo << ", " << x.hi << "] by " << h
              << ": " << before << " then " << v << " at " << t;
          before = v;
        }
      };
      check(x.lo);
      check(std::max(x.lo, x.hi - 2000 * h));
    }
  }
  EXPECT_GT(said, 1000);  // the claims checked are many
  // And where a function is smooth and steep enough, it is said: the shortcut is taken.
  struct Case {
    const char* text;
    double lo, hi;
    interval::Order order;
  };
  const Case cases[] = {
      {"^3(-^1(", 50, 51, interval::Order::rising},        {"^3(-^1(", 99.99, 100, interval::Order::rising},
      {"^3(-^1(", 0.5, 0.6, interval::Order::unknown},     {"e^(sin(", 0.1, 1.5, interval::Order::rising},
      {"e^(sin(", 1.6, 3, interval::Order::falling},       {"tan(", 0, 1.5, interval::Order::rising},
      {"^_1(sin(", 0.001, 1, interval::Order::falling},    {"log(mod(sin(", 3.1, 3.14159, interval::Order::falling},
      {"sin(", 999999, 999999.5, interval::Order::rising}, {"sr(", 0, 2, interval::Order::unknown},
      {"mod(", -1, 1, interval::Order::unknown},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CompiledFunction(c.text).order(c.lo, c.hi, 1e-6 - 1e-9), c.order) << c.text << " over [" << c.lo
                                                                                  << ", " << c.hi << "]";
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
