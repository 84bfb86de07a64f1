// The integrator's check: the integral (or the area) by adaptive quadrature, split where the
// function loses smoothness, with divergent integrals told apart from convergent ones, and
// why the tool's fixed-step sum differs.
#pragma once

#include <optional>
#include <string>

#include "check/format.h"

namespace check {

struct IntegralReference {
  std::optional<double> value;  // none: the integral does not exist
  double error = 0;             // the quadrature's error estimate
  std::string why;              // when there is no value
  std::string method;           // the rules used, in words
  int pieces = 0;               // the pieces the range was split into
};

// The integral of the text over [ll, ul] (negated when ul < ll), or with area set the
// integral of its absolute value over the range, whichever way it is given.
IntegralReference integralReference(const char* text, double ll, double ul, bool area);

// The check lines for the integrator's dialogue: choice 0 (integral) or 1 (area), the text,
// the limits, and the line the tool wrote (its result line or its refusal).
Lines checkIntegral(const char* text, int choice, double ll, double ul, const std::string& toolOutput);

}  // namespace check
