// The picture of a plot, drawn from data: the points and columns of the sweep, the values of
// each curve there, the x and y ranges. Who made the values (plotpad's scans, a calculator
// tool's answer) is not this module's concern; it draws them through the canvas.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "graph/frame.h"

namespace graph {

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

// A curve: its value at each sample of the plot, where it is defined.
struct Curve {
  std::vector<double> values;         // one per sample; meaningless where not defined
  std::vector<std::uint8_t> defined;  // one per sample
};

// What a picture shows.
struct Plot {
  double j = 0, b = 0;      // the plotted range: j on the frame's left edge, b on its right
  double min = 0, max = 0;  // the y range: min on the bottom edge, max on the top
  // A y range of the user's choosing: the curve is cut at the frame, and a tick whose point
  // lies outside it is left out.
  bool chosenY = false;
  std::vector<Sample> samples;
  std::vector<Curve> curves;  // the typed function's first
  double endValue = 0;        // the end y label's value: the function at b, taken as it is
};

// The picture of a plot in the open canvas, as the plotter draws it: a red frame, the curve in
// blue, a tick with green guides and number labels at every kSamplesPerTick samples, and
// labels for the end of the range. draw makes it; the frame and the end labels stay live
// shapes until remove (or the destructor) takes them away, the end labels first, then the
// frame's edges from the last made to the first.
class Picture {
 public:
  Picture() = default;
  ~Picture() { remove(); }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  void draw(const Plot& plot);
  void remove();

 private:
  std::optional<Line> l1_, l2_, l3_, l4_;  // the frame's right, top, left and bottom edges
  std::optional<Text> t1_, t2_;            // the end x label and the end y label
};

}  // namespace graph
