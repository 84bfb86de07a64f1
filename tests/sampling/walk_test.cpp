// The ordered walk and the progress line, against the plain loops they stand for.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <vector>

#include "sampling/progress.h"
#include "sampling/walk.h"

namespace {

std::uint64_t bits(double d) {
  std::uint64_t u;
  std::memcpy(&u, &d, sizeof u);
  return u;
}

// The plain loop: every point, and a running sum of a value of it.
struct Plain {
  std::vector<double> xs;
  double sum = 0;
};

// Bit for bit: -0 and +0 differ, and so do NaNs of different payloads.
bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (bits(a[k]) != bits(b[k])) return false;
  return true;
}

// 1 / x tells -0 from +0.
double work(double x) { return std::sin(x) * 3 + x + 1 / x; }

constexpr double kTiny = std::numeric_limits<double>::denorm_min();
constexpr double kSubnormal = std::numeric_limits<double>::min() / 3;

Plain plainLoop(double a, double b, double h, WalkDirection dir) {
  Plain p;
  if (dir == WalkDirection::up)
    for (double x = a; x <= b; x = x + h) p.xs.push_back(x), p.sum = work(x) * h + p.sum;
  else
    for (double x = a; x >= b; x = x - h) p.xs.push_back(x), p.sum = work(x) * h + p.sum;
  return p;
}

Plain walked(double a, double b, double h, WalkDirection dir) {
  Plain p;
  std::vector<double> values(kWalkSlots * kWalkBlock);
  orderedWalk(
      a, b, h, dir,
      [&](int slot, const double* xs, std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k) values[slot * kWalkBlock + k] = work(xs[k]);
      },
      [&](int slot, const double* xs, std::size_t n) {
        for (std::size_t k = 0; k < n; ++k) {
          p.xs.push_back(xs[k]);
          p.sum = values[slot * kWalkBlock + k] * h + p.sum;
        }
        return true;
      });
  return p;
}

TEST(OrderedWalk, SamePointsAndSumAsThePlainLoop) {
  struct Case {
    double a, b, h;
  } cases[] = {
      {0, 1e-3, 1e-7},              // one block (10,001 points)
      {0, 1e-2, 1e-7},              // several blocks
      {-0.5, 0.5, 1e-5},            // through zero
      {0.3, 0.3, 1e-7},             // one point
      {0.3, 0.2, 1e-7},             // no point upward
      {0, kWalkBlock * 1e-6, 1e-6}, // about a whole number of blocks
      {1e6, 1e6 + 0.005, 1e-7},     // large magnitudes: coarse rounding of each addition
      // Signed zeros and subnormals: the first point is the start itself, bit for bit.
      {-0.0, 1e-3, 1e-7},           // up from -0; down to -0
      {-1e-3, -0.0, 1e-7},          // down from -0
      {-0.0, -0.0, 1e-7},           // the single point -0
      {-0.0, 0.0, 1e-7},
      {kTiny, 1e-3, 1e-7},
      {-kTiny, 1e-3, 1e-7},
      {-1e-3, -kSubnormal, 1e-7},
      {-kSubnormal, kSubnormal, 1e-7},
      {-1e-318, 1e-318, 1e-321},    // subnormal steps through zero
  };
  for (const Case& c : cases) {
    for (WalkDirection dir : {WalkDirection::up, WalkDirection::down}) {
      const double a = dir == WalkDirection::up ? c.a : c.b;
      const double b = dir == WalkDirection::up ? c.b : c.a;
      const Plain want = plainLoop(a, b, c.h, dir);
      const Plain got = walked(a, b, c.h, dir);
      SCOPED_TRACE(testing::Message() << a << " to " << b << " by " << c.h);
      ASSERT_EQ(got.xs.size(), want.xs.size());
      EXPECT_TRUE(sameBits(got.xs, want.xs));
      EXPECT_EQ(bits(got.sum), bits(want.sum));
    }
  }
}

// The points are made by checked guesses (see walk.cpp): over random starts, steps and
// lengths, across binades, through zero and in both directions, they are the plain loop's.
TEST(WalkPoints, RandomRangesMatchThePlainLoop) {
  std::mt19937_64 random(12345);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<double> block(kWalkBlock);
  const double zeros[] = {0.0, -0.0, kTiny, -kTiny, kSubnormal, -kSubnormal};
  for (int trial = 0; trial < 300; ++trial) {
    const double scale = std::pow(10.0, -9 + 15 * unit(random));  // 1e-9 .. 1e6
    double start = (unit(random) < 0.5 ? -1 : 1) * scale * unit(random);
    if (trial % 10 < 3) start = zeros[trial / 10 % std::size(zeros)];
    const double step = std::pow(10.0, -9 + 8 * unit(random));     // 1e-9 .. 0.1
    const double length = step * 40000 * unit(random);
    const WalkDirection dir = trial % 2 ? WalkDirection::up : WalkDirection::down;
    const double end = dir == WalkDirection::up ? start + length : start - length;
    const std::vector<double> want = plainLoop(start, end, step, dir).xs;
    std::vector<double> got;
    WalkPoints points(start, end, step, dir);
    for (std::size_t n; (n = points.fill(block.data())) > 0;) got.insert(got.end(), block.begin(), block.begin() + n);
    ASSERT_TRUE(sameBits(got, want)) << start << " to " << end << " by " << step;
  }
}

TEST(OrderedWalk, ExactBlockMultiplesAndEarlyStop) {
  // Walks of exactly 1, 2 and 3 blocks of points (integer steps are exact).
  for (std::size_t blocks : {1, 2, 3}) {
    const double last = double(blocks * kWalkBlock - 1);
    EXPECT_EQ(walked(0, last, 1, WalkDirection::up).xs.size(), blocks * kWalkBlock);
  }
  // The consumer stops at the first point above 5000.5: later blocks are not consumed.
  double first = NAN;
  std::size_t calls = 0;
  orderedWalk(
      0, 1e6, 1, WalkDirection::up, [](int, const double*, std::size_t, std::size_t) {},
      [&](int, const double* xs, std::size_t n) {
        ++calls;
        for (std::size_t k = 0; k < n; ++k)
          if (xs[k] > 5000.5 * double(kWalkBlock) / 1000) {
            first = xs[k];
            return false;
          }
        return true;
      });
  EXPECT_EQ(first, std::floor(5000.5 * double(kWalkBlock) / 1000) + 1);
  EXPECT_EQ(calls, std::size_t(first) / kWalkBlock + 1);
}

// Walks of 1 to 12 blocks, a third of them stopped by the consumer at a random point: the
// consumer sees every point once, in order, with the value computed for it, and no block
// after it stops. (Races between the threads show up here, under ThreadSanitizer too.)
TEST(OrderedWalk, ManyWalksSeeEveryPointInOrder) {
  std::mt19937 random(7);
  std::vector<double> values(kWalkSlots * kWalkBlock);
  for (int trial = 0; trial < 200; ++trial) {
    const std::size_t blocks = 1 + random() % 12;
    const double last = double(blocks * kWalkBlock - 1 - random() % kWalkBlock);
    const std::size_t stopAt = random() % 3 == 0 ? random() % std::size_t(last + 1) : SIZE_MAX;
    std::size_t seen = 0;
    bool inOrder = true;
    orderedWalk(
        0, last, 1, WalkDirection::up,
        [&](int slot, const double* xs, std::size_t begin, std::size_t end) {
          for (std::size_t k = begin; k < end; ++k) values[slot * kWalkBlock + k] = -xs[k];
        },
        [&](int slot, const double* xs, std::size_t n) {
          for (std::size_t k = 0; k < n; ++k) {
            inOrder = inOrder && xs[k] == double(seen) && values[slot * kWalkBlock + k] == -xs[k];
            if (seen++ == stopAt) return false;
          }
          return true;
        });
    ASSERT_TRUE(inOrder) << "trial " << trial;
    ASSERT_EQ(seen, stopAt == SIZE_MAX ? std::size_t(last) + 1 : stopAt + 1) << "trial " << trial;
  }
}

TEST(OrderedWalk, EndsWhereAddingTheStepNoLongerMovesThePoint) {
  const double big = 1u << 31;  // big + 1e-7 == big
  const Plain got = walked(big, big + 1, 1e-7, WalkDirection::up);
  ASSERT_EQ(got.xs.size(), 1u);
  EXPECT_EQ(got.xs[0], big);
}

TEST(ProgressLine, QuietUntilASecondHasPassedThenErasedAtTheEnd) {
  double t = 0;
  std::ostringstream err;
  const std::string drawn = "\r 50.0% done, 2.5 million points/s, 2 s left";
  {
    ProgressLine line(err, true, [&] { return t; });
    t = 0.9;
    line.update(0.1, 1000);
    EXPECT_EQ(err.str(), "");
    t = 2.0;
    line.update(0.5, 5'000'000);
    EXPECT_EQ(err.str(), drawn);
    t = 2.1;  // too soon for a redraw
    line.update(0.6, 6'000'000);
    EXPECT_EQ(err.str(), drawn);
  }
  EXPECT_EQ(err.str(), drawn + "\r" + std::string(drawn.size() - 1, ' ') + "\r");

  std::ostringstream notTerminal;
  {
    ProgressLine line(notTerminal, false, [&] { return t; });
    t = 100;
    line.update(0.5, 1);
  }
  EXPECT_EQ(notTerminal.str(), "");
}

}  // namespace
