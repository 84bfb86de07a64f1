// The ordered walk and the progress line, against the plain loops they stand for.
#include "sampling/walk.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <span>
#include <sstream>
#include <thread>
#include <vector>

#include "sampling/progress.h"
#include "tests/support/bits.h"

namespace {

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

// What compute leaves for consume: the values of a piece's points.
struct Values {
  double v[kWalkPiece];
};

// The walk's points as consume sees them, as a span, and the sum of the values compute made.
Plain walked(double a, double b, double h, WalkDirection dir, unsigned threads = 0, std::size_t batch = 0) {
  Plain p;
  orderedWalk<Values>(
      {a, b, h, dir},
      [&](std::span<const double> xs, Values& out) {
        for (std::size_t k = 0; k < xs.size(); ++k) out.v[k] = work(xs[k]);
      },
      [&](std::span<const double> xs, const Values& in) {
        for (std::size_t k = 0; k < xs.size(); ++k) {
          p.xs.push_back(xs[k]);
          p.sum = in.v[k] * h + p.sum;
        }
        return true;
      },
      threads, batch);
  return p;
}

// The same with consume seeing the points as a WalkPiece, which makes them again (or keeps
// them, where the walk has no grid): they are the points compute had, each to the bit.
Plain walkedByPiece(double a, double b, double h, WalkDirection dir, unsigned threads, std::size_t batch) {
  Plain p;
  bool same = true;
  orderedWalk<Values>(
      {a, b, h, dir},
      [&](std::span<const double> xs, Values& out) {
        for (std::size_t k = 0; k < xs.size(); ++k) out.v[k] = xs[k];
      },
      [&](const WalkPiece& piece, const Values& in) {
        std::vector<double> filled(piece.size());
        piece.fill(filled.data());
        for (std::size_t k = 0; k < piece.size(); ++k) {
          same = same && bits(piece[k]) == bits(in.v[k]) && bits(filled[k]) == bits(in.v[k]);
          p.xs.push_back(piece[k]);
          p.sum = work(piece[k]) * h + p.sum;
        }
        return true;
      },
      threads, batch);
  if (!same) p.xs.clear();  // fails the comparison with the loop
  return p;
}

// The thread counts every walk is tried with: one (the calling thread alone), as many as
// the cores of these machines, an odd count, and more threads than cores; 0 is the default,
// one per usable core, where a walk too cheap to share stays on the calling thread.
constexpr unsigned kThreadCounts[] = {0, 1, 2, 3, 8};

TEST(OrderedWalk, SamePointsAndSumAsThePlainLoop) {
  struct Case {
    double a, b, h;
  } cases[] = {
      {0, 1e-4, 1e-7},                   // 1,001 points: on the calling thread alone
      {0, 1e-3, 1e-7},                   // 10,001 points, a few pieces
      {0, 1e-2, 1e-7},                   // many pieces
      {-0.5, 0.5, 1e-5},                 // through zero
      {0.3, 0.3, 1e-7},                  // one point
      {0.3, 0.2, 1e-7},                  // no point upward
      {0, 8 * kWalkPiece * 1e-6, 1e-6},  // about a whole number of pieces
      {1e6, 1e6 + 0.005, 1e-7},          // large magnitudes: coarse rounding of each addition
      // Signed zeros and subnormals: the first point is the start itself, bit for bit.
      {-0.0, 1e-3, 1e-7},   // up from -0; down to -0
      {-1e-3, -0.0, 1e-7},  // down from -0
      {-0.0, -0.0, 1e-7},   // the single point -0
      {-0.0, 0.0, 1e-7},
      {kTiny, 1e-3, 1e-7},
      {-kTiny, 1e-3, 1e-7},
      {-1e-3, -kSubnormal, 1e-7},
      {-kSubnormal, kSubnormal, 1e-7},
      {-1e-318, 1e-318, 1e-321},  // subnormal steps through zero
      // No grid: each addition moves a point by more than the step (the spacing at 2^30 is
      // 2^-22), so the points are made one by one, where the batches are handed out.
      {0x1p30, 0x1p30 + 0.01, 1.5e-7},
  };
  for (const Case& c : cases) {
    for (WalkDirection dir : {WalkDirection::up, WalkDirection::down}) {
      const double a = dir == WalkDirection::up ? c.a : c.b;
      const double b = dir == WalkDirection::up ? c.b : c.a;
      const Plain want = plainLoop(a, b, c.h, dir);
      for (unsigned threads : kThreadCounts) {
        // Batches chosen from the measured costs, of one piece, and of a few.
        for (std::size_t batch : {std::size_t(0), std::size_t(1), std::size_t(3)}) {
          SCOPED_TRACE(testing::Message() << a << " to " << b << " by " << c.h << " on " << threads
                                          << " threads, batches of " << batch);
          for (const Plain& got :
               {walked(a, b, c.h, dir, threads, batch), walkedByPiece(a, b, c.h, dir, threads, batch)}) {
            ASSERT_EQ(got.xs.size(), want.xs.size());
            EXPECT_TRUE(sameBits(got.xs, want.xs));
            EXPECT_EQ(bits(got.sum), bits(want.sum));
          }
        }
      }
    }
  }
}

// The points are made in runs of guesses (see walk.cpp): over random starts, steps and
// lengths, across binades, through zero and in both directions, they are the plain loop's.
TEST(WalkPoints, RandomRangesMatchThePlainLoop) {
  std::mt19937_64 random(12345);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<double> piece(kWalkPiece);
  const double zeros[] = {0.0, -0.0, kTiny, -kTiny, kSubnormal, -kSubnormal};
  for (int trial = 0; trial < 300; ++trial) {
    const double scale = std::pow(10.0, -9 + 15 * unit(random));  // 1e-9 .. 1e6
    double start = (unit(random) < 0.5 ? -1 : 1) * scale * unit(random);
    if (trial % 10 < 3) start = zeros[trial / 10 % std::size(zeros)];
    const double step = std::pow(10.0, -9 + 8 * unit(random));  // 1e-9 .. 0.1
    const double length = step * 40000 * unit(random);
    const WalkDirection dir = trial % 2 ? WalkDirection::up : WalkDirection::down;
    const double end = dir == WalkDirection::up ? start + length : start - length;
    const std::vector<double> want = plainLoop(start, end, step, dir).xs;
    std::vector<double> got;
    WalkPoints points({start, end, step, dir});
    const std::size_t room = 1 + trial % kWalkPiece;
    for (std::size_t n; (n = points.fill(piece.data(), room)) > 0;)
      got.insert(got.end(), piece.begin(), piece.begin() + n);
    ASSERT_TRUE(sameBits(got, want)) << start << " to " << end << " by " << step;
  }
}

// A run of guessed points ends at the edge of a binade, before a step that lies halfway
// between two multiples of the binade's spacing (the sum rounds to even there, so the
// increment alternates), and where the walk crosses zero. Each case meets one of these,
// in both directions, filled in pieces of several sizes.
TEST(WalkPoints, BinadeEdgesHalfwayStepsAndZero) {
  struct Case {
    double start, end, step;
  } cases[] = {
      {0x1p52 - 3000, 0x1p52 + 3000, 1.5},   // above 2^52 the spacing is 1: 1.5 is halfway
      {0x1p53 - 5000, 0x1p53 + 5000, 2.5},   // below 2^53 the spacing is 1: 2.5 is halfway
      {1 - 1e-12, 1 + 1e-12, 0x1.8p-52},     // 1.5 spacings of [1, 2)
      {-1 - 1e-12, -1 + 1e-12, 0x1.8p-52},   // the same below zero
      {-0x1p-20, 0x1p-20, 0x1p-30},          // exact steps through +0
      {-1e-3, 1e-3, 1e-7},                   // runs longer than the way to zero
      {-0x1p-1000, 0x1p-1000, 0x1.3p-1010},  // tiny magnitudes through zero
  };
  std::vector<double> piece(kWalkPiece);
  for (const Case& c : cases) {
    for (WalkDirection dir : {WalkDirection::up, WalkDirection::down}) {
      const double a = dir == WalkDirection::up ? c.start : c.end;
      const double b = dir == WalkDirection::up ? c.end : c.start;
      const std::vector<double> want = plainLoop(a, b, c.step, dir).xs;
      for (std::size_t room : {std::size_t(1), std::size_t(3), std::size_t(700), kWalkPiece}) {
        std::vector<double> got;
        WalkPoints points({a, b, c.step, dir});
        for (std::size_t n; (n = points.fill(piece.data(), room)) > 0;)
          got.insert(got.end(), piece.begin(), piece.begin() + n);
        ASSERT_TRUE(sameBits(got, want))
            << a << " to " << b << " by " << c.step << ", " << room << " at a time";
      }
    }
  }
}

TEST(OrderedWalk, ExactPieceMultiplesAndEarlyStop) {
  struct Nothing {};
  for (unsigned threads : kThreadCounts) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    // Walks of exactly 1, 2, 3 and 8 pieces of points (integer steps are exact).
    for (std::size_t pieces : {1, 2, 3, 8}) {
      const double last = double(pieces * kWalkPiece - 1);
      EXPECT_EQ(walked(0, last, 1, WalkDirection::up, threads).xs.size(), pieces * kWalkPiece);
    }
    // The consumer stops at the first point above 5000.5 * kWalkPiece / 1000: later pieces
    // are not consumed.
    const double stop = 5000.5 * double(kWalkPiece) / 1000;
    double first = NAN;
    std::size_t calls = 0;
    const std::uint64_t taken = orderedWalk<Nothing>(
        {0, 1e6, 1, WalkDirection::up}, [](std::span<const double>, Nothing&) {},
        [&](std::span<const double> xs, const Nothing&) {
          ++calls;
          for (double x : xs)
            if (x > stop) {
              first = x;
              return false;
            }
          return true;
        },
        threads);
    EXPECT_EQ(first, std::floor(stop) + 1);
    EXPECT_EQ(calls, std::size_t(first) / kWalkPiece + 1);
    EXPECT_EQ(taken, (calls - 1) * kWalkPiece);
  }
}

// Walks of 1 to 40 pieces, a third of them stopped by the consumer at a random point, on
// each thread count: the consumer sees every point once, in order, with the value computed
// for it, and no piece after it stops. (Races between the threads show up here, under
// ThreadSanitizer too.)
TEST(OrderedWalk, ManyWalksSeeEveryPointInOrder) {
  std::mt19937 random(7);
  for (int trial = 0; trial < 200; ++trial) {
    const unsigned threads = kThreadCounts[trial % std::size(kThreadCounts)];
    const std::size_t batch = random() % 3 == 0 ? 0 : 1 + random() % 5;
    const std::size_t pieces = 1 + random() % 40;
    const double last = double(pieces * kWalkPiece - 1 - random() % kWalkPiece);
    const std::size_t stopAt = random() % 3 == 0 ? random() % std::size_t(last + 1) : SIZE_MAX;
    std::size_t seen = 0;
    bool inOrder = true;
    orderedWalk<Values>(
        {0, last, 1, WalkDirection::up},
        [&](std::span<const double> xs, Values& out) {
          for (std::size_t k = 0; k < xs.size(); ++k) out.v[k] = -xs[k];
        },
        [&](std::span<const double> xs, const Values& in) {
          for (std::size_t k = 0; k < xs.size(); ++k) {
            inOrder = inOrder && xs[k] == double(seen) && in.v[k] == -xs[k];
            if (seen++ == stopAt) return false;
          }
          return true;
        },
        threads, batch);
    ASSERT_TRUE(inOrder) << "trial " << trial;
    ASSERT_EQ(seen, stopAt == SIZE_MAX ? std::size_t(last) + 1 : stopAt + 1) << "trial " << trial;
  }
}

// The threads come from the process's affinity mask (taskset, cpusets), and with one usable
// core the whole walk runs on the calling thread.
TEST(OrderedWalk, OneUsableCoreWalksOnTheCallingThreadAlone) {
  cpu_set_t all;
  CPU_ZERO(&all);
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(usableCores(), unsigned(CPU_COUNT(&all)));
  int first = 0;
  while (!CPU_ISSET(first, &all)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const unsigned cores = usableCores();
  struct Nothing {};
  bool elsewhere = false;
  const std::thread::id caller = std::this_thread::get_id();
  orderedWalk<Nothing>(
      {0, 1e-2, 1e-7, WalkDirection::up},
      [&](std::span<const double>, Nothing&) {
        elsewhere = elsewhere || std::this_thread::get_id() != caller;
      },
      [&](std::span<const double>, const Nothing&) {
        elsewhere = elsewhere || std::this_thread::get_id() != caller;
        return true;
      });
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(cores, 1u);
  EXPECT_FALSE(elsewhere);
}

TEST(OrderedWalk, EndsWhereAddingTheStepNoLongerMovesThePoint) {
  const double big = 1u << 31;  // big + 1e-7 == big
  const Plain got = walked(big, big + 1, 1e-7, WalkDirection::up);
  ASSERT_EQ(got.xs.size(), 1u);
  EXPECT_EQ(got.xs[0], big);
}

}  // namespace

// The grid's points by index against the plain loop's, streamed: at(k) for a spread of k,
// fill for all of them in pieces.
void expectGridIsTheLoop(double a, double b, double h, WalkDirection dir) {
  const WalkGrid grid({a, b, h, dir});
  ASSERT_TRUE(grid.made()) << a << " to " << b << " by " << h;
  std::vector<double> piece(1000);
  std::uint64_t k = 0;
  std::size_t used = 0, have = 0;
  auto check = [&](double x) {
    if (used == have) {
      have = std::size_t(std::min<std::uint64_t>(piece.size(), grid.size() - std::min(grid.size(), k)));
      ASSERT_GT(have, 0u) << "the grid ends before the loop at " << x;
      grid.fill(k, piece.data(), have);
      used = 0;
    }
    ASSERT_EQ(bits(piece[used]), bits(x)) << "point " << k << " of " << a << " to " << b << " by " << h;
    if (k % 997 == 0) {
      ASSERT_EQ(bits(grid.at(k)), bits(x)) << "point " << k;
    }
    ++used;
    ++k;
  };
  const double step = dir == WalkDirection::up ? h : -h;
  for (double x = a; dir == WalkDirection::up ? x <= b : x >= b; x = x + step) {
    check(x);
    if (::testing::Test::HasFatalFailure()) return;
  }
  ASSERT_EQ(grid.size(), k) << a << " to " << b << " by " << h;
}

TEST(WalkGrid, PointsByIndexAreTheLoops) {
  std::mt19937_64 random(2929);
  std::uniform_real_distribution<double> unit(0, 1);
  const double zeros[] = {0.0, -0.0, kTiny, -kTiny, kSubnormal, -kSubnormal};
  for (int trial = 0; trial < 300; ++trial) {
    const double scale = std::pow(10.0, -9 + 15 * unit(random));
    double start = (unit(random) < 0.5 ? -1 : 1) * scale * unit(random);
    if (trial % 10 < 3) start = zeros[trial / 10 % std::size(zeros)];
    const double step = std::pow(10.0, -9 + 8 * unit(random));
    const double length = step * 40000 * unit(random);
    const WalkDirection dir = trial % 2 ? WalkDirection::up : WalkDirection::down;
    if (!WalkGrid({start, start, step, dir}).made()) continue;
    expectGridIsTheLoop(start, dir == WalkDirection::up ? start + length : start - length, step, dir);
  }
  // The plotter's step over binade edges, zero and the halfway binade [2^-19, 2^-18).
  expectGridIsTheLoop(-3, 3, 1e-6, WalkDirection::up);
  expectGridIsTheLoop(0x1p29 - 10, 0x1p29 + 10, 1e-6, WalkDirection::up);
  expectGridIsTheLoop(-1e-3, 1e-3, 1e-6, WalkDirection::down);
  expectGridIsTheLoop(-1 - 1e-12, -1 + 1e-12, 0x1.8p-52, WalkDirection::up);
}

// Where the walk would go point by point, no grid is made.
TEST(WalkGrid, NotMadeWhereTheStepIsBelowTheSpacing) {
  EXPECT_FALSE(WalkGrid({0x1p52, 0x1p52 + 10, 0.5, WalkDirection::up}).made());
  EXPECT_FALSE(WalkGrid({0, 1, std::numeric_limits<double>::infinity(), WalkDirection::up}).made());
}
