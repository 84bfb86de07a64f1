// The ordered sum and the pieces summed ahead against the plain loop they stand for, bit
// for bit.
#include "sampling/ordered_sum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "sampling/walk.h"
#include "tests/support/bits.h"

namespace {

double plainLoop(double s, const std::vector<double>& v, double h, bool absolute) {
  for (double x : v) s = (absolute ? std::fabs(x) : x) * h + s;
  return s;
}

void expectSame(double s, const std::vector<double>& v, double h, bool absolute) {
  const double want = plainLoop(s, v, h, absolute);
  const double got = orderedSum(s, v.data(), v.size(), h, absolute);
  // Which of two NaNs an addition keeps is the machine's and the compiler's choice.
  if (std::isnan(want) && std::isnan(got)) return;
  EXPECT_EQ(bits(got), bits(want)) << "from " << s << " over " << v.size() << " values by " << h
                                   << (absolute ? " (absolute)" : "") << ": " << got
                                   << " where the loop gives " << want;
}

constexpr double kInf = std::numeric_limits<double>::infinity();

// Random values of random magnitudes and signs, from random starting sums, in lengths
// around the chunks the sum works in; some values are NaN or infinite, some exact
// multiples of a power of two (halfway terms), and some sums start on a binade's edge.
TEST(OrderedSum, SameBitsAsThePlainLoop) {
  std::mt19937_64 random(2026);
  std::uniform_real_distribution<double> unit(-1, 1);
  const double starts[] = {
      0.0, -0.0,  5e-324,     1e-300, 0.3,  -0.3,        0.25, 0.5, std::nextafter(0.5, 0.0),
      1.0, -1e-5, 123456.789, 1e300,  kInf, std::nan("")};
  for (int trial = 0; trial < 3000; ++trial) {
    const double scale = std::pow(10.0, -12 + 14 * (unit(random) + 1) / 2);  // 1e-12 .. 1e2
    const double h = trial % 3 == 0 ? 1.0 : trial % 3 == 1 ? 1e-7 : 0.1;
    const std::size_t n = random() % 1100;
    const bool signs = trial % 4 != 0;  // else all positive, so the sum crosses binades upward
    std::vector<double> v(n);
    for (double& x : v) {
      x = scale * (signs ? unit(random) : std::fabs(unit(random)));
      const unsigned pick = random() % 1000;
      if (pick == 0)
        x = std::nan("");
      else if (pick == 1)
        x = -kInf;
      else if (pick < 50)
        x = std::ldexp(double(random() % 64), -40 - int(random() % 30));  // few bits
    }
    double s = starts[trial % std::size(starts)];
    if (trial % 5 == 0) s = scale * 1000 * unit(random);
    expectSame(s, v, h, trial % 2 == 0);
  }
}

TEST(OrderedSum, HalfwayTermsAndBinadeEdges) {
  // Near 0.3 the spacing is 2^-54: a term of 1.5 spacings is halfway, and rounds to even.
  expectSame(0.3, std::vector<double>(600, 0x1.8p-54), 1.0, false);
  expectSame(-0.3, std::vector<double>(600, 0x1.8p-54), 1.0, true);
  // Sums that end exactly on an edge, cross it upward, and come back down across it.
  std::vector<double> up(1000, 0x1p-40), down(1000, -0x1p-40);
  expectSame(0.5 - 500 * 0x1p-40, up, 1.0, false);
  expectSame(0.5 - 0x1p-40, up, 1.0, false);
  expectSame(0.5 + 0x1p-40, down, 1.0, false);
  expectSame(-0.5 + 0x1p-40, down, 1.0, false);
  // From zero the sum grows through binade after binade.
  std::vector<double> ramp(3000);
  for (std::size_t k = 0; k < ramp.size(); ++k) ramp[k] = std::sin(double(k) * 1e-3);
  expectSame(0.0, ramp, 1e-7, false);
  expectSame(-0.0, ramp, 1e-7, true);
}

// A piece summed ahead for the binade of `guess`, added to `s`: either settled, and then the
// plain loop's bits, or not settled and `s` left as it was. Returns whether it was settled.
bool settleOrLeave(double s, const std::vector<double>& v, double h, bool absolute, double guess) {
  const PieceSum piece = sumAhead(guess, v.data(), v.size(), h, absolute);
  double got = s;
  const bool settled = addAhead(got, piece);
  if (!settled) {
    EXPECT_EQ(bits(got), bits(s)) << "an unsettled piece changed the sum " << s;
    return false;
  }
  const double want = plainLoop(s, v, h, absolute);
  EXPECT_EQ(bits(got), bits(want)) << "from " << s << " over " << v.size() << " values by " << h
                                   << (absolute ? " (absolute)" : "") << ", guessed " << guess << ": " << got
                                   << " where the loop gives " << want;
  return true;
}

// Random pieces from random sums, guessed right, a binade off, far off and not at all:
// whatever the guess, a settled piece has the loop's bits; a right guess for a sum well
// inside its binade settles most pieces.
TEST(PieceSum, SettledPiecesHaveThePlainLoopsBits) {
  std::mt19937_64 random(35);
  std::uniform_real_distribution<double> unit(-1, 1);
  int rightGuesses = 0, settledRight = 0;
  for (int trial = 0; trial < 4000; ++trial) {
    const double scale = std::pow(10.0, -8 + 12 * (unit(random) + 1) / 2);  // 1e-8 .. 1e4
    const double h = trial % 3 == 0 ? 1e-7 : trial % 3 == 1 ? 1.0 : 0x1p-20;
    const std::size_t n = random() % (kWalkPiece + 1);
    std::vector<double> v(n);
    const bool signs = trial % 4 != 0;
    for (double& x : v) {
      x = scale * (signs ? unit(random) : std::fabs(unit(random)));
      if (random() % 500 == 0) x = std::ldexp(double(random() % 64), -30 - int(random() % 20));  // few bits
    }
    double s = scale * h * double(n) * 50 * unit(random);
    if (trial % 7 == 0) s = std::ldexp(1.0, int(random() % 40) - 20) * (trial % 2 ? 1 : -1);  // on an edge
    if (trial % 11 == 0) s = std::nextafter(s, 0.0);
    const bool absolute = trial % 2 == 0;
    const double guesses[] = {s, 2 * s, s / 2, s * 1e6, 0.0, std::nan("")};
    for (double g : guesses) {
      const bool settled = settleOrLeave(s, v, h, absolute, g);
      if (g == s && trial % 7 != 0 && trial % 11 != 0 && n > 0) {
        ++rightGuesses;
        settledRight += settled;
      }
    }
  }
  EXPECT_GT(settledRight, rightGuesses * 3 / 4) << "of " << rightGuesses << " right guesses";
}

// The edges of the binade [1, 2), and of [-2, -1), with terms of whole spacings: a piece is
// settled where no partial sum can leave the binade's inside (one spacing from each edge),
// by the bounds of its partial sums (its length times its largest and least term), and
// left to the loop where one could; terms
// halfway between two spacings (which round to even, as the sum's last bit decides) are
// never settled. Each piece once, and among copies of its terms each followed by its
// opposite (the bounds grow; the vector part of the sum meets them too).
TEST(PieceSum, BinadeEdgesAndHalfwayTerms) {
  const double u = 0x1p-52;  // the spacing of [1, 2)
  struct Case {
    double s;
    std::vector<double> terms;
    bool once, amongCopies;
  } cases[] = {
      {2 - 4 * u, {u, u, u}, true, false},      // up to 2 - u, the last inside
      {2 - 4 * u, {u, u, u, u}, false, false},  // would reach 2
      {1 + 3 * u, {-u, -u}, true, false},       // down to 1 + u
      {1 + 3 * u, {-u, -u, -u}, false, false},  // would reach 1
      {1 + 2 * u, {u, -u, -u}, false, false},   // stays inside, but the bound says it might not
      // Past an edge the spacing differs: 1 - 0.4 u rounds to 1 - u / 2, 2 + 0.6 u to 2.
      {1 + u, {-1.4 * u}, false, false},
      {2 - u, {1.6 * u}, false, false},
      {-2 + 4 * u, {-u, -u, -u}, true, false},  // below zero: the magnitude up to 2 - u
      {-2 + 4 * u, {-u, -u, -u, -u}, false, false},
      {-1 - 3 * u, {u, u}, true, false},
      {-1 - 3 * u, {u, u, u}, false, false},
      {1.5, {0.5 * u}, false, false},  // halfway: 1.5 is even, 1.5 + u odd
      {1.5 + u, {0.5 * u}, false, false},
      {1.5, {-0.5 * u}, false, false},
      {-1.5, {0.5 * u}, false, false},
      {1.5, {0.25 * u, 0.75 * u, 1.25 * u}, true, true},  // near halfway, not on it
      {1.25, {0.25, 0.1}, false, false},                  // a term of a quarter of the binade or more
      {1.25, {0.2, 0.1}, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(settleOrLeave(c.s, c.terms, 1.0, false, c.s), c.once) << "from " << c.s << ", once";
    std::vector<double> v;
    for (int k = 0; k < 8; ++k)
      for (double t : c.terms) v.push_back(t), v.push_back(-t);
    v.insert(v.end(), c.terms.begin(), c.terms.end());
    EXPECT_EQ(settleOrLeave(c.s, v, 1.0, false, c.s), c.amongCopies) << "from " << c.s << ", among copies";
  }
}

// Sums that are NaN or infinite stay as they are while every term is finite, and are left to
// the loop when a term is not; a NaN or infinite term in a finite sum is never settled, nor
// is a sum that crosses zero.
TEST(PieceSum, NotFiniteSumsAndTermsAndZeroCrossings) {
  const std::vector<double> finite(100, 0.5), withNan = {1, std::nan(""), 2}, withInf = {1, -kInf, 2};
  for (double s : {std::nan(""), -std::nan(""), kInf, -kInf}) {
    for (double guess : {s, 1.0, 0.0}) {
      EXPECT_TRUE(settleOrLeave(s, finite, 1e-7, false, guess)) << s << " guessed " << guess;
      EXPECT_FALSE(settleOrLeave(s, withNan, 1e-7, false, guess)) << s << " guessed " << guess;
    }
  }
  EXPECT_FALSE(settleOrLeave(kInf, withInf, 1.0, false, kInf));  // inf - inf: NaN
  for (double s : {1.0, -3.0, 1e-300}) {
    EXPECT_FALSE(settleOrLeave(s, withNan, 1e-7, false, s));
    EXPECT_FALSE(settleOrLeave(s, withInf, 1e-7, false, s));
  }
  // From just above zero down through it, and from zero itself.
  EXPECT_FALSE(settleOrLeave(1e-6, std::vector<double>(100, -1e-7), 1.0, false, 1e-6));
  EXPECT_FALSE(settleOrLeave(0.0, std::vector<double>(100, 1e-7), 1.0, false, 0.0));
  EXPECT_FALSE(settleOrLeave(-0.0, std::vector<double>(100, 1e-7), 1.0, false, 1e-5));
}

}  // namespace
