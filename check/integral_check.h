// The integrator's check: the integral (or the area) by adaptive quadrature in ball
// arithmetic, split where the function loses smoothness, with divergent integrals told
// apart from convergent ones; the tool's fixed-step walk redone; the errors its sum
// predicts; and, from these, the lines of calcpad --check and the one line that says on
// standard error, unasked, when the printed answer is wrong.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "check/model.h"
#include "console/results.h"
#include "expression/function.h"

namespace check {

// The integral in ball arithmetic: its enclosure is a proven bound, but for the tails next to
// an integrable singular end, bounded from the singularity's order. The check's work has a
// limit that does not depend on the machine (check/budget.h): where the limit cut the work
// short, the bound is wide.
struct IntegralReference {
  Reference ref;
  int pieces = 0;                       // the pieces the range was split into
  bool exhausted = false;               // the work limit ended the refinement
  bool searchIncomplete = false;        // not every break point was located
  bool unlocatedMayBeSingular = false;  // and those left may be poles or edges of the domain
  bool trusted() const { return ref.trusted() && !exhausted && !(searchIncomplete && unlocatedMayBeSingular); }
};

// The integral of the text over [ll, ul] (negated when ul < ll), or with area set the
// integral of its absolute value over the range, whichever way it is given.
IntegralReference integralReference(const Function& f, double ll, double ul, bool area);

// All that the check finds for one dialogue that read all its answers.
struct IntegralModel {
  IntegratorResult dialogue;
  IntegralReference reference;
  bool wrong = false;  // the printed answer, or the refusal, is proven wrong
  std::vector<Prediction> predictions;
  std::optional<Prediction> cause;
  std::string reason;  // a cause in words that no figure measures
};
IntegralModel integralModel(const IntegratorResult& dialogue);

Lines integralLines(const IntegralModel& m);
Alarm integralAlarm(const IntegralModel& m);

inline Lines checkIntegral(const IntegratorResult& dialogue) { return integralLines(integralModel(dialogue)); }

// The integral of a text of the function language.
inline IntegralReference integralReference(const char* text, double ll, double ul, bool area) {
  return integralReference(Function::ofWords(text), ll, ul, area);
}

}  // namespace check
