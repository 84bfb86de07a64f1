#include "plotter/graphplotter.h"

#include <cmath>
#include <cstdint>
#include <iostream>
#include <span>

#include "canvas/canvas.h"
#include "console/answers.h"
#include "expression/compiled.h"
#include "plotter/explore.h"
#include "plotter/frame.h"
#include "sampling/limits.h"
#include "sampling/walk.h"

namespace {

// The sweep's position must stay below this size for each step of 0.5 to move it.
constexpr double kSweepSize = 4503599627370496.0;  // 2^52

}  // namespace

bool plotDefined(const CompiledFunction& f, double t, double& val) {
  if (!f.validNested(t)) return false;
  val = f.value(t);
  return std::isfinite(val);
}

bool scanRange(const CompiledFunction& f, double a, double b, double& j, double& min, double& max,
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

namespace {

// What a problem of a range says: the dialogue's line, and the explored picture's note.
struct ProblemTexts {
  RangeProblem problem;
  const char* message;
  const char* note;
};
constexpr ProblemTexts kProblemTexts[] = {
    {RangeProblem::none, "", ""},
    {RangeProblem::outOfBounds, "Bad input.The limits of the range must be smaller than 2^30 in size.\n",
     "Not drawn: a limit would reach 2^30 in size"},
    {RangeProblem::reversed, "Nothing to plot: the end of the range lies below its start.\n",
     "Not drawn: the end would lie below the start"},
    {RangeProblem::definedNowhere, "Nothing to plot: the function is defined nowhere in the range.\n",
     "Not drawn: the function is defined nowhere there"},
    {RangeProblem::definedOnlyAtEnd,
     "Nothing to plot: the function is defined only at the end of the range.\n",
     "Not drawn: the function is defined only at its end"},
    {RangeProblem::tooNarrow, "Nothing to plot: the range is too narrow to draw.\n",
     "Not drawn: the range would be too narrow"},
    {RangeProblem::unscalable, "Nothing to plot: the values cannot be scaled to the frame.\n",
     "Not drawn: the values cannot be scaled"},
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
  if (!limitsInBounds(a, b)) return RangeProblem::outOfBounds;
  if (b < a) return RangeProblem::reversed;
  return RangeProblem::none;
}

RangeProblem makeView(const CompiledFunction& f, double a, double b, PlotView& view, const ScanGoOn& goOn) {
  if (const RangeProblem p = checkLimits(a, b); p != RangeProblem::none) return p;
  double j = 0, min = 0, max = 0;
  if (!scanRange(f, a, b, j, min, max, goOn)) return RangeProblem::definedNowhere;
  if (j == b) return RangeProblem::definedOnlyAtEnd;
  if (!(std::fabs(kFrameSize * j / (b - j)) < kSweepSize && std::fabs(kFrameSize * b / (b - j)) < kSweepSize))
    return RangeProblem::tooNarrow;
  if (min == max) {  // a flat function: a level line across the middle
    min = min - 1;
    max = max + 1;
  }
  if (!(max > min) || !std::isfinite(max - min) || !std::isfinite(kFrameSize / (max - min)))
    return RangeProblem::unscalable;
  view = PlotView{a, b, j, min, max};
  return RangeProblem::none;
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
  int ct2 = kSamplesPerTick;
  double x = kFrameStart, y = 0, x1 = 0, y1 = 0, val = 0;
  bool drawn = false;  // a defined sample was reached
  for (double i = kFrameSize * j / (b - j); i <= kFrameSize * b / (b - j); i += 0.5, ++ct2) {
    x = i - kFrameSize * j / (b - j) + kFrameStart;
    const double t = (b - j) * i / kFrameSize;
    if (!plotDefined(f, t, val)) continue;
    y = kFrameEnd - scale * (val - min);
    if (drawn) {
      Line segment(x1, y1, x, y);
      segment.setColor(COLOR("blue"));
      segment.imprint();
    }
    if (ct2 % kSamplesPerTick == 0) {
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
  }

  t1_.emplace(x, kLabelRow, b);
  t1_->imprint();
  if (drawn) {  // no row for it when no sample was defined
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

void grapher(std::istream& in, std::ostream& out) {
  char eq[kFunctionTextSize];
  out << "ENTER THE EQUATION: ";
  if (!readFunctionText(in, out, eq)) return;
  double a = 0, b = 0;
  out << "Enter the range: ";
  if (!readNumber(in, out, a, "the start of the range") || !readNumber(in, out, b, "the end of the range"))
    return;
  if (const RangeProblem p = checkLimits(a, b); p != RangeProblem::none) {
    out << problemMessage(p);
    return;
  }
  const CompiledFunction f(eq);
  PlotView view;
  if (const RangeProblem p = makeView(f, a, b, view); p != RangeProblem::none) {
    out << problemMessage(p);
    return;
  }
  out.flush();
  drawPlot(f, view);
}

void grapher() {
  requireDisplay();
  grapher(std::cin, std::cout);
}
