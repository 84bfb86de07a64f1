// The graph plotter: reads a function text and a range, scans it, and draws the curve.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "expression/function.h"
#include "graph/plot.h"

struct ExploreHooks;

// A y range: the value low on the frame's bottom edge, high on its top edge.
struct YRange {
  double low = 0, high = 0;
};

// The whole plotter on the console: the dialogue, the scans, the window and the picture.
// With no display to open the window on (none named, or one that cannot be reached), it
// ends the program as initCanvas would, but before the first question rather than after
// the dialogue and the scans.
// The title of the plotter's window.
constexpr const char* kPlotterTitle = "Simplecpp Canvas";

// With a y range, the picture is drawn with it (the first view and every explored one,
// until r goes back to the view as typed).
void grapher(const std::optional<YRange>& y = std::nullopt);

// The same, with the dialogue on the given streams.
void grapher(std::istream& in, std::ostream& out, const std::optional<YRange>& y = std::nullopt);

// What the picture holds besides the typed function: its style, further functions, and the
// typed function's derivative.
struct PlotOptions {
  graph::Style style = graph::Style::classic;
  // Each with its own colour and legend entry. In the classic style they are drawn over the
  // typed function's frame and scale.
  std::vector<Function> also;
  bool derivative = false;  // f' by automatic differentiation at each sample, dashed
};
// The most functions --also adds.
inline constexpr std::size_t kMostAlso = 8;

// The plotter with those options.
void grapher(const std::optional<YRange>& y, const PlotOptions& options);
void grapher(std::istream& in, std::ostream& out, const std::optional<YRange>& y, const PlotOptions& options);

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
// The answers are those of evaluating every point, bit for bit; the function's bounds over
// stretches of the range (boundedScanOf) spare most of the points where they can.
bool scanRange(const CompiledFunction& f, double a, double b, double& j, double& min, double& max,
               const ScanGoOn& goOn = nullptr);

// The same answers from every point of the range, on every usable core.
bool scanEveryPoint(const CompiledFunction& f, double a, double b, double& j, double& min, double& max,
                    const ScanGoOn& goOn = nullptr);

// The function as the scan by bounds takes it (sampling/bounded_scan.h).
struct BoundedScanFunction;
BoundedScanFunction boundedScanOf(const CompiledFunction& f);

// A plot: the range as typed and what the scans found in it.
struct PlotView {
  double a = 0, b = 0;      // the range as typed
  double j = 0;             // the first defined point: the plotted range runs from j to b
  double min = 0, max = 0;  // the least and greatest value; a flat function's value +- 1
  // min and max are a y range of the user's choosing: the curve is clipped at the frame,
  // and a tick whose point lies outside it is left out.
  bool chosenY = false;
  // min and max were fitted to the bulk of the values (the clear style's picture of a pole).
  bool fitted = false;
};

// Why a range gives no plot, in the order the dialogue checks.
enum class RangeProblem {
  none,
  startTooLarge,     // the start is 2^30 or more in size (or not a number)
  endTooLarge,       // the end is
  reversed,          // the end lies below the start
  empty,             // the end equals the start
  definedNowhere,    // no point of the scan is defined
  definedOnlyAtEnd,  // only the end is
  tooNarrow,         // neighbouring columns can no longer be told apart in doubles
  unscalable,        // the span of values does not give a finite scale
  yUnscalable,       // a y range that is not two numbers, low below high, of a finite scale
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

// The checks of a y range of the user's choosing: none, or yUnscalable.
RangeProblem checkYRange(YRange y);
// The view with that y range in place of its own extremes.
PlotView withYRange(PlotView view, YRange y);

// The y range that fits the bulk of the view's values: those of the sweep's samples from the
// 1st to the 99th percentile, widened by a tenth of their span on each side but never beyond
// the samples' own least and greatest value (a function without poles keeps its full range;
// the few samples a pole throws far out are left outside). Nothing when no sample is
// defined or the range found cannot be drawn.
std::optional<YRange> fitY(const CompiledFunction& f, const PlotView& view);

// Most of the curve crowded into a few rows because a few values near a pole set the scale:
// the line for standard error that says so, names the x where the values run off and the
// key and option that fit them ("" when the picture is not crowded, or its y range is the
// user's).
std::string crowdedLine(const CompiledFunction& f, const PlotView& view);

// The picture of a view in the open canvas (graph/plot.h): the typed function and, when
// given, the options' further curves, in their style. In the classic style draw makes the
// frame, the curve from j to b, the ticks and the end labels; the frame and the end labels
// stay live shapes until remove (or the destructor) takes them away, the end labels first,
// then the frame's edges from the last made to the first.
class PlotPicture {
 public:
  PlotPicture() = default;
  // The picture of typed with the options (both must outlive it).
  PlotPicture(const Function& typed, const PlotOptions& options) : typed_(&typed), options_(&options) {}

  // Draws the view of f (the typed function's compiled form); returns the view as drawn: in
  // the clear style, a view whose few values next to a pole set the scale has y fitted to
  // the rest.
  PlotView draw(const CompiledFunction& f, const PlotView& view);
  void remove() { picture_.remove(); }

  // The data of that picture.
  graph::Plot plotOf(const CompiledFunction& f, const PlotView& view) const;

 private:
  const Function* typed_ = nullptr;
  const PlotOptions* options_ = nullptr;
  graph::Picture picture_;
};

// The y range that fitY gives when the view's picture is crowded as crowdedLine says (most
// of the curve within a few rows because of a few far values); nothing otherwise.
std::optional<YRange> crowdedFit(const CompiledFunction& f, const PlotView& view);

// From the opened window to the end: opens the canvas, waits for a click, draws the
// picture of the view, lets the user explore it until a click or the window's close
// (explore.h), and removes the frame. The window is left open. watch, when given, is told 1
// when the first click has come and 2 when the picture is finished (for timing).
void drawPlot(const CompiledFunction& f, const PlotView& view,
              const std::function<void(int)>& watch = nullptr, const ExploreHooks* hooks = nullptr);
// The same with the typed function and the options' further curves.
void drawPlot(const Function& typed, const PlotOptions& options, const PlotView& view);
// The same for the plotted range [j, b] as typed.
void drawPlot(const CompiledFunction& f, double j, double b, double min, double max,
              const std::function<void(int)>& watch = nullptr);
