// The graph plotter: reads a function text and a range, scans it, and draws the curve.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>

#include "canvas/canvas.h"

class CompiledFunction;
struct ExploreHooks;

// The whole plotter on the console: the dialogue, the scans, the window and the picture.
// With no display to open the window on (none named, or one that cannot be reached), it
// ends the program as initCanvas would, but before the first question rather than after
// the dialogue and the scans.
// The title of the plotter's window.
constexpr const char* kPlotterTitle = "Simplecpp Canvas";

void grapher();

// The same, with the dialogue on the given streams.
void grapher(std::istream& in, std::ostream& out);

// Step of the scans.
constexpr double kScanStep = 0.000001;

// Whether the plot counts t as defined: the nested domain check passes and the value, set
// in val, is a finite number.
bool plotDefined(const CompiledFunction& f, double t, double& val);

// Called by a scan after each piece of its walk, in walk order, with the part of the range
// done (0..1); returning false stops the scan there.
using ScanGoOn = std::function<bool(double done)>;

// The scans: from a upward by repeated addition of kScanStep while the point is <= b,
// the first point j where the function is defined, and the least and greatest value
// from j on. A point counts as defined when the nested domain check passes and the
// value is a finite number. Returns false, touching nothing, when no point is defined
// (or goOn stopped the scan). Long scans show a progress line on standard error.
bool scanRange(const CompiledFunction& f, double a, double b, double& j, double& min, double& max,
               const ScanGoOn& goOn = nullptr);

// A plot: the range as typed and what the scans found in it.
struct PlotView {
  double a = 0, b = 0;      // the range as typed
  double j = 0;             // the first defined point: the plotted range runs from j to b
  double min = 0, max = 0;  // the least and greatest value; a flat function's value +- 1
};

// Why a range gives no plot, in the order the dialogue checks.
enum class RangeProblem {
  none,
  outOfBounds,       // a limit of 2^30 or more in size (or not a number)
  reversed,          // the end lies below the start
  definedNowhere,    // no point of the scan is defined
  definedOnlyAtEnd,  // only the end is
  tooNarrow,         // the sweep's steps of half a pixel would not move its position
  unscalable,        // the span of values does not give a finite scale
};

// The line the dialogue writes for a problem, with its line break.
const char* problemMessage(RangeProblem problem);
// The short note shown in the explored picture for a range that gives no plot.
const char* refusalNote(RangeProblem problem);

// The checks of the limits alone, made before the scans.
RangeProblem checkLimits(double a, double b);

// The checks of the limits, the scans and the checks of what they found, as the dialogue
// makes them: none, with view filled in, when [a, b] can be plotted. A scan that goOn
// stopped leaves a meaningless answer.
RangeProblem makeView(const CompiledFunction& f, double a, double b, PlotView& view,
                      const ScanGoOn& goOn = nullptr);

// The picture of a view in the open canvas. draw makes the frame, the curve from j to b,
// the ticks and the end labels; the frame and the end labels stay live shapes until
// remove (or the destructor) takes them away, the end labels first, then the frame's edges
// from the last made to the first.
class PlotPicture {
 public:
  PlotPicture() = default;
  ~PlotPicture() { remove(); }
  PlotPicture(const PlotPicture&) = delete;
  PlotPicture& operator=(const PlotPicture&) = delete;

  void draw(const CompiledFunction& f, const PlotView& view);
  void remove();

 private:
  std::optional<Line> l1_, l2_, l3_, l4_;  // the frame's right, top, left and bottom edges
  std::optional<Text> t1_, t2_;            // the end x label and the end y label
};

// From the opened window to the end: opens the canvas, waits for a click, draws the
// picture of the view, lets the user explore it until a click or the window's close
// (explore.h), and removes the frame. The window is left open. watch, when given, is told 1
// when the first click has come and 2 when the picture is finished (for timing).
void drawPlot(const CompiledFunction& f, const PlotView& view,
              const std::function<void(int)>& watch = nullptr, const ExploreHooks* hooks = nullptr);
// The same for the plotted range [j, b] as typed.
void drawPlot(const CompiledFunction& f, double j, double b, double min, double max,
              const std::function<void(int)>& watch = nullptr);
