// The function words, one row each: the text as typed, the domain rule and the operation.
// This table is the only place a word is defined. The recognisers and evaluators of
// expression.h, the term walk, the domain checks, and the compiled form with its kernels
// all read it; a new word is a new row.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "expression/compiled_ops.h"

namespace words {

// What the domain checks reject in a word's argument.
enum class Rule : std::uint8_t {
  None,         // nothing
  Odd,          // a / 1.57 is an odd whole number
  Even,         // a / 1.57 is an even whole number, 0 included
  NonPositive,  // a <= 0
  Zero,         // a == 0
  Negative,     // a < 0
};

// Ordered comparisons: a NaN argument passes every rule.
inline bool rejects(Rule r, double a) {
  switch (r) {
    case Rule::None:
      return false;
    case Rule::Odd:
      return exprops::wholeOdd(a);
    case Rule::Even:
      return exprops::wholeEven(a);
    case Rule::NonPositive:
      return a <= 0;
    case Rule::Zero:
      return a == 0;
    case Rule::Negative:
      return a < 0;
  }
  return false;
}

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

struct Word {
  std::string_view text;          // as typed; '#' stands for one digit, 0 to 9
  Rule rule;                      // what the domain checks reject in the argument
  double (*op)(double a, int d);  // the value for argument a; d is the word's digit, if any
  bool argument = true;           // false for the digit alone: it takes no argument and
                                  // ends the walk

  constexpr int length() const { return int(text.size()); }
  // Where the digit stands within the word, or -1.
  constexpr int digitPosition() const {
    std::size_t p = text.find('#');
    return p == std::string_view::npos ? -1 : int(p);
  }

  // Does the word end at position i of fn, lying wholly within the text? Nothing before
  // index 0 is read, nor anything after i. Read from the right: "(" first.
  bool endsAt(const char* fn, int i) const {
    const int n = length();
    if (i < n - 1) return false;
    for (int k = n - 1; k >= 0; --k) {
      const char c = fn[i - n + 1 + k], want = text[std::size_t(k)];
      if (want == '#' ? !isDigit(c) : c != want) return false;
    }
    return true;
  }
  // The word's digit when it ends at position i (accepted by endsAt), else 0.
  int digit(const char* fn, int i) const {
    const int p = digitPosition();
    return p < 0 ? 0 : fn[i - length() + 1 + p] - '0';
  }
};

// In the order the walk tries them; at most one word ends at any position, since the words
// differ in the characters just before their "(", and the digit has no "(".
inline constexpr Word kWords[] = {
    {"sin(", Rule::None, [](double a, int) { return std::sin(a); }},
    {"cos(", Rule::None, [](double a, int) { return std::cos(a); }},
    {"tan(", Rule::Odd, [](double a, int) { return std::tan(a); }},
    {"csc(", Rule::Even, [](double a, int) { return 1.0 / std::sin(a); }},
    {"sec(", Rule::Odd, [](double a, int) { return 1.0 / std::cos(a); }},
    {"cot(", Rule::Even, [](double a, int) { return 1.0 / std::tan(a); }},
    {"e^(", Rule::None, [](double a, int) { return std::exp(a); }},
    {"^#(", Rule::None, [](double a, int d) { return exprops::power(a, d); }},
    {"^_#(", Rule::Zero, [](double a, int d) { return 1.0 / exprops::power(a, d); }},
    {"log(", Rule::NonPositive, [](double a, int) { return std::log(a); }},
    {"mod(", Rule::None, [](double a, int) { return std::fabs(a); }},
    {"sr(", Rule::Negative, [](double a, int) { return std::sqrt(a); }},
    {"#", Rule::None, [](double, int d) { return double(d); }, false},
};
inline constexpr std::size_t kCount = std::size(kWords);

// The row of a word by its text; a text that is no row does not compile.
consteval std::size_t row(std::string_view text) {
  for (std::size_t k = 0; k < kCount; ++k)
    if (kWords[k].text == text) return k;
  throw "no such word";
}

// The rows that the module's interface and the compiled form name.
inline constexpr std::size_t kSine = row("sin("), kCosine = row("cos("), kTangent = row("tan("),
                             kCosecant = row("csc("), kSecant = row("sec("), kCotangent = row("cot("),
                             kExponential = row("e^("), kPower = row("^#("), kNegativePower = row("^_#("),
                             kLogarithm = row("log("), kModulus = row("mod("), kSquareRoot = row("sr("),
                             kDigit = row("#");

// The row of the word that ends at position i of fn, or -1 when none does.
inline int find(const char* fn, int i) {
  for (std::size_t k = 0; k < kCount; ++k)
    if (kWords[k].endsAt(fn, i)) return int(k);
  return -1;
}

// The characters that separate terms: the four operators, and "{", which ends a term
// without joining it to the next.
constexpr bool isOperator(char c) { return c == '+' || c == '-' || c == '*' || c == '/'; }
constexpr bool isSeparator(char c) { return isOperator(c) || c == '{'; }
constexpr bool isProduct(char op) { return op == '*' || op == '/'; }

}  // namespace words
