// A tool's result as its dialogue returns it, made directly, for checking it without running
// the dialogue. Header only: the benchmarks use it too.
#pragma once

#include "console/results.h"

// The integrator's dialogue that read all its answers (choice 0, the integral, or 1, the
// area) and printed `value`.
inline IntegratorResult answeredIntegral(const char* text, int choice, double ll, double ul, double value) {
  IntegratorResult r;
  r.ending = Ending::answered;
  r.choice = choice;
  r.function = text;
  r.lower = ll;
  r.upper = ul;
  r.value = value;
  return r;
}
