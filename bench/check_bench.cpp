// The time calcpad --check adds to a dialogue: the check's own work after the tool has
// answered (the reference and the explanations), for the dialogues that cost it most. Each
// figure is the least of many runs, so that it does not depend on the machine's load.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "check/derivative_check.h"
#include "check/integral_check.h"
#include "check/roots_check.h"

namespace {

struct Workload {
  const char* label;
  check::Lines (*run)();
};

// Integrals over long ranges of functions that turn often cost the most: every turn of a
// modulus (or of the curve, for an area) is a split and a piece of quadrature.
const Workload kWorkloads[] = {
    {"derivative e^( at 5", [] { return check::checkDerivative("e^(", 5); }},
    {"derivative sr(sin( at 3.14159", [] { return check::checkDerivative("sr(sin(", 3.14159); }},
    {"integral sin( [0,0.1]", [] { return check::checkIntegral("sin(", 0, 0, 0.1, "is 0\n"); }},
    {"integral tan( [0,3] (divergent)", [] { return check::checkIntegral("tan(", 0, 0, 3, "is 2.83077\n"); }},
    {"integral log(^2( [-1,2] (singular inside)",
     [] { return check::checkIntegral("log(^2(", 0, -1, 2, "is -3.22741\n"); }},
    {"area sin( [0,1000] (318 turns)", [] { return check::checkIntegral("sin(", 1, 0, 1000, "is 636.6\n"); }},
    {"integral mod(sin( [0,1e6] (past the split limit)",
     [] { return check::checkIntegral("mod(sin(", 0, 0, 1e6, "is 636620\n"); }},
    {"integral sin(^_1( [0.001,1] (oscillating)",
     [] { return check::checkIntegral("sin(^_1(", 0, 0.001, 1, "is 0.5\n"); }},
    {"area e^(sin(*mod(cos(^2( [-30,30]",
     [] { return check::checkIntegral("e^(sin(*mod(cos(^2(", 1, -30, 30, "is 1\n"); }},
    {"quadratic 1 -1e8 1", [] { return check::checkQuadratic(1, -1e8, 1); }},
    {"cubic 1 0 1 1 (complex pair)",
     [] { return check::checkCubic(1, 0, 1, 1, "ONLY ONE REAL ROOT: -0.682328"); }},
};

constexpr int kRuns = 15;

}  // namespace

int main() {
  double worst = 0;
  std::string worstLabel;
  for (const Workload& w : kWorkloads) {
    double best = 1e300;
    for (int i = 0; i < kRuns; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      const check::Lines lines = w.run();
      const auto t1 = std::chrono::steady_clock::now();
      if (lines.empty()) std::fprintf(stderr, "no lines\n");
      best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::printf("REPORT|check: %s|%.3f ms||||50 ms|%s\n", w.label, best, best <= 50 ? "yes" : "no");
    if (best > worst) worst = best, worstLabel = w.label;
  }
  std::printf("REPORT|check: worst case (%s)|%.3f ms||||50 ms|%s\n", worstLabel.c_str(), worst,
              worst <= 50 ? "yes" : "no");
  return 0;
}
