// The picture of a plot, drawn from data: the points and columns of the sweep, the values of
// each curve there, the x and y ranges, and the marks of a tool's answer. Who made the values
// (plotpad's scans, a calculator tool's answer) is not this module's concern; it draws them
// through the canvas, in one of its styles.
//
// A new style is a row of kStyles and its drawing function (plot.cpp); a new kind of mark is a
// row of the marks' table and its small drawing function (marks.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/canvas.h"
#include "graph/frame.h"

namespace graph {

// How a picture looks.
enum class Style {
  classic,  // the red frame, the blue curve, five ticks with green guides at the samples' values
  clear,    // ticks at round numbers with a grid, the axes, grays, curves in saturated colours
};
struct StyleRow {
  Style style;
  std::string_view name;  // as --style names it
  std::string_view does;  // for the help
};
inline constexpr StyleRow kStyles[] = {
    {Style::classic, "classic", "the red frame, five ticks at the curve's samples"},
    {Style::clear, "clear", "round ticks on both axes, a grid, the axes, y fitted past a pole"},
};
// The row of the style of that name, or nullptr.
const StyleRow* styleNamed(std::string_view name);

// One sample of the sweep: its pixel column and its point.
struct Sample {
  double x, t;
};

// The sweep over [j, b]: two samples per column, from column kFrameStart at j to kFrameEnd at
// b, the position growing by 0.5 from 400 j / (b - j) while it is <= 400 b / (b - j). The
// loop's own test decides whether the last sample is reached. visit(x, t, k) is called for
// each, k counting from 0 (a tick falls where k is a multiple of kSamplesPerTick).
template <typename Visit>
void sweep(double j, double b, Visit visit) {
  int k = 0;
  for (double i = kFrameSize * j / (b - j); i <= kFrameSize * b / (b - j); i += 0.5, ++k) {
    const double x = i - kFrameSize * j / (b - j) + kFrameStart;
    const double t = (b - j) * i / kFrameSize;
    visit(x, t, k);
  }
}

// The samples of the sweep over [j, b], in order.
std::vector<Sample> sweepSamples(double j, double b);

// The colours of the curves, in the order they are handed out: saturated, and told apart.
inline constexpr Color kPalette[] = {
    {0, 84, 214},  {214, 40, 40},  {0, 145, 60},  {235, 125, 0},  {140, 50, 190},
    {0, 150, 160}, {200, 0, 130},  {140, 85, 20}, {110, 120, 0},
};
inline constexpr std::size_t kPaletteSize = sizeof kPalette / sizeof kPalette[0];

// A curve: its value at each sample of the plot, where it is defined.
struct Curve {
  std::vector<double> values;         // one per sample; meaningless where not defined
  std::vector<std::uint8_t> defined;  // one per sample
  // Empty, or one per sample: no stroke joins the sample before to this one, both defined
  // (a pole, a hole in the domain or a corner of a derivative lies between them). The
  // classic style's typed curve bridges every gap, as it always has.
  std::vector<std::uint8_t> broken;
  std::string label;        // its legend entry, the text as typed; "" for none
  bool dashed = false;      // a derivative
  Color colour = kPalette[0];
};

// A mark of a tool's answer, in the plot's own coordinates: x is a point of the range, y a
// value.
struct Mark {
  enum class Kind {
    shade,  // the polygon through `at`, filled in `colour`, under the grid and the curves
    line,   // the line through at[0] and at[1], across the frame (a dashed ray from at[0]
            // through at[1] when `ray`), labelled beside it
    point,  // a dot at at[0], labelled beside it
  };
  Kind kind = Kind::point;
  std::vector<Point> at;
  std::string label;  // "" for none
  Color colour{0, 0, 0};
  bool ray = false;
};

// What a picture shows.
struct Plot {
  Style style = Style::classic;
  double j = 0, b = 0;      // the plotted range: j on the frame's left edge, b on its right
  double min = 0, max = 0;  // the y range: min on the bottom edge, max on the top
  // A y range of the user's choosing: the curve is cut at the frame, and a tick whose point
  // lies outside it is left out.
  bool chosenY = false;
  std::vector<Sample> samples;
  std::vector<Curve> curves;  // the typed function's first
  double endValue = 0;        // classic: the end y label's value, the function at b as it is
  // The y range was fitted to the bulk of the values, leaving out the few a pole throws far
  // out: the picture names it.
  bool fitted = false;
  std::vector<Mark> marks;
  std::string caption;  // one line above the frame, "" for none
};

// The picture of a plot in the open canvas. The classic style as the plotter has always
// drawn it: the red frame, the curve in blue, a tick with green guides and number labels at
// every kSamplesPerTick samples, and labels for the end of the range; the frame and the end
// labels stay live shapes until remove (or the destructor) takes them away, the end labels
// first, then the frame's edges from the last made to the first. Further curves are drawn
// over it, cut at the frame, with a legend. The clear style is imprinted whole.
class Picture {
 public:
  Picture() = default;
  ~Picture() { remove(); }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  void draw(const Plot& plot);
  void remove();

 private:
  void drawClassic(const Plot& plot);
  std::optional<Line> l1_, l2_, l3_, l4_;  // the frame's right, top, left and bottom edges
  std::optional<Text> t1_, t2_;            // the end x label and the end y label
};

// ---- The parts the styles share (plot.cpp, ticks.cpp, marks.cpp) ----

// Where a point and a value of the plot lie in the window.
struct Frame {
  double j, b, min, max;
  explicit Frame(const Plot& p) : j(p.j), b(p.b), min(p.min), max(p.max) {}
  double column(double t) const { return kFrameStart + kFrameSize * (t - j) / (b - j); }
  double row(double v) const { return kFrameEnd - kFrameSize * (v - min) / (max - min); }
};

// The part of the segment inside the frame's square; false when none is.
bool clipToFrame(double& x1, double& y1, double& x2, double& y2);

// The curve's strokes, each a polyline of consecutive defined samples that no break
// separates, cut at the frame: smooth and 2 pixels wide in the curve's colour, dashed for a
// derivative.
void drawCurve(const Plot& plot, const Curve& curve);

// A box of the picture, in pixels.
struct Box {
  double x0, y0, x1, y1;
  bool meets(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// The legend: a box in the corner of the frame that the curves cross least, with a line of
// each labelled curve's colour and dash and its label. legendBox says where it goes (nothing
// when no curve is labelled).
std::optional<Box> legendBox(const Plot& plot);
void drawLegend(const Plot& plot);

// A tick at a round number: its value and its label.
struct Tick {
  double value;
  std::string label;
};
// Ticks at the multiples of 1, 2 or 5 times a power of ten within [lo, hi], the closest that
// leave at least `gap` pixels between labels (each label's width counted when across) over
// `pixels` pixels; at most 11.
std::vector<Tick> roundTicks(double lo, double hi, double pixels, bool across);
// A round number's label on an axis of ticks `step` apart whose largest value is `largest` in
// size: "0", "2.5", "-1500"; in powers of ten on an axis that reaches a million or has steps
// below 1e-4: "1e6", "2.5e-7".
std::string roundLabel(double value, double step, double largest);

// Draws the marks of one layer: the shades (under the grid), or the lines and points, whose
// labels keep clear of the boxes in `avoid` and of each other.
void drawMarks(const Plot& plot, bool shades, const std::vector<Box>& avoid = {});

// The grays of the clear style.
inline constexpr Color kGridGray{225, 225, 225}, kAxisGray{110, 110, 110}, kFrameGray{140, 140, 140},
    kTextGray{60, 60, 60};

}  // namespace graph
