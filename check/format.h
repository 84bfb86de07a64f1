// How the check lines write numbers and gather lines.
#pragma once

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace check {

// The lines a check writes, each beginning "check: ", without line breaks.
using Lines = std::vector<std::string>;

// All the digits a double needs to be read back: %.17g.
inline std::string exact(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// As the tools print numbers: the stream's default, six significant digits.
inline std::string six(double v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

// Relative difference of an answer from a reference, or the absolute one near 0.
inline double relativeGap(double answer, double reference) {
  const double scale = reference < 0 ? -reference : reference;
  const double gap = answer - reference;
  return scale > 1e-300 ? gap / scale : gap;
}

// "off by G (relative R)", or "off by G" near 0.
inline std::string offBy(double answer, double reference) {
  const double gap = answer - reference;
  std::string s = "off by " + six(gap);
  const double scale = reference < 0 ? -reference : reference;
  if (scale >= 1e-12) s += " (relative " + six(gap / scale) + ")";
  return s;
}

// Does a cause's predicted error account for the gap it explains: the same sign, and within
// a factor of 2?
inline bool accounts(double predicted, double gap) {
  return gap != 0 && predicted / gap >= 0.5 && predicted / gap <= 2;
}

}  // namespace check
