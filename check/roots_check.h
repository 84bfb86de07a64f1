// The equation solvers' checks: every root of the polynomial, complex ones included, each
// certified in a ball (proven/roots.h) and printed as its correctly rounded digits; the
// tools' printed roots judged against them; and why they differ.
#pragma once

#include <string>
#include <vector>

#include "check/model.h"
#include "console/results.h"
#include "proven/roots.h"

namespace check {

// "check: root V" for a root: V is RE, or RE+IMi / RE-IMi, each part's proven digits.
std::string rootLine(const proven::Root& root);

// A root the tool printed, with the words that named it ("Root 1", "the printed root").
struct PrintedRoot {
  std::string name;
  double re = 0, im = 0;
};

struct RootsModel {
  std::vector<proven::Root> roots;  // the reference, sorted as polynomialRoots sorts them
  bool certified = false;           // the roots were found (the coefficients are finite)
  std::vector<PrintedRoot> printed;
  bool wrong = false;               // a printed root, or their number, is proven wrong
  std::string truth;                // what is true, for the alarm ("the roots are 1 and 2")
  Lines judged;                     // each printed root against the reference, in words
  Lines causes;                     // "check: cause: ..." lines
};

// The quadratic solver's check for a x^2 + b x + c (a not 0): its arithmetic redone.
RootsModel quadraticModel(double a, double b, double c);
// The cubic solver's check for a dialogue that read a x^3 + b x^2 + c x + d (a not 0), with
// the roots the tool printed.
RootsModel cubicModel(const CubicResult& dialogue);

Lines rootsLines(const RootsModel& m);
Alarm rootsAlarm(const RootsModel& m);

inline Lines checkQuadratic(double a, double b, double c) { return rootsLines(quadraticModel(a, b, c)); }
inline Lines checkCubic(const CubicResult& dialogue) { return rootsLines(cubicModel(dialogue)); }

}  // namespace check
