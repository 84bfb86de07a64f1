#include "plotter/explore.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <locale>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include "canvas/canvas.h"
#include "canvas/offscreen.h"
#include "expression/compiled.h"
#include "graph/frame.h"

double pointAt(double j, double b, double px) {
  px = std::clamp(px, kFrameStart, kFrameEnd);
  return j + (b - j) * (px - kFrameStart) / kFrameSize;
}

PlotRange zoomIn(const PlotView& view, double px) {
  const double t0 = pointAt(view.j, view.b, px);
  return {t0 - (t0 - view.a) / 2, t0 + (view.b - t0) / 2};
}

PlotRange zoomOut(const PlotView& view, double px) {
  const double t0 = pointAt(view.j, view.b, px);
  return {t0 - 2 * (t0 - view.a), t0 + 2 * (view.b - t0)};
}

PlotRange panBy(const PlotView& view, double dx) {
  const double move = dx * (view.b - view.j) / kFrameSize;
  return {view.a - move, view.b - move};
}

double valueAt(const PlotView& view, double py) {
  py = std::clamp(py, kFrameStart, kFrameEnd);
  return view.min + (view.max - view.min) * (kFrameEnd - py) / kFrameSize;
}

YRange zoomYIn(const PlotView& view, double py) {
  const double y0 = valueAt(view, py);
  return {y0 - (y0 - view.min) / 2, y0 + (view.max - y0) / 2};
}

YRange zoomYOut(const PlotView& view, double py) {
  const double y0 = valueAt(view, py);
  return {y0 - 2 * (y0 - view.min), y0 + 2 * (view.max - y0)};
}

YRange panYBy(const PlotView& view, double dy) {
  const double move = dy * (view.max - view.min) / kFrameSize;
  return {view.min + move, view.max + move};
}

void PressTracker::press(int x, int y) {
  pressed_ = true;
  dragging_ = false;
  x0_ = x;
  y0_ = y;
}

bool PressTracker::move(int x, int y) {
  if (pressed_ && !dragging_ && (std::abs(x - x0_) >= kDragThreshold || std::abs(y - y0_) >= kDragThreshold))
    dragging_ = true;
  return pressed_ && dragging_;
}

PressTracker::Outcome PressTracker::release(int x, int y) {
  if (!pressed_) return Outcome::none;
  move(x, y);
  pressed_ = false;
  return dragging_ ? Outcome::drag : Outcome::click;
}

namespace {

// A number as the picture's labels write one, with the given significant digits.
std::string number(double v, int digits) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out.precision(digits);
  out << v;
  return out.str();
}

// Enough significant digits for x that the points of two neighbouring columns differ.
int digitsForColumns(double j, double b) {
  const double column = (b - j) / kFrameSize, big = std::max(std::fabs(j), std::fabs(b));
  if (!(column > 0) || !(big > 0) || !std::isfinite(column) || !std::isfinite(big)) return 6;
  const double digits = std::floor(std::log10(big)) - std::floor(std::log10(column)) + 1;
  return static_cast<int>(std::clamp(digits, 6.0, 17.0));
}

}  // namespace

std::string readoutText(const CompiledFunction& f, const PlotView& view, int px) {
  const double t = pointAt(view.j, view.b, px);
  double v = 0;
  std::string text = "x = " + number(t, digitsForColumns(view.j, view.b));
  if (plotDefined(f, t, v))
    text += "  f(x) = " + number(v, 6);
  else
    text += "  f(x) undefined";
  return text;
}

namespace {

using Clock = std::chrono::steady_clock;

// Where the readout stands (its right end at the frame's right edge) and where the notes
// and the progress of a scan stand (below the x labels), in the window's margins.
constexpr double kReadoutRow = kFrameStart / 2;
constexpr double kNoteRow = 492;
constexpr double kNoteColumn = (kFrameStart + kFrameEnd) / 2;
// A scan shows its progress in the window once it has run this long.
constexpr double kProgressDelaySeconds = 0.2;
// While a scan runs, the window's wait wakes this often to show its progress.
constexpr double kProgressPeriodSeconds = 0.1;
// The arrow keys pan by a tenth of the range: this many pixels.
constexpr double kArrowPixels = kFrameSize / 10;

// The scans of new views, on a thread of their own. Each request has a number; a newer
// request stops the scan of an older one, whose answer is dropped.
class Scanner {
 public:
  struct Found {
    std::uint64_t id = 0;
    PlotRange range{};
    RangeProblem problem = RangeProblem::none;
    PlotView view;
  };

  Scanner(const CompiledFunction& f, const std::function<void(ViewStage)>& stage) : f_(f), stage_(stage) {}
  ~Scanner() {
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
      wanted_ = 0;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  Scanner(const Scanner&) = delete;
  Scanner& operator=(const Scanner&) = delete;

  void start(std::uint64_t id, PlotRange range) {
    {
      std::lock_guard lock(mutex_);
      wanted_ = id;
      next_ = Found{id, range, RangeProblem::none, {}};
      found_.reset();
      done_ = 0;
      if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    changed_.notify_all();
  }

  // Stops the unfinished scan, if any, and drops its answer.
  void cancel() {
    std::lock_guard lock(mutex_);
    wanted_ = 0;
    next_.reset();
    found_.reset();
  }

  // The answer of the newest request, once, when its scan has finished.
  std::optional<Found> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(found_, std::nullopt);
  }

  // The part of the running scan done, 0..1.
  double done() const { return done_; }

  // Waits until no scan runs or waits to run.
  void waitIdle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !running_ && !next_; });
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return quit_ || next_; });
      if (quit_) return;
      Found job = *next_;
      next_.reset();
      running_ = true;
      lock.unlock();
      if (stage_) stage_(ViewStage::scanStarted);
      job.problem = makeView(f_, job.range.a, job.range.b, job.view, [this, id = job.id](double done) {
        if (wanted_ != id) return false;
        done_ = done;
        return true;
      });
      if (stage_) stage_(ViewStage::scanned);
      lock.lock();
      running_ = false;
      if (wanted_ == job.id) found_ = job;
      changed_.notify_all();
      lock.unlock();
      wakeInput();
      lock.lock();
    }
  }

  const CompiledFunction& f_;
  const std::function<void(ViewStage)>& stage_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread thread_;
  bool quit_ = false, running_ = false;
  std::optional<Found> next_;             // the request waiting for the thread
  std::optional<Found> found_;            // the newest request's answer
  std::atomic<std::uint64_t> wanted_{0};  // the newest request; 0: none
  std::atomic<double> done_{0};
};

bool same(double x, double y) { return x == y && std::signbit(x) == std::signbit(y); }

bool insideFrame(int x, int y) {
  return x >= kFrameStart && x <= kFrameEnd && y >= kFrameStart && y <= kFrameEnd;
}

// The wait itself: the state of the exploration between inputs.
class Explorer {
 public:
  Explorer(const CompiledFunction& f, const PlotView& typed, PlotPicture& picture, const ExploreHooks& hooks)
      : f_(f),
        typed_(typed),
        shown_(typed),
        picture_(picture),
        hooks_(hooks),
        lines_(hooks.rangeLines ? *hooks.rangeLines : std::cerr),
        chosenY_(chosenYOf(typed)),
        scanner_(f, hooks_.stage) {}

  void run() {
    discardInput();
    if (hooks_.waiting) hooks_.waiting();
    for (;;) {
      if (offscreen::enabled()) scanner_.waitIdle();
      if (auto found = scanner_.take()) settle(*found);
      showProgress();
      const Input in = waitInput(pending_ ? kProgressPeriodSeconds : -1);
      if (!handle(in)) break;
    }
    scanner_.cancel();
    setPictureShift(0);
  }

 private:
  // One input; false when the wait is over.
  bool handle(const Input& in) {
    using Kind = Input::Kind;
    switch (in.kind) {
      case Kind::none:
        break;
      case Kind::closed:
        return false;
      case Kind::press:
        pointer(in.x, in.y);
        press_.press(in.x, in.y);
        dragsY_ = in.shift;
        break;
      case Kind::motion:
        pointer(in.x, in.y);
        if (press_.move(in.x, in.y)) followDrag(in.x, in.y);
        updateReadout();
        break;
      case Kind::release:
        pointer(in.x, in.y);
        if (!release(in.x, in.y)) return false;
        updateReadout();
        break;
      case Kind::wheel:
        pointer(in.x, in.y);
        if (in.shift)
          zoomY(in.y, in.notches);
        else
          zoomX(in.x, in.notches);
        updateReadout();
        break;
      case Kind::key:
        key(in.key);
        break;
      case Kind::leave:
        pointerKnown_ = false;
        updateReadout();
        break;
    }
    return true;
  }

  // The picture follows the pointer during a drag: across, or with Shift up and down.
  void followDrag(int x, int y) {
    if (dragsY_)
      setPictureShift(0, press_.dy(y));
    else
      setPictureShift(press_.dx(x));
  }

  // The button came up: false for a click (the wait is over), a pan for a drag.
  bool release(int x, int y) {
    const int dx = press_.dx(x), dy = press_.dy(y);
    const PressTracker::Outcome outcome = press_.release(x, y);
    if (outcome == PressTracker::Outcome::click) return false;
    if (outcome == PressTracker::Outcome::drag) {
      setPictureShift(0);
      if (dragsY_ && dy != 0) askY(panYBy(shown_, dy));
      if (!dragsY_ && dx != 0) ask(panBy(plotted(), dx));
    }
    return true;
  }

  void zoomX(int px, int notches) {
    PlotView v = plotted();
    for (int n = 0; n < std::abs(notches); ++n) {
      const PlotRange r = notches > 0 ? zoomIn(v, px) : zoomOut(v, px);
      v = startingAtItsStart(r);
    }
    ask({v.a, v.b});
  }

  void zoomY(int py, int notches) {
    PlotView v = shown_;
    for (int n = 0; n < std::abs(notches); ++n) v = withYRange(v, notches > 0 ? zoomYIn(v, py) : zoomYOut(v, py));
    askY({v.min, v.max});
  }

  void key(Key key) {
    const PlotView r = plotted();
    constexpr double middle = (kFrameStart + kFrameEnd) / 2;
    switch (key) {
      case Key::plus:
        ask(zoomIn(r, middle));
        break;
      case Key::minus:
        ask(zoomOut(r, middle));
        break;
      case Key::left:
        ask(panBy(r, kArrowPixels));
        break;
      case Key::right:
        ask(panBy(r, -kArrowPixels));
        break;
      case Key::r:
      case Key::home:
        chosenY_ = chosenYOf(typed_);
        ask({typed_.a, typed_.b});
        break;
      case Key::f:
        if (const std::optional<YRange> fit = fitY(f_, shown_))
          askY(*fit);
        else
          note(refusalNote(RangeProblem::yUnscalable));
        break;
      case Key::up:
      case Key::down:
        break;
    }
  }

  void pointer(int x, int y) {
    pointerKnown_ = true;
    pointerX_ = x;
    pointerY_ = y;
  }

  // A range whose scan has not told its first defined point yet, taken as drawn from its start.
  static PlotView startingAtItsStart(PlotRange r) { return PlotView{r.a, r.b, r.a, 0, 0}; }

  // The view the next zoom or pan starts from: the picture shown, or the view on its way,
  // as if it were shown already (from its start).
  PlotView plotted() const { return pending_ ? startingAtItsStart(*pending_) : shown_; }

  static std::optional<YRange> chosenYOf(const PlotView& view) {
    if (!view.chosenY) return std::nullopt;
    return YRange{view.min, view.max};
  }

  // Whether the view has the y range chosen now (or its own extremes when none is).
  bool hasChosenY(const PlotView& view) const {
    if (!chosenY_) return !view.chosenY;
    return view.chosenY && same(view.min, chosenY_->low) && same(view.max, chosenY_->high);
  }

  // The view of a scanned range, with the y range chosen now.
  PlotView withChosenY(const PlotView& view) const { return chosenY_ ? withYRange(view, *chosenY_) : view; }

  // Asks for a y range of the user's choosing: one that cannot be drawn is refused; the
  // view shown is drawn with it at once (a view on its way takes it when its scan ends).
  void askY(YRange y) {
    if (const RangeProblem p = checkYRange(y); p != RangeProblem::none) {
      note(refusalNote(p));
      return;
    }
    note(nullptr);
    chosenY_ = y;
    if (pending_) return;
    if (hooks_.stage) hooks_.stage(ViewStage::input);
    show(withChosenY(shown_));
  }

  // Asks for the view of a range: a range the dialogue refuses before its scans is
  // refused at once; the typed range is drawn again without a scan; any other is scanned.
  void ask(PlotRange r) {
    if (const RangeProblem p = checkLimits(r.a, r.b); p != RangeProblem::none) {
      note(refusalNote(p));
      return;
    }
    note(nullptr);
    if (hooks_.stage) hooks_.stage(ViewStage::input);
    const bool isShown = same(r.a, shown_.a) && same(r.b, shown_.b) && hasChosenY(shown_);
    if (isShown || (same(r.a, typed_.a) && same(r.b, typed_.b) && hasChosenY(typed_))) {
      // A scan that is stopped ends within a piece of its walk: waiting for it keeps its
      // progress line on the terminal (if any) from mixing with the range line.
      scanner_.cancel();
      scanner_.waitIdle();
      pending_.reset();
      if (!isShown) show(typed_);
      return;
    }
    pending_ = r;
    pendingSince_ = Clock::now();
    scanner_.start(++lastId_, r);
  }

  // The answer of a scan for the view on its way.
  void settle(const Scanner::Found& found) {
    if (!pending_ || found.id != lastId_) return;
    pending_.reset();
    progress_.reset();
    if (found.problem != RangeProblem::none)
      note(refusalNote(found.problem));
    else
      show(withChosenY(found.view));
  }

  // Draws the view's picture in place of the one shown, all at once, and names its range.
  void show(const PlotView& view) {
    if (hooks_.stage) hooks_.stage(ViewStage::drawStarted);
    {
      PictureBatch batch;
      readout_.reset();
      progress_.reset();
      picture_.remove();
      clearPicture();
      shown_ = picture_.draw(f_, view);
      updateReadout();
      if (hooks_.stage) hooks_.stage(ViewStage::drawn);
    }
    if (hooks_.stage) hooks_.stage(ViewStage::presented);
    char line[160];
    if (shown_.chosenY)
      std::snprintf(line, sizeof line, "plotpad: range %.17g %.17g y-range %.17g %.17g\n", shown_.a, shown_.b,
                    shown_.min, shown_.max);
    else
      std::snprintf(line, sizeof line, "plotpad: range %.17g %.17g\n", shown_.a, shown_.b);
    lines_ << line << crowdedLine(f_, shown_) << std::flush;
  }

  // The readout follows the pointer inside the frame, and is gone outside it and during a drag.
  void updateReadout() {
    if (!pointerKnown_ || press_.dragging() || !insideFrame(pointerX_, pointerY_)) {
      readout_.reset();
      readoutText_.clear();
      return;
    }
    std::string text = readoutText(f_, shown_, pointerX_);
    if (readout_ && text == readoutText_) return;
    readout_.reset();
    readout_.emplace(kFrameEnd - textWidth(text) / 2.0, kReadoutRow, text);
    readoutText_ = std::move(text);
  }

  // A note at the bottom of the window; nullptr takes it away.
  void note(const char* text) {
    note_.reset();
    if (text) note_.emplace(kNoteColumn, kNoteRow, text);
  }

  // A scan that has run for a while shows how far it has come.
  void showProgress() {
    if (!pending_) return;
    const double waited = std::chrono::duration<double>(Clock::now() - pendingSince_).count();
    if (waited < kProgressDelaySeconds) return;
    // Tenths of a percent: a wide range's scan moves on visibly.
    const int permille = static_cast<int>(std::clamp(scanner_.done(), 0.0, 1.0) * 1000);
    if (progress_ && permille == progressPermille_) return;
    progress_.reset();
    const std::string done = std::to_string(permille / 10) + "." + std::to_string(permille % 10) + "%";
    progress_.emplace(kNoteColumn, kNoteRow, "Scanning the new range: " + done);
    progressPermille_ = permille;
  }

  const CompiledFunction& f_;
  const PlotView typed_;
  PlotView shown_;
  PlotPicture& picture_;
  const ExploreHooks& hooks_;
  std::ostream& lines_;
  std::optional<PlotRange> pending_;  // the range of the view on its way
  Clock::time_point pendingSince_;
  std::uint64_t lastId_ = 0;
  PressTracker press_;
  bool dragsY_ = false;                // the press was made with Shift: its drag pans y
  std::optional<YRange> chosenY_;      // the y range of the user's choosing, if any
  bool pointerKnown_ = false;
  int pointerX_ = 0, pointerY_ = 0;
  std::optional<Text> readout_, note_, progress_;
  std::string readoutText_;
  int progressPermille_ = -1;
  Scanner scanner_;  // last: its thread stops before the rest goes
};

}  // namespace

void explore(const CompiledFunction& f, const PlotView& typed, PlotPicture& picture,
             const ExploreHooks& hooks) {
  Explorer(f, typed, picture, hooks).run();
}
