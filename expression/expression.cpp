// The expression module as the text is read: recognisers and evaluators of the function
// words, the term walk (composite), the whole-text evaluation (composite2) and the two
// domain checks. The compiled form (compiled.cpp) must give the same bits as this file.
#include "expression/expression.h"

#include <limits>
#include <string>
#include <string_view>

#include "expression/reading.h"
#include "expression/terms.h"
#include "expression/words.h"

int ct = 0;
double result = 0.0;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool endsAt(std::size_t word, const char* fn, int i) { return words::kWords[word].endsAt(fn, i); }

// The evaluator of a word that ends at position i: its value when it is the outermost word of
// its term (or the digit, which takes no argument); otherwise the chain goes on to its left
// with that value, and the result is NaN.
double evaluate(std::size_t word, const char* fn, int i, double x) {
  const words::Word& w = words::kWords[word];
  const double v = w.op(x, w.digit(fn, i));
  if (!w.argument || i == w.length() - 1) return v;
  composite(fn, i - w.length(), v);
  return kNaN;
}

}  // namespace

// ---- recognisers ----

bool sinechk(const char* fn, int i) { return endsAt(words::kSine, fn, i); }
bool cosinechk(const char* fn, int i) { return endsAt(words::kCosine, fn, i); }
bool tangentchk(const char* fn, int i) { return endsAt(words::kTangent, fn, i); }
bool cosecantchk(const char* fn, int i) { return endsAt(words::kCosecant, fn, i); }
bool secantchk(const char* fn, int i) { return endsAt(words::kSecant, fn, i); }
bool cotangentchk(const char* fn, int i) { return endsAt(words::kCotangent, fn, i); }
bool exponentialchk(const char* fn, int i) { return endsAt(words::kExponential, fn, i); }
bool powerchk(const char* fn, int i) {
  return endsAt(words::kPower, fn, i) || endsAt(words::kNegativePower, fn, i);
}
bool logchk(const char* fn, int i) { return endsAt(words::kLogarithm, fn, i); }
bool modulochk(const char* fn, int i) { return endsAt(words::kModulus, fn, i); }
bool sqrtchk(const char* fn, int i) { return endsAt(words::kSquareRoot, fn, i); }
bool constantchk(const char* fn, int i) { return endsAt(words::kDigit, fn, i); }
bool signchk(const char* fn, int i) { return words::isSeparator(fn[i]); }

// ---- evaluators ----

double sineval(const char* fn, int i, double x) { return evaluate(words::kSine, fn, i, x); }
double cosineval(const char* fn, int i, double x) { return evaluate(words::kCosine, fn, i, x); }
double tangentval(const char* fn, int i, double x) { return evaluate(words::kTangent, fn, i, x); }
double cosecantval(const char* fn, int i, double x) { return evaluate(words::kCosecant, fn, i, x); }
double secantval(const char* fn, int i, double x) { return evaluate(words::kSecant, fn, i, x); }
double cotangentval(const char* fn, int i, double x) { return evaluate(words::kCotangent, fn, i, x); }
double exponentialval(const char* fn, int i, double x) { return evaluate(words::kExponential, fn, i, x); }
double powerval(const char* fn, int i, double x) {
  return evaluate(endsAt(words::kNegativePower, fn, i) ? words::kNegativePower : words::kPower, fn, i, x);
}
double logval(const char* fn, int i, double x) { return evaluate(words::kLogarithm, fn, i, x); }
double moduloval(const char* fn, int i, double x) { return evaluate(words::kModulus, fn, i, x); }
double sqrtval(const char* fn, int i, double x) { return evaluate(words::kSquareRoot, fn, i, x); }
double constantval(const char* fn, int i, double x) {
  return constantchk(fn, i) ? evaluate(words::kDigit, fn, i, x) : kNaN;
}

// ---- evaluation ----

// The walk of one chain, as the evaluators would make it by calling composite for each word
// to the left, but in a loop, so that a chain of any length needs no deep recursion. Each
// level records a value as its call returns, the outermost first: the outermost word's value
// (or the digit's, or the NaN of a word whose left neighbour is no word) is the first, and
// every inner level records NaN. So the term's value is the last value the walk reaches, and
// every level counts.
void composite(const char* fn, int end, double x) {
  int levels = 0;
  const reading::TermEnd how = reading::walkTerm(fn, end, [&](std::size_t row, int digit) {
    ++levels;
    x = words::kWords[row].op(x, digit);
  });
  if (levels == 0) return;
  if (ct == 0) result = how == reading::TermEnd::NoWord ? kNaN : x;
  ct += levels;
}

namespace {

// The value of one term: a term in which nothing is recorded is 0 when empty, NaN otherwise.
double termValue(std::string_view term, double x) {
  ct = 0;
  composite(term.data(), int(term.size()) - 1, x);
  if (ct == 0) result = term.empty() ? 0.0 : kNaN;
  return result;
}

}  // namespace

double composite2(const char* fn, double x) {
  return terms::fold(
      fn, [x](std::string_view term) { return termValue(term, x); }, exprops::apply, 0.0);
}

// ---- domain checks ----

bool validate0(const char* fn, int end, double x) {
  const int k = words::find(fn, end);
  return k < 0 || !words::rejects(words::kWords[k].rule, x);
}

bool validate1(const char* fn, int end, double x) {
  // Each step evaluates the innermost piece left (from just after the nearest "(" to the
  // left of end, up to end) and carries its value one word outward.
  for (;;) {
    int i = end - 1;
    while (i >= 0 && fn[i] != '(') --i;
    if (i < 0) return validate0(fn, end, x);
    const std::string fn2(fn + i + 1, std::size_t(end - i));
    x = composite2(fn2.c_str(), x);
    end = i;
  }
}

bool validate2(const char* fn, double x) {
  return terms::forEachTerm(
      fn, [&](std::string_view term, char) { return validate1(term.data(), int(term.size()) - 1, x); });
}

bool validate2direct(const char* fn, double x) {
  return terms::forEachTerm(
      fn, [&](std::string_view term, char) { return validate0(term.data(), int(term.size()) - 1, x); });
}
