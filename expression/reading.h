// A function text read exactly as the expression module reads it (the split into terms,
// the right-to-left walk of each term, a digit ending the walk, the precedence fold), but
// over any number type: over double it gives composite2's value bit for bit; over another
// type (automatic differentiation, intervals, balls) the same function in that type's
// arithmetic, as reading::Arithmetic<T> says how a word and an operator apply to it.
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
#include <vector>

#include "expression/compiled_ops.h"
#include "expression/terms.h"
#include "expression/words.h"

namespace reading {

// How a word and an operator apply to numbers of type T: by default the word's one generic
// operation (its row in words::kRows) and the type's own operators. A type whose results
// must agree with the module's doubles in some part (automatic differentiation) specializes
// it.
template <class T>
struct Arithmetic {
  static T word(std::size_t row, const T& a, int d) { return words::apply(row, a, d); }
  // The operators; '^' is a power that is not whole, in the usual notation (standard.h).
  static T join(char op, const T& a, const T& b) {
    using std::pow;
    return op == '+' ? a + b : op == '-' ? a - b : op == '*' ? a * b : op == '^' ? T(pow(a, b)) : a / b;
  }
};
// Over double: the module's own operations, bit for bit.
template <>
struct Arithmetic<double> {
  static double word(std::size_t row, double a, int d) { return words::kWords[row].op(a, d); }
  static double join(char op, double a, double b) { return exprops::apply(op, a, b); }
};

// Whether a value of type T shows that its operation has no value at all: never over doubles
// and most types, whose values stay what the module computes; the checks' balls specialize it
// (a ball that encloses no finite number). The usual notation's formula takes it for its
// operations whose values take no part in the function's (the exponent of a whole power),
// so that their domain is the function's in balls too.
template <class T>
struct Undefined {
  static bool test(const T&) { return false; }
};

// Sees nothing.
struct NoObserver {
  template <class T>
  void word(std::size_t, int, const T&) {}
  template <class T>
  void divisor(const T&) {}
};

// How the walk of a term from its right end stopped.
enum class TermEnd { Start, Digit, NoWord };

// The walk of a term from position `end` of fn leftward, the one reading of a term that the
// evaluator, the compiled form and the checks share: each word that ends where the walk
// stands is shown to step(row, digit), innermost first (digit is 0 for a word without one),
// and the walk goes on to its left until a word reaches the term's start, a digit ends it
// (whatever stands to its right), or no word ends where it stands.
template <class Step>
TermEnd walkTerm(const char* fn, int end, Step&& step) {
  for (;;) {
    const int k = words::find(fn, end);
    if (k < 0) return TermEnd::NoWord;
    const words::Word& w = words::kWords[std::size_t(k)];
    step(std::size_t(k), w.digit(fn, end));
    if (!w.argument) return TermEnd::Digit;
    if (end == w.length() - 1) return TermEnd::Start;
    end -= w.length();
  }
}

// A word of a chain: its row and its digit.
struct Step {
  std::size_t row;
  int digit;
};
// A term is a chain of words that reaches the term's start, or a constant: a digit's value
// where a digit ends the walk, NaN where the walk meets no word, 0 for an empty term.
struct Term {
  std::vector<Step> chain;  // innermost first; empty for a constant
  double constant = 0;
};

inline Term readTerm(std::string_view term) {
  Term t;
  const TermEnd how = walkTerm(term.data(), int(term.size()) - 1,
                               [&](std::size_t row, int digit) { t.chain.push_back({row, digit}); });
  if (how == TermEnd::Start) return t;
  t.constant = how == TermEnd::Digit ? words::kWords[words::kDigit].op(0.0, t.chain.back().digit)
               : term.empty()        ? 0.0
                                     : std::numeric_limits<double>::quiet_NaN();
  t.chain.clear();
  return t;
}

// A text read once: for each term, in text order, the chain of its words (innermost first)
// or the constant it stands for, so that evaluating it at many points reads no characters.
class Reading {
 public:
  explicit Reading(const char* fn) : text_(fn) {
    terms::forEachTerm(fn, [&](std::string_view t, char separator) {
      operators_ += words::isOperator(separator);
      terms_.push_back(readTerm(t));
      return true;
    });
  }
  const char* text() const { return text_; }

  // The value of the text at x, with every place of lost smoothness shown to `seen`.
  template <class T, class Observer = NoObserver>
  T operator()(const T& x, Observer&& seen = Observer{}) const {
    std::size_t index = 0;
    auto term = [&](std::string_view) {
      const std::size_t i = index++;
      return termValue(terms_[i], x, seen, i <= operators_);  // later terms come after a "{"
    };
    auto join = [&](char op, const T& a, const T& b) -> T {
      if (op == '/') seen.divisor(b);
      return Arithmetic<T>::join(op, a, b);
    };
    return terms::fold<T>(text_, term, join, T(0.0));
  }

  // What one evaluation costs, in the units of the checks' work limit: a
  // unit for each word applied and each term joined, three for the split and the fold, and
  // three for a trigonometric word, whose reduction of a large argument costs about as much.
  long cost() const {
    long n = 3;
    for (const Term& t : terms_) {
      n += 1;
      for (const Step& s : t.chain) n += s.row <= words::kCotangent ? 3 : 1;
    }
    return n;
  }

 private:
  static_assert(words::kSine < words::kCotangent && words::kCotangent == 5,
                "the six trigonometric words come first");
  // The value of one term, as composite records it; the words of a chain are shown to `seen`
  // when the term takes part in the value.
  template <class T, class Observer>
  static T termValue(const Term& t, T x, Observer& seen, bool counts) {
    if (t.chain.empty()) return T(t.constant);
    for (const Step& s : t.chain) {
      if (counts) seen.word(s.row, s.digit, x);
      x = Arithmetic<T>::word(s.row, x, s.digit);
    }
    return x;
  }

  const char* text_;
  std::vector<Term> terms_;
  std::size_t operators_ = 0;
};

// The value of the text fn at x, read afresh.
template <class T, class Observer = NoObserver>
T evaluate(const char* fn, const T& x, Observer&& seen = Observer{}) {
  return Reading(fn)(x, seen);
}

}  // namespace reading
