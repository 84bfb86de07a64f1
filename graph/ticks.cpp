// Ticks at round numbers, labelled without overlapping.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "graph/plot.h"

namespace graph {

namespace {

// The least room between two labels: across, between their boxes; up, between their rows;
// and between two ticks across.
constexpr double kGapAcross = 12, kGapUp = 24, kLeastAcross = 50;
constexpr long kMostTicks = 11;

// The step m 10^e, and its multiple k m 10^e as the nearest double to that decimal.
double power10(int e) { return std::pow(10.0, e); }
// Dividing by a whole power of ten, which is exact, keeps the result to one rounding: 3 times
// 10^-1 gives 3 / 10 = 0.3, where 3 * 0.1 would give 0.30000000000000004.
double multiple(long k, int m, int e) {
  return e >= 0 ? double(k) * m * power10(e) : double(k) * m / power10(-e);
}

}  // namespace

std::string roundLabel(double value, double step, double largest) {
  if (value == 0 || !std::isfinite(value)) return value == 0 ? "0" : "";
  // The 1e-9 keeps a power of ten whose logarithm rounds just below an integer in its own decade.
  const int stepExponent = static_cast<int>(std::floor(std::log10(step) + 1e-9));
  char text[48];
  if (std::max(largest, step) >= 1e6 || step < 1e-4) {
    // Enough digits to reach the step's decade: 2500000 with step 500000 gets 6 - 5 + 1 = 2,
    // printed "2.5e+06" and shortened to "2.5e6".
    const int digits = std::clamp(static_cast<int>(std::floor(std::log10(std::fabs(value)))) - stepExponent + 1, 1, 17);
    std::snprintf(text, sizeof text, "%.*e", digits - 1, value);
    std::string s = text;
    const std::size_t e = s.find('e');
    std::string mantissa = s.substr(0, e), exponent = s.substr(e + 1);
    if (mantissa.find('.') != std::string::npos) {
      while (mantissa.back() == '0') mantissa.pop_back();
      if (mantissa.back() == '.') mantissa.pop_back();
    }
    const bool negative = exponent[0] == '-';
    exponent.erase(0, 1);
    while (exponent.size() > 1 && exponent[0] == '0') exponent.erase(0, 1);
    return mantissa + "e" + (negative ? "-" : "") + exponent;
  }
  // A step of 0.5 gives one decimal, a step of 20 none.
  std::snprintf(text, sizeof text, "%.*f", std::max(0, -stepExponent), value);
  std::string s = text;
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  return s == "-0" ? "0" : s;
}

std::vector<Tick> roundTicks(double lo, double hi, double pixels, bool across) {
  const double span = hi - lo;
  if (!(span > 0) || !std::isfinite(span)) return {};
  const int first = static_cast<int>(std::floor(std::log10(span))) - 2;
  std::vector<Tick> ticks;
  for (int e = first; e <= first + 4; ++e)
    for (int m : {1, 2, 5}) {
      const double step = multiple(1, m, e);
      if (std::max(std::fabs(lo), std::fabs(hi)) / step > 1e15) continue;  // beyond the doubles' steps
      const long kLo = static_cast<long>(std::ceil(lo / step)), kHi = static_cast<long>(std::floor(hi / step));
      if (kHi - kLo + 1 > kMostTicks) continue;
      ticks.clear();
      double widest = 0;
      for (long k = kLo; k <= kHi; ++k) {
        const double v = multiple(k, m, e);
        // Rounding in lo / step or hi / step can let in a multiple just outside the range.
        if (v < lo || v > hi) continue;
        ticks.push_back({v, roundLabel(v, step, std::max(std::fabs(lo), std::fabs(hi)))});
        widest = std::max<double>(widest, textWidth(ticks.back().label));
      }
      const double room = step / span * pixels;
      // Steps grow, so the first with room is the closest. For [0, 10] over 400 pixels, step 1
      // leaves 40: enough going up, but across step 2 is tried, leaving 80.
      if (room >= (across ? std::max(widest + kGapAcross, kLeastAcross) : kGapUp)) return ticks;
    }
  // No step had room: these are the last candidate's ticks, or none if every step was skipped.
  return ticks;
}

}  // namespace graph
