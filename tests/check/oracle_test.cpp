// The references against an oracle that shares none of their code: closed forms in
// Boost.Multiprecision's 50-digit floats (oracle.h), over points and ranges drawn with a
// fixed seed from the kinds of input that once misled the check (huge arguments, values
// beyond the double's range, fractional powers of |x|, points a few units in the last place
// from corners and poles, limits next to poles, singular ends, oscillation). Each reference
// must hold the truth in its enclosure, and its digits must be the truth correctly rounded
// to the digits shown; none only where there is none.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "proven/roots.h"
#include "tests/check/oracle.h"

namespace {

using oracle::Truth;

TEST(Oracle, ReferencesHoldTheTruthToTheirDigits) {
  oracle::sweep(3, 34, [](const std::string& what, const std::string& miss) { EXPECT_EQ(miss, "") << what; });
}

// Kinds without an elementary antiderivative: Si(1), and sin 1 - Ci(1) for sin(1/x), whose
// sliver next to 0 is bounded by the function's bound (a reference not trusted, but true).
TEST(Oracle, SpecialValues) {
  EXPECT_EQ(oracle::mismatch(check::integralReference(oracle::read("sin(x)/x", Syntax::standard), 0, 1, false).ref,
                             Truth("0.94608307036718301494135331382317965781233795473811")),
            "");
  EXPECT_EQ(oracle::mismatch(check::integralReference("sin(^_1(", 0, 1, false).ref,
                             sin(Truth(1)) - Truth("0.33740392290096813466264620388915076")),  // Ci(1)
            "");
}

// The roots of the equation solvers: each part of each certified root holds the truth,
// printed as its correctly rounded digits, for coefficients drawn over many orders of
// magnitude (the cubic from chosen roots, the truth then known exactly).
TEST(Oracle, RootsHoldTheTruthToTheirDigits) {
  std::mt19937 draw(343);
  std::uniform_int_distribution<int> exponent(-100, 100);
  std::uniform_int_distribution<int> mantissa(-999, 999);
  for (int i = 0; i < 40; ++i) {
    // (x - r1)(x - r2)(x - r3) with roots exact in doubles and products exact in doubles:
    // small whole mantissas times powers of 2.
    double r[3];
    for (double& x : r) x = std::ldexp(double(mantissa(draw)), exponent(draw) / 8);
    const double b = -(r[0] + r[1] + r[2]), c = r[0] * r[1] + r[0] * r[2] + r[1] * r[2], d = -r[0] * r[1] * r[2];
    // Only where the coefficients are exact (the sums round otherwise).
    if (Truth(b) != -(Truth(r[0]) + r[1] + r[2]) || Truth(c) != Truth(r[0]) * r[1] + Truth(r[0]) * r[2] + Truth(r[1]) * r[2] ||
        Truth(d) != -Truth(r[0]) * r[1] * r[2])
      continue;
    const auto roots = proven::polynomialRoots({1, b, c, d});
    ASSERT_TRUE(roots) << r[0] << " " << r[1] << " " << r[2];
    std::vector<double> want(r, r + 3);
    std::sort(want.begin(), want.end());
    ASSERT_EQ(roots->size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
      const std::string what = "root " + std::to_string(k) + " of (x - " + std::to_string(want[0]) + ")(x - " +
                               std::to_string(want[1]) + ")(x - " + std::to_string(want[2]) + ")";
      EXPECT_TRUE((*roots)[k].real()) << what;
      EXPECT_EQ(oracle::mismatch(check::Reference::of((*roots)[k].re, ""), Truth(want[k])), "") << what;
    }
  }
}

}  // namespace
