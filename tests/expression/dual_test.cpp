// The derivative by dual numbers through the one reading of a function, in both syntaxes:
// against the derivatives worked out by hand, with the value the module's own bit for bit,
// and no derivative where there is none.
#include "expression/dual.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "expression/function.h"

namespace {

Function read(const char* text, Syntax syntax) {
  std::string error;
  std::optional<Function> f = Function::read(text, syntax, error);
  EXPECT_TRUE(f) << text << ": " << error;
  return std::move(*f);
}

dual::Dual at(const Function& f, double x) { return f(dual::Dual::variable(x)); }

TEST(Dual, DerivativesOfEveryWordAndOperator) {
  struct Case {
    const char* text;
    Syntax syntax;
    double x;
    double derivative;  // worked out by hand
  };
  const double x0 = 0.7, s = std::sin(x0), c = std::cos(x0);
  const Case cases[] = {
      {"sin(", Syntax::words, x0, c},
      {"cos(", Syntax::words, x0, -s},
      {"tan(", Syntax::words, x0, 1 / (c * c)},
      {"csc(", Syntax::words, x0, -c / (s * s)},
      {"sec(", Syntax::words, x0, s / (c * c)},
      {"cot(", Syntax::words, x0, -1 / (s * s)},
      {"e^(", Syntax::words, x0, std::exp(x0)},
      {"^3(", Syntax::words, x0, 3 * x0 * x0},
      {"^_2(", Syntax::words, x0, -2 / (x0 * x0 * x0)},
      {"log(", Syntax::words, x0, 1 / x0},
      {"mod(", Syntax::words, -x0, -1},
      {"sr(", Syntax::words, x0, 0.5 / std::sqrt(x0)},
      {"7", Syntax::words, x0, 0},
      {"^2(-4*^1(+4", Syntax::words, 3, 2},
      {"sin(^2(/^1(", Syntax::words, x0, (2 * x0 * std::cos(x0 * x0) * x0 - std::sin(x0 * x0)) / (x0 * x0)},
      {"x^2 - 4x + 4", Syntax::standard, 3, 2},
      {"2^x", Syntax::standard, 1.5, std::pow(2, 1.5) * std::log(2.0)},
      {"x^0.5", Syntax::standard, 4, 0.25},
      {"x^x", Syntax::standard, 2, 4 * (std::log(2.0) + 1)},
      {"sqrt(1 - x^2)", Syntax::standard, 0.6, -0.6 / 0.8},
      // The functions of the usual notation alone.
      {"asin(x)", Syntax::standard, 0.6, 1 / 0.8},
      {"acos(x)", Syntax::standard, 0.6, -1 / 0.8},
      {"atan(x)", Syntax::standard, 2, 0.2},
      {"sinh(x)", Syntax::standard, 1.5, std::cosh(1.5)},
      {"cosh(x)", Syntax::standard, -1.5, std::sinh(-1.5)},
      {"tanh(x)", Syntax::standard, -0.5, 1 / (std::cosh(0.5) * std::cosh(0.5))},
      {"asinh(x)", Syntax::standard, -0.75, 0.8},
      {"acosh(x)", Syntax::standard, 1.25, 1 / 0.75},
      {"atanh(x)", Syntax::standard, 0.6, 1 / 0.64},
      {"log10(x)", Syntax::standard, 4, 1 / (4 * std::log(10.0))},
      {"log2(x)", Syntax::standard, 4, 1 / (4 * std::log(2.0))},
      {"atan(x^2)", Syntax::standard, 1, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    const Function f = read(k.text, k.syntax);
    const dual::Dual d = at(f, k.x);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(d.v), std::bit_cast<std::uint64_t>(f.value(k.x)))
        << "the value is the module's own";
    EXPECT_NEAR(d.d, k.derivative, 1e-12 * std::max(1.0, std::fabs(k.derivative)));
  }
}

// Where the derivative does not exist it is not a finite number: the corner of mod( (also
// inside other words), the vertical tangent of sr( at 0; a corner met with zero speed is
// smooth (mod(^2( at 0 has the derivative 0).
TEST(Dual, NoDerivativeAtACornerOrAVerticalTangent) {
  EXPECT_TRUE(std::isnan(at(Function::ofWords("mod("), 0).d));
  EXPECT_TRUE(std::isnan(at(Function::ofWords("sin(mod("), 0).d));
  EXPECT_FALSE(std::isfinite(at(Function::ofWords("sr("), 0).d));
  EXPECT_EQ(at(Function::ofWords("mod(^2("), 0).d, 0);
  EXPECT_EQ(at(Function::ofWords("mod("), 0.5).d, 1);
}

}  // namespace
