// Exploring plotpad's finished picture: from an input to the new view presented, in a real
// window on the X server of DISPLAY (scripts/bench-report starts a private one with the
// end-to-end tests' library). For each case of the table the plot of its range waits in the
// window, and a driver thread presses keys and turns the wheel through the X server's test
// extension (XTEST), as a keyboard and a mouse do: either the right arrow key again and
// again (a pan by a tenth of the width), or the right arrow key and a wheel notch in turn
// (the notches zoom in and out by turns with the pointer left of the middle), so that every
// view is a new range, scanned afresh (10^6 points per unit). Each view's time runs from the
// moment the input was sent to the server to the moment the new picture was handed to the
// window, split into the wait for the input to be taken, the scan, the hand-over from the
// scanning thread, the drawing and the presenting. The median over the views is reported,
// the best beside it.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "canvas/canvas.h"
#include "expression/compiled.h"
#include "plotter/explore.h"
#include "plotter/graphplotter.h"
// Last: Xlib's macros (None, Bool, ...) would otherwise rewrite names in our headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

constexpr int kViews = 21;        // per case: the first is left out of the figures (first touches)
constexpr double kLimitMs = 16;   // one frame at 60 Hz
constexpr int kPointerColumn = 170;  // where the wheel turns: left of the middle, inside the frame

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
  }
  return out;
}

enum class Inputs { keys, keysAndWheel };

struct Case {
  const char* text;
  double a, b;
  Inputs inputs;
};

constexpr Case kCases[] = {
    {"sin(", 0, 1, Inputs::keys},
    {"sin(", 0, 10, Inputs::keys},
    {"^1(", 0, 10, Inputs::keys},
    {"e^(sin(", 0, 1e4, Inputs::keys},
    {"sin(", 0, 10, Inputs::keysAndWheel},
    {"e^(sin(", 0, 1e4, Inputs::keysAndWheel},
};

// The moments of one view, in seconds on the steady clock.
struct Moments {
  std::array<double, 6> stage{};  // by ViewStage
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

struct Figures {
  std::vector<double> total, wait, scan, handOver, draw, present;
};

// The test extension's inputs, on a connection of the driver's own.
class Presser {
 public:
  explicit Presser(const std::string& wid) : display_(XOpenDisplay(nullptr)), window_(std::stoul(wid)) {
    if (!display_) return;
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    originX_ = x;
    originY_ = y;
    XSync(display_, False);
  }
  ~Presser() {
    if (display_) XCloseDisplay(display_);
  }
  Presser(const Presser&) = delete;
  Presser& operator=(const Presser&) = delete;
  bool ok() const { return display_ != nullptr; }

  // Each returns the moment the press went to the server.
  double key(KeySym sym) {
    const KeyCode code = XKeysymToKeycode(display_, sym);
    return pressAndRelease([&](Bool down) { XTestFakeKeyEvent(display_, code, down, CurrentTime); });
  }
  double button(unsigned button) {
    return pressAndRelease([&](Bool down) { XTestFakeButtonEvent(display_, button, down, CurrentTime); });
  }
  void moveTo(int x, int y) {
    XTestFakeMotionEvent(display_, -1, originX_ + x, originY_ + y, CurrentTime);
    XSync(display_, False);
  }

 private:
  template <class Fake>
  double pressAndRelease(Fake fake) {
    fake(True);
    const double sent = now();
    XFlush(display_);
    fake(False);
    XFlush(display_);
    return sent;
  }

  Display* display_;
  Window window_;
  int originX_ = 0, originY_ = 0;
};

// Plots the case's function over its range in the window and times kViews new views; the
// keys' views and the wheel's go to their own figures.
void measure(const Case& c, Figures& keys, Figures& wheel) {
  const CompiledFunction f(c.text);
  PlotView view;
  makeView(f, c.a, c.b, view);
  initCanvas(kPlotterTitle, 500, 500);
  PlotPicture picture;
  picture.draw(f, view);

  std::mutex mutex;
  std::condition_variable changed;
  Moments current;
  bool presented = false;
  ExploreHooks hooks;
  std::ostringstream lines;
  hooks.rangeLines = &lines;
  hooks.stage = [&](ViewStage s) {
    std::lock_guard lock(mutex);
    current.stage[static_cast<int>(s)] = now();
    if (s == ViewStage::presented) {
      presented = true;
      changed.notify_all();
    }
  };

  bool waiting = false;
  hooks.waiting = [&] {
    std::lock_guard lock(mutex);
    waiting = true;
    changed.notify_all();
  };

  std::thread driver([&] {
    {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return waiting; });
    }
    std::string wid;
    while (wid.empty()) {
      wid = run("xdotool search --all --onlyvisible --pid " + std::to_string(getpid()) + " --name '^" +
                std::string(kPlotterTitle) + "$' 2>/dev/null | head -n1");
      wid.erase(wid.find_last_not_of('\n') + 1);
    }
    // Keys go to the window with the keyboard focus, as a keyboard's do.
    Presser presser(wid);
    if (!presser.ok()) return;
    if (c.inputs == Inputs::keysAndWheel) presser.moveTo(kPointerColumn, 250);
    int notches = 0;
    for (int v = 0; v < kViews; ++v) {
      {
        std::lock_guard lock(mutex);
        presented = false;
        current = Moments{};
      }
      const bool byWheel = c.inputs == Inputs::keysAndWheel && v % 2 == 1;
      // Zooming in and out by turns keeps the widths to two.
      const double sent = byWheel ? presser.button(notches++ % 2 == 0 ? 4 : 5) : presser.key(XK_Right);
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return presented; });
      const auto& s = current.stage;
      auto at = [&](ViewStage st) { return s[static_cast<int>(st)]; };
      if (v == 0) continue;
      Figures& figures = byWheel ? wheel : keys;
      figures.total.push_back(at(ViewStage::presented) - sent);
      figures.wait.push_back(at(ViewStage::input) - sent);
      figures.scan.push_back(at(ViewStage::scanned) - at(ViewStage::input));
      figures.handOver.push_back(at(ViewStage::drawStarted) - at(ViewStage::scanned));
      figures.draw.push_back(at(ViewStage::drawn) - at(ViewStage::drawStarted));
      figures.present.push_back(at(ViewStage::presented) - at(ViewStage::drawn));
    }
    // A click ends the wait.
    presser.moveTo(250, 250);
    presser.button(1);
  });
  explore(f, view, picture, hooks);
  driver.join();
  picture.remove();
  closeCanvas();
}

std::string caseName(const Case& c, const char* input) {
  char name[96];
  std::snprintf(name, sizeof name, "explore %s [%g, %g] %s", c.text, c.a, c.b, input);
  return name;
}

void report(const std::string& name, const char* what, const std::vector<double>& v, bool target) {
  const double m = median(v) * 1e3;
  const double best = v.empty() ? 0 : *std::min_element(v.begin(), v.end()) * 1e3;
  std::printf("%s: %s: median %.1f ms, best %.1f ms over %zu views\n", name.c_str(), what, m, best, v.size());
  if (target)
    std::printf("REPORT|%s: %s ms|%.1f||||<= %.0f|%s\n", name.c_str(), what, m, kLimitMs, m <= kLimitMs ? "yes" : "no");
  else
    std::printf("REPORT|%s: %s ms|%.1f|||||\n", name.c_str(), what, m);
}

void reportAll(const std::string& name, const Figures& f) {
  if (f.total.empty()) return;
  report(name, "input to presented", f.total, true);
  report(name, "  input taken", f.wait, false);
  report(name, "  scan", f.scan, false);
  report(name, "  scan to drawing", f.handOver, false);
  report(name, "  drawing", f.draw, false);
  report(name, "  presenting", f.present, false);
}

}  // namespace

int main() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display || std::system("command -v xdotool >/dev/null") != 0) {
    std::printf("no display or no xdotool: exploring was not timed\n");
    return 0;
  }
  setenv("SDL_VIDEODRIVER", "x11", 1);
  for (const Case& c : kCases) {
    Figures keys, wheel;
    measure(c, keys, wheel);
    // Where keys and notches take turns, the keys' views are there to move the range on.
    if (c.inputs == Inputs::keys) reportAll(caseName(c, "key"), keys);
    reportAll(caseName(c, "wheel"), wheel);
  }
  return 0;
}
