// The cubic equation solver: reads a, b, c and d of a x^3 + b x^2 + c x + d = 0 and prints
// its real roots, classified as one root, a repeated root and another, or three roots.
//
// The derivative's discriminant tells a monotone cubic from one with two extrema; the
// values at the extrema classify the roots. Each outer root is found by stepping from a
// start point until the sign changes, then bisecting until |p| <= 1e-8.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>
#include <utility>
#include <vector>

#include "calculator/tools.h"
#include "console/answers.h"
#include "proven/roots.h"

namespace {

constexpr double kTolerance = 1e-08;

// Unit steps taken before the steps start doubling. Past this many, a root is far away
// (or beyond 2^53, where adding 1 no longer moves a double): doubling the step keeps the
// direction, so the same root is bracketed, and reaches the end of the doubles within
// about a thousand more steps.
constexpr long kUnitSteps = 1000000;

// Written instead of the result line where the search cannot go on in double precision and
// the certified roots cannot be printed either: a real root lies beyond the largest double
// (5e-324 x^3 + x^2 has the root -2e323), or a coefficient is not a finite number.
constexpr const char* kBeyond = "ROOT NOT FOUND: A REAL ROOT LIES BEYOND THE RANGE OF DOUBLE PRECISION.";
constexpr const char* kNotFinite = "ROOT NOT FOUND: A COEFFICIENT IS NOT A FINITE NUMBER.";

bool differentSigns(double p, double q) { return (p <= 0 && q >= 0) || (p >= 0 && q <= 0); }

// Bisects [low, high], which holds a sign change. `highWhenPositive` says which end moves
// to a midpoint where p > 0. Stops at |p(mid)| <= 1e-8 or when the bracket cannot shrink
// any more, and gives the mid reached. Returns false when that point is not a root: its
// value is NaN, or it is neither within the tolerance nor beside a sign change of the
// bracket it ended in. An infinite value is a sign like any other: where p's terms
// overflow, the bracket still closes in on the point where the computed value changes sign.
bool bisect(double a, double b, double c, double d, double low, double high, bool highWhenPositive,
            double& root) {
  double mid = (high + low) / 2;
  while (std::fabs(eval(mid, a, b, c, d)) > kTolerance && mid != low && mid != high) {
    const double p = eval(mid, a, b, c, d);
    if (p > 0) {
      (highWhenPositive ? high : low) = mid;
    }
    if (p < 0) {
      (highWhenPositive ? low : high) = mid;
    }
    mid = (high + low) / 2;
  }
  root = mid;
  const double p = eval(mid, a, b, c, d);
  if (std::isnan(p)) {
    return false;
  }
  // differentSigns is false when either end is NaN.
  return std::fabs(p) <= kTolerance || differentSigns(eval(low, a, b, c, d), eval(high, a, b, c, d));
}

// findRoot's search; false when no root can be found in double precision.
bool searchRoot(double a, double b, double c, double d, double startPoint, double& root) {
  const double start = eval(startPoint, a, b, c, d);
  if (start == 0) {
    root = startPoint;
    return true;
  }
  double ct = 0;
  if (a > 0) {
    ct = start > 0 ? -1 : 1;
  } else {
    ct = start > 0 ? 1 : -1;
  }

  double i = startPoint;
  double step = ct;
  for (long n = 0;; ++n) {
    if (n >= kUnitSteps) {
      step += step;
    }
    const double next = i + step;
    if (!std::isfinite(next)) {
      return false;
    }
    const double here = eval(i, a, b, c, d);
    const double there = eval(next, a, b, c, d);
    if (std::isnan(here) || std::isnan(there)) {
      return false;
    }
    // A zero at the far end ends the search even when the near end is infinite.
    if (here * there <= 0 || there == 0) {
      break;
    }
    i = next;
  }
  const double next = i + step;
  if (eval(next, a, b, c, d) == 0) {
    root = next;
    return true;
  }
  const double low = i < next ? i : next;
  const double high = i < next ? next : i;
  // For a > 0 the polynomial rises across the bracket, otherwise it falls.
  return bisect(a, b, c, d, low, high, a > 0, root);
}

// Writes the result line of r, its kind and roots; returns r.
CubicResult writeResult(const CubicResult& r) {
  switch (r.kind) {
    case CubicResult::one:
      std::cout << "ONLY ONE REAL ROOT: " << r.roots[0];
      break;
    case CubicResult::repeated:
      std::cout << "TWO REAL ROOTS.ONE IS REPEATED ROOT.REPEATED ROOT: " << r.roots[0]
                << ".OTHER ROOT: " << r.roots[1];
      break;
    case CubicResult::three:
      std::cout << "THREE REAL ROOTS: " << r.roots[0] << "," << r.roots[1] << "," << r.roots[2];
      break;
    case CubicResult::notFound:
      std::cout << (std::isfinite(r.a) && std::isfinite(r.b) && std::isfinite(r.c) && std::isfinite(r.d) ? kBeyond
                                                                                                         : kNotFinite);
      break;
  }
  return r;
}

// The "ask, read, write a line break" step of the dialogue. A refusal follows that line
// break, so the console looks the same whichever answer was given.
bool ask(const char* prompt, double& value, const char* what) {
  std::cout << prompt;
  std::ostringstream refusal;
  const bool ok = readNumber(std::cin, refusal, value, what);
  std::cout << "\n" << refusal.str();
  return ok;
}

}  // namespace

double eval(double x, double a, double b, double c, double d) {
  return ((a * x) * x) * x + (b * x) * x + c * x + d;
}

// NaN when no root can be found in double precision.
double findRoot(double a, double b, double c, double d, double startPoint) {
  double root = 0;
  return searchRoot(a, b, c, d, startPoint, root) ? root : std::nan("");
}

// Where the search cannot go on in double precision (the polynomial's value became NaN, no
// sign change could be found before the search left the finite doubles, or the bisection
// ended beside no sign change), the real roots are found and certified in ball arithmetic
// instead, and printed in the same format: one root (a triple one too), a repeated root and
// the other, or three roots in the order the search would give them (ascending for a > 0).
CubicResult certified(double a, double b, double c, double d) {
  CubicResult r{Ending::answered, a, b, c, d, CubicResult::notFound, {}};
  const auto roots = proven::realRoots(a, b, c, d);
  if (!roots) return writeResult(r);
  std::vector<double> x = *roots;
  for (double root : x)
    if (!std::isfinite(root)) return writeResult(r);
  if (a < 0) std::reverse(x.begin(), x.end());
  if (x.size() == 1 || (x.size() == 3 && x[0] == x[2])) {
    r.kind = CubicResult::one;
    r.roots = {x[0]};
  } else if (x.size() == 3 && (x[0] == x[1] || x[1] == x[2])) {
    r.kind = CubicResult::repeated;
    r.roots = {x[1], x[0] == x[1] ? x[2] : x[0]};
  } else {
    r.kind = CubicResult::three;
    r.roots = x;
  }
  return writeResult(r);
}

CubicResult cubic(double a, double b, double c, double d) {
  const auto printed = [&](CubicResult::Kind kind, std::vector<double> roots) {
    if (kind == CubicResult::notFound) return certified(a, b, c, d);
    return writeResult({Ending::answered, a, b, c, d, kind, std::move(roots)});
  };
  const double disc_der = b * 4 * b + a * -12 * c;
  if (disc_der <= 0) {
    double oneRoot = 0;
    if (!searchRoot(a, b, c, d, 0, oneRoot)) return printed(CubicResult::notFound, {});
    return printed(CubicResult::one, {oneRoot});
  }

  const double s = std::sqrt(b * b + a * -3 * c);
  const double extr1 = (-b - s) / (a * 3);  // the local maximum
  const double extr2 = (s - b) / (a * 3);   // the local minimum
  const double atExtr1 = eval(extr1, a, b, c, d);
  const double atExtr2 = eval(extr2, a, b, c, d);

  if (atExtr1 == 0 || atExtr2 == 0) {
    const double repeated = atExtr1 == 0 ? extr1 : extr2;
    double otherRoot = 0;
    if (!searchRoot(a, b, c, d, atExtr1 == 0 ? extr2 : extr1, otherRoot))
      return printed(CubicResult::notFound, {});
    return printed(CubicResult::repeated, {repeated, otherRoot});
  }

  if ((atExtr1 > 0 && atExtr2 > 0) || (atExtr1 < 0 && atExtr2 < 0)) {
    // Both extrema on one side of zero: the one root lies beyond the extremum nearer to it.
    const bool above = atExtr1 > 0;
    const double from = (a > 0) == above ? extr1 : extr2;
    double oneRoot = 0;
    if (!searchRoot(a, b, c, d, from, oneRoot)) return printed(CubicResult::notFound, {});
    return printed(CubicResult::one, {oneRoot});
  }

  // The extrema lie on opposite sides of zero: one root beyond each, one between them.
  double root1 = 0;
  double root2 = 0;
  double root3 = 0;
  const double high = extr1 > extr2 ? extr1 : extr2;
  const double low = extr1 > extr2 ? extr2 : extr1;
  // Between the extrema the polynomial falls when a > 0 and rises when a < 0.
  if (!searchRoot(a, b, c, d, extr1, root1) || !searchRoot(a, b, c, d, extr2, root3) ||
      !bisect(a, b, c, d, low, high, a < 0, root2))
    return printed(CubicResult::notFound, {});
  return printed(CubicResult::three, {root1, root2, root3});
}

CubicResult cubic() {
  double a = 0;
  CubicResult r;
  if (!ask("ENTER a (NON-ZERO!!): ", a, "a")) {
    return r;
  }
  r.a = a;
  // Checked at once: with a zero a there is no cubic, so b, c and d are not asked for.
  if (a == 0) {
    std::cout << "Bad input.Expected a non-zero number for a.\n";
    r.ending = Ending::refused;
    return r;
  }
  if (!ask("ENTER b: ", r.b, "b") || !ask("ENTER c: ", r.c, "c") || !ask("ENTER d: ", r.d, "d")) {
    return r;
  }
  return cubic(a, r.b, r.c, r.d);
}
