// The integrator: the definite integral, or the area between the curve and the x axis, of
// a typed function between two typed limits, as a Riemann sum with the step fixed at 1e-7.
//
// The sample points are made by repeated addition of the step from the lower limit, and
// the sum is taken in walk order, f(i) * h + sum, exactly as the plain loop does; the
// values, and the sum piece by piece, are computed on every usable core (walk_sum.h). The domain pass (which
// tolerates one point outside the domain and stops at the second) visits the same points as an upward sum, so
// the two are made in one walk: the sum is printed only if the pass lets it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <optional>
#include <span>

#include "calculator/tools.h"
#include "console/answers.h"
#include "console/snap.h"
#include "expression/compiled.h"
#include "expression/function.h"
#include "sampling/limits.h"
#include "sampling/walk_sum.h"

namespace {

constexpr double kStep = 1e-07;

// Reads the function and the limits into r; false when the dialogue ends there.
bool readDialogue(std::optional<Function>& fn, double& ll, double& ul, IntegratorResult& r) {
  std::cout << "ENTER THE FUNCTION:";
  fn = readFunction(std::cin, std::cout);
  if (!fn) return false;
  r.function = fn->text();
  r.syntax = fn->syntax();
  std::cout << "Specify the lower limit\n";
  if (!readNumber(std::cin, std::cout, ll, "the lower limit")) return false;
  r.lower = ll;
  std::cout << "Specify the upper limit\n";
  if (!readNumber(std::cin, std::cout, ul, "the upper limit")) return false;
  r.upper = ul;
  if (!limitsInBounds(ll, ul)) {
    std::cout << "Bad input.Each limit must lie strictly between -1073741824 and 1073741824.\n";
    r.ending = Ending::refused;
    r.refusal = IntegratorResult::limits;
    return false;
  }
  return true;
}

// The walk from ll towards ul, upward or downward, summing f(i) * h (|f(i)| * h for the
// area) in walk order (walk_sum.h). The upward walk also makes the domain pass over the same
// points: false when a second point fails the domain check (and the walk ends there).
template <bool absolute>
bool walkSum(const CompiledFunction& f, double ll, double ul, WalkDirection direction, double& sum) {
  // Nothing to count where every point is in the domain.
  const bool domainPass = direction == WalkDirection::up && !f.validDirectEverywhere();
  return ::walkSum(
      WalkRange{ll, ul, kStep, direction}, absolute, 1,
      [&](const double* xs, double* v, std::size_t n) { f.values(xs, v, n); },
      [&](std::span<const double> xs) {
        if (!domainPass) return 0;
        std::uint8_t ok[kWalkPiece];
        f.validDirectMany(xs.data(), ok, xs.size());
        return static_cast<int>(std::count(ok, ok + xs.size(), std::uint8_t(0)));
      },
      sum);
}

// The sum for limits ll and ul, before any snap: the walk's sum, the midpoint product for
// an upward range not wider than one step, 0 for equal limits. False (and nothing
// computed) when more than one sample point lies outside the domain.
template <bool absolute>
bool riemannSum(const Function& fn, double ll, double ul, double& sum) {
  const double h = kStep;
  if (ul > ll && ul - ll > h) return walkSum<absolute>(fn.compiled(), ll, ul, WalkDirection::up, sum);
  if (ul >= ll) {
    // The domain pass over the few points of a narrow (or empty) range.
    int ct = 0;
    for (double i = ll; i <= ul; i = i + h)
      if (!fn.validDirect(i) && ++ct > 1) return false;
    if (ul > ll) {
      const double v = fn.value((ul + ll) / 2);
      sum = (absolute ? std::fabs(v) : v) * (ul - ll);
    } else {
      sum = 0;
    }
    return true;
  }
  return walkSum<absolute>(fn.compiled(), ll, ul, WalkDirection::down, sum);
}

}  // namespace

IntegratorResult integrator() {
  std::cout << "Press 0 to find the integral of a function in a given range:\n";
  std::cout << "Press 1 to find the area of a function in a given range:\n";
  int choice;
  IntegratorResult r;
  if (!readInteger(std::cin, std::cout, choice, "the choice")) return r;
  if (choice == 0) r = definiteIntegral();
  if (choice == 1) r = area();
  r.choice = choice;
  if (choice != 0 && choice != 1) {
    std::cout << "Bad input.Expected 0 or 1 for the choice.\n";
    r.ending = Ending::refused;
    r.refusal = IntegratorResult::badChoice;
  }
  return r;
}

namespace {

// Both computations share the dialogue, the domain pass and the walk. The area sums
// absolute values and is never negated; the definite integral of a reversed range is.
template <bool kArea>
IntegratorResult integrate(const char* result_text) {
  IntegratorResult r;
  r.choice = kArea ? 1 : 0;
  std::optional<Function> fn;
  double ll, ul;
  if (!readDialogue(fn, ll, ul, r)) return r;
  double sum = 0;
  if (!riemannSum<kArea>(*fn, ll, ul, sum)) {
    std::cout << "Bad input.Please check the domain! ";
    r.ending = Ending::refused;
    r.refusal = IntegratorResult::domain;
    return r;
  }
  if (!kArea && ul < ll) sum = -sum;
  r.ending = Ending::answered;
  r.value = snapToInteger(sum);
  std::cout << result_text << ll << " and " << ul << " is " << r.value << "\n";
  return r;
}

}  // namespace

IntegratorResult definiteIntegral() { return integrate<false>("Definite integral between the limits "); }

IntegratorResult area() { return integrate<true>("Area between the limits "); }
