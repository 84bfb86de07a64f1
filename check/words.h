// How the checks word what they found (model.h): the numbers, the reference's lines, and how
// a printed answer stands against the reference. Plain words for a student: no library's
// names, and a cause only where its figure accounts for the gap.
#pragma once

#include <optional>
#include <string>

#include "check/model.h"

namespace check {

// All the digits a double needs to be read back: %.17g.
std::string exact(double v);
// As the tools print numbers: the stream's default, six significant digits.
std::string six(double v);
// The truth to six digits, correctly rounded from its enclosure.
std::string six(const Reference& ref);

// "check: reference V" (V the proven digits, "none" or "unknown").
std::string referenceLine(const Reference& ref);
// "check: method: M; error bound B", and where the reference is not trusted or unknown,
// a line that says so and why.
Lines methodLines(const Reference& ref);

// The lines every check begins with: the reference line and the method lines, and where the
// reference is unknown, the line that says the answer is not judged. False when nothing
// more is to be said.
bool openingLines(const Reference& ref, Lines& out);

// The cause's words: the prediction that accounts for the gap, or the reason.
std::string causeWords(const std::optional<Prediction>& cause, const std::string& reason);

// How `subject` (the printed answer P, "the printed root P") stands against the reference:
// "is the reference", "agrees with the reference to the 6 digits shown", "lies within the
// reference's error bound", "is off by G (relative R)".
std::string standingLine(const std::string& subject, double printed, const Reference& ref);

}  // namespace check
