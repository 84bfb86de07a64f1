// The integrator's work per sample point, on three workloads (10^7 points each):
//   floor: a plain one-thread loop, the same walk and sum, with direct libm calls;
//   ours:  the integrator itself (domain pass and sum), its dialogue fed from memory;
//   plain: the same algorithm calling composite2 / validate2direct at every point.
// Prints b/a (ours against the floor) and c/b (the literal evaluator against ours), from the
// best of nine runs of a and b (the runs of all benchmarks taken in a random order) and one
// run of c, and the peak memory of a [0, 10] integration, measured in a child process. The CPU column of the
// table is the time of all threads: on a busy machine, half of ours shows what two free cores would take.
// Then the same two on one core (the process's affinity cut to its first core, as under
// taskset -c 0), and the parts of the walk: making the points one after the other (the
// walk alone) and by their index (any thread), summing a piece ahead (any thread), adding
// a piece from its summary (in walk order: the one part no second core can share) and the
// ordered sum term by term (where a summary does not settle a piece). The whole time per
// point on one core over the part in walk order is about the most cores the integrator can
// use. The integrator's whole run, process and all, on 1, 2, 4 and all cores is
// bench_integrator's.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/report.h"
#include "calculator/tools.h"
#include "expression/expression.h"
#include "sampling/ordered_sum.h"
#include "sampling/walk.h"
#include "tests/support/console.h"

namespace {

constexpr double kStep = 1e-07;
// Runs of each benchmark; the best one counts.
constexpr int kRuns = 9;

struct Workload {
  const char* label;  // for the report
  const char* text;
  int choice;  // 0 integral, 1 area
  double ll, ul;
  double (*direct)(double);  // the function with direct libm calls
};

double sine(double x) { return std::sin(x); }
double polynomial(double x) { return x * x - 4 * x + 4; }
double logSine(double x) { return std::log(std::sin(x)); }

const Workload kWorkloads[] = {
    {"integral sin( [0,1]", "sin(", 0, 0, 1, sine},
    {"integral ^2(-4*^1(+4 [0,1]", "^2(-4*^1(+4", 0, 0, 1, polynomial},
    {"area log(sin( [0.5,1.5]", "log(sin(", 1, 0.5, 1.5, logSine},
};

std::uint64_t pointsOf(const Workload& w) {
  std::uint64_t n = 0;
  for (double i = w.ll; i <= w.ul; i = i + kStep) ++n;
  return n;
}

// The loop with the function inlined into it.
template <double (*f)(double), bool absolute>
double floorLoop(double ll, double ul) {
  double sum = 0;
  for (double i = ll; i <= ul; i = i + kStep) sum = (absolute ? std::fabs(f(i)) : f(i)) * kStep + sum;
  return sum;
}

double floorSum(const Workload& w) {
  if (w.direct == sine) return floorLoop<sine, false>(w.ll, w.ul);
  if (w.direct == polynomial) return floorLoop<polynomial, false>(w.ll, w.ul);
  return floorLoop<logSine, true>(w.ll, w.ul);
}

std::string input(const Workload& w, double ul) {
  std::ostringstream in;
  in.precision(17);
  in << w.choice << ' ' << w.text << ' ' << w.ll << ' ' << ul;
  return in.str();
}

// Runs the integrator on the given answers; returns its output.
std::string ours(const std::string& answers) { return withConsole(answers, integrator); }

double plainSum(const Workload& w) {
  int ct = 0;
  for (double i = w.ll; i <= w.ul; i = i + kStep)
    if (!validate2direct(w.text, i) && ++ct > 1) return NAN;
  double sum = 0;
  for (double i = w.ll; i <= w.ul; i = i + kStep) {
    const double v = composite2(w.text, i);
    sum = (w.choice == 1 ? std::fabs(v) : v) * kStep + sum;
  }
  return sum;
}

void BM_Floor(benchmark::State& state, const Workload* w) {
  for (auto _ : state) benchmark::DoNotOptimize(floorSum(*w));
}

void BM_Ours(benchmark::State& state, const Workload* w) {
  const std::string answers = input(*w, w->ul);
  for (auto _ : state) benchmark::DoNotOptimize(ours(answers));
}

// Runs the benchmark with the process's affinity cut to its first usable core.
class OneCore {
 public:
  OneCore() {
    CPU_ZERO(&all_);
    if (sched_getaffinity(0, sizeof all_, &all_) != 0) return;
    int first = 0;
    while (!CPU_ISSET(first, &all_)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    saved_ = sched_setaffinity(0, sizeof one, &one) == 0;
  }
  ~OneCore() {
    if (saved_) sched_setaffinity(0, sizeof all_, &all_);
  }

 private:
  cpu_set_t all_;
  bool saved_ = false;
};

void BM_FloorOneCore(benchmark::State& state, const Workload* w) {
  OneCore one;
  for (auto _ : state) benchmark::DoNotOptimize(floorSum(*w));
}

void BM_OursOneCore(benchmark::State& state, const Workload* w) {
  OneCore one;
  const std::string answers = input(*w, w->ul);
  for (auto _ : state) benchmark::DoNotOptimize(ours(answers));
}

// The serial parts of the walk over [0, 1]: the points made piece by piece, and the
// ordered sum over pieces of values already computed (sin( has no domain to count).
void BM_MakePoints(benchmark::State& state) {
  std::vector<double> xs(kWalkPiece);
  for (auto _ : state) {
    WalkPoints points({0, 1, kStep, WalkDirection::up});
    while (points.fill(xs.data(), kWalkPiece) > 0) benchmark::DoNotOptimize(xs.data());
  }
}

void BM_PointsByIndex(benchmark::State& state) {
  std::vector<double> xs(kWalkPiece);
  const WalkGrid grid({0, 1, kStep, WalkDirection::up});
  for (auto _ : state) {
    for (std::uint64_t k = 0; k < grid.size(); k += kWalkPiece) {
      grid.fill(k, xs.data(), std::size_t(std::min<std::uint64_t>(kWalkPiece, grid.size() - k)));
      benchmark::DoNotOptimize(xs.data());
    }
  }
}

// The values of a piece of sin( over [0, 1], and the pieces of the walk.
std::vector<double> sinePiece() {
  std::vector<double> values(kWalkPiece);
  for (std::size_t k = 0; k < kWalkPiece; ++k) values[k] = std::sin(double(k) * kStep);
  return values;
}
const std::uint64_t kPieces = 10'000'001 / kWalkPiece;

void BM_OrderedSum(benchmark::State& state) {
  const std::vector<double> values = sinePiece();
  for (auto _ : state) {
    double sum = 0;
    for (std::uint64_t p = 0; p < kPieces; ++p) {
      benchmark::DoNotOptimize(values.data());
      sum = orderedSum(sum, values.data(), kWalkPiece, kStep, false);
    }
    benchmark::DoNotOptimize(sum);
  }
}

void BM_SumAhead(benchmark::State& state) {
  const std::vector<double> values = sinePiece();
  for (auto _ : state) {
    for (std::uint64_t p = 0; p < kPieces; ++p) {
      benchmark::DoNotOptimize(values.data());
      benchmark::DoNotOptimize(sumAhead(0.3, values.data(), kWalkPiece, kStep, false));
    }
  }
}

void BM_AddAhead(benchmark::State& state) {
  const std::vector<double> values = sinePiece();
  const PieceSum piece = sumAhead(0.3, values.data(), kWalkPiece, kStep, false);
  for (auto _ : state) {
    double sum = 0.3;
    for (std::uint64_t p = 0; p < kPieces; ++p) {
      benchmark::DoNotOptimize(&piece);
      if (!addAhead(sum, piece)) sum = 0.3;
    }
    benchmark::DoNotOptimize(sum);
  }
}

// Keeps the best real time per iteration of every benchmark over its repetitions: on a
// shared machine the fastest run is the one least disturbed by other work.
class Capture : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> seconds;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration) continue;
      const double t = r.real_accumulated_time / double(r.iterations);
      auto [it, fresh] = seconds.emplace(r.run_name.function_name, t);
      if (!fresh) it->second = std::min(it->second, t);
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

double secondsOf(void (*f)()) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// In a fresh process (this program run again), integrates sin( over [0, 10]; returns the
// child's peak resident set in megabytes.
double peakMegabytes() {
  const pid_t pid = fork();
  if (pid == 0) {
    execl("/proc/self/exe", "bench_calculus", "--peak-memory-child", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return NAN;
  return usage.ru_maxrss / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--peak-memory-child") == 0) {
    const std::string out = ours("0 sin( 0 10");
    return out.find("Definite integral between the limits 0 and 10 is ") == std::string::npos;
  }

  for (const Workload& w : kWorkloads) {
    benchmark::RegisterBenchmark((std::string("floor/") + w.label).c_str(), BM_Floor, &w)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(kRuns);
    benchmark::RegisterBenchmark((std::string("ours/") + w.label).c_str(), BM_Ours, &w)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(kRuns);
  }
  for (const Workload& w : kWorkloads) {
    benchmark::RegisterBenchmark((std::string("floor, one core/") + w.label).c_str(), BM_FloorOneCore, &w)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(kRuns);
    benchmark::RegisterBenchmark((std::string("ours, one core/") + w.label).c_str(), BM_OursOneCore, &w)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(kRuns);
  }
  benchmark::RegisterBenchmark("make points", BM_MakePoints)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(1)
      ->Repetitions(kRuns);
  using Part = void (*)(benchmark::State&);
  const std::pair<const char*, Part> parts[] = {{"points by index", BM_PointsByIndex},
                                                {"ordered sum", BM_OrderedSum},
                                                {"sum ahead", BM_SumAhead},
                                                {"add ahead", BM_AddAhead}};
  for (const auto& [name, f] : parts)
    benchmark::RegisterBenchmark(name, f)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(kRuns);
  // The runs of all the benchmarks are taken in a random order, so that a floor and the
  // figure measured against it meet the same spells of load on a shared machine.
  std::vector<char*> args(argv, argv + argc);
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  Capture capture;
  benchmark::RunSpecifiedBenchmarks(&capture);
  benchmark::Shutdown();

  std::fflush(stdout);
  for (const Workload& w : kWorkloads) {
    const double points = double(pointsOf(w));
    const double floor = capture.seconds[std::string("floor/") + w.label] / points * 1e9;
    const double mine = capture.seconds[std::string("ours/") + w.label] / points * 1e9;
    // The literal evaluator is slow: one run.
    static const Workload* current;
    current = &w;
    const double plain = secondsOf([] { benchmark::DoNotOptimize(plainSum(*current)); }) / points * 1e9;
    // The aim: the work spread over every usable core, less what cannot be spread.
    const double aim = 1.3 / double(usableCores()) + 0.05;
    char target[32];
    std::snprintf(target, sizeof target, "<= %.3g", aim);
    const double ba = mine / floor, cb = plain / mine;
    report(std::string(w.label) + " ns/point", mine, floor, NAN, ba, target, ba <= aim);
    // Texts of sines and logarithms spend most of their time in the same libm calls on
    // both paths: their ratio is shown without a target.
    const bool transcendental = w.direct != polynomial;
    report(std::string(w.label) + " literal/ours ns/pt", mine, NAN, plain, cb, transcendental ? "" : ">= 20",
           !transcendental && cb >= 20);
  }
  for (const Workload& w : kWorkloads) {
    const double points = double(pointsOf(w));
    const double floor = capture.seconds[std::string("floor, one core/") + w.label] / points * 1e9;
    const double mine = capture.seconds[std::string("ours, one core/") + w.label] / points * 1e9;
    report(std::string(w.label) + " one core ns/point", mine, floor, NAN, mine / floor, "<= 1",
           mine / floor <= 1);
  }
  {
    const double points = double(pointsOf(kWorkloads[0]));
    auto perPoint = [&](const char* name) { return capture.seconds[name] / points * 1e9; };
    const double whole = capture.seconds[std::string("ours, one core/") + kWorkloads[0].label] / points * 1e9;
    const double inOrder = perPoint("add ahead");
    report("walk: making the points one after the other, ns/point", perPoint("make points"), NAN, NAN, NAN,
           "", false);
    report("walk: making the points by index (any thread), ns/point", perPoint("points by index"), NAN, NAN,
           NAN, "", false);
    report("walk: summing a piece ahead (any thread), ns/point", perPoint("sum ahead"), NAN, NAN, NAN, "",
           false);
    report("walk: adding a piece from its summary (in order), ns/point", inOrder, NAN, NAN, NAN, "", false);
    report("walk: the ordered sum term by term (unsettled pieces), ns/point", perPoint("ordered sum"), NAN,
           NAN, NAN, "", false);
    report("integral sin( one core / the part in order (cores usable)", whole / inOrder, NAN, NAN, NAN, "",
           false);
  }
  const double mb = peakMegabytes();
  report("integral sin( [0,10] peak memory MB", mb, NAN, NAN, NAN, "<= 20", mb <= 20);
  return 0;
}
