// The compiled form of a function text: read once, then evaluated at any number of
// points with no text scanning and no allocation per point. Every result is bit for bit
// what composite2, validate2 and validate2direct give for the same text and point, and for
// a function in the usual notation what its Formula gives over double.
// A compiled function holds no mutable state: any number of threads may use one at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "expression/interval.h"
#include "expression/slope.h"

namespace standard {
class Formula;
}

class CompiledFunction {
 public:
  explicit CompiledFunction(const char* text);  // NUL-terminated function text
  // A function in the usual notation (standard.h). Both domain forms are then its one
  // domain: every word's argument within the word's usual rule, no divisor 0, and no power
  // that is not whole of a negative base (nor of 0 with a negative exponent).
  explicit CompiledFunction(const standard::Formula& formula);
  ~CompiledFunction();
  CompiledFunction(CompiledFunction&&) noexcept;
  CompiledFunction& operator=(CompiledFunction&&) noexcept;

  double value(double x) const;      // == composite2(text, x)
  bool validNested(double x) const;  // == validate2(text, x)
  bool validDirect(double x) const;  // == validate2direct(text, x)
  // True when validDirect holds at every point (the text has no word with a domain).
  bool validDirectEverywhere() const;

  // Batch forms over n points: out[k] / ok[k] for xs[k].
  void values(const double* xs, double* out, std::size_t n) const;
  void validNestedMany(const double* xs, std::uint8_t* ok, std::size_t n) const;
  void validDirectMany(const double* xs, std::uint8_t* ok, std::size_t n) const;
  // The value and the nested domain answer together, as a plot needs them: the same as
  // values and validNestedMany, with the work they share done once.
  void valuesAndValidNested(const double* xs, double* out, std::uint8_t* ok, std::size_t n) const;

  // What value and validNested can give at any double of [lo, hi]: an interval holding
  // every value, and whether every point, none or some pass the nested domain check.
  struct Bounds {
    interval::Interval value;
    interval::Verdict nested;
  };
  Bounds bounds(double lo, double hi) const;
  // How the values run over the points of [lo, hi] spaced at least gap apart (slope.h):
  // rising or falling strictly from point to point where that is proven, unknown otherwise.
  // The domain checks are not asked: among the points that pass them the values run so too.
  interval::Order order(double lo, double hi, double gap) const;

 private:
  struct Program;
  std::unique_ptr<Program> program_;
};
