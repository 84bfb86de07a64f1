/*
 * Words a reference value, the method behind it and the verdict on a printed answer. openingLines
 * puts the reference line and the method lines first and tells its caller whether a verdict can
 * follow; standingLine then gives that verdict. The number helpers beneath them fix how many
 * digits each figure shows.
 */
#include "check/words.h"

#include <cstdio>
#include <sstream>

namespace check {

std::string exact(double v) {
  // The longest result, such as -1.7976931348623157e+308, has 24 characters, so the buffer has
  // room to spare.
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

std::string six(double v) {
  // A fresh stream has the default format, whatever has been set on std::cout: 148.4131591 gives
  // 148.413.
  std::ostringstream out;
  out << v;
  return out.str();
}

// Rounds from the enclosure, not from a double already rounded once; a reference without a value
// gives its own wording instead.
std::string six(const Reference& ref) { return ref.hasValue() ? proven::decimal(ref.enclosure, 6) : ref.shown(); }

std::string referenceLine(const Reference& ref) { return "check: reference " + ref.shown(); }

std::string boundOf(const Reference& ref) { return proven::decimal(ref.enclosure.radiusBall(), 6); }

// With a value, the lines are the method and its bound, plus a warning if the bound is too wide to
// trust. Without one, the method line appears only if a method is named, and the reason always
// follows.
Lines methodLines(const Reference& ref) {
  Lines out;
  if (ref.hasValue()) {
    out.push_back("check: method: " + ref.method + "; error bound " + boundOf(ref));
    if (!ref.trusted())
      out.push_back("check: the reference is not trusted to 1e-12: its error bound is " + boundOf(ref) +
                    (ref.why.empty() ? "" : " (" + ref.why + ")"));
    return out;
  }
  if (!ref.method.empty()) out.push_back("check: method: " + ref.method);
  out.push_back(ref.kind == Reference::Kind::none ? "check: there is none: " + ref.why
                                                  : "check: the check cannot decide: " + ref.why);
  return out;
}

bool openingLines(const Reference& ref, Lines& out) {
  out.push_back(referenceLine(ref));
  for (const std::string& l : methodLines(ref)) out.push_back(l);
  // A reference of kind none also returns true: that there is no value is itself something to
  // judge an answer against.
  if (ref.kind != Reference::Kind::unknown) return true;
  out.push_back("check: so the check does not judge the tool's answer");
  return false;
}

std::string causeWords(const std::optional<Prediction>& cause, const std::string& reason) {
  return cause ? cause->cause + ": " + cause->figures : reason;
}

std::string standingLine(const std::string& subject, double printed, const Reference& ref) {
  const std::string start = "check: " + subject + " ";
  switch (standing(printed, ref)) {
    case Standing::reference:
      return start + "is the reference";
    case Standing::inside:
      return start + (ref.trusted() ? "is the reference to within its error bound" : "lies within the reference's error bound");
    case Standing::sixDigits:
      return start + "agrees with the reference to the 6 digits shown";
    case Standing::oneUnit:
      return start + "agrees with the reference to within one unit in its last digit";
    case Standing::unsure:
      return start + "cannot be judged: the reference's error bound, " + boundOf(ref) + ", is too wide";
    case Standing::off:
      break;
  }
  // Must come before the subtraction, since an infinite or NaN answer would give a gap that means
  // nothing.
  if (!std::isfinite(printed)) return start + "is not a finite number; the reference is " + six(ref);
  const double truth = ref.nearest();
  if (!std::isfinite(truth)) return start + "is off: the reference, " + six(ref) + ", lies beyond the double's range";
  // The gap keeps its sign: 1.5 printed for a truth of 2 is off by -0.5, relative -0.25. With a
  // truth of 1e-9 and a gap of 0.01 the limit is 0.001, so no relative figure is added; a truth of
  // 0 with a non-zero gap fails the same test, which avoids dividing by zero.
  const double gap = printed - truth;
  std::string s = start + "is off by " + six(gap);
  // A relative figure only where it means something: the truth known to a few digits, and
  // not far smaller than the gap.
  if (ref.enclosure.relativeRadius() <= 1e-3 && std::fabs(gap) <= 1e6 * std::fabs(truth))
    s += " (relative " + six(gap / std::fabs(truth)) + ")";
  return s;
}

}  // namespace check
