// The plotter's two scans of «sin(cos(» over [0, 10] at the step of 1e-6 (10^7 points):
// (a) the floor, a plain single-threaded loop with direct libm calls; (b) our scans, the
// compiled form on every usable core; (c) the scans through composite2 and validate2 point by
// point, timed on [0, 1] and scaled up by 10. Then the drawing phase of that plot (first
// click to the finished picture) in the off-screen canvas and in a real window on the X
// server of DISPLAY, clicked with xdotool.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "canvas/canvas.h"
#include "canvas/offscreen.h"
#include "expression/compiled.h"
#include "expression/expression.h"
#include "plotter/graphplotter.h"

namespace {

const char* const kText = "sin(cos(";
constexpr double kA = 0, kB = 10, kH = 0.000001;

double seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Scan {
  double j = 0, min = 0, max = 0;
};

// (a) Both scans as a plain loop; sine and cosine have no domain rule.
Scan floorScan(double a, double b) {
  Scan s;
  double v = 0, j = a;
  for (; j <= b; j += kH) {
    v = std::sin(std::cos(j));
    if (std::isfinite(v)) break;
  }
  s.j = j;
  s.min = s.max = v;
  for (double i = j; i <= b; i += kH) {
    v = std::sin(std::cos(i));
    if (!std::isfinite(v)) continue;
    if (v > s.max) s.max = v;
    if (v < s.min) s.min = v;
  }
  return s;
}

Scan ourScan(double a, double b) {
  static const CompiledFunction f(kText);
  Scan s;
  scanRange(f, a, b, s.j, s.min, s.max);
  return s;
}

// (c) Both scans through the text, point by point.
Scan textScan(double a, double b) {
  Scan s;
  double v = 0, j = a;
  for (; j <= b; j += kH) {
    if (validate2(kText, j) && std::isfinite(v = composite2(kText, j))) break;
  }
  s.j = j;
  s.min = s.max = v;
  for (double i = j; i <= b; i += kH) {
    if (!validate2(kText, i) || !std::isfinite(v = composite2(kText, i))) continue;
    if (v > s.max) s.max = v;
    if (v < s.min) s.min = v;
  }
  return s;
}

template <typename F>
double best(int runs, F&& f) {
  double t = 1e300;
  for (int r = 0; r < runs; ++r) {
    const double t0 = seconds();
    Scan s = f();
    benchmark::DoNotOptimize(s);
    t = std::min(t, seconds() - t0);
  }
  return t;
}

void BM_FloorScan(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(floorScan(0, 1));
}
BENCHMARK(BM_FloorScan)->Unit(benchmark::kMillisecond);

void BM_OurScan(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ourScan(0, 1));
}
BENCHMARK(BM_OurScan)->Unit(benchmark::kMillisecond);

// Seconds from the first click to the finished picture, off-screen.
double drawingSeconds(const Scan& s) {
  offscreen::enable(true);
  int clicks = 0;
  offscreen::setClickScript([&]() -> std::optional<std::pair<int, int>> {
    if (clicks++ == 2) return std::nullopt;
    return std::make_pair(250, 250);
  });
  double start = 0, end = 0;
  drawPlot(CompiledFunction(kText), s.j, kB, s.min, s.max,
           [&](int step) { (step == 1 ? start : end) = seconds(); });
  closeCanvas();
  offscreen::setClickScript(nullptr);
  offscreen::enable(false);
  return end - start;
}

// The same in a real window on the X server of DISPLAY (scripts/bench-report starts a
// private one with the end-to-end tests' library), the clicks sent by xdotool every 50 ms
// (a click made while the plot draws is discarded by the next wait). Negative when there
// is no display or no xdotool.
double windowDrawingSeconds(const Scan& s) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display || std::system("command -v xdotool >/dev/null") != 0) return -1;
  setenv("SDL_VIDEODRIVER", "x11", 1);
  std::atomic<bool> done{false};
  std::thread clicker([&] {
    const std::string click = "xdotool search --all --onlyvisible --pid " + std::to_string(getpid()) +
                              " --name '^" + kPlotterTitle +
                              "$' mousemove --window %1 250 250 click 1 >/dev/null 2>&1";
    while (!done) {
      if (std::system(click.c_str()) != 0) {
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  double start = 0, end = 0;
  drawPlot(CompiledFunction(kText), s.j, kB, s.min, s.max,
           [&](int step) { (step == 1 ? start : end) = seconds(); });
  done = true;
  clicker.join();
  closeCanvas();
  return end - start;
}

const char* met(bool ok) { return ok ? "yes" : "no"; }

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  const double points = (kB - kA) / kH;
  const Scan fa = floorScan(kA, kB), fb = ourScan(kA, kB);
  if (fa.j != fb.j || fa.min != fb.min || fa.max != fb.max) std::printf("scan results differ\n");
  // Taken in turns, the best of five each: the machine is shared, and a busy moment
  // should not fall on one of the two alone.
  double a = 1e300, b = 1e300;
  for (int r = 0; r < 5; ++r) {
    a = std::min(a, best(1, [] { return floorScan(kA, kB); }));
    b = std::min(b, best(1, [] { return ourScan(kA, kB); }));
  }
  {  // processor time over all threads: what the scans cost whatever the load of the machine
    const double t0 = double(std::clock()) / CLOCKS_PER_SEC;
    benchmark::DoNotOptimize(floorScan(kA, kB));
    const double t1 = double(std::clock()) / CLOCKS_PER_SEC;
    benchmark::DoNotOptimize(ourScan(kA, kB));
    const double t2 = double(std::clock()) / CLOCKS_PER_SEC;
    std::printf("processor time: floor %.2f ns/point, ours %.2f ns/point over all threads\n",
                (t1 - t0) / points * 1e9, (t2 - t1) / points * 1e9);
  }
  const double c = best(1, [] { return textScan(kA, kA + 1); }) * (kB - kA);
  std::printf("floor %.3f s, ours %.3f s, text per point %.3f s (from [0, 1] times 10)\n", a, b, c);
  std::printf("REPORT|plotter scans sin(cos( [0,10] ns/point|%.2f|%.2f||%.2f|<= 0.53|%s\n", b / points * 1e9,
              a / points * 1e9, b / a, met(b / a <= 0.53));
  // Sine and cosine cost the same libm calls on both paths: shown without a target.
  std::printf("REPORT|plotter scans sin(cos( [0,10] text per point / ours|%.2f||%.2f|%.1f||\n",
              b / points * 1e9, c / points * 1e9, c / b);
  double draw = 1e300;
  for (int r = 0; r < 3; ++r) draw = std::min(draw, drawingSeconds(fb));
  std::printf("REPORT|plotter drawing sin(cos( [0,10] off-screen s|%.3f||||<= 0.3|%s\n", draw,
              met(draw <= 0.3));
  const double window = windowDrawingSeconds(fb);
  if (window >= 0)
    std::printf("REPORT|plotter drawing sin(cos( [0,10] Xvfb window s|%.3f||||<= 0.3|%s\n", window,
                met(window <= 0.3));
  else
    std::printf("no display or no xdotool: the drawing in a real window was not timed\n");
  return 0;
}
