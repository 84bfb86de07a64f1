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
#include <functional>
#include <string>
#include <vector>

#include "check/derivative_check.h"
#include "check/integral_check.h"
#include "check/roots_check.h"
#include "check/session.h"
#include "expression/function.h"
#include "tests/support/dialogue_results.h"

namespace {

// A dialogue's check both ways: with --check (its lines) and without (its alarm).
struct Checks {
  std::function<check::Lines()> lines;
  std::function<check::Alarm()> alarm;
};
struct Workload {
  const char* label;
  Checks run;
  bool ordinary = false;  // an everyday dialogue rather than a hard one
};

Checks derivative(const char* text, double x, Syntax syntax = Syntax::words) {
  DifferentiatorResult r;
  r.ending = Ending::answered;
  r.function = text;
  r.syntax = syntax;
  r.point = x;
  return {[r] { return check::differentiatorCheck(r); }, [r] { return check::differentiatorAlarm(r); }};
}
Checks integral(const IntegratorResult& r) {
  return {[r] { return check::integratorCheck(r); }, [r] { return check::integratorAlarm(r); }};
}
Checks quadratic(double a, double b, double c) {
  QuadraticResult r;
  r.ending = Ending::answered;
  r.a = a, r.b = b, r.c = c;
  return {[r] { return check::quadraticCheck(r); }, [r] { return check::quadraticAlarm(r); }};
}
Checks cubic(const CubicResult& r) {
  return {[r] { return check::cubicCheck(r); }, [r] { return check::cubicAlarm(r); }};
}

// The dialogues that cost the check most, found by looking for them: an integral check's
// work has a limit counted in evaluations (check/budget.h), and these reach it with the
// costliest evaluations (trigonometric words of arguments near 2^30, whose reduction is slow)
// or spend it on many break points, singular ends or oscillation. The other tools' checks
// do a fixed, small amount of work.
const Workload kWorkloads[] = {
    {"derivative e^( at 5", derivative("e^(", 5)},
    {"derivative sr(^4( at 0 (one-sided slopes)", derivative("sr(^4(", 0)},
    {"integral sin( [0,0.1]", integral(answeredIntegral("sin(", 0, 0, 0.1, 0))},
    {"integral tan( [0,3] (divergent)",
     integral(answeredIntegral("tan(", 0, 0, 3, 2.83077))},
    {"integral log(^2( [-1,2] (singular inside)",
     integral(answeredIntegral("log(^2(", 0, -1, 2, -3.22741))},
    {"area sin( [0,1000] (318 turns)",
     integral(answeredIntegral("sin(", 1, 0, 1000, 636.6))},
    {"area sin(+cos(+sin( [0,2^30-1] (work limit)",
     integral(answeredIntegral("sin(+cos(+sin(", 1, 0, 1073741823, 1))},
    {"area sin( [0,2^30-1] (work limit)",
     integral(answeredIntegral("sin(", 1, 0, 1073741823, 1))},
    {"integral mod(sin( [0,2^30-1] (work limit)",
     integral(answeredIntegral("mod(sin(", 0, 0, 1073741823, 1))},
    {"integral log(mod(sin( [0,1000] (318 log singularities)",
     integral(answeredIntegral("log(mod(sin(", 0, 0, 1000, -693))},
    {"integral sin(^_1( [0.001,1] (oscillating)",
     integral(answeredIntegral("sin(^_1(", 0, 0.001, 1, 0.5))},
    {"area e^(sin(*mod(cos(^2( [-30,30] (573 kinks)",
     integral(answeredIntegral("e^(sin(*mod(cos(^2(", 1, -30, 30, 1))},
    {"integral sr(^2( x15 sin( [0,1000] (99 characters)",
     integral(answeredIntegral("sr(^2(sr(^2(sr(^2(sr(^2(sr(^2(sr(^2(sr(^2(sr(^2(sr(^2(sr(^2(sr(^2(sr(^2(sr(^2(sr(^2(sin(", 0, 0,
           1000, 1))},
    {"area mod( x23 sin( [0,2^30-1] (99 characters)",
     integral(answeredIntegral("mod(mod(mod(mod(mod(mod(mod(mod(mod(mod(mod(mod(mod(mod(mod(mod(mod(mod(mod(mod(mod(mod(mod(sin(", 1, 0, 1073741823, 1))},
    {"integral ^_1(*sr(sr(sr(sr(^1( [0,1] (power -15/16)",
     integral(answeredIntegral("^_1(*sr(sr(sr(sr(^1(", 0, 0, 1, 6.5))},
    {"integral ^_1(*^_2(log( [0,0.5] (1/(x ln^2 x))",
     integral(answeredIntegral("^_1(*^_2(log(", 0, 0, 0.5, 1.4))},
    {"integral sec( [0,1.570796326794] (near a pole)",
     integral(answeredIntegral("sec(", 0, 0, 1.570796326794, 28))},
    {"area cos(^1( [5e6,5e6+0.3] (large x)",
     integral(answeredIntegral("cos(^1(", 1, 5000000, 5000000.3, 0.027))},
    {"integral 1 [2^29,2^29+1] (rounded steps)",
     integral(answeredIntegral("1", 0, 536870912, 536870913, 0.838861))},
    {"derivative sin(^2( at 15171.785", derivative("sin(^2(", 15171.785)},
    {"derivative sr(^2( at 1e-200 (corner within the step)",
     derivative("sr(^2(", 1e-200)},
    {"quadratic 1 -1e8 1", quadratic(1, -1e8, 1)},
    {"quadratic 1e308 1e308 1e308 (overflow)", quadratic(1e308, 1e308, 1e308)},
    {"cubic 1 0 1 1 (complex pair)",
     cubic({Ending::answered, 1, 0, 1, 1, CubicResult::one, {-0.682328}})},
    {"cubic 1e-300 1 1 1 (roots far apart)",
     cubic({Ending::answered, 1e-300, 1, 1, 1, CubicResult::one, {-1}})},
    {"cubic 1 1 1e160 1 (a tiny root beside a huge pair)",
     cubic({Ending::answered, 1, 1, 1e160, 1, CubicResult::one, {-1e-160}})},
    {"cubic 1 -3 3 -1 (a triple root)",
     cubic({Ending::answered, 1, -3, 3, -1, CubicResult::repeated, {1}})},
    {"derivative abs(x)^1.25 at 0 (a limit of quotients)",
     derivative("abs(x)^1.25", 0, Syntax::standard)},
    {"derivative sin(exp(x))*exp(-x) at 1500 (8192 bits)",
     derivative("sin(exp(x))*exp(-x)", 1500, Syntax::standard)},
    {"integral tan( [0,1.5707963267948966] (a pole past the end)",
     integral(answeredIntegral("tan(", 0, 0, 1.5707963267948966, 20.069))},
    {"integral sin(^_1( [0,1] (bounded oscillation)",
     integral(answeredIntegral("sin(^_1(", 0, 0, 1, 0.504))},
    {"cubic 4 1e200 -5.28578 -2 (roots 300 orders apart)",
     cubic({Ending::answered, 4, 1e200, -5.28578, -2, CubicResult::three,
                                 {-2.5e199, -1.41421e-100, 1.41421e-100}})},
    {"ordinary: derivative sin( at 1", derivative("sin(", 1), true},
    {"ordinary: integral ^2( [0,3]", integral(answeredIntegral("^2(", 0, 0, 3, 9)), true},
    {"ordinary: quadratic 1 -3 2", quadratic(1, -3, 2), true},
    {"ordinary: cubic 1 0 -7 6",
     cubic({Ending::answered, 1, 0, -7, 6, CubicResult::three, {-3, 1, 2}}), true},
};

double cpuMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

constexpr int kRuns = 15;

// The least CPU time of kRuns runs of fn.
template <class Fn>
double least(Fn fn) {
  double best = 1e300;
  for (int i = 0; i < kRuns; ++i) {
    const double t0 = cpuMilliseconds();
    fn();
    best = std::min(best, cpuMilliseconds() - t0);
  }
  return best;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {  // one run of the named workloads, for an instruction count
    for (const Workload& w : kWorkloads)
      if (std::string(w.label).find(argv[1]) != std::string::npos) w.run.lines();
    return 0;
  }
  // Each dialogue's check with --check (its lines) and without (the check by default and its
  // alarm), interleaved so that both meet the same load.
  double worst[2] = {0, 0};
  std::string worstLabel[2];
  std::vector<double> hard[2];
  for (const Workload& w : kWorkloads) {
    const double with = least([&] { return w.run.lines().size(); });
    const double without = least([&] { return w.run.alarm().has_value(); });
    const double limit = w.ordinary ? 2 : 20;
    std::printf("REPORT|check: %s, with --check|%.3f ms CPU||||%g ms|%s\n", w.label, with, limit,
                with <= limit ? "yes" : "no");
    std::printf("REPORT|check: %s, by default|%.3f ms CPU||||%g ms|%s\n", w.label, without, limit,
                without <= limit ? "yes" : "no");
    if (w.ordinary) continue;
    const double t[2] = {with, without};
    for (int k = 0; k < 2; ++k) {
      hard[k].push_back(t[k]);
      if (t[k] > worst[k]) worst[k] = t[k], worstLabel[k] = w.label;
    }
  }
  const char* way[2] = {"with --check", "by default"};
  for (int k = 0; k < 2; ++k) {
    std::printf("REPORT|check: worst hard dialogue %s (%s)|%.3f ms CPU||||20 ms|%s\n", way[k], worstLabel[k].c_str(),
                worst[k], worst[k] <= 20 ? "yes" : "no");
    const double m = median(hard[k]);
    std::printf("REPORT|check: median hard dialogue %s|%.3f ms CPU||||2 ms|%s\n", way[k], m, m <= 2 ? "yes" : "no");
  }
  return 0;
}
