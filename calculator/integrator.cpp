// The integrator: the definite integral, or the area between the curve and the x axis, of
// a typed function between two typed limits, as a Riemann sum with the step fixed at 1e-7.
//
// The sample points are made by repeated addition of the step from the lower limit, and
// the sum is taken in walk order, f(i) * h + sum, exactly as the plain loop does; the
// values, and the sum piece by piece, are computed on every usable core by the ordered walk. The domain pass (which tolerates
// one point outside the domain and stops at the second) visits the same points as an
// upward sum, so the two are made in one walk: the sum is printed only if the pass lets it.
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
#include "sampling/ordered_sum.h"
#include "sampling/walk.h"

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
// area) in walk order. The upward walk also makes the domain pass over the same points:
// false when a second point fails the domain check (and the walk ends there).
//
// Each piece is computed on any thread down to a few numbers: the points outside the
// domain, and the piece's terms summed ahead for the binade the running sum is expected
// in (ordered_sum.h). In walk order each piece then costs a few instructions, and the sum
// is the plain loop's bit for bit; where the summary does not settle a piece (the sum
// crosses into another binade there, or is near zero), its values are computed again and
// added term by term.
template <bool absolute>
bool walkSum(const CompiledFunction& f, double ll, double ul, WalkDirection direction, double& sum) {
  const double h = kStep;
  // Nothing to count where every point is in the domain.
  const bool domainPass = direction == WalkDirection::up && !f.validDirectEverywhere();
  struct Piece {
    int outside;  // points outside the domain
    PieceSum ahead;
  };
  SumTrend trend(direction == WalkDirection::up);
  int ct = 0;
  double s = 0;
  orderedWalk<Piece>(
      {ll, ul, h, direction},
      [&](std::span<const double> xs, Piece& out) {
        out.outside = 0;
        if (domainPass) {
          std::uint8_t ok[kWalkPiece];
          f.validDirectMany(xs.data(), ok, xs.size());
          out.outside = static_cast<int>(std::count(ok, ok + xs.size(), std::uint8_t(0)));
        }
        double values[kWalkPiece];
        f.values(xs.data(), values, xs.size());
        const double guess = trend.guess(xs.front());
        out.ahead = sumAhead(guess, values, xs.size(), h, absolute);
        trend.note(xs.front(), xs.back(), guess, out.ahead.estimate);
      },
      [&](const WalkPiece& piece, const Piece& in) {
        // The pass tolerates one point outside the domain and ends at the second; the sum
        // of a piece that holds it is never printed.
        if (domainPass) {
          ct += in.outside;
          if (ct > 1) return false;
        }
        if (!addAhead(s, in.ahead)) {
          double xs[kWalkPiece], values[kWalkPiece];
          piece.fill(xs);
          f.values(xs, values, piece.size());
          s = orderedSum(s, values, piece.size(), h, absolute);
        }
        trend.publish(piece.back(), s);
        return true;
      });
  sum = s;
  return ct <= 1;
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
