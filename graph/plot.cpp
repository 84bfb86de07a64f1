#include "graph/plot.h"

#include "canvas/canvas.h"
#include "graph/frame.h"

namespace graph {

namespace {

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

}  // namespace

std::vector<Sample> sweepSamples(double j, double b) {
  std::vector<Sample> samples;
  samples.reserve(2 * static_cast<std::size_t>(kFrameSize) + 1);
  sweep(j, b, [&](double x, double t, int) { samples.push_back({x, t}); });
  return samples;
}

void Picture::draw(const Plot& plot) {
  const double min = plot.min;
  const double scale = kFrameSize / (plot.max - plot.min);

  // The frame: the right, top, left and bottom edges, then their colour in the same order.
  l1_.emplace(kFrameEnd, kFrameEnd, kFrameEnd, kFrameStart);
  l2_.emplace(kFrameStart, kFrameStart, kFrameEnd, kFrameStart);
  l3_.emplace(kFrameStart, kFrameStart, kFrameStart, kFrameEnd);
  l4_.emplace(kFrameStart, kFrameEnd, kFrameEnd, kFrameEnd);
  l1_->setColor(COLOR("red"));
  l2_->setColor(COLOR("red"));
  l3_->setColor(COLOR("red"));
  l4_->setColor(COLOR("red"));

  // The sweep: two samples per column, from column kFrameStart at j to kFrameEnd at b. The
  // curve is drawn as polylines, each of the segments from one tick to the next (the tick's
  // guides lie over the curve before it and under the curve after it), broken where a
  // segment is cut at the frame or left out.
  const Curve& curve = plot.curves.front();
  std::vector<Point> piece;
  auto drawPiece = [&] {
    if (piece.size() >= 2) {
      Polyline segments(piece);
      segments.setColor(COLOR("blue"));
      segments.imprint();
    }
    piece.clear();
  };
  double x = kFrameStart, y = 0, x1 = 0, y1 = 0;
  bool drawn = false;  // a defined sample was reached
  for (std::size_t k = 0; k < plot.samples.size(); ++k) {
    if (!curve.defined[k]) continue;
    x = plot.samples[k].x;
    const double t = plot.samples[k].t, val = curve.values[k];
    y = kFrameEnd - scale * (val - min);
    if (drawn) {
      double xa = x1, ya = y1, xb = x, yb = y;
      if (!plot.chosenY || clipToRows(xa, ya, xb, yb)) {
        if (piece.empty() || piece.back().x != xa || piece.back().y != ya) {
          drawPiece();
          piece.push_back({xa, ya});
        }
        piece.push_back({xb, yb});
      } else {
        drawPiece();
      }
    }
    if (k % kSamplesPerTick == 0 && (!plot.chosenY || insideRows(y))) {
      drawPiece();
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
  drawPiece();
  // The end x label stands under the sweep's last sample, defined or not.
  if (!plot.samples.empty()) x = plot.samples.back().x;

  t1_.emplace(x, kLabelRow, plot.b);
  t1_->imprint();
  // No row for it when no sample was defined, or, with a y range, the last lies outside the frame.
  if (drawn && (!plot.chosenY || insideRows(y))) {
    t2_.emplace(kLabelColumn, y, plot.endValue);
    t2_->imprint();
  }
}

void Picture::remove() {
  t2_.reset();
  t1_.reset();
  l4_.reset();
  l3_.reset();
  l2_.reset();
  l1_.reset();
}

}  // namespace graph
