// Exploring plotpad's finished picture: from an input to the new view presented, for «sin(»
// in a real window on the X server of DISPLAY (scripts/bench-report starts a private one
// with the end-to-end tests' library). The plot of a range 1 wide (then 10 wide) waits
// in the window; the right arrow key, pressed with xdotool in the focused window, pans it by a tenth of its width
// again and again, so every view is a new range of the same width, scanned afresh (10^6
// points per unit). Each view's time runs from the moment xdotool returned (the key is in the
// server) to the moment the new picture was handed to the window, split into the wait for
// the key to be taken, the scan, the hand-over from the scanning thread, the drawing and the
// presenting. The median over the views is reported, the best beside it.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "canvas/canvas.h"
#include "expression/compiled.h"
#include "plotter/explore.h"
#include "plotter/graphplotter.h"

namespace {

constexpr int kViews = 21;  // per width: the first is left out of the figures (first touches)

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

// The moments of one view, in seconds on the steady clock.
struct Moments {
  double sent = 0;
  std::array<double, 6> stage{};  // by ViewStage
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

struct Figures {
  std::vector<double> total, wait, scan, handOver, draw, present;
};

// Plots sin( over [0, width] in the window and times kViews new views.
Figures measure(double width) {
  const CompiledFunction f("sin(");
  PlotView view;
  makeView(f, 0, width, view);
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

  Figures figures;
  std::thread driver([&] {
    {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return waiting; });
    }
    std::string wid;
    while (wid.empty()) {
      wid = run("xdotool search --all --onlyvisible --pid " + std::to_string(getpid()) +
                " --name '^" + std::string(kPlotterTitle) + "$' 2>/dev/null | head -n1");
      wid.erase(wid.find_last_not_of("\n") + 1);
    }
    // Keys pressed as a person's are (XTEST) reach the window with the keyboard focus; keys
    // sent to a window (key --window) are made-up events, which a program may never get.
    if (std::system(("xdotool windowfocus --sync " + wid + " 2>/dev/null").c_str()) != 0) {
    }
    for (int v = 0; v < kViews; ++v) {
      {
        std::lock_guard lock(mutex);
        presented = false;
        current = Moments{};
      }
      if (std::system("xdotool key Right 2>/dev/null") != 0) break;
      const double sent = now();
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return presented; });
      const auto& s = current.stage;
      auto at = [&](ViewStage st) { return s[static_cast<int>(st)]; };
      if (v == 0) continue;
      // xdotool may return after the program took the key: the wait is then 0.
      const double start = std::min(sent, at(ViewStage::input));
      figures.total.push_back(at(ViewStage::presented) - start);
      figures.wait.push_back(at(ViewStage::input) - start);
      figures.scan.push_back(at(ViewStage::scanned) - at(ViewStage::input));
      figures.handOver.push_back(at(ViewStage::drawStarted) - at(ViewStage::scanned));
      figures.draw.push_back(at(ViewStage::drawn) - at(ViewStage::drawStarted));
      figures.present.push_back(at(ViewStage::presented) - at(ViewStage::drawn));
    }
    // A click ends the wait.
    if (std::system(("xdotool mousemove --window " + wid + " 250 250 click 1 2>/dev/null").c_str()) != 0) {
    }
  });
  explore(f, view, picture, hooks);
  driver.join();
  picture.remove();
  closeCanvas();
  return figures;
}

void report(const char* what, double width, const std::vector<double>& v, const char* target, double limit) {
  const double m = median(v) * 1e3;
  const double best = v.empty() ? 0 : *std::min_element(v.begin(), v.end()) * 1e3;
  std::printf("explore sin( view %g wide: %s: median %.1f ms, best %.1f ms over %zu views\n", width, what, m,
              best, v.size());
  std::printf("REPORT|explore sin( %g wide: %s ms|%.1f||||%s|%s\n", width, what, m, target,
              limit > 0 ? (m <= limit ? "yes" : "no") : "");
}

}  // namespace

int main() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display || std::system("command -v xdotool >/dev/null") != 0) {
    std::printf("no display or no xdotool: exploring was not timed\n");
    return 0;
  }
  setenv("SDL_VIDEODRIVER", "x11", 1);
  // One frame at 60 Hz each.
  for (const auto& [width, limit] : {std::pair{1.0, 16.0}, std::pair{10.0, 16.0}}) {
    const Figures f = measure(width);
    const std::string target = "<= " + std::to_string(static_cast<int>(limit));
    report("input to presented", width, f.total, target.c_str(), limit);
    report("  key taken", width, f.wait, "", 0);
    report("  scan", width, f.scan, "", 0);
    report("  scan to drawing", width, f.handOver, "", 0);
    report("  drawing", width, f.draw, "", 0);
    report("  presenting", width, f.present, "", 0);
  }
  return 0;
}
