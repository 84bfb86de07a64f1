// The plotter's scans by bounds against the scans of every point (both on every usable core):
// for four plots, the time of each, their ratio and the points the scan by bounds evaluated;
// then, over plots that bounds do not help (functions that swing at every point, short
// ranges, cheap functions), the worst ratio of the scan as plotpad makes it (by bounds, or
// giving up for every point) to the scan of every point, against the limit of 1.2.
// The scans of every point of e^(sin( over [0, 10000] take minutes: timed on [0, 1000] and
// multiplied by 10.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <span>
#include <string>

#include "expression/compiled.h"
#include "plotter/graphplotter.h"
#include "sampling/bounded_scan.h"

namespace {

double seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Timed {
  double seconds;
  double j, min, max;
};

template <class Scan>
Timed timed(Scan scan) {
  Timed t{};
  const double t0 = seconds();
  scan(t.j, t.min, t.max);
  t.seconds = seconds() - t0;
  return t;
}

struct Plot {
  const char* text;
  double a, b;
  double scale = 1;  // the scan of every point is timed over (b - a) / scale and multiplied
};

const char* met(bool ok) { return ok ? "yes" : "no"; }

}  // namespace

// With the argument "worst", the worst ratio alone.
int main(int argc, char** argv) {
  const bool worstOnly = argc > 1 && std::string(argv[1]) == "worst";
  const Plot figures[] = {
      {"sin(", 0, 1000}, {"log(sin(", 0, 100}, {"3*sin(+2*cos(-^2(", -2, 2}, {"e^(sin(", 0, 10000, 10}};
  for (const Plot& p : worstOnly ? std::span<const Plot>() : std::span<const Plot>(figures)) {
    const CompiledFunction f(p.text);
    Timed bounded{1e300, 0, 0, 0};
    for (int r = 0; r < 3; ++r) {
      const Timed t = timed([&](double& j, double& lo, double& hi) { scanRange(f, p.a, p.b, j, lo, hi); });
      if (t.seconds < bounded.seconds) bounded = t;
    }
    ScanFound found;
    const ScanOutcome o = boundedScan({p.a, p.b, kScanStep, WalkDirection::up}, boundedScanOf(f), found);
    const double b = p.a + (p.b - p.a) / p.scale;
    const Timed every =
        timed([&](double& j, double& lo, double& hi) { scanEveryPoint(f, p.a, b, j, lo, hi); });
    const double full = every.seconds * p.scale;
    if (p.scale == 1 && (every.j != bounded.j || every.min != bounded.min || every.max != bounded.max))
      std::printf("%s [%g, %g]: the scans differ\n", p.text, p.a, p.b);
    std::printf("%s over [%g, %g]: by bounds %.4f s (%s, %llu points evaluated), every point %.3f s%s\n",
                p.text, p.a, p.b, bounded.seconds, o == ScanOutcome::found ? "by bounds" : "gave up",
                static_cast<unsigned long long>(found.evaluated), full,
                p.scale == 1 ? "" : " (from a tenth)");
    const std::string name = std::string("plotter scan by bounds ") + p.text + " [" +
                             std::to_string(int(p.a)) + "," + std::to_string(int(p.b)) + "] s, points " +
                             std::to_string(found.evaluated);
    const bool goal = std::string(p.text) != "sin(" || bounded.seconds < 0.05;
    std::printf("REPORT|%s|%.4f|%.3f||%.4f|%s|%s\n", name.c_str(), bounded.seconds, full,
                bounded.seconds / full, std::string(p.text) == "sin(" ? "< 0.05 s" : "",
                std::string(p.text) == "sin(" ? met(goal) : "");
  }

  // Plots where bounds do not pay, or only just: the scan as plotpad makes it against the
  // scan of every point, the best of seven or more each, taken in turns (the machine is shared: a
  // busy moment should not fall on one of the two alone).
  const Plot hard[] = {
      {"sin(^_1(", 1e-4, 0.5},
      {"sin(^4(", 1000, 1001},
      {"sin(^4(", 1000, 1010},
      {"csc(^3(", 10, 12},
      {"^2(", 0, 1},
      {"^2(", -1, 1},
      {"sin(", 0, 0.6},
      {"log(sin(", 0, 1},
      {"tan(", 0, 10},
      {"^_1(", -1, 1},
      {"sr(", -1, 1},
      {"e^(sin(", 0, 1},
      {"x", 0, 1},
      {"mod(sin(^9(", 2, 3},
      {"sin(", 0, 10},
      {"sin(*^_1(", -1, 1},
      {"3*sin(+2*cos(-^2(", -2, 2},
      {"sin(^4(+cos(^4(", 1000, 1001},
      {"sin(+cos(", 0, 100},
  };
  double worst = 0;
  std::string worstName;
  for (const Plot& p : hard) {
    const CompiledFunction f(p.text);
    double ours = 1e300, every = 1e300, spent = 0;
    // Seven turns at least, and more while they last under half a second: a scan of a few
    // milliseconds varies by a millisecond from one run to the next (the threads' start).
    for (int r = 0; r < 7 || (spent < 0.5 && r < 300); ++r) {
      const double t0 = seconds();
      ours = std::min(
          ours, timed([&](double& j, double& lo, double& hi) { scanRange(f, p.a, p.b, j, lo, hi); }).seconds);
      every = std::min(every, timed([&](double& j, double& lo, double& hi) {
                                scanEveryPoint(f, p.a, p.b, j, lo, hi);
                              }).seconds);
      spent += seconds() - t0;
    }
    std::printf("%s over [%g, %g]: plotpad's scan %.4f s, every point %.4f s, ratio %.2f\n", p.text, p.a, p.b,
                ours, every, ours / every);
    if (ours / every > worst) {
      worst = ours / every;
      worstName = std::string(p.text) + " [" + std::to_string(p.a) + ", " + std::to_string(p.b) + "]";
    }
  }
  std::printf("REPORT|plotter scan worst ratio to every point: %s|%.2f|||%.2f|<= 1.2|%s\n", worstName.c_str(),
              worst, worst, met(worst <= 1.2));
  return 0;
}
