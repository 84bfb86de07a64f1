// A function text read exactly as the expression module reads it (the split into terms,
// the right-to-left walk of each term, a digit ending the walk, the precedence fold), but
// over any number type: over double it gives composite2's value bit for bit, and over the
// automatic-differentiation type it gives the derivatives of that same function.
//
// An observer sees the places where the function may lose smoothness, in a fixed order that
// does not depend on x: every word whose value reaches the term's value, with its digit (0
// where it has none) and its argument,
// and every divisor of a "/", with its value. Words whose value is lost (to the right of a
// digit, or in a term that takes no part after a "{") are not shown.
#pragma once

#include <cmath>
#include <cstddef>
#include <limits>
#include <string_view>

#include "check/word_forms.h"
#include "expression/compiled_ops.h"
#include "expression/terms.h"
#include "expression/words.h"

namespace check {

inline double valueOf(double a) { return a; }
template <class T>
double valueOf(const T& a) {
  return static_cast<double>(a);
}

// An operator between two values: over double the module's own operation; over the
// automatic-differentiation type the derivatives by the rules of calculus, with the value
// part the module's own double.
inline double joinTerms(char op, double a, double b) { return exprops::apply(op, a, b); }
template <class T>
T joinTerms(char op, const T& a, const T& b) {
  T r = op == '+' ? a + b : op == '-' ? a - b : op == '*' ? a * b : a / b;
  r.set_root(exprops::apply(op, valueOf(a), valueOf(b)));
  return r;
}

// Sees nothing.
struct NoObserver {
  template <class T>
  void word(std::size_t, int, const T&) {}
  template <class T>
  void divisor(const T&) {}
};

namespace detail {

// The value of one term, as composite records it: the outermost word's value, a digit's
// value where a digit ends the walk, NaN where the walk meets no word, 0 for an empty term
// and NaN for a term whose last character ends no word.
template <class T, class Observer>
T termValue(std::string_view term, T x, Observer& seen, bool counts) {
  const T nan(std::numeric_limits<double>::quiet_NaN());
  int end = int(term.size()) - 1;
  int k = words::find(term.data(), end);
  if (k < 0) return term.empty() ? T(0.0) : nan;
  // The words of the chain, innermost first, are shown only once the walk is known to reach
  // the start of the term: up to 50 characters make at most 50 words.
  std::size_t rows[64];
  int digits[64];
  T args[64];
  std::size_t n = 0;
  for (;;) {
    const words::Word& w = words::kWords[std::size_t(k)];
    const T v = apply(std::size_t(k), x, w.digit(term.data(), end));
    if (!w.argument) return v;  // a digit: its value, whatever stands to its right
    if (n < std::size(rows))
      rows[n] = std::size_t(k), digits[n] = w.digit(term.data(), end), args[n] = x, ++n;
    if (end == w.length() - 1) {
      if (counts)
        for (std::size_t i = 0; i < n; ++i) seen.word(rows[i], digits[i], args[i]);
      return v;
    }
    x = v;
    end -= w.length();
    k = words::find(term.data(), end);
    if (k < 0) return nan;
  }
}

}  // namespace detail

// The value of the text fn at x, with every place of lost smoothness shown to `seen`.
template <class T, class Observer = NoObserver>
T evaluate(const char* fn, const T& x, Observer&& seen = Observer{}) {
  // Of the terms, only the first k + 1 take part (k operators); later ones come after a "{".
  std::size_t operators = 0;
  for (const char* c = fn; *c; ++c) operators += words::isOperator(*c);
  std::size_t index = 0;
  auto term = [&](std::string_view t) { return detail::termValue(t, x, seen, index++ <= operators); };
  auto join = [&](char op, const T& a, const T& b) -> T {
    if (op == '/') seen.divisor(b);
    return joinTerms(op, a, b);
  };
  return terms::fold<T>(fn, term, join, T(0.0));
}

}  // namespace check
