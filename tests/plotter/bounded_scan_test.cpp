// The scan by bounds gives the plain scan's first defined point, least and greatest value,
// bit for bit: for every word and combinations of words over ranges from 1e-6 to 1e4 wide
// (undefined stretches, poles, NaN), and for random functions and ranges. The number of
// random cases is BOUNDED_SCAN_TRIALS in the environment, 10,000 when unset.
#include "sampling/bounded_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "expression/compiled.h"
#include "plotter/graphplotter.h"
#include "tests/expression/word_texts.h"
#include "tests/support/bits.h"

namespace {

struct Answer {
  bool found = false;
  double j = 0, min = 0, max = 0;
};

// The plain scan: every point of the walk from a by h, in order, strict comparisons.
Answer plainScan(const CompiledFunction& f, double a, double b, double h) {
  Answer r;
  for (double x = a; x <= b; x = x + h) {
    if (!f.validNested(x)) continue;
    const double v = f.value(x);
    if (!std::isfinite(v)) continue;
    if (!r.found) {
      r = {true, x, v, v};
      continue;
    }
    if (v > r.max) r.max = v;
    if (v < r.min) r.min = v;
  }
  return r;
}

// The scan by bounds that never gives up, however short the walk.
Answer byBounds(const CompiledFunction& f, double a, double b, double h, std::uint64_t* evaluated = nullptr) {
  ScanFound found;
  const ScanOutcome o = boundedScan(
      {a, b, h, WalkDirection::up}, boundedScanOf(f), found, nullptr, [](double, double) { return false; },
      0);
  EXPECT_NE(o, ScanOutcome::unfinished);
  EXPECT_NE(o, ScanOutcome::stopped);
  if (evaluated) *evaluated = found.evaluated;
  if (o != ScanOutcome::found) return {};
  return {true, found.j, found.min, found.max};
}

::testing::AssertionResult same(const Answer& want, const Answer& got) {
  if (want.found != got.found)
    return ::testing::AssertionFailure() << "found " << got.found << ", plain " << want.found;
  if (!want.found) return ::testing::AssertionSuccess();
  if (bits(want.j) != bits(got.j) || bits(want.min) != bits(got.min) || bits(want.max) != bits(got.max))
    return ::testing::AssertionFailure() << "j, min, max " << got.j << ", " << got.min << ", " << got.max
                                         << "; plain " << want.j << ", " << want.min << ", " << want.max;
  return ::testing::AssertionSuccess();
}

// Ranges 1e-6 to 1e4 wide about places where words change; each walked by a step that gives
// at most about 1e5 points (1e-6, the plotter's, up to 0.1 wide).
TEST(BoundedScan, EveryWordAndCombinationsOverRangesOfEveryWidth) {
  std::vector<std::string> texts = wordtexts::everyWord("0123");
  for (const char* t :
       {"log(sin(", "3*sin(+2*cos(-^2(", "e^(sin(",  "sin(^_1(", "tan(^2(", "sr(cos(", "csc(*0",    "1/sin(",
        "log(mod(", "^_2(sin(*8",        "mod(sin(", "x",        "",        "0/0",     "sin(-sin(", "^2(-1",
        "5{sin(",   "cot(e^(",           "e^(e^(",   "sr(-^2(",  "log(-3",  "^0(log("})
    texts.emplace_back(t);
  struct Range {
    double a, width;
  };
  const Range ranges[] = {{0, 1e-6},   {-1e-6, 2e-6}, {0, 0.2},   {-0.1, 0.2}, {1.5, 0.15},
                          {3.1, 0.1},  {-2, 4},       {0, 100},   {-50, 100},  {0, 1000},
                          {-5e3, 1e4}, {0.001, 0.05}, {-1e4, 1e4},
                          // Ending exactly at 0 from below, and starting at -0: a divisor's
                          // interval then ends at a zero of either sign.
                          {-1e-6, 1e-6}, {-0.2, 0.2},  {-1000, 1000}, {-0.0, 0.2}};
  for (const std::string& text : texts) {
    const CompiledFunction f(text.c_str());
    for (const Range& r : ranges) {
      const double h = std::max(kScanStep, r.width / 1e5);
      const double b = r.a + r.width;
      EXPECT_TRUE(same(plainScan(f, r.a, b, h), byBounds(f, r.a, b, h)))
          << text << " over [" << r.a << ", " << b << "] by " << h;
    }
  }
}

// A random function text: terms of chains of words (any digit), sometimes a digit or junk,
// joined by the operators, now and then a "{".
std::string randomText(std::mt19937_64& rng) {
  static const std::vector<std::string> words = wordtexts::everyWord("0123456789", false);
  static const char* const ops[] = {"+", "-", "*", "/", "{"};
  std::string text;
  const int terms = 1 + int(rng() % 3);
  for (int t = 0; t < terms; ++t) {
    if (t > 0) text += ops[rng() % (rng() % 10 == 0 ? 5 : 4)];
    const int kind = int(rng() % 10);
    if (kind == 0) {
      text += char('0' + rng() % 10);
      continue;
    }
    if (kind == 1) text += char('0' + rng() % 10);  // a digit before a chain: the digit's value
    const int chain = 1 + int(rng() % 3);
    for (int w = 0; w < chain; ++w) text += words[rng() % words.size()];
  }
  return text;
}

TEST(BoundedScan, RandomFunctionsAndRanges) {
  long trials = 10000;
  if (const char* s = std::getenv("BOUNDED_SCAN_TRIALS")) trials = std::atol(s);
  std::mt19937_64 rng(20291);
  std::uniform_real_distribution<double> unit(0, 1);
  const double centres[] = {0, 1.57, -3.14, 1, 10, -100, 700, 5000};
  for (long trial = 0; trial < trials; ++trial) {
    const std::string text = randomText(rng);
    const CompiledFunction f(text.c_str());
    const double width = std::pow(10.0, -6 + 10 * unit(rng));
    const double a =
        centres[rng() % std::size(centres)] + (unit(rng) - 0.5) * std::pow(10.0, -6 + 8 * unit(rng));
    const double h = std::max(kScanStep, width / (500 + 5000 * unit(rng)));
    ASSERT_TRUE(same(plainScan(f, a, a + width, h), byBounds(f, a, a + width, h)))
        << "trial " << trial << ": " << text << " over [" << a << ", " << a + width << "] by " << h;
  }
}

// Of equal values the first is kept, as the plain scan keeps it: a zero of the other sign that
// stands before the one found first is looked for, even where the bounds only reach the
// extreme. Here -1 up to 0.1, then 0 with its sign changing at a point that no spread point
// hits: +0 at one point (the greatest value first reached there), -0 everywhere after.
TEST(BoundedScan, EqualZerosOfEitherSignKeepTheFirst) {
  constexpr double a = 0, b = 1, h = 1e-5;
  const double plus = 0.1 + 37 * h;  // about; the point itself is found by the walk
  std::vector<double> xs;
  for (double x = a; x <= b; x = x + h) xs.push_back(x);
  const double at = *std::lower_bound(xs.begin(), xs.end(), plus);
  auto value = [at](double x) { return x < 0.1 ? -1.0 : x < at ? std::nan("") : x == at ? 0.0 : -0.0; };
  BoundedScanFunction f{[&](const double* x, double* v, std::uint8_t* ok, std::size_t n) {
                          for (std::size_t k = 0; k < n; ++k) v[k] = value(x[k]), ok[k] = 1;
                        },
                        [](double, double to) {
                          return StretchBounds{false, -1.0, to < 0.1 ? -1.0 : 0.0};
                        }};
  for (bool forMax : {true, false}) {
    BoundedScanFunction g = f;
    if (!forMax) {  // the same mirrored: +0 and -0 swap, and -1 becomes 1
      g.values = [&](const double* x, double* v, std::uint8_t* ok, std::size_t n) {
        f.values(x, v, ok, n);
        for (std::size_t k = 0; k < n; ++k) v[k] = -v[k];
      };
      g.bounds = [](double, double to) { return StretchBounds{false, to < 0.1 ? 1.0 : -0.0, 1.0}; };
    }
    ScanFound found;
    ASSERT_EQ(boundedScan(
                  {a, b, h, WalkDirection::up}, g, found, nullptr, [](double, double) { return false; }, 0),
              ScanOutcome::found);
    const double extreme = forMax ? found.max : found.min;
    EXPECT_EQ(bits(extreme), bits(forMax ? 0.0 : -0.0)) << (forMax ? "max" : "min");
  }
}

// The caller's word ends the scan: goOn stops it, giveUp leaves it to the plain scan, and a
// walk shorter than asked (here 10^8 + 1 points) is left to the plain scan before any point is
// evaluated.
TEST(BoundedScan, StopsGivesUpAndLeavesShortWalks) {
  const CompiledFunction f("sin(");
  const WalkRange range{0, 100, kScanStep, WalkDirection::up};
  ScanFound found;
  int calls = 0;
  EXPECT_EQ(boundedScan(
                range, boundedScanOf(f), found, [&](double) { return ++calls < 3; },
                [](double, double) { return false; }, 0),
            ScanOutcome::stopped);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(boundedScan(
                range, boundedScanOf(f), found, nullptr, [](double, double) { return true; }, 0),
            ScanOutcome::unfinished);
  BoundedScanFunction never{[](const double*, double*, std::uint8_t*, std::size_t) { FAIL() << "evaluated"; },
                            [](double, double) -> StretchBounds {
                              ADD_FAILURE() << "bounded";
                              return {};
                            }};
  EXPECT_EQ(boundedScan(range, never, found, nullptr, nullptr, 100000002), ScanOutcome::unfinished);
}

// The plotter's own scans, by bounds where they pay, give the plain answers over a long range,
// from a small part of the points.
TEST(BoundedScan, PlotterScansSpareMostPoints) {
  const CompiledFunction f("sin(");
  std::uint64_t evaluated = 0;
  const Answer got = byBounds(f, 0, 10, kScanStep, &evaluated);
  EXPECT_TRUE(same(plainScan(f, 0, 10, kScanStep), got));
  EXPECT_LT(evaluated, 1000000u);  // of 10^7
  double j = 0, min = 0, max = 0;
  ASSERT_TRUE(scanRange(f, 0, 10, j, min, max));
  EXPECT_TRUE(same(got, {true, j, min, max}));
}

}  // namespace
