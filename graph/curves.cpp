/*
 * Turns a function into arrays that run parallel to the plot's samples, so one index serves them
 * all. A break at k concerns the stroke from sample k - 1 to k. Breaks are judged from a finished
 * curve, and the derivative copies them from curve.broken, so they must be stored there first.
 */
#include "graph/curves.h"

#include <cmath>
#include <optional>
#include <utility>

#include "expression/dual.h"
#include "expression/interval.h"
#include "expression/words.h"

namespace graph {

bool definedAt(const CompiledFunction& f, double t, double& val) {
  if (!f.validNested(t)) return false;
  val = f.value(t);
  return std::isfinite(val);
}

Curve curveOf(const CompiledFunction& f, const std::vector<Sample>& samples) {
  Curve curve;
  curve.values.reserve(samples.size());
  curve.defined.reserve(samples.size());
  double val = 0;
  for (const Sample& s : samples) {
    // An undefined sample still gets an entry, perhaps the previous sample's value, so read
    // values[k] only where defined[k] is set.
    const bool defined = definedAt(f, s.t, val);
    curve.values.push_back(val);
    curve.defined.push_back(defined);
  }
  return curve;
}

std::vector<std::uint8_t> breaksOf(const CompiledFunction& f, const std::vector<Sample>& samples, const Curve& curve,
                                   double min, double max) {
  std::vector<std::uint8_t> broken(samples.size(), 0);
  std::optional<bool> enclosed;
  for (std::size_t k = 1; k < samples.size(); ++k) {
    if (!curve.defined[k - 1] || !curve.defined[k]) continue;
    // Probed once, at a single point: if even zero width gives infinite bounds, wider intervals
    // can't reveal a pole.
    if (!enclosed) {
      const interval::Interval at = f.bounds(samples[k].t, samples[k].t).value;
      enclosed = std::isfinite(at.lo) && std::isfinite(at.hi);
    }
    if (*enclosed) {
      const CompiledFunction::Bounds b = f.bounds(samples[k - 1].t, samples[k].t);
      broken[k] = !(std::isfinite(b.value.lo) && std::isfinite(b.value.hi)) || b.nested != interval::Verdict::all;
    } else {
      const double v0 = curve.values[k - 1], v1 = curve.values[k];
      // With a range of -5 to 5, 80 followed by -90 breaks, but 80 followed by -3 stays joined.
      broken[k] = (v0 > max && v1 < min) || (v0 < min && v1 > max);
    }
  }
  return broken;
}

namespace {

// The signs of the arguments of every absolute value, in the reading's fixed order.
struct CornerSigns {
  std::vector<signed char> signs;
  void word(std::size_t row, int, const dual::Dual& a) {
    // Zero counts as its own sign, so |x| sampled at -1, 0, 1 breaks on both sides of 0.
    if (row == words::kModulus) signs.push_back(static_cast<signed char>(a.v > 0 ? 1 : a.v < 0 ? -1 : 0));
  }
  void divisor(const dual::Dual&) {}
};

}  // namespace

Curve derivativeOf(const Function& f, const std::vector<Sample>& samples, const Curve& curve) {
  Curve d;
  d.values.resize(samples.size());
  d.defined.resize(samples.size());
  d.broken.assign(samples.size(), 0);
  std::vector<signed char> before;
  for (std::size_t k = 0; k < samples.size(); ++k) {
    CornerSigns corners;
    const dual::Dual v = f(dual::Dual::variable(samples[k].t), corners);
    d.values[k] = v.d;
    d.defined[k] = curve.defined[k] && std::isfinite(v.d);
    // The first sample has no predecessor, and curve.broken may be empty.
    d.broken[k] = (k > 0 && corners.signs != before) || (k < curve.broken.size() && curve.broken[k]);
    before = std::move(corners.signs);
  }
  return d;
}

}  // namespace graph
