#include "graph/plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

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

// A row far outside the frame, brought near enough that the arithmetic of cutting stays finite
// (the cut moves by far less than a pixel).
double nearRow(double y) { return std::clamp(y, -1e7, 1e7); }

// Four significant digits: short enough that the note above the frame keeps clear of the
// explorer's readout at its right.
std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", v);
  return text;
}

// Segments gathered into polylines as they come: one that begins where the last ended goes on
// the same polyline; any other, or end(), draws the polyline so far.
class Pieces {
 public:
  explicit Pieces(std::function<void(const std::vector<Point>&)> draw) : draw_(std::move(draw)) {}
  ~Pieces() { end(); }
  Pieces(const Pieces&) = delete;
  Pieces& operator=(const Pieces&) = delete;
  void add(double xa, double ya, double xb, double yb) {
    if (points_.empty() || points_.back().x != xa || points_.back().y != ya) {
      end();
      points_.push_back({xa, ya});
    }
    points_.push_back({xb, yb});
  }
  void end() {
    if (points_.size() >= 2) draw_(points_);
    points_.clear();
  }

 private:
  std::function<void(const std::vector<Point>&)> draw_;
  std::vector<Point> points_;
};

// Text whose left end stands at column x, centred on row y.
void leftText(double x, double y, const std::string& text, Color colour) {
  Text t(x + textWidth(text) / 2.0, y + 2, text);
  t.setColor(colour);
  t.imprint();
}

// The clear style: round ticks with a grid, the axes, the curves, the marks, a gray frame,
// the labels and the legend, all imprinted.
void drawClear(const Plot& plot) {
  const Frame frame(plot);
  drawMarks(plot, true);
  const std::vector<Tick> xs = roundTicks(plot.j, plot.b, kFrameSize, true);
  const std::vector<Tick> ys = roundTicks(plot.min, plot.max, kFrameSize, false);
  auto gridLine = [](double x1, double y1, double x2, double y2, Color colour) {
    Line l(x1, y1, x2, y2);
    l.setWidth(1);
    l.setColor(colour);
    l.imprint();
  };
  for (const Tick& t : xs) {
    const double x = std::round(frame.column(t.value));
    gridLine(x, kFrameStart, x, kFrameEnd, kGridGray);
  }
  for (const Tick& t : ys) {
    const double y = std::round(frame.row(t.value));
    gridLine(kFrameStart, y, kFrameEnd, y, kGridGray);
  }
  // The axes, x = 0 and y = 0, where they are in view.
  if (plot.j < 0 && plot.b > 0) {
    const double x = std::round(frame.column(0));
    gridLine(x, kFrameStart, x, kFrameEnd, kAxisGray);
  }
  if (plot.min < 0 && plot.max > 0) {
    const double y = std::round(frame.row(0));
    gridLine(kFrameStart, y, kFrameEnd, y, kAxisGray);
  }
  for (const Curve& c : plot.curves) drawCurve(plot, c);
  std::vector<Box> avoid;
  if (const std::optional<Box> legend = legendBox(plot)) avoid.push_back(*legend);
  drawMarks(plot, false, avoid);
  Rectangle border((kFrameStart + kFrameEnd) / 2, (kFrameStart + kFrameEnd) / 2, kFrameSize + 1, kFrameSize + 1);
  border.setColor(kFrameGray);
  border.imprint();
  for (const Tick& t : xs) {
    Text label(std::round(frame.column(t.value)), kFrameEnd + 17, t.label);
    label.setColor(kTextGray);
    label.imprint();
  }
  for (const Tick& t : ys) {
    const int width = textWidth(t.label);
    Text label(kFrameStart - 5 - width / 2.0, std::round(frame.row(t.value)) + 2, t.label);
    label.setColor(kTextGray);
    label.imprint();
  }
  drawLegend(plot);
  // Above the frame: the caption and the fitted range, on a line each.
  std::vector<std::string> lines;
  if (!plot.caption.empty()) lines.push_back(plot.caption);
  if (plot.fitted) lines.push_back("y fitted: " + number(plot.min) + " to " + number(plot.max));
  for (std::size_t n = 0; n < lines.size(); ++n)
    leftText(kFrameStart, lines.size() == 1 ? kFrameStart / 2 : 19 + 17 * double(n), lines[n], kTextGray);
}

}  // namespace

const StyleRow* styleNamed(std::string_view name) {
  for (const StyleRow& s : kStyles)
    if (s.name == name) return &s;
  return nullptr;
}

std::vector<Sample> sweepSamples(double j, double b) {
  std::vector<Sample> samples;
  samples.reserve(2 * static_cast<std::size_t>(kFrameSize) + 1);
  sweep(j, b, [&](double x, double t, int) { samples.push_back({x, t}); });
  return samples;
}

bool clipToFrame(double& x1, double& y1, double& x2, double& y2) {
  double t0 = 0, t1 = 1;
  const double dx = x2 - x1, dy = y2 - y1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 - kFrameStart, kFrameEnd - x1, y1 - kFrameStart, kFrameEnd - y1};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, r);
    else
      t1 = std::min(t1, r);
    if (t0 > t1) return false;
  }
  const double ox = x1, oy = y1;
  if (t1 < 1) {
    x2 = ox + t1 * dx;
    y2 = oy + t1 * dy;
  }
  if (t0 > 0) {
    x1 = ox + t0 * dx;
    y1 = oy + t0 * dy;
  }
  return true;
}

void drawCurve(const Plot& plot, const Curve& curve) {
  const Frame frame(plot);
  Pieces pieces([&](const std::vector<Point>& points) {
    Polyline stroke(points);
    stroke.setColor(curve.colour);
    stroke.setSmooth();
    if (curve.dashed) stroke.setDash(7);
    stroke.imprint();
  });
  bool before = false;  // the sample before was defined
  double x1 = 0, y1 = 0;
  for (std::size_t k = 0; k < plot.samples.size(); ++k) {
    if (!curve.defined[k]) {
      pieces.end();
      before = false;
      continue;
    }
    const double x = plot.samples[k].x, y = nearRow(frame.row(curve.values[k]));
    double xa = x1, ya = y1, xb = x, yb = y;
    if (before && !(k < curve.broken.size() && curve.broken[k]) && clipToFrame(xa, ya, xb, yb))
      pieces.add(xa, ya, xb, yb);
    else
      pieces.end();
    before = true;
    x1 = x;
    y1 = y;
  }
}

namespace {

constexpr double kLegendMargin = 6, kLegendLine = 22, kLegendRow = 16, kLegendText = 200;

// The curves that have a legend entry, and their labels cut to fit with an ellipsis.
struct Legend {
  std::vector<const Curve*> entries;
  std::vector<std::string> labels;
  double width = 0, height = 0;
};
Legend legendOf(const Plot& plot) {
  Legend legend;
  int widest = 0;
  for (const Curve& c : plot.curves) {
    if (c.label.empty()) continue;
    std::string label = c.label;
    if (textWidth(label) > kLegendText) {
      while (!label.empty() && textWidth(label + "...") > kLegendText) label.pop_back();
      label += "...";
    }
    widest = std::max(widest, textWidth(label));
    legend.entries.push_back(&c);
    legend.labels.push_back(label);
  }
  legend.width = kLegendLine + 3 * kLegendMargin + widest;
  legend.height = kLegendRow * legend.entries.size() + kLegendMargin;
  return legend;
}

}  // namespace

std::optional<Box> legendBox(const Plot& plot) {
  const Legend legend = legendOf(plot);
  if (legend.entries.empty()) return std::nullopt;
  const double w = legend.width, h = legend.height;
  // The corner that the curves cross least: top right, top left, bottom right, bottom left.
  const Point corners[] = {{kFrameEnd - kLegendMargin - w, kFrameStart + kLegendMargin},
                           {kFrameStart + kLegendMargin, kFrameStart + kLegendMargin},
                           {kFrameEnd - kLegendMargin - w, kFrameEnd - kLegendMargin - h},
                           {kFrameStart + kLegendMargin, kFrameEnd - kLegendMargin - h}};
  const Frame frame(plot);
  Point best = corners[0];
  long fewest = -1;
  for (const Point& c : corners) {
    long crossed = 0;
    for (const Curve& curve : plot.curves)
      for (std::size_t k = 0; k < plot.samples.size(); ++k) {
        if (!curve.defined[k]) continue;
        const double x = plot.samples[k].x, y = frame.row(curve.values[k]);
        crossed += x >= c.x - 4 && x <= c.x + w + 4 && y >= c.y - 4 && y <= c.y + h + 4;
      }
    for (const Mark& m : plot.marks)
      if (m.kind == Mark::Kind::point && !m.at.empty()) {
        const double x = frame.column(m.at[0].x), y = frame.row(m.at[0].y);
        crossed += 1000 * (x >= c.x - 40 && x <= c.x + w + 40 && y >= c.y - 20 && y <= c.y + h + 20);
      }
    if (fewest < 0 || crossed < fewest) {
      fewest = crossed;
      best = c;
    }
  }
  return Box{best.x, best.y, best.x + w, best.y + h};
}

void drawLegend(const Plot& plot) {
  const std::optional<Box> at = legendBox(plot);
  if (!at) return;
  const Legend legend = legendOf(plot);
  const double w = at->x1 - at->x0, h = at->y1 - at->y0;
  Rectangle box(at->x0 + w / 2, at->y0 + h / 2, w, h);
  box.setColor(COLOR(255, 255, 255));
  box.setFill();
  box.imprint();
  Rectangle border(at->x0 + w / 2, at->y0 + h / 2, w, h);
  border.setColor(kFrameGray);
  border.imprint();
  for (std::size_t n = 0; n < legend.entries.size(); ++n) {
    const double row = at->y0 + kLegendMargin / 2 + kLegendRow * (n + 0.5);
    Polyline sample({{at->x0 + kLegendMargin, row}, {at->x0 + kLegendMargin + kLegendLine, row}});
    sample.setColor(legend.entries[n]->colour);
    sample.setSmooth();
    if (legend.entries[n]->dashed) sample.setDash(5);
    sample.imprint();
    leftText(at->x0 + 2 * kLegendMargin + kLegendLine, row, legend.labels[n], kTextGray);
  }
}

void Picture::draw(const Plot& plot) {
  switch (plot.style) {
    case Style::classic:
      drawClassic(plot);
      break;
    case Style::clear:
      drawClear(plot);
      break;
  }
}

void Picture::drawClassic(const Plot& plot) {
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
  Pieces pieces([](const std::vector<Point>& points) {
    Polyline segments(points);
    segments.setColor(COLOR("blue"));
    segments.imprint();
  });
  double x = kFrameStart, y = 0, x1 = 0, y1 = 0;
  bool drawn = false;  // a defined sample was reached
  for (std::size_t k = 0; k < plot.samples.size(); ++k) {
    if (!curve.defined[k]) continue;
    x = plot.samples[k].x;
    const double t = plot.samples[k].t, val = curve.values[k];
    y = kFrameEnd - scale * (val - min);
    if (drawn) {
      double xa = x1, ya = y1, xb = x, yb = y;
      if (!plot.chosenY || clipToRows(xa, ya, xb, yb))
        pieces.add(xa, ya, xb, yb);
      else
        pieces.end();
    }
    if (k % kSamplesPerTick == 0 && (!plot.chosenY || insideRows(y))) {
      pieces.end();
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
  pieces.end();
  // The end x label stands under the sweep's last sample, defined or not.
  if (!plot.samples.empty()) x = plot.samples.back().x;

  t1_.emplace(x, kLabelRow, plot.b);
  t1_->imprint();
  // No row for it when no sample was defined, or, with a y range, the last lies outside the frame.
  if (drawn && (!plot.chosenY || insideRows(y))) {
    t2_.emplace(kLabelColumn, y, plot.endValue);
    t2_->imprint();
  }
  // Further curves over the typed one's frame and scale, and their legend.
  if (plot.curves.size() > 1) {
    for (std::size_t c = 1; c < plot.curves.size(); ++c) drawCurve(plot, plot.curves[c]);
    drawLegend(plot);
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
