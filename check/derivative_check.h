// The differentiator's check: the derivative by automatic differentiation of the function
// as the language reads it, and why the tool's answer differs from it.
#pragma once

#include <optional>

#include "check/format.h"
#include "expression/function.h"

namespace check {

// The derivative of the text at x, exact but for rounding, with its smoothness: none when
// the function has no derivative there (a corner, a pole, a point outside the domain or on
// its edge, an infinite slope); `why` then says which.
struct DerivativeReference {
  std::optional<double> value;
  double f = 0, second = 0, third = 0;  // f(x), f''(x), f'''(x) where they exist
  std::string why;                      // when there is no value
};
DerivativeReference derivativeReference(const Function& f, double x);

// The check lines for the differentiator's dialogue with this text and point. The tool's
// own arithmetic (the domain test, the two quotients, the snap) is redone to explain it.
Lines checkDerivative(const Function& f, double x);

// The same for a text of the function language.
inline DerivativeReference derivativeReference(const char* text, double x) {
  return derivativeReference(Function::ofWords(text), x);
}
inline Lines checkDerivative(const char* text, double x) {
  return checkDerivative(Function::ofWords(text), x);
}

}  // namespace check
