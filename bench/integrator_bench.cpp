// The integrator's whole run, `calcpad --tool integrator` from start to end, against the
// one-thread floor (a bare loop calling the C library's mathematics functions, with the sum
// as the integrator takes it, run as a program of its own), for functions cheap, middling
// and costly, on 1, 2, 4 and all the usable cores (each run's affinity cut to the first N
// of them, as taskset does). The runs are interleaved, so that a floor and the runs measured
// against it meet the same spells of load, and each figure is the median of its runs; the
// load average beside them tells how busy the machine was. The target on N cores is
// 1.3 / N + 0.05 of the floor, and the floor itself on one.
//
// Then how the walk shares its pieces, from the integrator run in this process on all the
// cores: the hand-off of a batch as measured at the start (the cost the walk plans with),
// per piece against the work of a piece; and the thread time the shared part spent outside
// computing pieces (handing on, waiting, the ordered sum), against the work.
//
// Then the same whole runs on all the cores while the machine is loaded besides: as many
// busy processes as there are usable cores. Sharing must still not be slower than one core.
//
//   bench_integrator                  all of it
//   bench_integrator --floor TEXT A B the floor's loop alone for one function (the child runs)
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/report.h"
#include "calculator/tools.h"
#include "sampling/walk.h"
#include "tests/support/console.h"

namespace {

constexpr double kStep = 1e-07;
constexpr int kRuns = 7;        // of each whole run
constexpr int kLoadedRuns = 5;  // of each whole run under load

struct Workload {
  const char* text;
  double ll, ul;
  double (*direct)(double);  // the function with direct calls of the C library
};

double squareRoot(double x) { return std::sqrt(x); }
double cubic(double x) { return x * x * x - x; }
double gauss(double x) { return std::exp(x * x); }
double sine(double x) { return std::sin(x); }
double logSine(double x) { return std::log(std::sin(x)); }

// Cheap (a square root, a polynomial), middling (an exponential) and costly (a sine, the
// logarithm of a sine).
const Workload kWorkloads[] = {
    {"sr(", 0, 10, squareRoot}, {"^3(-^1(", 0, 10, cubic},     {"e^(^2(", 0, 3, gauss},
    {"sin(", 0, 10, sine},      {"log(sin(", 0.5, 3, logSine},
};

std::string label(const Workload& w) {
  std::ostringstream s;
  s << w.text << " [" << w.ll << "," << w.ul << "]";
  return s.str();
}

// A function of its own (not inlined into its caller), so that its registers are its own:
// the square root's instruction writes only part of its register, and a register shared
// with other work makes each one wait for the last.
template <double (*f)(double)>
__attribute__((noinline)) double floorLoop(double ll, double ul) {
  double sum = 0;
  for (double i = ll; i <= ul; i = i + kStep) sum = f(i) * kStep + sum;
  return sum;
}

int floorMain(const char* text, double ll, double ul) {
  for (const Workload& w : kWorkloads) {
    if (std::strcmp(w.text, text) != 0) continue;
    double sum = 0;
    if (w.direct == squareRoot) sum = floorLoop<squareRoot>(ll, ul);
    if (w.direct == cubic) sum = floorLoop<cubic>(ll, ul);
    if (w.direct == gauss) sum = floorLoop<gauss>(ll, ul);
    if (w.direct == sine) sum = floorLoop<sine>(ll, ul);
    if (w.direct == logSine) sum = floorLoop<logSine>(ll, ul);
    std::printf("%.17g\n", sum);
    return 0;
  }
  return 2;
}

std::vector<int> usableCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> cpus;
  if (sched_getaffinity(0, sizeof set, &set) == 0)
    for (int c = 0; c < CPU_SETSIZE; ++c)
      if (CPU_ISSET(c, &set)) cpus.push_back(c);
  return cpus;
}

std::string folderOfThisProgram() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  path[n] = '\0';
  std::string s(path);
  return s.substr(0, s.rfind('/'));
}

// Runs the program with the given arguments, its affinity cut to the first `cores` of
// `cpus`, the input on its standard input and its output thrown away; returns the seconds
// from start to end, or NaN when it failed.
double timedRun(const std::vector<std::string>& args, const std::vector<int>& cpus, std::size_t cores,
                const std::string& input) {
  int in[2];
  if (pipe(in) != 0) return NAN;
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (std::size_t k = 0; k < cores && k < cpus.size(); ++k) CPU_SET(cpus[k], &set);
    sched_setaffinity(0, sizeof set, &set);
    dup2(in[0], 0);
    close(in[0]);
    close(in[1]);
    if (FILE* null = std::fopen("/dev/null", "w")) {
      dup2(fileno(null), 1);
      dup2(fileno(null), 2);
    }
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(in[0]);
  if (pid < 0) {
    close(in[1]);
    return NAN;
  }
  // A few bytes: the pipe holds them all.
  [[maybe_unused]] const ssize_t written = input.empty() ? 0 : write(in[1], input.data(), input.size());
  close(in[1]);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return NAN;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double> v) {
  std::erase_if(v, [](double x) { return std::isnan(x); });
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double loadAverage() {
  std::ifstream in("/proc/loadavg");
  double load = NAN;
  in >> load;
  return load;
}

// The whole runs: the answers of one integral, the arguments of calcpad and of the floor.
struct Runs {
  std::vector<std::string> calcpad, floor;
  std::string answers;
};

Runs runsOf(const Workload& w, const std::string& folder, const std::vector<std::string>& calcpadOptions) {
  Runs r;
  std::ostringstream a, ll, ul;
  a.precision(17);
  ll.precision(17);
  ul.precision(17);
  a << "0\n" << w.text << "\n" << w.ll << "\n" << w.ul << "\n";
  ll << w.ll;
  ul << w.ul;
  r.answers = a.str();
  r.calcpad = {folder + "/calcpad", "--tool", "integrator"};
  r.calcpad.insert(r.calcpad.end(), calcpadOptions.begin(), calcpadOptions.end());
  r.floor = {folder + "/bench_integrator", "--floor", w.text, ll.str(), ul.str()};
  return r;
}

// Busy processes, one per usable core, for as long as this lives.
class Load {
 public:
  explicit Load(std::size_t processes) {
    for (std::size_t k = 0; k < processes; ++k) {
      const pid_t pid = fork();
      if (pid == 0) {
        volatile double x = 1;
        for (;;) x = x * 1.0000001 + 1e-9;
      }
      if (pid > 0) pids_.push_back(pid);
    }
  }
  ~Load() {
    for (pid_t pid : pids_) kill(pid, SIGKILL);
    for (pid_t pid : pids_) waitpid(pid, nullptr, 0);
  }
  Load(const Load&) = delete;
  Load& operator=(const Load&) = delete;

 private:
  std::vector<pid_t> pids_;
};

// Options calcpad needs for the tool's run alone: the check after the answer, where
// calcpad makes it by default, is left out.
std::vector<std::string> toolAlone(const std::string& folder) {
  const std::string help = folder + "/calcpad --help 2>/dev/null";
  std::string text;
  if (FILE* p = popen(help.c_str(), "r")) {
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
    pclose(p);
  }
  if (text.find("--no-check") != std::string::npos) return {"--no-check"};
  return {};
}

char targetText[64];
const char* target(double aim) {
  std::snprintf(targetText, sizeof targetText, "<= %.3g", aim);
  return targetText;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--floor") == 0)
    return floorMain(argv[2], std::atof(argv[3]), std::atof(argv[4]));

  const std::string folder = folderOfThisProgram();
  const std::vector<int> cpus = usableCpus();
  const std::vector<std::string> options = toolAlone(folder);
  std::vector<std::size_t> counts = {1, 2, 4, cpus.size()};
  std::erase_if(counts, [&](std::size_t n) { return n > cpus.size(); });
  counts.erase(std::unique(counts.begin(), counts.end()), counts.end());

  // ---- Whole runs on 1, 2, 4 and all the cores, interleaved ------------------------------
  std::map<std::string, std::vector<double>> floors, ours;
  const double loadBefore = loadAverage();
  for (int run = 0; run < kRuns; ++run) {
    for (const Workload& w : kWorkloads) {
      const Runs r = runsOf(w, folder, options);
      floors[label(w)].push_back(timedRun(r.floor, cpus, 1, ""));
      for (std::size_t n : counts)
        ours[label(w) + "@" + std::to_string(n)].push_back(timedRun(r.calcpad, cpus, n, r.answers));
    }
  }
  const double load = (loadBefore + loadAverage()) / 2;
  for (const Workload& w : kWorkloads) {
    const double floor = median(floors[label(w)]);
    for (std::size_t n : counts) {
      const double mine = median(ours[label(w) + "@" + std::to_string(n)]);
      const double aim = n == 1 ? 1.0 : 1.3 / double(n) + 0.05;
      const std::string cores = n == cpus.size() && n > 4 ? std::to_string(n) + " (all) cores"
                                                          : std::to_string(n) + (n == 1 ? " core" : " cores");
      report("integrator " + label(w) + ", " + cores + ", whole run s", mine, floor, NAN, mine / floor,
             target(aim), mine / floor <= aim);
    }
  }
  report("load average (1 min) during the whole runs", load, NAN, NAN, NAN, "", false);

  // ---- The hand-off, from runs in this process on all the cores ---------------------------
  for (const Workload& w : kWorkloads) {
    const Runs r = runsOf(w, folder, options);
    const std::string out = withConsole(r.answers, integrator);
    const WalkReport walk = lastWalkReport();
    if (walk.pieces == 0 || out.find(" is ") == std::string::npos) continue;
    const double perPiece = walk.handoffSeconds / double(walk.batch);
    report("hand-off per piece, " + label(w) + ", us (batches of " + std::to_string(walk.batch) + ")",
           perPiece * 1e6, NAN, NAN, perPiece / walk.pieceSeconds, "<= 0.03",
           perPiece / walk.pieceSeconds <= 0.03);
    const double outside = double(walk.threads) * walk.seconds - walk.workSeconds;
    report("thread time outside the work, " + label(w) + ", per piece us",
           outside / double(walk.pieces) * 1e6, NAN, NAN, outside / walk.workSeconds, "", false);
  }

  // ---- Whole runs on all the cores, the machine loaded besides ----------------------------
  {
    const double before = loadAverage();
    std::map<std::string, std::vector<double>> loadedFloors, loadedOurs;
    {
      const Load busy(cpus.size());
      for (int run = 0; run < kLoadedRuns; ++run) {
        for (const Workload& w : kWorkloads) {
          const Runs r = runsOf(w, folder, options);
          loadedFloors[label(w)].push_back(timedRun(r.floor, cpus, 1, ""));
          loadedOurs[label(w)].push_back(timedRun(r.calcpad, cpus, cpus.size(), r.answers));
        }
      }
    }
    const double loaded = (before + loadAverage()) / 2;
    for (const Workload& w : kWorkloads) {
      const double floor = median(loadedFloors[label(w)]), mine = median(loadedOurs[label(w)]);
      report("integrator " + label(w) + ", all cores, loaded, whole run s", mine, floor, NAN, mine / floor,
             "<= 1", mine / floor <= 1);
    }
    report("load average (1 min) during the loaded runs", loaded, NAN, NAN, NAN, "", false);
  }
  return 0;
}
