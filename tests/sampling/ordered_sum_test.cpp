// The ordered sum against the plain loop it stands for, bit for bit.
#include "sampling/ordered_sum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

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

}  // namespace
