// The marks of a tool's answer, one small function each: a shaded area, a line (a tangent or
// a one-sided slope), a point. A new kind is a row of kMarks and its function.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "graph/plot.h"

namespace graph {

namespace {

struct Layout {
  const Plot& plot;
  Frame frame;
  std::vector<Box> taken;  // the labels placed so far
};

// Writes the label near (x, y): above it, below it, or further off, wherever it meets no
// label placed before and stays inside the frame.
void label(Layout& layout, double x, double y, const std::string& text) {
  if (text.empty()) return;
  const double w = textWidth(text), h = 12;
  const Point offsets[] = {{8, -14}, {8, 14}, {-8 - w, -14}, {-8 - w, 14}, {8, -30}, {8, 30}, {-8 - w, -30}, {-8 - w, 30}};
  Box chosen{};
  for (const Point& o : offsets) {
    double left = std::clamp(x + o.x, kFrameStart + 3, kFrameEnd - 3 - w);
    double middle = std::clamp(y + o.y, kFrameStart + 3 + h / 2, kFrameEnd - 3 - h / 2);
    chosen = {left - 2, middle - h / 2 - 1, left + w + 2, middle + h / 2 + 1};
    if (std::none_of(layout.taken.begin(), layout.taken.end(), [&](const Box& b) { return b.meets(chosen); })) break;
  }
  layout.taken.push_back(chosen);
  Text t((chosen.x0 + chosen.x1) / 2, (chosen.y0 + chosen.y1) / 2 + 2, text);
  t.setColor(kTextGray);
  t.imprint();
}

double clampRow(double y) { return std::clamp(y, kFrameStart - 2, kFrameEnd + 2); }

void drawShade(Layout& layout, const Mark& m) {
  std::vector<Point> points;
  for (const Point& p : m.at) points.push_back({std::clamp(layout.frame.column(p.x), kFrameStart, kFrameEnd), clampRow(layout.frame.row(p.y))});
  Polygon area(points);
  area.setColor(m.colour);
  area.setFill();
  area.setSmooth();
  area.imprint();
}

void drawLine(Layout& layout, const Mark& m) {
  if (m.at.size() < 2) return;
  const double x0 = layout.frame.column(m.at[0].x), y0 = layout.frame.row(m.at[0].y);
  const double x1 = layout.frame.column(m.at[1].x), y1 = layout.frame.row(m.at[1].y);
  const double dx = x1 - x0, dy = y1 - y0, length = std::hypot(dx, dy);
  if (!(length > 0) || !std::isfinite(length)) return;
  const double far = 2000 / length;
  double xa = m.ray ? x0 : x0 - far * dx, ya = m.ray ? y0 : y0 - far * dy, xb = x0 + far * dx, yb = y0 + far * dy;
  if (!clipToFrame(xa, ya, xb, yb)) return;
  Polyline line({{xa, ya}, {xb, yb}});
  line.setColor(m.colour);
  line.setSmooth();
  if (m.ray) line.setDash(7);  // a one-sided slope: the curve shows between the dashes
  line.imprint();
  // The label beside the line, two thirds of the way from at[0] to where it leaves the frame
  // towards at[1].
  double xc = x0, yc = y0, xd = x0 + far * dx, yd = y0 + far * dy;
  if (clipToFrame(xc, yc, xd, yd))
    label(layout, xc + (xd - xc) * 2 / 3, yc + (yd - yc) * 2 / 3, m.label);
}

void drawPoint(Layout& layout, const Mark& m) {
  if (m.at.empty()) return;
  const double x = layout.frame.column(m.at[0].x), y = layout.frame.row(m.at[0].y);
  if (!(x >= kFrameStart && x <= kFrameEnd && y >= kFrameStart && y <= kFrameEnd)) return;
  std::vector<Point> circle;
  for (int k = 0; k < 16; ++k) {
    const double a = k * 2 * M_PI / 16;
    circle.push_back({x + 4 * std::cos(a), y + 4 * std::sin(a)});
  }
  Polygon dot(circle);
  dot.setColor(m.colour);
  dot.setFill();
  dot.setSmooth();
  dot.imprint();
  label(layout, x, y, m.label);
}

struct MarkRow {
  Mark::Kind kind;
  bool under;  // drawn under the grid and the curves
  void (*draw)(Layout&, const Mark&);
};
constexpr MarkRow kMarks[] = {
    {Mark::Kind::shade, true, drawShade},
    {Mark::Kind::line, false, drawLine},
    {Mark::Kind::point, false, drawPoint},
};

}  // namespace

void drawMarks(const Plot& plot, bool shades, const std::vector<Box>& avoid) {
  Layout layout{plot, Frame(plot), avoid};
  // Lines before points, so that a point's dot lies over the line through it.
  for (const MarkRow& row : kMarks) {
    if (row.under != shades) continue;
    for (const Mark& m : plot.marks)
      if (m.kind == row.kind) row.draw(layout, m);
  }
}

}  // namespace graph
