// The integrator's work per sample point, on three workloads (10^7 points each):
//   floor: a plain one-thread loop, the same walk and sum, with direct libm calls;
//   ours:  the integrator itself (domain pass and sum), its dialogue fed from memory;
//   plain: the same algorithm calling composite2 / validate2direct at every point.
// Prints b/a (ours against the floor) and c/b (the literal evaluator against ours), from the
// best of five runs of a and b and one run of c, and the peak memory of a [0, 10]
// integration, measured in a child process. The CPU column of the table is the time of all
// threads: on a busy machine, half of ours shows what two free cores would take.
#include <benchmark/benchmark.h>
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

#include "calculator/tools.h"
#include "expression/expression.h"

namespace {

constexpr double kStep = 1e-07;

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
std::string ours(const std::string& answers) {
  std::istringstream in(answers);
  std::ostringstream out;
  std::streambuf* oldIn = std::cin.rdbuf(in.rdbuf());
  std::streambuf* oldOut = std::cout.rdbuf(out.rdbuf());
  integrator();
  std::cin.rdbuf(oldIn);
  std::cout.rdbuf(oldOut);
  return out.str();
}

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

void report(const std::string& workload, double ours, double floor, double peer, double ratio,
            const char* target, bool met) {
  auto num = [](double v) {
    if (std::isnan(v)) return std::string();
    char s[32];
    std::snprintf(s, sizeof s, "%.3g", v);
    return std::string(s);
  };
  std::printf("REPORT|%s|%s|%s|%s|%s|%s|%s\n", workload.c_str(), num(ours).c_str(), num(floor).c_str(),
              num(peer).c_str(), num(ratio).c_str(), target, met ? "yes" : "no");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--peak-memory-child") == 0) {
    const std::string out = ours("0 sin( 0 10");
    return out.find("Definite integral between the limits 0 and 10 is ") == std::string::npos;
  }

  for (const Workload& w : kWorkloads) {
    benchmark::RegisterBenchmark((std::string("floor/") + w.label).c_str(), BM_Floor, &w)
        ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(1)->Repetitions(5);
    benchmark::RegisterBenchmark((std::string("ours/") + w.label).c_str(), BM_Ours, &w)
        ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(1)->Repetitions(5);
  }
  benchmark::Initialize(&argc, argv);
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
    const bool transcendental = w.direct != polynomial;
    const double ba = mine / floor, cb = plain / mine;
    report(std::string(w.label) + " ns/point", mine, floor, NAN, ba,
           transcendental ? "<= 0.75" : "<= 1.5", ba <= (transcendental ? 0.75 : 1.5));
    report(std::string(w.label) + " literal/ours ns/pt", mine, NAN, plain, cb, ">= 20", cb >= 20);
  }
  const double mb = peakMegabytes();
  report("integral sin( [0,10] peak memory MB", mb, NAN, NAN, NAN, "<= 20", mb <= 20);
  return 0;
}
