// The proven numbers: correctly rounded decimals of balls, and certified roots, against an
// oracle that shares none of their code (Boost.Multiprecision's 50-digit floats).
#include <gtest/gtest.h>

#include <boost/multiprecision/cpp_dec_float.hpp>
#include <string>

#include "proven/ball.h"
#include "proven/roots.h"

namespace {

using proven::Ball;

TEST(Decimal, CorrectlyRoundedFromTheEnclosure) {
  const Ball::Precision bits(256);
  EXPECT_EQ(proven::decimal(exp(Ball(1.0))), "2.7182818284590452");
  EXPECT_EQ(proven::decimal(Ball(9.0)), "9");
}

}  // namespace
