#include "plotter/graphplotter.h"

#include <cmath>
#include <cstdint>
#include <iostream>
#include <optional>
#include <span>

#include "canvas/canvas.h"
#include "console/answers.h"
#include "expression/compiled.h"
#include "sampling/walk.h"

namespace {

// Limits at or beyond this size are refused: there the additions of the scan's step round
// ever more coarsely, and a little further on they no longer move the point at all.
constexpr double kLimitSize = 1073741824.0;  // 2^30
// The sweep's position must stay below this size for each step of 0.5 to move it.
constexpr double kSweepSize = 4503599627370496.0;  // 2^52

bool defined(const CompiledFunction& f, double t, double& val) {
  if (!f.validNested(t)) return false;
  val = f.value(t);
  return std::isfinite(val);
}

}  // namespace

bool scanRange(const CompiledFunction& f, double a, double b, double& j, double& min, double& max) {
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
  bool found = false;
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
        if (p.first == xs.size()) return true;
        if (!found) {
          found = true;
          first = xs[p.first];
          lo = p.lo;
          hi = p.hi;
        } else {
          if (p.hi > hi) hi = p.hi;
          if (p.lo < lo) lo = p.lo;
        }
        return true;
      });
  if (!found) return false;
  j = first;
  min = lo;
  max = hi;
  return true;
}

void drawPlot(const CompiledFunction& f, double j, double b, double min, double max,
              const std::function<void(int)>& watch) {
  const double scale = 400 / (max - min);
  initCanvas("Simplecpp Canvas", 500, 500);
  getClick();
  if (watch) watch(1);

  Line l1(450, 450, 450, 50);
  Line l2(50, 50, 450, 50);
  Line l3(50, 50, 50, 450);
  Line l4(50, 450, 450, 450);
  l1.setColor(COLOR("red"));
  l2.setColor(COLOR("red"));
  l3.setColor(COLOR("red"));
  l4.setColor(COLOR("red"));

  int ct2 = 200;
  double x = 50, y = 0, x1 = 0, y1 = 0, val = 0;
  bool drawn = false;  // a defined sample was reached
  for (double i = 400 * j / (b - j); i <= 400 * b / (b - j); i += 0.5, ++ct2) {
    x = i - 400 * j / (b - j) + 50;
    const double t = (b - j) * i / 400;
    if (!defined(f, t, val)) continue;
    y = 450 - scale * (val - min);
    if (drawn) {
      Line segment(x1, y1, x, y);
      segment.setColor(COLOR("blue"));
      segment.imprint();
    }
    if (ct2 % 200 == 0) {
      Text xLabel(x, 475, t);
      xLabel.imprint();
      Text yLabel(25, y, val);
      yLabel.imprint();
      Line up(x, 450, x, y);
      up.setColor(COLOR("green"));
      up.imprint();
      Line across(x, y, 50, y);
      across.setColor(COLOR("green"));
      across.imprint();
    }
    x1 = x;
    y1 = y;
    drawn = true;
  }

  Text t1(x, 475, b);
  t1.imprint();
  std::optional<Text> t2;  // no row for it when no sample was defined
  if (drawn) {
    t2.emplace(25, y, f.value(b));
    t2->imprint();
  }
  if (watch) watch(2);
  getClick();
}

void grapher(std::istream& in, std::ostream& out) {
  char eq[kFunctionTextSize];
  out << "ENTER THE EQUATION: ";
  if (!readFunctionText(in, out, eq)) return;
  double a = 0, b = 0;
  out << "Enter the range: ";
  if (!readNumber(in, out, a, "the start of the range") || !readNumber(in, out, b, "the end of the range"))
    return;
  if (!(std::fabs(a) < kLimitSize && std::fabs(b) < kLimitSize)) {
    out << "Bad input.The limits of the range must be smaller than 2^30 in size.\n";
    return;
  }
  if (b < a) {
    out << "Nothing to plot: the end of the range lies below its start.\n";
    return;
  }
  const CompiledFunction f(eq);
  double j = 0, min = 0, max = 0;
  if (!scanRange(f, a, b, j, min, max)) {
    out << "Nothing to plot: the function is defined nowhere in the range.\n";
    return;
  }
  if (j == b) {
    out << "Nothing to plot: the function is defined only at the end of the range.\n";
    return;
  }
  if (!(std::fabs(400 * j / (b - j)) < kSweepSize && std::fabs(400 * b / (b - j)) < kSweepSize)) {
    out << "Nothing to plot: the range is too narrow to draw.\n";
    return;
  }
  if (min == max) {  // a flat function: a level line across the middle
    min = min - 1;
    max = max + 1;
  }
  if (!(max > min) || !std::isfinite(max - min) || !std::isfinite(400 / (max - min))) {
    out << "Nothing to plot: the values cannot be scaled to the frame.\n";
    return;
  }
  out.flush();
  drawPlot(f, j, b, min, max);
}

void grapher() {
  requireDisplay();
  grapher(std::cin, std::cout);
}
