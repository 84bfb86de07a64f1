// plotpad's scans where they are wide or cheap, as a user meets them:
//   - plotpad --output of a cheap function (^3(-^1( over [0, 100]) and of a wide one
//     (e^(sin( over [0, 1e6]) against gnuplot drawing the same function over the same range
//     into a PNG of the same size with as many samples as plotpad's sweep (801): the median of
//     interleaved runs of each, whole processes;
//   - the wide scans of four functions over [0, 1e7] (poles, peaks reached again and again,
//     logarithms of zeros): time and peak resident memory of plotpad --output, also under an
//     address space limited to 1 GB (as ulimit -v 1048576 sets it);
//   - every plot here gives the answers of the scan of every point: compared where that scan
//     takes minutes at most; e^(sin( over [0, 1e6] by its greatest and least values, exp(1) and
//     exp(-1), which no point of it can pass (the bounds of exp at 1 and -1 are exact);
//   - the explorer's memory while zooming e^(sin( out 27 notches and back, three times over
//     (off screen, where the canvas's record of drawing calls for tests is emptied between
//     views: the window keeps none).
// The machine may be shared: each figure is a median of interleaved runs.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/report.h"
#include "canvas/canvas.h"
#include "canvas/offscreen.h"
#include "expression/compiled.h"
#include "plotter/explore.h"
#include "plotter/graphplotter.h"

namespace {

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

struct Run {
  double seconds = 0;
  double peakMb = 0;
  int status = -1;
};

// Runs argv with standard input from `input` (a file) and output to /dev/null, the address
// space limited to limitBytes when that is not 0: its wall time, peak resident memory and
// exit status.
Run run(const std::vector<std::string>& argv, const std::string& input, rlim_t limitBytes = 0) {
  Run r;
  const double t0 = now();
  const pid_t child = fork();
  if (child == 0) {
    if (limitBytes) {
      const rlimit limit{limitBytes, limitBytes};
      setrlimit(RLIMIT_AS, &limit);
    }
    const int in = open(input.c_str(), O_RDONLY), out = open("/dev/null", O_WRONLY);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  r.seconds = now() - t0;
  r.peakMb = double(usage.ru_maxrss) / 1024;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

std::string tempFile(const std::string& dir, const std::string& name, const std::string& text) {
  const std::string path = dir + "/" + name;
  std::ofstream(path) << text;
  return path;
}

std::string gnuplotPath() {
  for (const char* p : {"/usr/bin/gnuplot", "/usr/local/bin/gnuplot"})
    if (access(p, X_OK) == 0) return p;
  return "";
}

std::string load() {
  std::ifstream f("/proc/loadavg");
  std::string one;
  f >> one;
  return one;
}

struct Plot {
  const char* text;   // as typed into plotpad
  const char* usual;  // the same function for gnuplot
  double a, b;
  const char* name;
};

// The explorer's resident memory, in MB, after each view while zooming out and in.
std::vector<double> zoomMemory(const char* text, int notches, int rounds) {
  auto rss = [] {
    std::ifstream f("/proc/self/status");
    for (std::string line; std::getline(f, line);)
      if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
    return 0.0;
  };
  std::vector<double> memory;
  offscreen::enable(true);
  const CompiledFunction f(text);
  PlotView view;
  makeView(f, 0, 10, view);
  int clicks = 0, step = 0;
  offscreen::setClickScript([&]() -> std::optional<std::pair<int, int>> {
    if (clicks++ == 0) return std::make_pair(250, 250);
    return std::nullopt;
  });
  std::ostringstream lines;
  ExploreHooks hooks;
  hooks.rangeLines = &lines;
  offscreen::setInputScript([&]() -> std::optional<Input> {
    offscreen::clearEvents();
    lines.str("");
    memory.push_back(rss());
    if (step == 2 * notches * rounds) return std::nullopt;
    Input in{};
    in.kind = Input::Kind::wheel;
    in.x = 250;
    in.y = 250;
    in.notches = step++ % (2 * notches) < notches ? -1 : 1;
    return in;
  });
  try {
    drawPlot(f, view, nullptr, &hooks);
  } catch (const offscreen::ScriptEnded&) {
  }
  offscreen::setInputScript(nullptr);
  offscreen::setClickScript(nullptr);
  closeCanvas();
  offscreen::enable(false);
  return memory;
}

}  // namespace

int main() {
  char dirName[] = "/tmp/bench-wide-XXXXXX";
  if (!mkdtemp(dirName)) return 1;
  const std::string dir = dirName, plotpad = PLOTPAD, gnuplot = gnuplotPath();
  std::printf("load at the start: %s\n", load().c_str());

  // 1. Against gnuplot.
  const Plot plots[] = {{"^3(-^1(", "x**3-x", 0, 100, "cheap ^3(-^1( [0,100]"},
                        {"e^(sin(", "exp(sin(x))", 0, 1e6, "wide e^(sin( [0,1e6]"}};
  if (gnuplot.empty()) std::printf("no gnuplot (Debian's gnuplot-nox): the plots were not compared with it\n");
  for (const Plot& p : plots) {
    char answers[64], script[256];
    std::snprintf(answers, sizeof answers, "%s\n%.17g %.17g\n", p.text, p.a, p.b);
    const std::string input = tempFile(dir, "answers", answers);
    std::snprintf(script, sizeof script,
                  "set terminal png size 500,500; set output '%s/gnuplot.png'; set samples 801; plot [%.17g:%.17g] %s",
                  dir.c_str(), p.a, p.b, p.usual);
    std::vector<double> ours, theirs;
    for (int r = 0; r < 11; ++r) {
      ours.push_back(run({plotpad, "--output", dir + "/plotpad.png"}, input).seconds);
      if (!gnuplot.empty()) theirs.push_back(run({gnuplot, "-e", script}, "/dev/null").seconds);
    }
    const double o = median(ours), g = median(theirs);
    std::printf("%s: plotpad --output %.4f s, gnuplot %.4f s (medians of 11 interleaved runs, load %s)\n", p.name, o,
                g, load().c_str());
    report(std::string("plotpad --output ") + p.name + " s, to gnuplot", o, 0, g, g > 0 ? o / g : 0, "<= 2",
           g > 0 && o / g <= 2);
  }

  // 2. The wide scans.
  const char* wide[] = {"tan(", "e^(sin(", "^_1(sin(", "log(mod(sin("};
  for (const char* text : wide) {
    const std::string input = tempFile(dir, "answers", std::string(text) + "\n0 1e7\n");
    std::vector<double> t, m, tl, ml;
    int statuses = 0;
    for (int r = 0; r < 3; ++r) {
      const Run free = run({plotpad, "--output", dir + "/plotpad.png"}, input);
      const Run limited = run({plotpad, "--output", dir + "/plotpad.png"}, input, rlim_t(1) << 30);
      t.push_back(free.seconds);
      m.push_back(free.peakMb);
      tl.push_back(limited.seconds);
      ml.push_back(limited.peakMb);
      statuses |= free.status | limited.status;
    }
    std::printf("%s over [0, 1e7]: %.2f s, %.1f MB; with 1 GB of address space %.2f s, %.1f MB (medians of 3, load %s)%s\n",
                text, median(t), median(m), median(tl), median(ml), load().c_str(),
                statuses ? ", a run failed" : "");
    report(std::string("plotpad --output ") + text + " [0,1e7] s (peer: under 1 GB)", median(t), 0, median(tl), 0,
           "<= 5", !statuses && median(t) <= 5 && median(tl) <= 5);
    report(std::string("plotpad --output ") + text + " [0,1e7] peak MB (peer: under 1 GB)", median(m), 0,
           median(ml), 0, "<= 100", !statuses && median(m) <= 100 && median(ml) <= 100);
  }

  // 3. The same answers as every point.
  struct Same {
    const char* text;
    double a, b;
  };
  int differ = 0, compared = 0;
  for (const Same& s : {Same{"^3(-^1(", 0, 100}, Same{"e^(sin(", 0, 1000}, Same{"tan(", 0, 1000},
                        Same{"^_1(sin(", 0, 1000}, Same{"log(mod(sin(", 0, 1000}}) {
    const CompiledFunction f(s.text);
    double j1 = 0, lo1 = 0, hi1 = 0, j2 = 0, lo2 = 0, hi2 = 0;
    scanRange(f, s.a, s.b, j1, lo1, hi1);
    scanEveryPoint(f, s.a, s.b, j2, lo2, hi2);
    ++compared;
    if (j1 != j2 || lo1 != lo2 || hi1 != hi2 || std::signbit(lo1) != std::signbit(lo2) ||
        std::signbit(hi1) != std::signbit(hi2)) {
      ++differ;
      std::printf("%s over [%g, %g]: the scan differs from every point\n", s.text, s.a, s.b);
    }
  }
  {
    const CompiledFunction f("e^(sin(");
    double j = 0, lo = 0, hi = 0;
    scanRange(f, 0, 1e6, j, lo, hi);
    ++compared;
    if (j != 0 || hi != std::exp(1.0) || lo != std::exp(-1.0)) {
      ++differ;
      std::printf("e^(sin( over [0, 1e6]: not exp(1) and exp(-1)\n");
    }
  }
  std::printf("the scans of %d plots compared with every point (or the values no point can pass): %d differ\n",
              compared, differ);
  report("plots whose scan differs from every point", double(differ), 0, 0, 0, "0", differ == 0);

  // 4. The explorer's memory while zooming.
  // Zoomed out and in once, the memory the views need is there; zooming on takes no more.
  const std::vector<double> memory = zoomMemory("e^(sin(", 27, 3);
  const double round = memory.size() > 54 ? memory[54] : 0, last = memory.empty() ? 0 : memory.back();
  std::printf("exploring e^(sin( zoomed out 27 notches and in again, 3 times (%zu views): %.1f MB after the first "
              "round, %.1f MB after the third\n",
              memory.size(), round, last);
  report("explorer memory growth, 2 more rounds of 54 zoomed views of e^(sin( MB", last - round, 0, 0, 0, "<= 0.5",
         last - round <= 0.5);

  std::remove((dir + "/answers").c_str());
  std::remove((dir + "/plotpad.png").c_str());
  std::remove((dir + "/gnuplot.png").c_str());
  rmdir(dir.c_str());
  return 0;
}
