// The proven numbers: certified roots of the solvers' polynomials on ill-conditioned,
// repeated, complex and far-apart roots (the decimals and the references against a
// 50-digit oracle are in tests/check/oracle_test.cpp and lines_test.cpp).
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "proven/roots.h"

namespace {

using C = std::complex<double>;

// Within 4 units in the last place of each part of the exact root.
void expectRoot(const proven::Root& got, C want, const std::string& what) {
  const double ulp = std::numeric_limits<double>::epsilon() * std::abs(want);
  EXPECT_LE(std::fabs(got.reDouble() - want.real()), 4 * ulp) << what << ": " << got.reDouble() << " for " << want;
  EXPECT_LE(std::fabs(got.imDouble() - want.imag()), 4 * ulp) << what << ": " << got.imDouble() << " for " << want;
  EXPECT_EQ(got.real(), want.imag() == 0) << what;
}

TEST(PolynomialRoots, IllConditionedRepeatedComplexAndFarApart) {
  const double r3 = std::sqrt(3.0);
  struct Case {
    std::vector<double> k;
    std::vector<C> want;
  };
  const Case cases[] = {
      {{1, -3, 2}, {1, 2}},
      {{1, -1e8, 1}, {1.0000000000000001e-08, 99999999.999999985}},  // the small root loses every digit in the formula
      {{1, 2, 1}, {-1, -1}},
      {{1, 2, 5}, {C(-1, 2), C(-1, -2)}},
      {{-1, 2, -5}, {C(1, 2), C(1, -2)}},
      {{1, 0, 1}, {C(0, 1), C(0, -1)}},
      {{1, -6, 11, -6}, {1, 2, 3}},
      {{1, 0, -1e-10, 0}, {-std::sqrt(1e-10), 0, std::sqrt(1e-10)}},
      {{1, -3, 3, -1}, {1, 1, 1}},  // a triple root
      {{1, 0, -3, 2}, {-2, 1, 1}},  // a double root
      {{-1, 0, 7, -6}, {-3, 1, 2}},
      {{1, 0, 0, -8}, {2, C(-1, r3), C(-1, -r3)}},
      {{1e-300, 1, 1, 1}, {-1e300, C(-0.5, r3 / 2), C(-0.5, -r3 / 2)}},  // sizes far apart
      {{1, 1e300, 1e-300, 1e300}, {-1e300, C(5e-301, 1), C(5e-301, -1)}},
      {{1, 1, 1e160, 1}, {-1e-160, C(-0.5, 1e80), C(-0.5, -1e80)}},
      {{4, 1e200, -5.28578, -2}, {-2.4999999999999999e+199, -1.4142135623730951e-100, 1.4142135623730951e-100}},
      {{1e200, 1e200, 1e200, 1e200}, {-1, C(0, 1), C(0, -1)}},
      {{1, -1, 0}, {0, 1}},        // a root 0 divided out leaves a linear factor
      {{1, 2, 0, 0}, {-2, 0, 0}},  // and a double root 0
      {{-3, 0, 0, 0}, {0, 0, 0}},
      {{1, 0, 1, 1},
       {-0.68232780382801932737, C(0.34116390191400966368, 1.1615413999972519943),
        C(0.34116390191400966368, -1.1615413999972519943)}},
  };
  for (const Case& c : cases) {
    const auto got = proven::polynomialRoots(c.k);
    std::ostringstream what;
    for (double v : c.k) what << v << " ";
    ASSERT_TRUE(got) << what.str();
    ASSERT_EQ(got->size(), c.want.size()) << what.str();
    for (std::size_t i = 0; i < got->size(); ++i) expectRoot((*got)[i], c.want[i], what.str());
  }
  EXPECT_FALSE(proven::polynomialRoots({1, NAN, 1}));
  // The real roots as the cubic solver takes them, with multiplicity.
  EXPECT_EQ(*proven::realRoots(1, 0, -3, 2), (std::vector<double>{-2, 1, 1}));
  EXPECT_EQ(*proven::realRoots(1, 0, 1, 1), (std::vector<double>{-0.68232780382801933}));
}

}  // namespace
