/*
 * Turns an answered calculation into a picture. answerPlot picks a builder for the kind of result,
 * and the builder returns a Plot with curve, marks and caption, or nothing without an answer or a
 * finite range. The builders share one path: around settles the x range, sweepSamples the
 * positions, plotOver the y range, and the marks follow. For a function read again from its text,
 * breaksOf needs plotOver's y range, and the shading needs those breaks. writePlot stands apart:
 * it draws a finished Plot offscreen and saves it.
 */
#include "graph/answers.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/offscreen.h"
#include "graph/curves.h"
#include "graph/fit.h"

namespace graph {

namespace {

// A number as the tools print it (six significant digits).
std::string shownText(double v) {
  // The classic locale keeps the decimal point a "." whatever the program's global locale is.
  // 3.14159265 gives 3.14159, and 1234567 gives 1.23457e+06.
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << v;
  return out.str();
}

constexpr Color kMarkRed{200, 30, 30}, kMarkGray{90, 90, 90};
constexpr Color kShadeAbove{188, 208, 250}, kShadeBelow{250, 200, 178};

// The plot of the values over [lo, hi]: the range, the samples and the curve; y takes in
// the bulk of the values and every value in `keep`, with a little room above and below.
Plot plotOver(double lo, double hi, Curve curve, const std::vector<Sample>& samples,
              const std::vector<double>& keep) {
  Plot plot;
  plot.style = Style::clear;
  plot.j = lo;
  plot.b = hi;
  plot.samples = samples;
  std::vector<double> values;
  // Needs an entry in curve.values and curve.defined for every sample. The defined values are
  // copied, so the sort below leaves the curve in the order of its samples.
  for (std::size_t k = 0; k < samples.size(); ++k)
    if (curve.defined[k]) values.push_back(curve.values[k]);
  double min = 0, max = 0;
  bool any = false;
  if (!values.empty()) {
    std::sort(values.begin(), values.end());
    const Span span = fitToBulk(values);
    min = span.low;
    max = span.high;
    any = true;
    // After the sort, front and back are the extremes: fitted is true when the span leaves out the
    // lowest or the highest value.
    plot.fitted = span.low > values.front() || span.high < values.back();
  }
  for (double v : keep) {
    // An infinite or NaN value would spoil the range, so callers may pass one without checking it
    // first.
    if (!std::isfinite(v)) continue;
    min = any ? std::min(min, v) : v;
    max = any ? std::max(max, v) : v;
    any = true;
  }
  // A flat curve, or no value at all, would give a range without height. A constant 3 becomes 2 to
  // 4 here, and 1.9 to 4.1 with the margin; no values give -1.1 to 1.1.
  if (!(max > min)) {
    min -= 1;
    max += 1;
  }
  const double margin = (max - min) / 20;
  plot.min = min - margin;
  plot.max = max + margin;
  // The curve is moved only now, because its values are read above.
  plot.curves.push_back(std::move(curve));
  return plot;
}

// The range of a picture: [lo, hi] with pad on either side (an empty [lo, hi] gets at least
// 1, or half its size), and never so narrow for its size that the sweep's columns could no
// longer be told apart in doubles (the sweep's position must stay well below 2^52 for its
// steps of 0.5 to move it). Nothing when that range is not finite.
struct Range {
  double lo, hi;
};
std::optional<Range> around(double lo, double hi, double pad) {
  // The negated test also catches NaN. With lo = hi = 10 and pad 1, the pad becomes 5 and the
  // range 5 to 15.
  if (!(hi - lo > 0)) pad = std::max(pad, std::max(1.0, std::fabs(lo) / 2));
  Range r{lo - pad, hi + pad};
  const double least = kFrameSize * std::max(std::fabs(r.lo), std::fabs(r.hi)) / 1125899906842624.0;  // 2^50
  if (r.hi - r.lo < least) {
    // Halving before adding keeps the sum of two huge ends from overflowing.
    const double middle = r.lo / 2 + r.hi / 2;
    r = {middle - least, middle + least};
  }
  // The width is tested as well as the ends: two finite ends of opposite sign can lie further
  // apart than the largest double.
  if (!std::isfinite(r.lo) || !std::isfinite(r.hi) || !std::isfinite(r.hi - r.lo) || !(r.hi > r.lo))
    return std::nullopt;
  return r;
}

// The caption, cut with an ellipsis to fit above the frame.
std::string fitted(std::string caption) {
  // The loop measures the text with its dots, so the result fits once they are added. If nothing
  // else fits, the dots alone remain.
  constexpr int kWidest = 440;
  if (textWidth(caption) <= kWidest) return caption;
  while (!caption.empty() && textWidth(caption + "...") > kWidest) caption.pop_back();
  return caption + "...";
}

Mark point(double x, double y, std::string label, Color colour) {
  return {Mark::Kind::point, {{x, y}}, std::move(label), colour, false};
}

std::optional<Plot> differentiatorPlot(const DifferentiatorResult& r) {
  if (r.ending != Ending::answered) return std::nullopt;
  // The result carries the function as text, so it is read again, in the syntax it was given in,
  // to get values for the curve.
  const Function f = readAgain(r.function, r.syntax);
  const double x0 = r.point, f0 = f.value(x0);
  // The picture reaches at least 2 to either side, and half the point's size when that is more:
  // point 1 gives -1 to 3, point 10 gives 5 to 15.
  const std::optional<Range> near = around(x0, x0, std::max(2.0, std::fabs(x0) / 2));
  if (!near) return std::nullopt;
  const Range range = *near;
  const std::vector<Sample> samples = sweepSamples(range.lo, range.hi);
  Curve curve = curveOf(f.compiled(), samples);
  curve.label = r.function;
  Plot plot = plotOver(range.lo, range.hi, std::move(curve), samples, {f0});
  // The local curve has been moved from, so the breaks go into the one the plot owns. They come
  // after plotOver because they depend on its y range.
  Curve& c = plot.curves.front();
  c.broken = breaksOf(f.compiled(), plot.samples, c, plot.min, plot.max);
  if (r.differentiable) {
    // The tangent runs from the point halfway to the right edge. With x0 = 1, f0 = 1, slope 2 and
    // a right edge of 3, it ends at (2, 3).
    plot.marks.push_back({Mark::Kind::line, {{x0, f0}, {x0 + (range.hi - x0) / 2, f0 + r.derivative * (range.hi - x0) / 2}},
                          "tangent, slope " + shownText(r.derivative), kMarkRed, false});
    plot.caption = "the derivative of " + r.function + " at " + shownText(x0) + " is " + shownText(r.derivative);
  } else {
    // Each one-sided slope is drawn only on its own side, and only if finite. For |x| at 0 the
    // range is -2 to 2 and step is 1: the right-hand slope 1 leads to (1, 1).
    const double step = (range.hi - x0) / 2;
    if (std::isfinite(r.rhd))
      plot.marks.push_back({Mark::Kind::line, {{x0, f0}, {x0 + step, f0 + r.rhd * step}},
                            "right-hand slope " + shownText(r.rhd), kMarkRed, true});
    // Going left subtracts the rise: for |x| at 0 the left-hand slope -1 leads to (-1, 1).
    if (std::isfinite(r.lhd))
      plot.marks.push_back({Mark::Kind::line, {{x0, f0}, {x0 - step, f0 - r.lhd * step}},
                            "left-hand slope " + shownText(r.lhd), kPalette[2], true});
    plot.caption = r.function + " is not differentiable at " + shownText(x0);
  }
  // The function may have no finite value at the point itself; then the picture has no dot.
  if (std::isfinite(f0)) {
    std::string where = "(";
    where.append(shownText(x0)).append(", ").append(shownText(f0)).append(")");
    plot.marks.push_back(point(x0, f0, where, kMarkRed));
  }
  plot.caption = fitted(plot.caption);
  return plot;
}

// The shades between the curve and the axis over [lo, hi]: one polygon for each stretch of
// defined samples on one side of the axis, the crossings of the axis taken between samples.
void shade(Plot& plot, double lo, double hi, bool twoShades) {
  const Curve& c = plot.curves.front();
  std::vector<Point> run;
  int side = 0;  // of the run: 1 above the axis, -1 below
  // Ends the current run and turns it into a polygon by dropping both ends to the axis: (1, 2),
  // (2, 3) becomes (1, 0), (1, 2), (2, 3), (2, 0). A single point encloses no area and is dropped.
  // The shade depends on side, so side must still be that of the run being closed.
  auto close = [&] {
    if (run.size() >= 2) {
      std::vector<Point> polygon = run;
      polygon.push_back({run.back().x, 0});
      polygon.insert(polygon.begin(), Point{run.front().x, 0});
      plot.marks.push_back({Mark::Kind::shade, std::move(polygon), "",
                            side < 0 && twoShades ? kShadeBelow : kShadeAbove, false});
    }
    run.clear();
  };
  double t1 = 0, v1 = 0;
  bool before = false;
  for (std::size_t k = 0; k < plot.samples.size(); ++k) {
    const double t = plot.samples[k].t;
    // A sample marked broken ends the run before it but is itself defined, so it goes on to start
    // a new run. Samples out of range or undefined are skipped altogether. Clearing before stops a
    // crossing from being worked out across the gap.
    if (t < lo || t > hi || !c.defined[k] || (k < c.broken.size() && c.broken[k])) {
      close();
      before = false;
      if (t < lo || t > hi || !c.defined[k]) continue;
    }
    const double v = c.values[k];
    // A value of exactly 0 keeps the side of the run, so a curve that only touches the axis is not
    // split there.
    const int s = v > 0 ? 1 : v < 0 ? -1 : side;
    if (before && s != side && side != 0) {
      // From (1, 2) to (2, -2) this gives 1 + 1 * 2 / 4 = 1.5. The signs differ or v1 is 0 with v
      // nonzero, so the divisor is not 0. The crossing closes the old run and opens the new one,
      // leaving no gap between the shades.
      const double cross = t1 + (t - t1) * v1 / (v1 - v);  // where the chord meets the axis
      run.push_back({cross, 0});
      close();
      run.push_back({cross, 0});
    }
    side = s;
    run.push_back({t, v});
    before = true;
    t1 = t;
    v1 = v;
  }
  close();
}

std::optional<Plot> integratorPlot(const IntegratorResult& r) {
  if (r.ending != Ending::answered) return std::nullopt;
  const Function f = readAgain(r.function, r.syntax);
  // The limits may come in either order. The range and the shading use them sorted, while the
  // caption keeps them as given.
  const double lo = std::min(r.lower, r.upper), hi = std::max(r.lower, r.upper);
  const std::optional<Range> over = around(lo, hi, (hi - lo) / 10);
  if (!over) return std::nullopt;
  const Range range = *over;
  const std::vector<Sample> samples = sweepSamples(range.lo, range.hi);
  Curve curve = curveOf(f.compiled(), samples);
  curve.label = r.function;
  // Keeping 0 in the y range brings the axis into view, which the shades are drawn down or up to.
  Plot plot = plotOver(range.lo, range.hi, std::move(curve), samples, {0});
  Curve& c = plot.curves.front();
  c.broken = breaksOf(f.compiled(), plot.samples, c, plot.min, plot.max);
  // A result without a choice counts as the definite integral, which gets two shades; the area
  // gets one shade on both sides of the axis.
  const bool definite = r.choice.value_or(0) == 0;
  shade(plot, lo, hi, definite);
  plot.caption = fitted((definite ? "the definite integral of " + r.function : "the area between " + r.function + " and the x axis") +
                        " from " + shownText(r.lower) + " to " + shownText(r.upper) + " is " + shownText(r.value));
  return plot;
}

// A polynomial's plot over a range that holds every point of interest (its real roots and
// turning points), the roots marked in red and the turning points in gray.
std::optional<Plot> polynomialPlot(double (*p)(const double* k, double x), const double* k, const std::string& label,
                                   const std::vector<double>& roots, const std::vector<std::string>& rootLabels,
                                   const std::vector<double>& turns, double least) {
  // turns must not be empty when there are no roots. The coefficients in k go from the highest
  // power down, and rootLabels needs a label for each root.
  double lo = roots.empty() ? turns.front() : roots.front(), hi = lo;
  for (double x : roots) lo = std::min(lo, x), hi = std::max(hi, x);
  for (double x : turns) lo = std::min(lo, x), hi = std::max(hi, x);
  // The margin is 30% of the spread, but not below least: points from 0 to 10 give -3 to 13. With
  // a single point the spread is 0, and least takes over.
  const std::optional<Range> holding = around(lo, hi, std::max((hi - lo) * 0.3, least));
  if (!holding) return std::nullopt;
  const Range range = *holding;
  const std::vector<Sample> samples = sweepSamples(range.lo, range.hi);
  Curve curve;
  for (const Sample& s : samples) {
    const double v = p(k, s.t);
    curve.values.push_back(v);
    curve.defined.push_back(std::isfinite(v));
  }
  curve.label = label;
  // The roots are marked at y = 0 and the turning points at their own heights, so these heights
  // must stay in view even where the fit to the bulk would cut them off.
  std::vector<double> keep = {0};
  for (double x : turns) keep.push_back(p(k, x));
  Plot plot = plotOver(range.lo, range.hi, std::move(curve), samples, keep);
  for (double x : turns) plot.marks.push_back(point(x, p(k, x), "", kMarkGray));
  for (std::size_t n = 0; n < roots.size(); ++n) plot.marks.push_back(point(roots[n], 0, rootLabels[n], kMarkRed));
  return plot;
}

// "a x^2 + b x + c" with the coefficients as the tools print them, signs folded.
std::string polynomialText(const std::vector<double>& coefficients) {
  std::string text;
  // Needs at least one coefficient, as the subtraction is unsigned and would wrap round.
  const std::size_t degree = coefficients.size() - 1;
  for (std::size_t n = 0; n <= degree; ++n) {
    const double c = coefficients[n];
    // Zero terms are left out, except a last one with nothing before it, so that all zeros give
    // "0" and not an empty text.
    if (c == 0 && !(n == degree && text.empty())) continue;
    const std::size_t power = degree - n;
    const std::string size = shownText(std::fabs(c));
    // The test is on the printed size, so a coefficient that rounds to 1 is dropped before x too.
    // 1, -3, 2 gives "x^2 - 3x + 2".
    std::string term = (size == "1" && power > 0) ? "" : size;
    if (power > 0) term += power > 1 ? "x^" + std::to_string(power) : "x";
    text += text.empty() ? (c < 0 ? "-" + term : term) : (c < 0 ? " - " : " + ") + term;
  }
  return text;
}

double quadraticAt(const double* k, double x) { return k[0] * x * x + k[1] * x + k[2]; }
double cubicAt(const double* k, double x) { return ((k[0] * x) * x) * x + (k[1] * x) * x + k[2] * x + k[3]; }

std::optional<Plot> quadraticPlot(const QuadraticResult& r) {
  if (r.ending != Ending::answered) return std::nullopt;
  const double k[3] = {r.a, r.b, r.c};
  // The vertex is always passed as the turning point, so polynomialPlot has a point to centre on
  // even without real roots.
  const double vertex = -r.b / (2 * r.a);
  std::vector<double> roots;
  std::vector<std::string> labels;
  std::string caption;
  double least = 1;
  switch (r.kind) {
    case QuadraticResult::equal:
      roots = {r.root1};
      labels = {"x = " + shownText(r.root1) + ", a double root"};
      caption = "one double root: " + shownText(r.root1);
      break;
    case QuadraticResult::different:
      roots = {r.root1, r.root2};
      labels = {"x = " + shownText(r.root1), "x = " + shownText(r.root2)};
      caption = "roots " + shownText(r.root1) + " and " + shownText(r.root2);
      break;
    case QuadraticResult::complex:
      // Here root1 is the real part and root2 the imaginary one. The picture widens with the
      // imaginary part: x^2 - 2x + 5 has roots 1 + 2i and 1 - 2i, so least is 3 and the range -2
      // to 4.
      least = std::max(1.0, 1.5 * std::fabs(r.root2));
      caption = "no real roots: " + shownText(r.root1) + " + " + shownText(r.root2) + " i and " + shownText(r.root1) +
                " - " + shownText(r.root2) + " i";
      break;
  }
  std::optional<Plot> plot = polynomialPlot(quadraticAt, k, polynomialText({r.a, r.b, r.c}), roots, labels, {vertex}, least);
  if (plot) plot->caption = fitted(polynomialText({r.a, r.b, r.c}) + " = 0: " + caption);
  return plot;
}

std::optional<Plot> cubicPlot(const CubicResult& r) {
  if (r.ending != Ending::answered || r.kind == CubicResult::notFound || r.roots.empty()) return std::nullopt;
  const double k[4] = {r.a, r.b, r.c, r.d};
  std::vector<double> turns;
  // A quarter of the discriminant of the slope 3a x^2 + 2b x + c; when positive, the curve has two
  // turning points. For x^3 - 3x it is 9, and the turns are at -1 and 1.
  const double disc = r.b * r.b - 3 * r.a * r.c;
  if (disc > 0) {
    const double s = std::sqrt(disc);
    turns = {(-r.b - s) / (3 * r.a), (s - r.b) / (3 * r.a)};
  } else {
    // Without two separate turning points this keeps turns from being empty.
    turns = {-r.b / (3 * r.a)};  // the point of inflection
  }
  std::vector<std::string> labels;
  // For a repeated root, the label relies on it standing first in r.roots.
  for (std::size_t n = 0; n < r.roots.size(); ++n)
    labels.push_back("x = " + shownText(r.roots[n]) + (r.kind == CubicResult::repeated && n == 0 ? ", repeated" : ""));
  std::string caption = r.kind == CubicResult::one ? "one real root: " : r.kind == CubicResult::repeated ? "a repeated root and another: " : "three real roots: ";
  for (std::size_t n = 0; n < r.roots.size(); ++n) caption += (n ? ", " : "") + shownText(r.roots[n]);
  std::optional<Plot> plot = polynomialPlot(cubicAt, k, polynomialText({r.a, r.b, r.c, r.d}), r.roots, labels, turns, 1);
  if (plot) plot->caption = fitted(polynomialText({r.a, r.b, r.c, r.d}) + " = 0: " + caption);
  return plot;
}

}  // namespace

std::optional<Plot> answerPlot(const ToolResult& result) {
  // One overload for each kind of result: std::visit does not compile if the variant holds a kind
  // that none of them accepts.
  struct Visit {
    std::optional<Plot> operator()(const DifferentiatorResult& r) const { return differentiatorPlot(r); }
    std::optional<Plot> operator()(const IntegratorResult& r) const { return integratorPlot(r); }
    std::optional<Plot> operator()(const QuadraticResult& r) const { return quadraticPlot(r); }
    std::optional<Plot> operator()(const CubicResult& r) const { return cubicPlot(r); }
  };
  return std::visit(Visit{}, result);
}

bool writePlot(const Plot& plot, const std::string& path, std::string& error) {
  // The setting is remembered and put back at the end, so a caller that is drawing on screen finds
  // it unchanged. Offscreen mode is switched on before the canvas is made.
  const bool wasOffscreen = offscreen::enabled();
  offscreen::enable(true);
  initCanvas("calcpad", 500, 500);
  bool written = false;
  {
    // The inner block destroys the picture before closeCanvas runs.
    Picture picture;
    picture.draw(plot);
    written = savePicture(path, error);
  }
  closeCanvas();
  offscreen::enable(wasOffscreen);
  return written;
}

}  // namespace graph
