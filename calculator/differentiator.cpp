// The differentiator: whether a typed function is differentiable at a typed point, and
// the derivative there, from one right-hand and one left-hand difference quotient.
#include <cmath>
#include <iostream>

#include "calculator/tools.h"
#include "expression/console.h"
#include "expression/expression.h"

void derivative() {
  char func[kFunctionTextSize];
  std::cout << "ENTER THE FUNCTION: ";
  if (!readFunctionText(std::cin, std::cout, func)) return;
  const double h = 1e-05;
  double val;
  std::cout << "Enter the point at which derivative is to be computed: ";
  if (!readNumber(std::cin, std::cout, val, "the point")) return;
  std::cout << "\n";

  if (!validate2(func, val)) {
    std::cout << "Bad input.Point not in domain. ";
    return;
  }
  const double above = composite2(func, val + h);
  const double at = composite2(func, val);
  const double rhd = (above - at) / h;
  const double at2 = composite2(func, val);
  const double below = composite2(func, val - h);
  const double lhd = (at2 - below) / h;

  if (std::fabs(rhd - lhd) < 0.001) {
    double der = (rhd + lhd) / 2;
    // Within 0.01 of an integer the derivative prints as that integer. Beyond 32-bit
    // integers (and for values that are not finite) it prints as it is.
    if (std::fabs(der) < 2147483648.0) {
      const int a = static_cast<int>(der);
      const double d1 = der - a;
      const double d2 = std::fabs(d1);
      if (d2 > 0.99) der = d1 > 0 ? a + 1.0 : a - 1.0;
      if (d2 < 0.01) der = a;
    }
    std::cout << "Funct1ion is differentiable at " << val << "\n";
    std::cout << "Value of the derivative is: " << der;
  } else {
    std::cout << "Funct1ion is not differentiable at " << val;
  }
}
