// The CPU time the check adds to a dialogue: the check's own work after the tool has
// answered, for the dialogues that cost it most, with --check (the reference and its lines)
// and without it (the same reference and the one line on standard error where the answer is
// wrong, which every dialogue pays by default), and for ordinary dialogues. Each figure is
// the least of many runs, so that it depends as little as it can on the machine's load;
// `valgrind --tool=callgrind bench_check NAME` counts the instructions of one run of the
// workloads whose label contains NAME, a figure that does not depend on load at all.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "check/derivative_check.h"
#include "check/integral_check.h"
#include "check/roots_check.h"
#include "expression/function.h"
#include "tests/support/dialogue_results.h"

namespace {

struct Workload {
  const char* label;
  check::Lines (*run)();
  bool ordinary = false;  // an everyday dialogue rather than a hard one
};

// The dialogues that cost the check most, found by looking for them: an integral check's
// work has a limit counted in evaluations (check/budget.h), and these reach it with the
// costliest evaluations (trigonometric words of arguments near 2^30, whose reduction is slow)
// or spend it on many break points, singular ends or oscillation. The other tools' checks
// do a fixed, small amount of work.
const Workload kWorkloads[] = {
    {"derivative e^( at 5", [] { return check::checkDerivative("e^(", 5); }},
    {"derivative sr(^4( at 0 (one-sided slopes)", [] { return check::checkDerivative("sr(^4(", 0); }},
    {"integral sin( [0,0.1]", [] { return check::checkIntegral(answeredIntegral("sin(", 0, 0, 0.1, 0)); }},
    {"integral tan( [0,3] (divergent)",
     [] { return check::checkIntegral(answeredIntegral("tan(", 0, 0, 3, 2.83077)); }},
    {"integral log(^2( [-1,2] (singular inside)",
     [] { return check::checkIntegral(answeredIntegral("log(^2(", 0, -1, 2, -3.22741)); }},
    {"area sin( [0,1000] (318 turns)",
     [] { return check::checkIntegral(answeredIntegral("sin(", 1, 0, 1000, 636.6)); }},
    {"area sin(+cos(+sin( [0,2^30-1] (work limit)",
     [] { return check::checkIntegral(answeredIntegral("sin(+cos(+sin(", 1, 0, 1073741823, 1)); }},
    {"area sin( [0,2^30-1] (work limit)",
     [] { return check::checkIntegral(answeredIntegral("sin(", 1, 0, 1073741823, 1)); }},
    {"integral mod(sin( [0,2^30-1] (work limit)",
     [] { return check::checkIntegral(answeredIntegral("mod(sin(", 0, 0, 1073741823, 1)); }},
    {"integral log(mod(sin( [0,1000] (318 log singularities)",
     [] { return check::checkIntegral(answeredIntegral("log(mod(sin(", 0, 0, 1000, -693)); }},
    {"integral sin(^_1( [0.001,1] (oscillating)",
     [] { return check::checkIntegral(answeredIntegral("sin(^_1(", 0, 0.001, 1, 0.5)); }},
    {"area e^(sin(*mod(cos(^2( [-30,30] (573 kinks)",
     [] { return check::checkIntegral(answeredIntegral("e^(sin(*mod(cos(^2(", 1, -30, 30, 1)); }},
    {"integral sr(^2( x15 sin( [0,1000] (99 characters)",
     [] {
       return check::checkIntegral(answeredIntegral(
           "sr(^2(sr(^2(sr(^2(sr(^2(sr(^2(sr(^2(sr(^2(sr(^2(sr(^2(sr(^2(sr(^2(sr(^2(sr(^2(sr(^2(sin(", 0, 0,
           1000, 1));
     }},
    {"area mod( x23 sin( [0,2^30-1] (99 characters)",
     [] {
       return check::checkIntegral(answeredIntegral(
           "mod(mod(mod(mod(mod(mod(mod(mod(mod(mod(mod(mod(mod(mod(mod(mod(mod(mod(mod(mod(mod(mod(mod(sin(",
           1, 0, 1073741823, 1));
     }},
    {"integral ^_1(*sr(sr(sr(sr(^1( [0,1] (power -15/16)",
     [] { return check::checkIntegral(answeredIntegral("^_1(*sr(sr(sr(sr(^1(", 0, 0, 1, 6.5)); }},
    {"integral ^_1(*^_2(log( [0,0.5] (1/(x ln^2 x))",
     [] { return check::checkIntegral(answeredIntegral("^_1(*^_2(log(", 0, 0, 0.5, 1.4)); }},
    {"integral sec( [0,1.570796326794] (near a pole)",
     [] { return check::checkIntegral(answeredIntegral("sec(", 0, 0, 1.570796326794, 28)); }},
    {"area cos(^1( [5e6,5e6+0.3] (large x)",
     [] { return check::checkIntegral(answeredIntegral("cos(^1(", 1, 5000000, 5000000.3, 0.027)); }},
    {"integral 1 [2^29,2^29+1] (rounded steps)",
     [] { return check::checkIntegral(answeredIntegral("1", 0, 536870912, 536870913, 0.838861)); }},
    {"derivative sin(^2( at 15171.785", [] { return check::checkDerivative("sin(^2(", 15171.785); }},
    {"derivative sr(^2( at 1e-200 (corner within the step)",
     [] { return check::checkDerivative("sr(^2(", 1e-200); }},
    {"quadratic 1 -1e8 1", [] { return check::checkQuadratic(1, -1e8, 1); }},
    {"quadratic 1e308 1e308 1e308 (overflow)", [] { return check::checkQuadratic(1e308, 1e308, 1e308); }},
    {"cubic 1 0 1 1 (complex pair)",
     [] {
       return check::checkCubic({Ending::answered, 1, 0, 1, 1, CubicResult::one, {-0.682328}});
     }},
    {"cubic 1e-300 1 1 1 (roots far apart)",
     [] { return check::checkCubic({Ending::answered, 1e-300, 1, 1, 1, CubicResult::one, {-1}}); }},
    {"cubic 1 1 1e160 1 (a tiny root beside a huge pair)",
     [] { return check::checkCubic({Ending::answered, 1, 1, 1e160, 1, CubicResult::one, {-1e-160}}); }},
    {"cubic 1 -3 3 -1 (a triple root)",
     [] { return check::checkCubic({Ending::answered, 1, -3, 3, -1, CubicResult::repeated, {1}}); }},
    {"derivative abs(x)^1.25 at 0 (a limit of quotients)",
     [] {
       std::string e;
       return check::checkDerivative(*Function::read("abs(x)^1.25", Syntax::standard, e), 0);
     }},
    {"derivative sin(exp(x))*exp(-x) at 1500 (8192 bits)",
     [] {
       std::string e;
       return check::checkDerivative(*Function::read("sin(exp(x))*exp(-x)", Syntax::standard, e), 1500);
     }},
    {"integral tan( [0,1.5707963267948966] (a pole past the end)",
     [] { return check::checkIntegral(answeredIntegral("tan(", 0, 0, 1.5707963267948966, 20.069)); }},
    {"integral sin(^_1( [0,1] (bounded oscillation)",
     [] { return check::checkIntegral(answeredIntegral("sin(^_1(", 0, 0, 1, 0.504)); }},
    {"cubic 4 1e200 -5.28578 -2 (roots 300 orders apart)",
     [] {
       return check::checkCubic({Ending::answered, 4, 1e200, -5.28578, -2, CubicResult::three,
                                 {-2.5e199, -1.41421e-100, 1.41421e-100}});
     }},
    {"ordinary: derivative sin( at 1", [] { return check::checkDerivative("sin(", 1); }, true},
    {"ordinary: integral ^2( [0,3]", [] { return check::checkIntegral(answeredIntegral("^2(", 0, 0, 3, 9)); }, true},
    {"ordinary: quadratic 1 -3 2", [] { return check::checkQuadratic(1, -3, 2); }, true},
    {"ordinary: cubic 1 0 -7 6",
     [] { return check::checkCubic({Ending::answered, 1, 0, -7, 6, CubicResult::three, {-3, 1, 2}}); }, true},
};

double cpuMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

constexpr int kRuns = 15;

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {  // one run of the named workloads, for an instruction count
    for (const Workload& w : kWorkloads)
      if (std::string(w.label).find(argv[1]) != std::string::npos) w.run();
    return 0;
  }
  // The lines and the alarm come from the same model: the check's work is the same with
  // --check and without it; only the wording differs, which is measured with it.
  double worst = 0;
  std::string worstLabel;
  std::vector<double> hard;
  for (const Workload& w : kWorkloads) {
    double best = 1e300;
    for (int i = 0; i < kRuns; ++i) {
      const double t0 = cpuMilliseconds();
      const check::Lines lines = w.run();
      const double t1 = cpuMilliseconds();
      if (lines.empty()) std::fprintf(stderr, "no lines\n");
      best = std::min(best, t1 - t0);
    }
    const double limit = w.ordinary ? 2 : 20;
    std::printf("REPORT|check: %s|%.3f ms CPU||||%g ms|%s\n", w.label, best, limit, best <= limit ? "yes" : "no");
    if (w.ordinary) continue;
    hard.push_back(best);
    if (best > worst) worst = best, worstLabel = w.label;
  }
  std::sort(hard.begin(), hard.end());
  const double median = hard[hard.size() / 2];
  std::printf("REPORT|check: worst hard dialogue (%s)|%.3f ms CPU||||20 ms|%s\n", worstLabel.c_str(), worst,
              worst <= 20 ? "yes" : "no");
  std::printf("REPORT|check: median hard dialogue|%.3f ms CPU||||2 ms|%s\n", median, median <= 2 ? "yes" : "no");
  return 0;
}
