// The differentiator's check: the derivative in ball arithmetic of the function as the
// language reads it, at the exact point the tool read, and why the tool's answer differs.
#pragma once

#include <optional>
#include <string>

#include "check/format.h"
#include "expression/function.h"

namespace check {

// The derivative of the text at x, proven: `shown` holds the digits the enclosure is sure
// of, `value` the double nearest to it. None when the function has no derivative there (a
// corner, a pole, a point outside the domain or on its edge, an infinite slope), or when
// the check cannot decide (`undecided`); `why` then says which.
struct DerivativeReference {
  std::optional<double> value;
  std::string shown;                    // as printed: "none" without a value
  double f = 0, second = 0, third = 0;  // f(x), f''(x), f'''(x) where they exist (figures only)
  std::string why;                      // when there is no value
  bool undecided = false;
  bool oneSided = false;  // the value is the common limit of the slopes from either side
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
