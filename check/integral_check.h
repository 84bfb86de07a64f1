// The integrator's check: the integral (or the area) by adaptive quadrature, split where the
// function loses smoothness, with divergent integrals told apart from convergent ones, and
// why the tool's fixed-step sum differs.
#pragma once

#include <optional>
#include <string>

#include "console/results.h"
#include "check/format.h"
#include "expression/function.h"

namespace check {

// The integral in ball arithmetic: its error is a proven bound, but for the tails next to an
// integrable singular end, bounded from the singularity's order. The check's work has a
// limit that does not depend on the machine (check/budget.h): where the limit cut the work
// short, the bound is wide.
struct IntegralReference {
  std::optional<double> value;          // none: the integral does not exist, or undecided
  std::string shown;                    // the digits the enclosure is sure of
  double error = 0;                     // a bound of the error (the enclosure's radius)
  std::string why;                      // when there is no value
  bool undecided = false;               // the check cannot tell whether the integral exists
  std::string method;                   // the rules used, in words
  int pieces = 0;                       // the pieces the range was split into
  bool exhausted = false;               // the work limit ended the refinement
  bool searchIncomplete = false;        // not every break point was located
  bool unlocatedMayBeSingular = false;  // and those left may be poles or edges of the domain

  // Within a relative 1e-12 of the true value, or an absolute 1e-12 near 0, by the bound.
  bool trusted() const;
};

// The integral of the text over [ll, ul] (negated when ul < ll), or with area set the
// integral of its absolute value over the range, whichever way it is given.
IntegralReference integralReference(const Function& f, double ll, double ul, bool area);

// The check lines for an integrator's dialogue that read all its answers: the choice, 0
// (integral) or 1 (area), the text, the limits, and what the tool printed (its value or
// its refusal).
Lines checkIntegral(const IntegratorResult& dialogue);

// The integral of a text of the function language.
inline IntegralReference integralReference(const char* text, double ll, double ul, bool area) {
  return integralReference(Function::ofWords(text), ll, ul, area);
}

}  // namespace check
