#include "plotter/graphplotter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "console/answers.h"
#include "expression/compiled.h"
#include "graph/frame.h"
#include "graph/curves.h"
#include "graph/fit.h"
#include "graph/plot.h"
#include "plotter/explore.h"
#include "sampling/bounded_scan.h"
#include "sampling/limits.h"
#include "sampling/walk.h"

namespace {

// The sweep's position must stay below this size for each step of 0.5 to move it. That is
// also where the columns stop being told apart: at 400 |t| / (b - j) = 2^52 a column is
// |t| / 2^52 wide, one to two units in the last place of t, and any narrower the points of
// neighbouring columns near t round to the same double.
constexpr double kSweepSize = 4503599627370496.0;  // 2^52

using graph::sweep;

// The scans see the range only at their fixed step: a range a few steps wide, or a curve
// that turns between them, can have sweep samples that the scans' extremes would put
// outside the frame. Where any sample would lie more than half a pixel outside, the
// extremes take in the sweep's values as well; otherwise they stay as the scans found them.
void takeInSweep(const CompiledFunction& f, double j, double b, double& min, double& max) {
  const double scale = kFrameSize / (max - min);
  bool outside = false, any = false;
  double lo = 0, hi = 0, val = 0;
  sweep(j, b, [&](double, double t, int) {
    if (!plotDefined(f, t, val)) return;
    const double y = kFrameEnd - scale * (val - min);
    if (y < kFrameStart - 0.5 || y > kFrameEnd + 0.5) outside = true;
    if (!any || val > hi) hi = val;
    if (!any || val < lo) lo = val;
    any = true;
  });
  if (!outside) return;
  if (hi > max) max = hi;
  if (lo < min) min = lo;
}

// A defined sample of the sweep: its point and its value.
struct SampleValue {
  double t, val;
};

std::vector<SampleValue> definedSamples(const CompiledFunction& f, double j, double b) {
  std::vector<SampleValue> samples;
  double val = 0;
  sweep(j, b, [&](double, double t, int) {
    if (plotDefined(f, t, val)) samples.push_back({t, val});
  });
  return samples;
}

using Bulk = graph::Span;
using graph::bulkOf;

std::vector<double> sortedValues(const std::vector<SampleValue>& samples) {
  std::vector<double> values;
  values.reserve(samples.size());
  for (const SampleValue& s : samples) values.push_back(s.val);
  std::sort(values.begin(), values.end());
  return values;
}

// fitY's range for the sorted values of the samples (at least one).
std::optional<YRange> fitOf(const std::vector<double>& sorted) {
  const graph::Span fit = graph::fitToBulk(sorted);
  const YRange y{fit.low, fit.high};
  if (checkYRange(y) != RangeProblem::none) return std::nullopt;
  return y;
}

// The number of rows below which a picture counts as crowded.
constexpr double kCrowdedRows = 10;

}  // namespace

bool plotDefined(const CompiledFunction& f, double t, double& val) { return graph::definedAt(f, t, val); }

bool scanEveryPoint(const CompiledFunction& f, double a, double b, double& j, double& min, double& max,
                    const ScanGoOn& goOn) {
  // Both scans in one walk: the extremes scan starts at the first defined point and goes on
  // by the same additions of the step, so its points are the first scan's from there on.
  // Each piece of the walk is worked out on any core down to one record: its first defined
  // point and its least and greatest value. The records are then taken in walk order.
  // That gives the plain scans' answers bit for bit: a piece keeps the first of equal
  // values, and an earlier piece wins over a later one on equal values (0 and -0).
  struct Piece {
    std::size_t first;  // the first defined point, or the piece's size when there is none
    double lo, hi;
  };
  bool found = false, stopped = false;
  double first = 0, lo = 0, hi = 0;
  orderedWalk<Piece>(
      {a, b, kScanStep, WalkDirection::up},
      [&](std::span<const double> xs, Piece& p) {
        double v[kWalkPiece];
        std::uint8_t ok[kWalkPiece];
        const std::size_t n = xs.size();
        f.valuesAndValidNested(xs.data(), v, ok, n);
        std::size_t k = 0;
        while (k < n && !(ok[k] && std::isfinite(v[k]))) ++k;
        p.first = k;
        if (k == n) return;
        double l = v[k], h = v[k];
        for (++k; k < n; ++k) {
          if (!ok[k] || !std::isfinite(v[k])) continue;
          if (v[k] > h) h = v[k];
          if (v[k] < l) l = v[k];
        }
        p.lo = l;
        p.hi = h;
      },
      [&](std::span<const double> xs, const Piece& p) {
        if (p.first < xs.size()) {
          if (!found) {
            found = true;
            first = xs[p.first];
            lo = p.lo;
            hi = p.hi;
          } else {
            if (p.hi > hi) hi = p.hi;
            if (p.lo < lo) lo = p.lo;
          }
        }
        if (goOn && !goOn(b > a ? (xs.back() - a) / (b - a) : 1.0)) stopped = true;
        return !stopped;
      });
  if (!found || stopped) return false;
  j = first;
  min = lo;
  max = hi;
  return true;
}

BoundedScanFunction boundedScanOf(const CompiledFunction& f) {
  return {[&f](const double* xs, double* v, std::uint8_t* ok, std::size_t n) {
            f.valuesAndValidNested(xs, v, ok, n);
          },
          [&f](double from, double to) {
            const CompiledFunction::Bounds b = f.bounds(from, to);
            return StretchBounds{b.nested == interval::Verdict::none || b.value.neverFinite(), b.value.lo,
                                 b.value.hi};
          }};
}

bool scanRange(const CompiledFunction& f, double a, double b, double& j, double& min, double& max,
               const ScanGoOn& goOn) {
  // The scans by bounds first: the same answers, mostly from a few of the points. Where they
  // do not pay (short ranges, functions that swing at every point), over every point.
  ScanFound found;
  switch (boundedScan({a, b, kScanStep, WalkDirection::up}, boundedScanOf(f), found, goOn)) {
    case ScanOutcome::found:
      j = found.j;
      min = found.min;
      max = found.max;
      return true;
    case ScanOutcome::none:
    case ScanOutcome::stopped:
      return false;
    case ScanOutcome::unfinished:
      break;
  }
  return scanEveryPoint(f, a, b, j, min, max, goOn);
}

namespace {

// What a problem of a range says: the dialogue's line, and the explored picture's note.
struct ProblemTexts {
  RangeProblem problem;
  const char* message;
  const char* note;
};
constexpr ProblemTexts kProblemTexts[] = {
    {RangeProblem::none, "", ""},
    {RangeProblem::startTooLarge,
     "Bad input.The start of the range is too large: each limit must be smaller than 2^30 in size.\n",
     "Not drawn: the start would reach 2^30 in size"},
    {RangeProblem::endTooLarge,
     "Bad input.The end of the range is too large: each limit must be smaller than 2^30 in size.\n",
     "Not drawn: the end would reach 2^30 in size"},
    {RangeProblem::reversed, "Nothing to plot: the end of the range lies below its start.\n",
     "Not drawn: the end would lie below the start"},
    {RangeProblem::empty, "Nothing to plot: the range is empty, its end equals its start.\n",
     "Not drawn: the range would be empty"},
    {RangeProblem::definedNowhere, "Nothing to plot: the function is defined nowhere in the range.\n",
     "Not drawn: the function is defined nowhere there"},
    {RangeProblem::definedOnlyAtEnd,
     "Nothing to plot: the function is defined only at the end of the range.\n",
     "Not drawn: the function is defined only at its end"},
    {RangeProblem::tooNarrow, "Nothing to plot: the range is too narrow to draw.\n",
     "Not drawn: neighbouring columns would no longer differ in doubles"},
    {RangeProblem::unscalable, "Nothing to plot: the values cannot be scaled to the frame.\n",
     "Not drawn: the values cannot be scaled"},
    {RangeProblem::yUnscalable, "Nothing to plot: the y range cannot be scaled to the frame.\n",
     "Not drawn: the y range would not scale to the frame"},
};

const ProblemTexts& textsOf(RangeProblem problem) {
  for (const ProblemTexts& t : kProblemTexts)
    if (t.problem == problem) return t;
  return kProblemTexts[0];
}

}  // namespace

const char* problemMessage(RangeProblem problem) { return textsOf(problem).message; }
const char* refusalNote(RangeProblem problem) { return textsOf(problem).note; }

RangeProblem checkLimits(double a, double b) {
  if (!limitsInBounds(a, a)) return RangeProblem::startTooLarge;
  if (!limitsInBounds(b, b)) return RangeProblem::endTooLarge;
  if (b < a) return RangeProblem::reversed;
  if (b == a) return RangeProblem::empty;
  return RangeProblem::none;
}

RangeProblem makeView(const CompiledFunction& f, double a, double b, PlotView& view, const ScanGoOn& goOn) {
  if (const RangeProblem p = checkLimits(a, b); p != RangeProblem::none) return p;
  double j = 0, min = 0, max = 0;
  if (!scanRange(f, a, b, j, min, max, goOn)) return RangeProblem::definedNowhere;
  if (j == b) return RangeProblem::definedOnlyAtEnd;
  if (!(std::fabs(kFrameSize * j / (b - j)) < kSweepSize && std::fabs(kFrameSize * b / (b - j)) < kSweepSize))
    return RangeProblem::tooNarrow;
  takeInSweep(f, j, b, min, max);
  if (min == max) {  // a flat function: a level line across the middle
    min = min - 1;
    max = max + 1;
  }
  if (!(max > min) || !std::isfinite(max - min) || !std::isfinite(kFrameSize / (max - min)))
    return RangeProblem::unscalable;
  view = PlotView{a, b, j, min, max};
  return RangeProblem::none;
}

RangeProblem checkYRange(YRange y) {
  if (!(y.low < y.high) || !std::isfinite(y.low) || !std::isfinite(y.high) || !std::isfinite(y.high - y.low) ||
      !std::isfinite(kFrameSize / (y.high - y.low)))
    return RangeProblem::yUnscalable;
  return RangeProblem::none;
}

PlotView withYRange(PlotView view, YRange y) {
  view.min = y.low;
  view.max = y.high;
  view.chosenY = true;
  return view;
}

std::optional<YRange> fitY(const CompiledFunction& f, const PlotView& view) {
  const std::vector<SampleValue> samples = definedSamples(f, view.j, view.b);
  if (samples.empty()) return std::nullopt;
  return fitOf(sortedValues(samples));
}

namespace {

// A crowded picture: the defined samples, how many rows their bulk takes, and the fit.
struct Crowding {
  std::vector<SampleValue> samples;
  double rows;
  YRange fit;
};

std::optional<Crowding> crowdingOf(const CompiledFunction& f, const PlotView& view) {
  if (view.chosenY) return std::nullopt;
  std::vector<SampleValue> samples = definedSamples(f, view.j, view.b);
  if (samples.empty()) return std::nullopt;
  const std::vector<double> values = sortedValues(samples);
  const Bulk bulk = bulkOf(values);
  const double rows = (bulk.high - bulk.low) * (kFrameSize / (view.max - view.min));
  const std::optional<YRange> fit = fitOf(values);
  if (!(rows < kCrowdedRows) || !fit || (view.min >= fit->low && view.max <= fit->high)) return std::nullopt;
  return Crowding{std::move(samples), rows, *fit};
}

}  // namespace

std::optional<YRange> crowdedFit(const CompiledFunction& f, const PlotView& view) {
  const std::optional<Crowding> crowding = crowdingOf(f, view);
  if (!crowding) return std::nullopt;
  return crowding->fit;
}

std::string crowdedLine(const CompiledFunction& f, const PlotView& view) {
  const std::optional<Crowding> crowding = crowdingOf(f, view);
  if (!crowding) return "";
  const YRange& fit = crowding->fit;
  // Where the values run off: the sample farthest outside the fitted range.
  double far = 0, where = crowding->samples.front().t;
  for (const SampleValue& s : crowding->samples) {
    const double out = std::max(fit.low - s.val, s.val - fit.high);
    if (out > far) {
      far = out;
      where = s.t;
    }
  }
  const int crowded = static_cast<int>(std::ceil(crowding->rows));
  char line[256];
  std::snprintf(line, sizeof line,
                "plotpad: the values run off near x = %g and set the scale: most of the curve lies within %d "
                "row%s; f in the window or --y-range %.17g %.17g fits y to the rest\n",
                where, std::max(crowded, 1), crowded > 1 ? "s" : "", fit.low, fit.high);
  return line;
}

graph::Plot PlotPicture::plotOf(const CompiledFunction& f, const PlotView& view) const {
  graph::Plot plot;
  plot.style = options_ ? options_->style : graph::Style::classic;
  const bool clear = plot.style == graph::Style::clear;
  plot.j = view.j;
  plot.b = view.b;
  plot.min = view.min;
  plot.max = view.max;
  plot.chosenY = view.chosenY;
  plot.samples = graph::sweepSamples(view.j, view.b);
  plot.endValue = f.value(view.b);
  plot.curves.push_back(graph::curveOf(f, plot.samples));
  graph::Curve& typed = plot.curves.front();
  const bool more = options_ && (!options_->also.empty() || options_->derivative);
  if ((clear || more) && typed_) typed.label = typed_->text();
  if (!clear) typed.colour = {0, 0, 255};  // the classic curve's blue
  if (options_ && options_->derivative && typed_) {
    graph::Curve d = graph::derivativeOf(*typed_, plot.samples, typed);
    d.label = std::string("d/dx ") + typed_->text();
    d.dashed = true;
    d.colour = plot.curves.front().colour;  // the typed function's
    plot.curves.push_back(std::move(d));
  }
  std::size_t colour = 1;
  if (options_)
    for (const Function& g : options_->also) {
      graph::Curve c = graph::curveOf(g.compiled(), plot.samples);
      c.label = g.text();
      c.colour = graph::kPalette[colour++ % graph::kPaletteSize];
      plot.curves.push_back(std::move(c));
    }

  // The clear style's y range, unless it is the user's: fitted to the bulk of the typed
  // function's values where a few of them crowd the rest, and taking in the bulk of every
  // other curve's, but never so far that the typed curve is crowded into less than a fourth
  // of the frame; with a little room above and below, as graphing calculators leave.
  if (clear && !view.chosenY) {
    if (const std::optional<YRange> fit = crowdedFit(f, view)) {
      plot.min = fit->low;
      plot.max = fit->high;
      plot.fitted = true;
    }
    const double span = plot.max - plot.min, lowest = plot.min - 1.5 * span, highest = plot.max + 1.5 * span;
    for (std::size_t c = 1; c < plot.curves.size(); ++c) {
      std::vector<double> values;
      for (std::size_t k = 0; k < plot.samples.size(); ++k)
        if (plot.curves[c].defined[k]) values.push_back(plot.curves[c].values[k]);
      if (values.empty()) continue;
      std::sort(values.begin(), values.end());
      const graph::Span bulk = graph::fitToBulk(values);
      plot.min = std::min(plot.min, std::max(bulk.low, lowest));
      plot.max = std::max(plot.max, std::min(bulk.high, highest));
    }
    const double margin = (plot.max - plot.min) / 20;
    if (std::isfinite(plot.min - margin) && std::isfinite(plot.max + margin)) {
      plot.min -= margin;
      plot.max += margin;
    }
  }

  // The breaks: every curve's but the classic typed one's, which bridges every gap.
  if (clear || more) {
    std::size_t also = 0;
    for (std::size_t c = 0; c < plot.curves.size(); ++c) {
      graph::Curve& curve = plot.curves[c];
      if (curve.dashed) continue;  // the derivative's, made with it
      const CompiledFunction& g = c == 0 ? f : options_->also[also++].compiled();
      curve.broken = graph::breaksOf(g, plot.samples, curve, plot.min, plot.max);
    }
    if (options_->derivative && plot.curves.size() > 1 && plot.curves[1].dashed) {
      std::vector<std::uint8_t>& broken = plot.curves[1].broken;
      for (std::size_t k = 0; k < broken.size(); ++k) broken[k] = broken[k] || plot.curves[0].broken[k];
    }
    if (!clear) plot.curves.front().broken.clear();
  }
  return plot;
}

PlotView PlotPicture::draw(const CompiledFunction& f, const PlotView& view) {
  const graph::Plot plot = plotOf(f, view);
  picture_.draw(plot);
  PlotView drawn = view;
  drawn.min = plot.min;
  drawn.max = plot.max;
  drawn.fitted = plot.fitted;
  return drawn;
}

namespace {

void drawPicture(const CompiledFunction& f, PlotPicture& picture, const PlotView& view,
                 const std::function<void(int)>& watch, const ExploreHooks* hooks) {
  initCanvas(kPlotterTitle, 500, 500);
  getClick();
  if (watch) watch(1);
  picture.draw(f, view);
  if (watch) watch(2);
  explore(f, view, picture, hooks ? *hooks : ExploreHooks{});
}

}  // namespace

void drawPlot(const CompiledFunction& f, const PlotView& view, const std::function<void(int)>& watch,
              const ExploreHooks* hooks) {
  PlotPicture picture;
  drawPicture(f, picture, view, watch, hooks);
}

void drawPlot(const Function& typed, const PlotOptions& options, const PlotView& view) {
  PlotPicture picture(typed, options);
  drawPicture(typed.compiled(), picture, view, nullptr, nullptr);
}

void drawPlot(const CompiledFunction& f, double j, double b, double min, double max,
              const std::function<void(int)>& watch) {
  drawPlot(f, PlotView{j, b, j, min, max}, watch);
}

void grapher(std::istream& in, std::ostream& out, const std::optional<YRange>& y, const PlotOptions& options) {
  out << "ENTER THE EQUATION: ";
  const std::optional<Function> eq = readFunction(in, out);
  if (!eq) return;
  double a = 0, b = 0;
  out << "Enter the range: ";
  if (!readRange(in, out, a, b)) return;
  if (const RangeProblem p = checkLimits(a, b); p != RangeProblem::none) {
    out << problemMessage(p);
    return;
  }
  const CompiledFunction& f = eq->compiled();
  PlotView view;
  if (const RangeProblem p = makeView(f, a, b, view); p != RangeProblem::none) {
    out << problemMessage(p);
    return;
  }
  if (y) view = withYRange(view, *y);
  out.flush();
  // The clear style fits y where the values crowd; the classic says so.
  if (options.style == graph::Style::classic) std::cerr << crowdedLine(f, view) << std::flush;
  drawPlot(*eq, options, view);
}

void grapher(std::istream& in, std::ostream& out, const std::optional<YRange>& y) {
  grapher(in, out, y, PlotOptions{});
}

void grapher(const std::optional<YRange>& y, const PlotOptions& options) {
  requireDisplay();
  grapher(std::cin, std::cout, y, options);
}

void grapher(const std::optional<YRange>& y) { grapher(y, PlotOptions{}); }
