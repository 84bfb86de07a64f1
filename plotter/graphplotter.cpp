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
#include "plotter/explore.h"
#include "plotter/frame.h"
#include "sampling/bounded_scan.h"
#include "sampling/limits.h"
#include "sampling/walk.h"

namespace {

// The sweep's position must stay below this size for each step of 0.5 to move it. That is
// also where the columns stop being told apart: at 400 |t| / (b - j) = 2^52 a column is
// |t| / 2^52 wide, one to two units in the last place of t, and any narrower the points of
// neighbouring columns near t round to the same double.
constexpr double kSweepSize = 4503599627370496.0;  // 2^52

// Calls visit(x, t, ct2) for each sample of the sweep over [j, b], in order: x its pixel
// column, t its point, ct2 its count (a tick falls where it is a multiple of
// kSamplesPerTick). The loop's own test decides, as the drawing's does.
template <typename Visit>
void sweep(double j, double b, Visit visit) {
  int ct2 = kSamplesPerTick;
  for (double i = kFrameSize * j / (b - j); i <= kFrameSize * b / (b - j); i += 0.5, ++ct2) {
    const double x = i - kFrameSize * j / (b - j) + kFrameStart;
    const double t = (b - j) * i / kFrameSize;
    visit(x, t, ct2);
  }
}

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

// The rows of the frame, from the top edge down to the bottom edge.
bool insideRows(double y) { return y >= kFrameStart && y <= kFrameEnd; }

// The part of the segment from (x1, y1) to (x2, y2) that lies within the frame's rows (its
// columns always do); false when none does.
bool clipToRows(double& x1, double& y1, double& x2, double& y2) {
  if ((y1 < kFrameStart && y2 < kFrameStart) || (y1 > kFrameEnd && y2 > kFrameEnd)) return false;
  // Moves the end (xa, ya) along the segment to the row.
  auto cut = [](double& xa, double& ya, double xb, double yb, double row) {
    xa = xa + (xb - xa) * (row - ya) / (yb - ya);
    ya = row;
  };
  if (y1 < kFrameStart) cut(x1, y1, x2, y2, kFrameStart);
  if (y1 > kFrameEnd) cut(x1, y1, x2, y2, kFrameEnd);
  if (y2 < kFrameStart) cut(x2, y2, x1, y1, kFrameStart);
  if (y2 > kFrameEnd) cut(x2, y2, x1, y1, kFrameEnd);
  return true;
}

// The bulk of the values: the 1st and the 99th percentile of the sorted values.
struct Bulk {
  double low, high;
};
Bulk bulkOf(const std::vector<double>& sorted) {
  const std::size_t tail = (sorted.size() - 1) / 100;
  return {sorted[tail], sorted[sorted.size() - 1 - tail]};
}

std::vector<double> sortedValues(const std::vector<SampleValue>& samples) {
  std::vector<double> values;
  values.reserve(samples.size());
  for (const SampleValue& s : samples) values.push_back(s.val);
  std::sort(values.begin(), values.end());
  return values;
}

// fitY's range for the sorted values of the samples (at least one).
std::optional<YRange> fitOf(const std::vector<double>& sorted) {
  const Bulk bulk = bulkOf(sorted);
  const double margin = (bulk.high - bulk.low) / 10;
  YRange y{std::max(bulk.low - margin, sorted.front()), std::min(bulk.high + margin, sorted.back())};
  if (y.low == y.high) y = {y.low - 1, y.high + 1};  // level: a line across the middle, as the plot draws one
  if (checkYRange(y) != RangeProblem::none) return std::nullopt;
  return y;
}

// The number of rows below which a picture counts as crowded.
constexpr double kCrowdedRows = 10;

}  // namespace

bool plotDefined(const CompiledFunction& f, double t, double& val) {
  if (!f.validNested(t)) return false;
  val = f.value(t);
  return std::isfinite(val);
}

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
      [&](const WalkPiece& xs, const Piece& p) {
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

std::string crowdedLine(const CompiledFunction& f, const PlotView& view) {
  if (view.chosenY) return "";
  const std::vector<SampleValue> samples = definedSamples(f, view.j, view.b);
  if (samples.empty()) return "";
  const std::vector<double> values = sortedValues(samples);
  const Bulk bulk = bulkOf(values);
  const double rows = (bulk.high - bulk.low) * (kFrameSize / (view.max - view.min));
  const std::optional<YRange> fit = fitOf(values);
  if (!(rows < kCrowdedRows) || !fit || (view.min >= fit->low && view.max <= fit->high)) return "";
  // Where the values run off: the sample farthest outside the fitted range.
  double far = 0, where = samples.front().t;
  for (const SampleValue& s : samples) {
    const double out = std::max(fit->low - s.val, s.val - fit->high);
    if (out > far) {
      far = out;
      where = s.t;
    }
  }
  const int crowded = static_cast<int>(std::ceil(rows));
  char line[256];
  std::snprintf(line, sizeof line,
                "plotpad: the values run off near x = %g and set the scale: most of the curve lies within %d "
                "row%s; f in the window or --y-range %.17g %.17g fits y to the rest\n",
                where, std::max(crowded, 1), crowded > 1 ? "s" : "", fit->low, fit->high);
  return line;
}

void PlotPicture::draw(const CompiledFunction& f, const PlotView& view) {
  const double j = view.j, b = view.b, min = view.min;
  const double scale = kFrameSize / (view.max - view.min);

  // The frame: the right, top, left and bottom edges, then their colour in the same order.
  l1_.emplace(kFrameEnd, kFrameEnd, kFrameEnd, kFrameStart);
  l2_.emplace(kFrameStart, kFrameStart, kFrameEnd, kFrameStart);
  l3_.emplace(kFrameStart, kFrameStart, kFrameStart, kFrameEnd);
  l4_.emplace(kFrameStart, kFrameEnd, kFrameEnd, kFrameEnd);
  l1_->setColor(COLOR("red"));
  l2_->setColor(COLOR("red"));
  l3_->setColor(COLOR("red"));
  l4_->setColor(COLOR("red"));

  // The sweep: two samples per column, from column kFrameStart at j to kFrameEnd at b.
  double x = kFrameStart, y = 0, x1 = 0, y1 = 0, val = 0;
  bool drawn = false;  // a defined sample was reached
  sweep(j, b, [&](double column, double t, int ct2) {
    x = column;
    if (!plotDefined(f, t, val)) return;
    y = kFrameEnd - scale * (val - min);
    if (drawn) {
      double xa = x1, ya = y1, xb = x, yb = y;
      if (!view.chosenY || clipToRows(xa, ya, xb, yb)) {
        Line segment(xa, ya, xb, yb);
        segment.setColor(COLOR("blue"));
        segment.imprint();
      }
    }
    if (ct2 % kSamplesPerTick == 0 && (!view.chosenY || insideRows(y))) {
      Text xLabel(x, kLabelRow, t);
      xLabel.imprint();
      Text yLabel(kLabelColumn, y, val);
      yLabel.imprint();
      Line up(x, kFrameEnd, x, y);
      up.setColor(COLOR("green"));
      up.imprint();
      Line across(x, y, kFrameStart, y);
      across.setColor(COLOR("green"));
      across.imprint();
    }
    x1 = x;
    y1 = y;
    drawn = true;
  });

  t1_.emplace(x, kLabelRow, b);
  t1_->imprint();
  // No row for it when no sample was defined, or, with a y range, the last lies outside the frame.
  if (drawn && (!view.chosenY || insideRows(y))) {
    t2_.emplace(kLabelColumn, y, f.value(b));
    t2_->imprint();
  }
}

void PlotPicture::remove() {
  t2_.reset();
  t1_.reset();
  l4_.reset();
  l3_.reset();
  l2_.reset();
  l1_.reset();
}

void drawPlot(const CompiledFunction& f, const PlotView& view, const std::function<void(int)>& watch,
              const ExploreHooks* hooks) {
  initCanvas(kPlotterTitle, 500, 500);
  getClick();
  if (watch) watch(1);
  PlotPicture picture;
  picture.draw(f, view);
  if (watch) watch(2);
  explore(f, view, picture, hooks ? *hooks : ExploreHooks{});
}

void drawPlot(const CompiledFunction& f, double j, double b, double min, double max,
              const std::function<void(int)>& watch) {
  drawPlot(f, PlotView{j, b, j, min, max}, watch);
}

void grapher(std::istream& in, std::ostream& out, const std::optional<YRange>& y) {
  out << "ENTER THE EQUATION: ";
  const std::optional<Function> eq = readFunction(in, out);
  if (!eq) return;
  double a = 0, b = 0;
  out << "Enter the range: ";
  if (!readNumber(in, out, a, "the start of the range") || !readNumber(in, out, b, "the end of the range"))
    return;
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
  std::cerr << crowdedLine(f, view) << std::flush;
  drawPlot(f, view);
}

void grapher(const std::optional<YRange>& y) {
  requireDisplay();
  grapher(std::cin, std::cout, y);
}
