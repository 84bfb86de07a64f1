// Each function word's operation in a generic form, for any number type that has the
// standard functions (double, or the automatic-differentiation type of the checks). One
// row per row of words::kWords, in the same order: the static_asserts below fail the build
// when a word is added there without its form here.
#pragma once

#include <cmath>
#include <cstddef>
#include <string_view>

#include "expression/words.h"

namespace check {

enum class Form {
  Sine,
  Cosine,
  Tangent,
  Cosecant,
  Secant,
  Cotangent,
  Exponential,
  Power,
  NegativePower,
  Logarithm,
  Modulus,
  SquareRoot,
  Digit
};

struct WordForm {
  std::string_view text;  // as in words::kWords
  Form form;
};

inline constexpr WordForm kForms[] = {
    {"sin(", Form::Sine},       {"cos(", Form::Cosine},  {"tan(", Form::Tangent},
    {"csc(", Form::Cosecant},   {"sec(", Form::Secant},  {"cot(", Form::Cotangent},
    {"e^(", Form::Exponential}, {"^#(", Form::Power},    {"^_#(", Form::NegativePower},
    {"log(", Form::Logarithm},  {"mod(", Form::Modulus}, {"sr(", Form::SquareRoot},
    {"#", Form::Digit},
};

static_assert(std::size(kForms) == words::kCount, "every function word needs its generic form");
consteval bool sameRows() {
  for (std::size_t k = 0; k < words::kCount; ++k)
    if (kForms[k].text != words::kWords[k].text) return false;
  return true;
}
static_assert(sameRows(), "the generic forms must follow the rows of words::kWords");

// a to the whole power d, by the same steps as exprops::power, so that the value part is
// the same bits.
template <class T>
T power(T x, int d) {
  T y = (d & 1) ? x : T(1.0);
  while (d >>= 1) {
    x = x * x;
    if (d & 1) y = y * x;
  }
  return y;
}

// The word's operation written with the standard functions, for any number type that has
// them: over the automatic-differentiation type this gives the derivatives.
template <class T>
T generic(std::size_t row, const T& a, int d) {
  using std::cos;
  using std::exp;
  using std::fabs;
  using std::log;
  using std::sin;
  using std::sqrt;
  using std::tan;
  switch (kForms[row].form) {
    case Form::Sine:
      return sin(a);
    case Form::Cosine:
      return cos(a);
    case Form::Tangent:
      return tan(a);
    case Form::Cosecant:
      return 1.0 / sin(a);
    case Form::Secant:
      return 1.0 / cos(a);
    case Form::Cotangent:
      return 1.0 / tan(a);
    case Form::Exponential:
      return exp(a);
    case Form::Power:
      return power(a, d);
    case Form::NegativePower:
      return 1.0 / power(a, d);
    case Form::Logarithm:
      return log(a);
    case Form::Modulus:
      return fabs(a);
    case Form::SquareRoot:
      return sqrt(a);
    case Form::Digit:
      return T(double(d));
  }
  return T(double(d));
}

// The value of word `row` for argument a, by the word's own operation on doubles; d is the
// word's digit (0 where it has none).
inline double apply(std::size_t row, double a, int d) { return words::kWords[row].op(a, d); }

// The same over the automatic-differentiation type: the derivatives by the rules of
// calculus, the value part the word's own double (the rules keep the value but for the sign
// of a zero result, which the word's operation decides).
template <class T>
T apply(std::size_t row, const T& a, int d) {
  T r = generic(row, a, d);
  r.set_root(apply(row, static_cast<double>(a), d));
  return r;
}

}  // namespace check
