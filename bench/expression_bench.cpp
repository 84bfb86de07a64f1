// Speed of evaluating a function text at many points, in nanoseconds per point:
//  (a) floor: a plain loop calling the same libm functions in the same order;
//  (b) the compiled value (batch form);
//  (c) the compiled nested domain check plus the value (batch form), as the plotter uses them;
//  (d) the module as the text is read (composite2 per point), and (d2) with its nested check
//      (validate2 and composite2 per point, as a plot needs them);
//  (e) muparser on the equivalent expression, one Eval per point;
//  (f) the compiled nested domain check and value one point at a time (validNested and value
//      per point), as the plotter draws;
//  (g) the same function in the usual notation, compiled (batch form), and (h) with its
//      domain check, against (b) and (c).
// And the time to read and compile a long text in the usual notation, per term, for 10,000
// and 40,000 terms of x^2 + ... (constant powers) and of x*x + ...: linear in the length of
// the text, the two lengths cost the same per term.
// Each figure is the best of several timed rounds, the variants interleaved.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench/report.h"
#include "expression/compiled.h"
#include "expression/expression.h"
#include "expression/function.h"

#ifdef HAVE_MUPARSER
#include <muParser.h>
#endif

namespace {

constexpr std::size_t kPoints = 4096;

struct Case {
  const char* text;
  const char* muparser;  // the same function in muparser's syntax
  const char* usual;     // the same operations in the same order in the usual notation
  bool libm;             // cost dominated by libm calls
  void (*floor)(const double*, double*, std::size_t);
};

// The bodies are written as in the programs they stand for.
// clang-format off
#define FLOOR(BODY)                                          \
  [](const double* xs, double* out, std::size_t n) {         \
    for (std::size_t i = 0; i < n; ++i) {                     \
      const double x = xs[i];                                 \
      out[i] = (BODY);                                        \
    }                                                         \
  }

const Case kCases[] = {
    {"sin(", "sin(x)", "sin(x)", true, FLOOR(std::sin(x))},
    {"sin(cos(", "sin(cos(x))", "sin(cos(x))", true, FLOOR(std::sin(std::cos(x)))},
    {"^2(-4*^1(+4", "x^2-4*x+4", "x^2 - 4x + 4", false, FLOOR(x * x - 4 * x + 4)},
    {"log(sin(", "ln(sin(x))", "ln(sin(x))", true, FLOOR(std::log(std::sin(x)))},
    {"e^(^2(", "exp(x^2)", "e^(x^2)", true, FLOOR(std::exp(x * x))},
    {"^_3(", "1/x^3", "1/x^3", false, FLOOR(1.0 / (x * (x * x)))},
    {"3*sin(+2*cos(-^2(", "3*sin(x)+2*cos(x)-x^2", "3sin(x) + 2cos(x) - x^2", true,
     FLOOR(3 * std::sin(x) + 2 * std::cos(x) - x * x)},
};
// clang-format on

// Best time of `rounds` rounds of fn over the points, in ns per point.
double bestNs(const std::function<void()>& fn, std::size_t pointsPerCall, int rounds, int calls) {
  double best = 1e300;
  for (int r = 0; r < rounds; ++r) {
    auto t0 = std::chrono::steady_clock::now();
    for (int c = 0; c < calls; ++c) fn();
    auto t1 = std::chrono::steady_clock::now();
    double ns = std::chrono::duration<double, std::nano>(t1 - t0).count();
    best = std::min(best, ns / double(pointsPerCall * std::size_t(calls)));
  }
  return best;
}

struct Figures {
  double a, b, c, d, d2, e, f, g, h;
};

Figures measure(const Case& cs, const std::vector<double>& xs) {
  std::vector<double> out(xs.size());
  std::vector<std::uint8_t> ok(xs.size());
  CompiledFunction f(cs.text);
  std::string error;
  const std::optional<Function> usual = Function::read(cs.usual, Syntax::standard, error);
  if (!usual) {
    std::fprintf(stderr, "%s: %s\n", cs.usual, error.c_str());
    std::exit(1);
  }
  const CompiledFunction& u = usual->compiled();
  const std::size_t n = xs.size();
  auto floorRun = [&] {
    cs.floor(xs.data(), out.data(), n);
    benchmark::ClobberMemory();
  };
  auto compiledRun = [&] {
    f.values(xs.data(), out.data(), n);
    benchmark::ClobberMemory();
  };
  auto checkedRun = [&] {
    f.valuesAndValidNested(xs.data(), out.data(), ok.data(), n);
    benchmark::ClobberMemory();
  };
  auto usualRun = [&] {
    u.values(xs.data(), out.data(), n);
    benchmark::ClobberMemory();
  };
  auto usualCheckedRun = [&] {
    u.valuesAndValidNested(xs.data(), out.data(), ok.data(), n);
    benchmark::ClobberMemory();
  };
  const std::size_t literalPoints = 256;
  auto literalRun = [&] {
    for (std::size_t i = 0; i < literalPoints; ++i) out[i] = composite2(cs.text, xs[i * 16]);
    benchmark::ClobberMemory();
  };
  auto literalCheckedRun = [&] {
    for (std::size_t i = 0; i < literalPoints; ++i) {
      ok[i] = validate2(cs.text, xs[i * 16]);
      out[i] = composite2(cs.text, xs[i * 16]);
    }
    benchmark::ClobberMemory();
  };
  auto onePointRun = [&] {
    for (std::size_t i = 0; i < n; ++i) {
      ok[i] = f.validNested(xs[i]);
      out[i] = f.value(xs[i]);
    }
    benchmark::ClobberMemory();
  };
  Figures best{1e300, 1e300, 1e300, 1e300, 1e300, 1e300, 1e300, 1e300, 1e300};
#ifdef HAVE_MUPARSER
  double x = 0;
  mu::Parser parser;
  parser.DefineVar("x", &x);
  parser.SetExpr(cs.muparser);
  auto muRun = [&] {
    for (std::size_t i = 0; i < n; ++i) {
      x = xs[i];
      out[i] = parser.Eval();
    }
    benchmark::ClobberMemory();
  };
#endif
  for (int rep = 0; rep < 15; ++rep) {
    best.a = std::min(best.a, bestNs(floorRun, n, 3, 8));
    best.b = std::min(best.b, bestNs(compiledRun, n, 3, 8));
    best.c = std::min(best.c, bestNs(checkedRun, n, 3, 8));
    best.d = std::min(best.d, bestNs(literalRun, literalPoints, 3, 8));
    best.d2 = std::min(best.d2, bestNs(literalCheckedRun, literalPoints, 3, 8));
    best.f = std::min(best.f, bestNs(onePointRun, n, 3, 8));
    best.g = std::min(best.g, bestNs(usualRun, n, 3, 8));
    best.h = std::min(best.h, bestNs(usualCheckedRun, n, 3, 8));
#ifdef HAVE_MUPARSER
    best.e = std::min(best.e, bestNs(muRun, n, 3, 8));
#endif
  }
  return best;
}

// The best of `rounds` readings (parse and compile) of `terms` terms of `term` joined by "+", in
// ns per term.
double readingNs(const std::string& term, int terms, int rounds) {
  std::string text = term;
  for (int k = 1; k < terms; ++k) text += "+" + term;
  double best = 1e300;
  std::string error;
  for (int r = 0; r < rounds; ++r) {
    auto t0 = std::chrono::steady_clock::now();
    const std::optional<Function> f = Function::read(text, Syntax::standard, error);
    auto t1 = std::chrono::steady_clock::now();
    if (!f) std::exit(1);
    best = std::min(best, std::chrono::duration<double, std::nano>(t1 - t0).count() / terms);
  }
  return best;
}

}  // namespace

int main() {
  // Points across a plotting range, where every text is defined at most points.
  std::vector<double> xs(kPoints);
  for (std::size_t i = 0; i < kPoints; ++i) xs[i] = 0.05 + 2.9 * double(i) / double(kPoints);

  std::vector<Figures> all;
  std::printf("%-20s %8s %8s %8s %8s %8s %8s %8s   %6s %6s %6s %6s %6s %6s  (ns/point)\n", "text", "floor a",
              "value b", "chk+v c", "lit d", "lit+c d2", "mupars e", "1pt f", "b/a", "c/a", "b/e", "d/b",
              "d2/c", "f/c");
  for (const Case& cs : kCases) {
    Figures f = measure(cs, xs);
    all.push_back(f);
    std::printf("%-20s %8.2f %8.2f %8.2f %8.1f %8.1f %8.2f %8.2f   %6.2f %6.2f %6.2f %6.1f %6.1f %6.2f\n",
                cs.text, f.a, f.b, f.c, f.d, f.d2, f.e, f.f, f.b / f.a, f.c / f.a, f.b / f.e, f.d / f.b,
                f.d2 / f.c, f.f / f.c);
  }
  std::printf("\n%-20s %-24s %8s %8s %6s %8s %8s %6s  (ns/point)\n", "words", "usual notation", "value b",
              "usual g", "g/b", "chk+v c", "usual h", "h/c");
  for (std::size_t k = 0; k < all.size(); ++k)
    std::printf("%-20s %-24s %8.2f %8.2f %6.2f %8.2f %8.2f %6.2f\n", kCases[k].text, kCases[k].usual,
                all[k].b, all[k].g, all[k].g / all[k].b, all[k].c, all[k].h, all[k].h / all[k].c);
  std::fflush(stdout);
  for (std::size_t k = 0; k < all.size(); ++k) {
    const Case& cs = kCases[k];
    const Figures& f = all[k];
    const std::string t = cs.text;
    if (cs.libm)
      report("expr value " + t + " ns/pt", f.b, f.a, f.e, f.b / f.a, "<= 1.2", f.b / f.a <= 1.2);
    else
      report("expr value " + t + " ns/pt", f.b, f.a, f.e, f.b / f.a, "<= 3", f.b / f.a <= 3);
    report("expr check+value " + t + " ns/pt", f.c, f.a, f.e, f.c / f.a, "", false);
    report("expr usual notation value " + std::string(cs.usual) + " / words ns/pt", f.g, f.b, 0, f.g / f.b,
           "<= 1.3", f.g / f.b <= 1.3);
    report("expr usual notation check+value " + std::string(cs.usual) + " / words ns/pt", f.h, f.c, 0,
           f.h / f.c, "", false);
    report("expr check+value one point at a time " + t + " ns/pt", f.f, f.a, f.e, f.f / f.a, "", false);
#ifdef HAVE_MUPARSER
    report("expr value/muparser " + t, f.b, 0, f.e, f.b / f.e, "< 1", f.b / f.e < 1);
#endif
    // Where libm dominates, the text as read and the compiled form pay the same libm calls, so
    // their ratio is bounded by that cost: shown without a target.
    if (cs.libm)
      report("expr literal/compiled " + t, f.b, 0, f.d, f.d / f.b, "", false);
    else
      report("expr literal/compiled " + t, f.b, 0, f.d, f.d / f.b, ">= 10", f.d / f.b >= 10);
  }
  // Reading long texts: the lengths interleaved, best of their rounds.
  double power10k = 1e300, power40k = 1e300, product10k = 1e300, product40k = 1e300;
  for (int rep = 0; rep < 5; ++rep) {
    power10k = std::min(power10k, readingNs("x^2", 10000, 2));
    power40k = std::min(power40k, readingNs("x^2", 40000, 2));
    product10k = std::min(product10k, readingNs("x*x", 10000, 2));
    product40k = std::min(product40k, readingNs("x*x", 40000, 2));
  }
  std::printf("\nreading the usual notation, ns per term: x^2+... %.0f (10,000 terms) %.0f (40,000); "
              "x*x+... %.0f %.0f\n",
              power10k, power40k, product10k, product40k);
  report("expr usual notation reading 40000 terms x^2+... / 10000 terms, per term", power40k, 0, power10k,
         power40k / power10k, "<= 2", power40k / power10k <= 2);
  report("expr usual notation reading 40000 terms x^2+... / x*x+..., per term", power40k, product40k, 0,
         power40k / product40k, "<= 2", power40k / product40k <= 2);
  return 0;
}
