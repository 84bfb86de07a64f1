// What a check finds, as data: the reference (the true value, proven, or a proof that there
// is none, or why the check cannot tell), the printed answer judged against it, and the
// errors that the tool's own arithmetic predicts, each a figure that a cause is named for
// only when it accounts for the gap. The wording (words.h) reads these; every tool's check
// builds them the same way.
#pragma once

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "proven/ball.h"

namespace check {

using proven::Ball;
using proven::Jet;

// The lines a check writes, each beginning "check: ", without line breaks.
using Lines = std::vector<std::string>;

// The true value of what a tool computes.
struct Reference {
  enum class Kind { value, none, unknown };
  Kind kind = Kind::unknown;
  Ball enclosure;      // value: it holds the truth
  std::string why;     // none: what proves there is none; unknown: why the check cannot tell
  std::string method;  // how it was found, in plain words

  static Reference of(Ball enclosure, std::string method);
  static Reference noValue(std::string why, std::string method = "");
  static Reference unknown(std::string why, std::string method = "");

  bool hasValue() const { return kind == Kind::value; }
  // Its radius, rounded up (infinite where it is not finite).
  double bound() const { return enclosure.radius(); }
  // Within a relative 1e-12 of the truth, or an absolute 1e-12 near 0.
  bool trusted() const;
  // The digits that the enclosure proves ("between A and B" where not one is certain),
  // "none" or "unknown".
  std::string shown() const;
  // The nearest double (infinite beyond the double's range).
  double nearest() const { return enclosure.mid(); }

 private:
  static Reference made(Kind kind, Ball enclosure, std::string why, std::string method);
};

// The unit in the last of the six significant digits that the tools print: 1e-05 for 3.5 and
// for 0 (0.00000), 1e-05 * 10^k for larger numbers.
double unitOfSixDigits(double printed);

// How a printed number stands against a reference.
enum class Standing {
  reference,  // it is the truth, exactly
  inside,     // it lies in the enclosure
  sixDigits,  // it agrees to the six digits shown: the truth lies within half a unit of them
  oneUnit,    // the truth lies within one unit in the last digit shown
  unsure,     // the enclosure is too wide to tell
  off,        // the truth lies farther: the answer is wrong
};
Standing standing(double printed, const Reference& ref);
inline bool provenWrong(Standing s) { return s == Standing::off; }

// The gap from the truth to a printed number: printed - truth, the value farthest from 0
// and nearest to it over the enclosure (both of one sign unless the enclosure holds it).
struct Gap {
  double nearest = 0, farthest = 0;
  bool holdsZero() const { return nearest == 0; }
};
Gap gapOf(double printed, const Reference& ref);

// An error that one step of a tool's arithmetic predicts for its answer: printed - truth
// (or, for a test that failed, the value the test saw), the name of the cause, and the
// figures that give it, in words.
struct Prediction {
  std::string cause;    // "the fixed step h = 1e-05"
  double predicted = 0;  // the gap it predicts
  std::string figures;  // "h^2/6*f'''(x) = 1.2e-11"
};

// Does a predicted error account for a gap: of the same sign, within a factor of 2?
bool accounts(double predicted, const Gap& gap);
bool accounts(double predicted, double gap);

// The first prediction that accounts for the gap, if any.
std::optional<Prediction> firstAccounting(const std::vector<Prediction>& predictions, const Gap& gap);

// What the printed answer is, told a student who did not ask for the check: one line on
// standard error where the check proves the answer wrong, none otherwise.
using Alarm = std::optional<std::string>;

}  // namespace check
