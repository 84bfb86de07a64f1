// A tool's result as its dialogue returns it, made directly, for checking it without running
// the dialogue. Header only: the benchmarks use it too.
#pragma once

#include <utility>
#include <vector>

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

// The differentiator's that printed its verdict at `point`: the derivative where
// differentiable, the two difference quotients in any case.
inline DifferentiatorResult answeredDerivative(const char* text, double point, bool differentiable,
                                               double derivative, double rhd, double lhd) {
  DifferentiatorResult r;
  r.ending = Ending::answered;
  r.function = text;
  r.point = point;
  r.differentiable = differentiable;
  r.derivative = derivative;
  r.rhd = rhd;
  r.lhd = lhd;
  return r;
}

// The quadratic solver's that printed its roots (or a complex pair's real and imaginary parts).
inline QuadraticResult answeredQuadratic(double a, double b, double c, QuadraticResult::Kind kind, double root1,
                                         double root2) {
  QuadraticResult r;
  r.ending = Ending::answered;
  r.a = a;
  r.b = b;
  r.c = c;
  r.kind = kind;
  r.root1 = root1;
  r.root2 = root2;
  return r;
}

// The cubic solver's that printed its roots.
inline CubicResult answeredCubic(double a, double b, double c, double d, CubicResult::Kind kind,
                                 std::vector<double> roots) {
  CubicResult r;
  r.ending = Ending::answered;
  r.a = a;
  r.b = b;
  r.c = c;
  r.d = d;
  r.kind = kind;
  r.roots = std::move(roots);
  return r;
}
