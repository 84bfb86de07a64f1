// A larger sweep of the check's references against the oracle (oracle.h), for finding new
// mismatches by hand: `check_sweep [N [SEED [unknown]]]` draws N points of each kind (100 by
// default) and prints each mismatch, and with "unknown" each reference the check could not
// tell, then the counts. `check_sweep random N SEED` draws N random chains of words and
// points instead, their derivatives' truth by automatic differentiation in 50-digit floats
// (Boost's, over the same reading of the text); `check_sweep integrals N SEED` times the
// integral's check on random chains and ranges. Not a test: it takes as long as N asks.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <boost/math/differentiation/autodiff.hpp>
#include <ctime>
#include <iterator>
#include <random>

#include "tests/check/oracle.h"

namespace {

// Random chains of the language's smooth-where-defined words, and points, against the
// derivative in 50-digit automatic differentiation; points where that oracle is not finite
// (a pole, outside the domain, 0/0) are left out.
int randomChains(int n, unsigned seed) {
  using Fvar = boost::math::differentiation::autodiff_fvar<oracle::Truth, 1>;
  const char* words[] = {"sin(", "cos(", "tan(", "e^(", "log(", "sr(", "mod(", "^2(", "^3(", "^_1(", "^_2("};
  std::mt19937 draw(seed);
  std::uniform_int_distribution<int> pick(0, int(std::size(words)) - 1), length(1, 7);
  std::uniform_real_distribution<double> at(-4, 4), far(-1e6, 1e6);
  long cases = 0, misses = 0;
  for (int i = 0; i < n; ++i) {
    std::string text;
    for (int k = length(draw); k > 0; --k) text += words[pick(draw)];
    const Function f = Function::ofWords(text);
    const double x = i % 5 == 4 ? far(draw) : at(draw);
    // The oracle's sine of an argument past 10^15 keeps too few of its digits: left out.
    struct Sizes {
      oracle::Truth largest = 0;
      void word(std::size_t row, int, const Fvar& a) {
        if (row <= words::kCotangent) largest = std::max(largest, oracle::Truth(abs(a.derivative(0))));
      }
      void divisor(const Fvar&) {}
    } sizes;
    const Fvar v = f(boost::math::differentiation::make_fvar<oracle::Truth, 1>(oracle::Truth(x)), sizes);
    if (sizes.largest > oracle::Truth(1e15)) continue;
    const oracle::Truth d = v.derivative(1);
    if (!boost::multiprecision::isfinite(d) || !boost::multiprecision::isfinite(v.derivative(0))) continue;
    // The oracle's own digits: where 50 and 100 of them disagree past the 40th (an argument
    // of e^96 whose cosine needs 42 digits of it), it cannot tell.
    using Wide = boost::multiprecision::cpp_bin_float_100;
    const auto w = f(boost::math::differentiation::make_fvar<Wide, 1>(Wide(x)));
    if (abs(Wide(d) - w.derivative(1)) > abs(w.derivative(1)) * Wide(1e-40) + Wide(1e-300)) continue;
    // Next to a corner of mod( or the edge of sr(, the chain rule's value is one side's.
    if (text.find("mod(") != std::string::npos && abs(d) < oracle::Truth(1e-30)) continue;
    ++cases;
    const std::string miss = oracle::mismatch(check::derivativeReference(f, x).ref, d);
    if (miss.empty()) continue;
    ++misses;
    std::printf("%s at %.17g: %s\n", text.c_str(), x, miss.c_str());
  }
  std::printf("%ld random cases, %ld mismatches\n", cases, misses);
  return misses == 0 ? 0 : 1;
}

// Random chains and ranges through the integral's check, for its time alone (no oracle): the
// slowest of them, in CPU milliseconds.
int randomIntegrals(int n, unsigned seed) {
  const char* words[] = {"sin(", "cos(", "tan(", "e^(", "log(", "sr(", "mod(", "^2(", "^3(", "^_1(", "^_2(", "csc("};
  std::mt19937 draw(seed);
  std::uniform_int_distribution<int> pick(0, int(std::size(words)) - 1), length(1, 5);
  std::uniform_real_distribution<double> at(-10, 10);
  double slowest = 0;
  std::string which;
  for (int i = 0; i < n; ++i) {
    std::string text;
    for (int k = length(draw); k > 0; --k) text += words[pick(draw)];
    const double a = at(draw), b = at(draw);
    timespec t0{}, t1{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t0);
    const check::IntegralReference r = check::integralReference(Function::ofWords(text), a, b, i % 2 == 1);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t1);
    const double ms = double(t1.tv_sec - t0.tv_sec) * 1e3 + double(t1.tv_nsec - t0.tv_nsec) / 1e6;
    if (ms > slowest) slowest = ms, which = text + " over [" + std::to_string(a) + ", " + std::to_string(b) + "]: " + r.ref.shown();
  }
  std::printf("%d random integrals, the slowest %.1f ms CPU: %s\n", n, slowest, which.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "integrals") == 0)
    return randomIntegrals(argc > 2 ? std::atoi(argv[2]) : 200, argc > 3 ? unsigned(std::atoi(argv[3])) : 1);
  if (argc > 1 && std::strcmp(argv[1], "random") == 0)
    return randomChains(argc > 2 ? std::atoi(argv[2]) : 1000, argc > 3 ? unsigned(std::atoi(argv[3])) : 1);
  const int n = argc > 1 ? std::atoi(argv[1]) : 100;
  const unsigned seed = argc > 2 ? unsigned(std::strtoul(argv[2], nullptr, 10)) : 1;
  const bool unknown = argc > 3 && std::strcmp(argv[3], "unknown") == 0;
  long cases = 0, misses = 0;
  oracle::sweep(
      n, seed,
      [&](const std::string& what, const std::string& miss) {
        ++cases;
        if (miss.empty()) return;
        ++misses;
        std::printf("%s: %s\n", what.c_str(), miss.c_str());
      },
      unknown);
  std::printf("%ld cases, %ld mismatches\n", cases, misses);
  return misses == 0 ? 0 : 1;
}
