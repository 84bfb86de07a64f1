// The differentiator: whether a typed function is differentiable at a typed point, and
// the derivative there, from one right-hand and one left-hand difference quotient.
#include <cmath>
#include <iostream>
#include <optional>

#include "calculator/tools.h"
#include "console/answers.h"
#include "console/snap.h"
#include "expression/expression.h"

// Fills r as the dialogue advances, so an early return still carries whatever had been read by
// then; ending is set here only for a refused point or a completed answer.
DifferentiatorResult derivative() {
  DifferentiatorResult r;
  std::cout << "ENTER THE FUNCTION: ";
  const std::optional<Function> func = readFunction(std::cin, std::cout);
  if (!func) return r;
  r.function = func->text();
  r.syntax = func->syntax();
  const double h = 1e-05;
  double val;
  std::cout << "Enter the point at which derivative is to be computed: ";
  if (!readNumber(std::cin, std::cout, val, "the point")) return r;
  r.point = val;
  std::cout << "\n";

  if (!func->validNested(val)) {
    std::cout << "Bad input.Point not in domain. ";
    r.ending = Ending::refused;
    return r;
  }
  const double above = func->value(val + h);
  const double at = func->value(val);
  const double rhd = (above - at) / h;
  const double at2 = func->value(val);
  const double below = func->value(val - h);
  const double lhd = (at2 - below) / h;

  r.ending = Ending::answered;
  r.rhd = rhd;
  r.lhd = lhd;
  // For a smooth function the two quotients differ by about h times the second derivative: x^2 at
  // 3 gives about 6.00001 and 5.99999, 2e-5 apart, which passes. A NaN in either quotient makes
  // the comparison false and leads to the other branch.
  r.differentiable = std::fabs(rhd - lhd) < 0.001;
  if (r.differentiable) {
    // Averaging cancels the opposite first-order errors of the two sides, giving about 6 in that
    // example.
    r.derivative = snapToInteger((rhd + lhd) / 2);
    std::cout << "Funct1ion is differentiable at " << val << "\n";
    std::cout << "Value of the derivative is: " << r.derivative;
  } else {
    std::cout << "Funct1ion is not differentiable at " << val;
  }
  return r;
}
