// The integrator's check: the integral (or the area) by adaptive quadrature, split where the
// function loses smoothness, with divergent integrals told apart from convergent ones, and
// why the tool's fixed-step sum differs.
#pragma once

#include <optional>
#include <string>

#include "calculator/results.h"
#include "check/format.h"

namespace check {

// The check's work has a limit that does not depend on the machine (check/budget.h): where
// the limit cut the work short, the reference is rough, and its error is then bounded by
// what the values met allow, not by the rules' own estimate.
struct IntegralReference {
  std::optional<double> value;          // none: the integral does not exist
  double error = 0;                     // the error estimate (a bound where the work limit was reached)
  std::string why;                      // when there is no value
  std::string method;                   // the rules used, in words
  int pieces = 0;                       // the pieces the range was split into
  bool exhausted = false;               // the work limit ended the refinement
  double unfinishedWidth = 0;           // the width of the range where it did
  bool searchIncomplete = false;        // not every break point was located
  bool unlocatedMayBeSingular = false;  // and those left may be poles or edges of the domain

  // Within a relative 1e-12 of the true value, or an absolute 1e-12 near 0, as far as the
  // check can tell.
  bool trusted() const;
};

// The integral of the text over [ll, ul] (negated when ul < ll), or with area set the
// integral of its absolute value over the range, whichever way it is given.
IntegralReference integralReference(const char* text, double ll, double ul, bool area);

// The check lines for an integrator's dialogue that read all its answers: the choice, 0
// (integral) or 1 (area), the text, the limits, and what the tool printed (its value or
// its refusal).
Lines checkIntegral(const IntegratorResult& dialogue);

}  // namespace check
