// The finished picture can be explored while it waits for its ending click: the wheel zooms
// about the point under the pointer, + and - about the middle of the frame, a drag or the
// arrow keys pan, r and Home go back to the view as typed, and a readout above the frame
// shows x and f(x) under the pointer. With Shift, the wheel zooms y about the pointer's row
// and a drag pans y; f fits y to the bulk of the values. Every new view is exactly the
// picture the plotter draws for its range typed in the dialogue (with its y range given
// as --y-range); its range goes to standard error, one line "plotpad: range A B", or
// "plotpad: range A B y-range C D" with a y range, the numbers in %.17g, so that they
// read back exactly.
//
// The scans run on a thread of their own: the window keeps answering, a newer view stops an
// unfinished scan, and a scan that takes a while shows its progress at the bottom of the
// window. A range the dialogue would refuse leaves the picture as it is and shows why, in a
// short note at the bottom of the window.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

#include "plotter/graphplotter.h"

class CompiledFunction;

// A range as typed: the new range a zoom or a pan asks for.
struct PlotRange {
  double a, b;
};

// The point under pixel column px of the plotted range [j, b], px clamped to the frame's
// columns: j + (b - j) * (px - 50) / 400.
double pointAt(double j, double b, double px);
// Zooms and pans work on the view's own range [a, b], as typed or reached, at the drawn
// scale (b - j) / 400 per pixel: a start where the function is undefined stays in the range.
// Zooming in by 2 about the point t0 under column px: [t0 - (t0 - a) / 2, t0 + (b - t0) / 2].
PlotRange zoomIn(const PlotView& view, double px);
// Zooming out by 2 about t0: [t0 - 2 (t0 - a), t0 + 2 (b - t0)].
PlotRange zoomOut(const PlotView& view, double px);
// Panning by dx pixels (the picture moves right for a positive dx), keeping the width:
// [a - dx (b - j) / 400, b - dx (b - j) / 400].
PlotRange panBy(const PlotView& view, double dx);

// The value on pixel row py of the view's y range [min, max], py clamped to the frame's
// rows: min + (max - min) * (450 - py) / 400.
double valueAt(const PlotView& view, double py);
// Zooming y in by 2 about the value y0 on row py: [y0 - (y0 - min) / 2, y0 + (max - y0) / 2].
YRange zoomYIn(const PlotView& view, double py);
// Zooming y out by 2 about y0: [y0 - 2 (y0 - min), y0 + 2 (max - y0)].
YRange zoomYOut(const PlotView& view, double py);
// Panning y by dy pixels (the picture moves down for a positive dy):
// [min + dy (max - min) / 400, max + dy (max - min) / 400].
YRange panYBy(const PlotView& view, double dy);

// A press of the left button is a click unless the pointer moves this many pixels or more
// from where it was pressed, in either direction, before the button comes up: then it is a
// drag, and ends no program.
inline constexpr int kDragThreshold = 3;

// Tells clicks from drags, one press at a time.
class PressTracker {
 public:
  enum class Outcome { none, click, drag };
  void press(int x, int y);
  // The pointer moved to (x, y): whether the press is a drag now.
  bool move(int x, int y);
  // The button came up at (x, y): a click, a drag, or none when no press was seen.
  Outcome release(int x, int y);
  bool pressed() const { return pressed_; }
  bool dragging() const { return pressed_ && dragging_; }
  // How far the pointer is right of, and below, where it was pressed.
  int dx(int x) const { return x - x0_; }
  int dy(int y) const { return y - y0_; }

 private:
  bool pressed_ = false, dragging_ = false;
  int x0_ = 0, y0_ = 0;
};

// The readout for the pointer at column px of the view: "x = X  f(x) = Y", or
// "x = X  f(x) undefined" where the plot counts the point as undefined. Y has the six
// significant digits of the picture's labels; X as many more as it takes to tell one
// column from the next (17 at most).
std::string readoutText(const CompiledFunction& f, const PlotView& view, int px);


// Moments in the making of a new view, for timing it. scanStarted and scanned are told on
// the scanning thread, the others on the thread that handles the window.
enum class ViewStage {
  input,        // an input asked for a new view
  scanStarted,  // its scan began
  scanned,      // its scan ended
  drawStarted,  // the drawing of its picture began
  drawn,        // the picture is drawn
  presented,    // and shown in the window
};

struct ExploreHooks {
  std::ostream* rangeLines = nullptr;    // where the range lines go; standard error when null
  std::function<void(ViewStage)> stage;  // told each stage, when given
  std::function<void()> waiting;         // told once inputs made from then on are taken
};

// The wait on the finished picture of the typed view, drawn in picture: returns at a click
// (a press and release without a drag) or when the user closes the window (its close
// button, Escape or q). Any scan still running is stopped first. Off screen, where inputs
// come from a script, each scan is finished before the next input is asked for.
void explore(const CompiledFunction& f, const PlotView& typed, PlotPicture& picture,
             const ExploreHooks& hooks = {});
