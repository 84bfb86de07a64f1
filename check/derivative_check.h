// The differentiator's check: the derivative in ball arithmetic of the function as the
// language reads it, at the exact point the tool read; the tool's own arithmetic redone;
// the errors its steps predict; and, from these, the lines of calcpad --check and the one
// line that says on standard error, unasked, when the printed answer is wrong.
#pragma once

#include <string>
#include <vector>

#include "check/model.h"
#include "expression/function.h"

namespace check {

// The derivative of the text at x: a value (its enclosure), none (a corner, a pole, a point
// outside the domain or on its edge, an infinite slope, each proven), or unknown.
struct DerivativeReference {
  Reference ref;
  double f = 0, second = 0, third = 0;  // f(x), f''(x), f'''(x) in doubles where they exist (figures)
  bool atPoint = true;  // found by the rules of calculus at the point itself
};
DerivativeReference derivativeReference(const Function& f, double x);

// The differentiator's own arithmetic at x: the domain test, the four values, the quotients,
// the test and the snap, and the steps x + h and x - h as the doubles take them.
struct DerivativeSteps {
  bool refused = false;  // the domain test failed
  double above = 0, at = 0, below = 0;
  double rhd = 0, lhd = 0, average = 0, printed = 0;
  bool differentiable = false;  // the test |rhd - lhd| < 0.001 passed
  double up = 0, down = 0;      // (x + h) - x and x - (x - h)
};
DerivativeSteps derivativeSteps(const Function& f, double x);

// All that the check finds for one dialogue.
struct DerivativeModel {
  double x = 0;
  DerivativeReference reference;
  DerivativeSteps steps;
  // The verdict: is the tool's answer (a refusal, "not differentiable", or its number)
  // proven wrong, and what the check then says is true.
  bool wrong = false;
  // Why the tool answered as it did, where the check can tell: the first prediction that
  // accounts for the gap (or the test's value), or a reason that is not a figure.
  std::vector<Prediction> predictions;
  std::optional<Prediction> cause;
  std::string reason;  // a cause in words that no figure measures ("a pole of ^_1( at x = 0 ...")
};
DerivativeModel derivativeModel(const Function& f, double x);

// The lines of calcpad --check, and the line on standard error where the answer is wrong.
Lines derivativeLines(const DerivativeModel& m);
Alarm derivativeAlarm(const DerivativeModel& m);

inline Lines checkDerivative(const Function& f, double x) { return derivativeLines(derivativeModel(f, x)); }

// The same for a text of the function language.
inline DerivativeReference derivativeReference(const char* text, double x) {
  return derivativeReference(Function::ofWords(text), x);
}
inline Lines checkDerivative(const char* text, double x) { return checkDerivative(Function::ofWords(text), x); }

}  // namespace check
