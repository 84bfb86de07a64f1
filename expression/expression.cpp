// The expression module as the text is read: recognisers and evaluators of the function
// words, the term walk (composite), the whole-text evaluation (composite2) and the two
// domain checks. The compiled form (compiled.cpp) must give the same bits as this file.
#include "expression/expression.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "expression/compiled_ops.h"

int ct = 0;
double result = 0.0;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A word of letters followed by "(" ending at position i; nothing before index 0 is read.
bool wordAt(const char* fn, int i, const char* word, int n) {
  if (i < n - 1) return false;
  if (fn[i] != '(') return false;
  for (int k = 0; k < n - 1; ++k)
    if (fn[i - n + 1 + k] != word[k]) return false;
  return true;
}

// Records a value reached by the walk: the first one of a term becomes its value.
void record(double v) {
  if (ct == 0) result = v;
  ++ct;
}

// While composite walks a chain, an evaluator does not call it again but leaves the next
// step here, so that a chain of any length is walked without deep recursion.
bool walking = false;
bool hasNext = false;
int nextEnd = 0;
double nextX = 0;

// The chain continues to the left of a word of length n ending at i.
double chain(const char* fn, int i, int n, double v) {
  if (i == n - 1) return v;
  if (walking) {
    hasNext = true;
    nextEnd = i - n;
    nextX = v;
  } else {
    composite(fn, i - n, v);
  }
  return kNaN;
}

}  // namespace

// ---- recognisers ----

bool sinechk(const char* fn, int i) { return wordAt(fn, i, "sin(", 4); }
bool cosinechk(const char* fn, int i) { return wordAt(fn, i, "cos(", 4); }
bool tangentchk(const char* fn, int i) { return wordAt(fn, i, "tan(", 4); }
bool cosecantchk(const char* fn, int i) { return wordAt(fn, i, "csc(", 4); }
bool secantchk(const char* fn, int i) { return wordAt(fn, i, "sec(", 4); }
bool cotangentchk(const char* fn, int i) { return wordAt(fn, i, "cot(", 4); }
bool exponentialchk(const char* fn, int i) { return wordAt(fn, i, "e^(", 3); }
bool logchk(const char* fn, int i) { return wordAt(fn, i, "log(", 4); }
bool modulochk(const char* fn, int i) { return wordAt(fn, i, "mod(", 4); }
bool sqrtchk(const char* fn, int i) { return wordAt(fn, i, "sr(", 3); }

bool powerchk(const char* fn, int i) {
  if (i < 2 || fn[i] != '(' || !isDigit(fn[i - 1])) return false;
  if (fn[i - 2] == '^') return true;
  return i >= 3 && fn[i - 2] == '_' && fn[i - 3] == '^';
}

bool constantchk(const char* fn, int i) { return i >= 0 && isDigit(fn[i]); }

bool signchk(const char* fn, int i) {
  char c = fn[i];
  return c == '+' || c == '-' || c == '*' || c == '/' || c == '{';
}

// ---- evaluators ----

double sineval(const char* fn, int i, double x) { return chain(fn, i, 4, exprops::sine(x)); }
double cosineval(const char* fn, int i, double x) { return chain(fn, i, 4, exprops::cosine(x)); }
double tangentval(const char* fn, int i, double x) { return chain(fn, i, 4, exprops::tangent(x)); }
double cosecantval(const char* fn, int i, double x) {
  return chain(fn, i, 4, exprops::cosecant(x));
}
double secantval(const char* fn, int i, double x) { return chain(fn, i, 4, exprops::secant(x)); }
double cotangentval(const char* fn, int i, double x) {
  return chain(fn, i, 4, exprops::cotangent(x));
}
double exponentialval(const char* fn, int i, double x) {
  return chain(fn, i, 3, exprops::exponential(x));
}
double powerval(const char* fn, int i, double x) {
  int d = fn[i - 1] - '0';
  if (fn[i - 2] == '_') return chain(fn, i, 4, exprops::negativePower(x, d));
  return chain(fn, i, 3, exprops::power(x, d));
}
double logval(const char* fn, int i, double x) { return chain(fn, i, 4, exprops::logarithm(x)); }
double moduloval(const char* fn, int i, double x) { return chain(fn, i, 4, exprops::modulus(x)); }
double sqrtval(const char* fn, int i, double x) { return chain(fn, i, 3, exprops::squareRoot(x)); }
double constantval(const char* fn, int i, double) {
  return constantchk(fn, i) ? double(fn[i] - '0') : kNaN;
}

// ---- evaluation ----

namespace {

struct WordEntry {
  bool (*chk)(const char*, int);
  double (*val)(const char*, int, double);
};
// The recognisers in the order composite tries them.
const WordEntry kWords[] = {
    {sinechk, sineval},     {cosinechk, cosineval},     {tangentchk, tangentval},
    {cosecantchk, cosecantval}, {secantchk, secantval}, {cotangentchk, cotangentval},
    {exponentialchk, exponentialval}, {powerchk, powerval}, {logchk, logval},
    {modulochk, moduloval}, {sqrtchk, sqrtval},         {constantchk, constantval},
};

}  // namespace

// Each word of the chain is evaluated from the right; the value each step yields is recorded
// in the order the nested calls of the words would return: the outermost word's first. At
// most one recogniser accepts a position.
void composite(const char* fn, int end, double x) {
  double few[32];
  std::vector<double> many;
  std::size_t levels = 0;
  auto keep = [&](double v) {
    if (levels < 32) {
      few[levels] = v;
    } else {
      if (levels == 32) many.assign(few, few + 32);
      many.push_back(v);
    }
    ++levels;
  };
  walking = true;
  for (;;) {
    hasNext = false;
    const WordEntry* w = nullptr;
    for (const WordEntry& e : kWords)
      if (e.chk(fn, end)) {
        w = &e;
        break;
      }
    if (!w) break;
    keep(w->val(fn, end, x));
    if (!hasNext) break;
    end = nextEnd;
    x = nextX;
  }
  walking = false;
  while (levels > 0) {
    --levels;
    record(levels < 32 && many.empty() ? few[levels] : many[levels]);
  }
}

namespace {

// Splits fn into terms as the evaluator and the domain checks do. For each term calls
// visit(term, separator): separator is the character that ended it, or 0 at the end of the
// text. A separator that is the last character starts no further term; an empty text is one
// empty term. Stops early when visit returns false.
template <class Visit>
bool forEachTerm(const char* fn, Visit visit) {
  const std::size_t len = std::strlen(fn);
  std::string fn2;
  std::size_t start = 0;
  do {
    std::size_t e = start;
    while (e < len && !signchk(fn, int(e))) ++e;
    fn2.assign(fn + start, e - start);
    if (!visit(fn2, e < len ? fn[e] : '\0')) return false;
    start = e + 1;
  } while (start < len);
  return true;
}

// The value of one term: a term in which nothing is recorded is 0 when empty, NaN otherwise.
double termValue(const std::string& term, double x) {
  ct = 0;
  composite(term.c_str(), int(term.size()) - 1, x);
  if (ct == 0) result = term.empty() ? 0.0 : kNaN;
  return result;
}

bool isProduct(char op) { return op == '*' || op == '/'; }

}  // namespace

double composite2(const char* fn, double x) {
  std::vector<double> val_arr;
  std::string sign;
  forEachTerm(fn, [&](const std::string& term, char sep) {
    if (sep != '\0' && sep != '{') sign.push_back(sep);
    val_arr.push_back(termValue(term, x));
    return true;
  });
  // The entry after a trailing operator is missing: it counts as an empty term.
  auto entry = [&](std::size_t i) { return i < val_arr.size() ? val_arr[i] : 0.0; };

  const std::size_t k = sign.size();
  std::vector<double> val_arr2;
  std::size_t i = 0;
  while (i < k) {
    if (isProduct(sign[i])) {
      double v = exprops::apply(sign[i], entry(i), entry(i + 1));
      std::size_t a = i + 1;
      while (a < k && isProduct(sign[a])) {
        v = exprops::apply(sign[a], v, entry(a + 1));
        ++a;
      }
      val_arr2.push_back(v);
      i = a + 1;
    } else {
      val_arr2.push_back(entry(i));
      ++i;
    }
  }
  if (k == 0 || !isProduct(sign[k - 1])) val_arr2.push_back(entry(k));

  std::string sign2;
  for (char op : sign)
    if (!isProduct(op)) sign2.push_back(op);

  double value = val_arr2[0];
  for (std::size_t n = 0; n < sign2.size(); ++n) value = exprops::apply(sign2[n], value, val_arr2[n + 1]);
  return value;
}

// ---- domain checks ----

bool validate0(const char* fn, int end, double x) {
  if (tangentchk(fn, end) && exprops::wholeOdd(x)) return false;
  if (cosecantchk(fn, end) && exprops::wholeEven(x)) return false;
  if (secantchk(fn, end) && exprops::wholeOdd(x)) return false;
  if (cotangentchk(fn, end) && exprops::wholeEven(x)) return false;
  if (logchk(fn, end) && x <= 0) return false;
  if (powerchk(fn, end) && fn[end - 2] == '_' && x == 0) return false;
  if (sqrtchk(fn, end) && x < 0) return false;
  return true;
}

bool validate1(const char* fn, int end, double x) {
  // Each step evaluates the innermost piece left (from just after the nearest "(" to the
  // left of end, up to end) and carries its value one word outward.
  for (;;) {
    int i = end - 1;
    while (i >= 0 && fn[i] != '(') --i;
    if (i < 0) return validate0(fn, end, x);
    std::string fn2(fn + i + 1, std::size_t(end - i));
    x = composite2(fn2.c_str(), x);
    end = i;
  }
}

bool validate2(const char* fn, double x) {
  return forEachTerm(fn, [&](const std::string& term, char) {
    return validate1(term.c_str(), int(term.size()) - 1, x);
  });
}

bool validate2direct(const char* fn, double x) {
  return forEachTerm(fn, [&](const std::string& term, char) {
    return validate0(term.c_str(), int(term.size()) - 1, x);
  });
}
