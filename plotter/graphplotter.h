// The graph plotter: reads a function text and a range, scans it, and draws the curve.
#pragma once

#include <functional>
#include <iosfwd>

class CompiledFunction;

// The whole plotter on the console: the dialogue, the scans, the window and the picture.
// With no display to open the window on (none named, or one that cannot be reached), it
// ends the program as initCanvas would, but before the first question rather than after
// the dialogue and the scans.
void grapher();

// The same, with the dialogue on the given streams.
void grapher(std::istream& in, std::ostream& out);

// Step of the scans.
constexpr double kScanStep = 0.000001;

// The scans: from a upward by repeated addition of kScanStep while the point is <= b,
// the first point j where the function is defined, and the least and greatest value
// from j on. A point counts as defined when the nested domain check passes and the
// value is a finite number. Returns false, touching nothing, when no point is defined.
// Long scans show a progress line on standard error.
bool scanRange(const CompiledFunction& f, double a, double b, double& j, double& min, double& max);

// From the opened window to the end: opens the canvas, waits for a click, draws the frame,
// the curve from j to b, the ticks and the end labels, waits for a second click and
// removes the frame. min < max, j < b; the window is left open. watch, when given, is told
// 1 when the first click has come and 2 when the picture is finished (for timing).
void drawPlot(const CompiledFunction& f, double j, double b, double min, double max,
              const std::function<void(int)>& watch = nullptr);
