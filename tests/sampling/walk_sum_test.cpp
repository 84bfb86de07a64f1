// The sum over a walk shared by threads against the plain one-thread loop, bit for bit:
// random functions, ranges, thread counts and batch sizes, sums that cross zero and the
// edges of binades, NaN and infinite terms, and the domain pass that ends a walk.
#include "sampling/walk_sum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/bits.h"

namespace {

struct Function {
  const char* name;
  double (*f)(double);
  bool (*outside)(double);  // the points outside its domain
};

bool nowhere(double) { return false; }
bool belowZero(double x) { return x < 0; }
bool notPositive(double x) { return !(x > 0); }

const Function kFunctions[] = {
    {"sin", [](double x) { return std::sin(x); }, nowhere},
    {"sqrt", [](double x) { return std::sqrt(x); }, belowZero},  // NaN below 0
    {"x^3 - x", [](double x) { return x * x * x - x; }, nowhere},
    {"exp(x^2)", [](double x) { return std::exp(x * x); }, nowhere},
    {"log(sin)", [](double x) { return std::log(std::sin(x)); }, nowhere},
    {"x - 0.3", [](double x) { return x - 0.3; }, nowhere},                   // the sum crosses zero
    {"1/x", [](double x) { return 1 / x; }, notPositive},                     // infinite at 0
    {"1", [](double) { return 1.0; }, nowhere},                               // the sum meets binade edges
    {"1e-300 x", [](double x) { return 1e-300 * x; }, nowhere},               // tiny sums
    {"1e300 x^9", [](double x) { return 1e300 * std::pow(x, 9); }, nowhere},  // overflows
    {"cos(x) + 0.5", [](double x) { return std::cos(x) + 0.5; }, nowhere},    // the sum swings
};

struct Result {
  double sum;
  bool whole;  // the domain pass let the sum be taken
};

// The plain loops: the domain pass (one point outside tolerated), then the sum.
Result plainSum(const Function& fn, const WalkRange& r, bool absolute, bool domain) {
  const bool up = r.direction == WalkDirection::up;
  if (domain) {
    int ct = 0;
    for (double x = r.start; up ? x <= r.end : x >= r.end; x = up ? x + r.step : x - r.step)
      if (fn.outside(x) && ++ct > 1) return {0, false};
  }
  double sum = 0;
  for (double x = r.start; up ? x <= r.end : x >= r.end; x = up ? x + r.step : x - r.step) {
    const double v = fn.f(x);
    sum = (absolute ? std::fabs(v) : v) * r.step + sum;
  }
  return {sum, true};
}

Result sharedSum(const Function& fn, const WalkRange& r, bool absolute, bool domain, unsigned threads,
                 std::size_t batch) {
  Result got{};
  got.whole = walkSum(
      r, absolute, 1,
      [&](const double* xs, double* v, std::size_t n) {
        for (std::size_t k = 0; k < n; ++k) v[k] = fn.f(xs[k]);
      },
      [&](std::span<const double> xs) {
        int n = 0;
        if (domain)
          for (double x : xs) n += fn.outside(x);
        return n;
      },
      got.sum, threads, batch);
  return got;
}

std::string describe(const Function& fn, const WalkRange& r, bool absolute, unsigned threads,
                     std::size_t batch) {
  std::ostringstream s;
  s.precision(17);
  s << fn.name << (absolute ? " (absolute)" : "") << " from " << r.start << " to " << r.end << " by "
    << r.step << (r.direction == WalkDirection::up ? " up" : " down") << " on " << threads
    << " threads, batches of " << batch;
  return s.str();
}

void expectSame(const Function& fn, const WalkRange& r, bool absolute, bool domain, unsigned threads,
                std::size_t batch) {
  const Result want = plainSum(fn, r, absolute, domain);
  const Result got = sharedSum(fn, r, absolute, domain, threads, batch);
  ASSERT_EQ(got.whole, want.whole) << describe(fn, r, absolute, threads, batch);
  if (!want.whole) return;
  if (std::isnan(want.sum) && std::isnan(got.sum)) return;  // which NaN an addition keeps is the machine's
  EXPECT_EQ(bits(got.sum), bits(want.sum))
      << describe(fn, r, absolute, threads, batch) << ": " << got.sum << " where the loop gives " << want.sum;
}

// Random functions over random ranges, each walk of tens to hundreds of pieces, on random
// thread counts (one thread alone, as many as these machines have, more threads than cores;
// 0 is one per usable core, sharing where it pays) and batch sizes (0 chosen from the
// measured costs; 1 hands on every piece alone).
TEST(WalkSum, SameBitsAsThePlainLoop) {
  std::mt19937_64 random(3535);
  std::uniform_real_distribution<double> unit(0, 1);
  const unsigned threadCounts[] = {0, 1, 2, 3, 8};
  const std::size_t batches[] = {0, 1, 3, 40};
  const double steps[] = {1e-7, 1e-6, 0x1p-20, 3e-5};
  for (int trial = 0; trial < 120; ++trial) {
    const Function& fn = kFunctions[trial % std::size(kFunctions)];
    const double step = steps[random() % std::size(steps)];
    const double points = double(kWalkPiece) * (10 + double(random() % 200));
    double start = -3 + 6 * unit(random);
    if (trial % 5 == 0) start = 0;  // the sum starts through the tiny binades
    const double length = points * step * (0.5 + unit(random));
    const WalkDirection dir = trial % 3 == 0 ? WalkDirection::down : WalkDirection::up;
    const WalkRange r{start, dir == WalkDirection::up ? start + length : start - length, step, dir};
    const bool absolute = trial % 2 == 1;
    const unsigned threads = threadCounts[trial % std::size(threadCounts)];
    const std::size_t batch = batches[random() % std::size(batches)];
    expectSame(fn, r, absolute, dir == WalkDirection::up, threads, batch);
  }
}

// Walks chosen to meet the hard cases: sums that start at zero and cross it (x - 0.3 from 0
// to 0.6 returns to about zero), that grow through binade edges exactly (a constant by a
// step of a power of two: every partial sum is a multiple of the step), a term that is
// infinite (1/x at exactly 0) or NaN (sqrt below zero, one point tolerated), sums that
// overflow, and a domain pass that ends the walk at its second point outside.
TEST(WalkSum, ZeroCrossingsEdgesAndNotFiniteTerms) {
  struct Case {
    const char* function;
    WalkRange range;
    bool absolute, domain;
  } cases[] = {
      {"x - 0.3", {0, 0.6, 1e-6, WalkDirection::up}, false, false},
      {"x - 0.3", {0.6, 0, 1e-6, WalkDirection::down}, false, false},
      {"cos(x) + 0.5", {0, 12, 2e-5, WalkDirection::up}, false, false},
      {"1", {0, 4, 0x1p-18, WalkDirection::up}, false, false},
      {"1", {0, 4, 0x1p-18, WalkDirection::up}, true, false},
      {"1", {-2, 2, 0x1p-18, WalkDirection::up}, false, false},
      {"1/x", {-1, 1, 0x1p-19, WalkDirection::up}, false, false},  // 0 exactly: an infinity
      {"1/x", {-1, 1, 0x1p-19, WalkDirection::up}, false, true},   // ... and refused
      {"1/x", {1, -1, 0x1p-19, WalkDirection::down}, true, false},
      {"sqrt", {-1e-7, 0.5, 1e-7, WalkDirection::up}, false, true},   // one NaN, tolerated
      {"sqrt", {-2e-7, 0.5, 1e-7, WalkDirection::up}, false, true},   // two: the pass ends it
      {"1e300 x^9", {0, 10, 1e-5, WalkDirection::up}, false, false},  // up to infinity
      {"1e-300 x", {0, 1, 1e-6, WalkDirection::up}, false, false},
  };
  for (const Case& c : cases) {
    const Function* fn = nullptr;
    for (const Function& f : kFunctions)
      if (std::string(f.name) == c.function) fn = &f;
    ASSERT_NE(fn, nullptr) << c.function;
    for (unsigned threads : {1u, 3u, 8u})
      for (std::size_t batch : {std::size_t(0), std::size_t(1), std::size_t(7)})
        expectSame(*fn, c.range, c.absolute, c.domain, threads, batch);
  }
}

}  // namespace
