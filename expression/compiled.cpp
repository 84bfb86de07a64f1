// The compiled form of a function text. The text is read once, with the module's own
// recognisers, into:
//  - a value program: each term used by the sum is either a constant or a chain of word
//    operations applied to x; the precedence fold becomes a list of block operations over
//    three registers (sum, group, term);
//  - for each domain form, a list of checks: a rule applied to x (direct form) or to the
//    value of the chain inside the term's outermost word (nested form).
// Points are evaluated in blocks: each operation runs over a whole block, so dispatch is paid
// once per block and the arithmetic loops vectorise. The arithmetic is that of
// compiled_ops.h, in the same order as the module applies it, so the bits are the same.
#include "expression/compiled.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "expression/compiled_ops.h"
#include "expression/expression.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::size_t kBlock = 256;

enum class Word : std::uint8_t { Sin, Cos, Tan, Csc, Sec, Cot, Exp, Log, Mod, Sqrt, Pow, NegPow };

struct WordOp {
  Word word;
  std::uint8_t d;  // exponent of the power words
};

// What validate0 rejects for the word ending at a position.
enum class Rule : std::uint8_t { None, Odd, Even, NonPositive, Zero, Negative };

double applyWord(WordOp w, double a) {
  switch (w.word) {
    case Word::Sin: return exprops::sine(a);
    case Word::Cos: return exprops::cosine(a);
    case Word::Tan: return exprops::tangent(a);
    case Word::Csc: return exprops::cosecant(a);
    case Word::Sec: return exprops::secant(a);
    case Word::Cot: return exprops::cotangent(a);
    case Word::Exp: return exprops::exponential(a);
    case Word::Log: return exprops::logarithm(a);
    case Word::Mod: return exprops::modulus(a);
    case Word::Sqrt: return exprops::squareRoot(a);
    case Word::Pow: return exprops::power(a, w.d);
    case Word::NegPow: return exprops::negativePower(a, w.d);
  }
  return kNaN;
}

bool passes(Rule r, double a) {
  switch (r) {
    case Rule::None: return true;
    case Rule::Odd: return !exprops::wholeOdd(a);
    case Rule::Even: return !exprops::wholeEven(a);
    case Rule::NonPositive: return !(a <= 0);
    case Rule::Zero: return !(a == 0);
    case Rule::Negative: return !(a < 0);
  }
  return true;
}

// ---- reading ----

struct Match {
  enum Kind { None, Digit, Op } kind = None;
  WordOp op{};
  int length = 0;
  double digit = 0;
};

// The word ending at position j of s, tried in the order of composite.
Match matchAt(const char* s, int j) {
  auto word = [](Word w, int n) { return Match{Match::Op, WordOp{w, 0}, n, 0}; };
  if (sinechk(s, j)) return word(Word::Sin, 4);
  if (cosinechk(s, j)) return word(Word::Cos, 4);
  if (tangentchk(s, j)) return word(Word::Tan, 4);
  if (cosecantchk(s, j)) return word(Word::Csc, 4);
  if (secantchk(s, j)) return word(Word::Sec, 4);
  if (cotangentchk(s, j)) return word(Word::Cot, 4);
  if (exponentialchk(s, j)) return word(Word::Exp, 3);
  if (powerchk(s, j)) {
    auto d = std::uint8_t(s[j - 1] - '0');
    if (s[j - 2] == '_') return Match{Match::Op, WordOp{Word::NegPow, d}, 4, 0};
    return Match{Match::Op, WordOp{Word::Pow, d}, 3, 0};
  }
  if (logchk(s, j)) return word(Word::Log, 4);
  if (modulochk(s, j)) return word(Word::Mod, 4);
  if (sqrtchk(s, j)) return word(Word::Sqrt, 3);
  if (constantchk(s, j)) return Match{Match::Digit, {}, 1, double(s[j] - '0')};
  return {};
}

Rule ruleAt(const char* s, int j) {
  if (tangentchk(s, j) || secantchk(s, j)) return Rule::Odd;
  if (cosecantchk(s, j) || cotangentchk(s, j)) return Rule::Even;
  if (logchk(s, j)) return Rule::NonPositive;
  if (powerchk(s, j) && s[j - 2] == '_') return Rule::Zero;
  if (sqrtchk(s, j)) return Rule::Negative;
  return Rule::None;
}

// A value as a function of x: a constant, or word operations applied to x, innermost first.
struct Chain {
  bool constant = false;
  double c = 0;
  std::vector<WordOp> ops;

  static Chain of(double v) { return Chain{true, v, {}}; }

  // Applies one more word to the outside.
  void then(WordOp w) {
    if (w.word == Word::Pow && w.d == 1) return;  // x itself, bit for bit
    if ((w.word == Word::Pow || w.word == Word::NegPow) && w.d == 0) {
      *this = of(1.0);  // 1 for every argument
      return;
    }
    if (constant)
      c = applyWord(w, c);
    else
      ops.push_back(w);
  }
  // Feeds this value into the chain `outer`.
  void then(const Chain& outer) {
    if (outer.constant) {
      *this = outer;
      return;
    }
    for (WordOp w : outer.ops) then(w);
  }
};

// The value of one term: the walk of composite from the term's last character. A term in
// which nothing is recorded is 0 when empty and NaN otherwise; a digit reached by the walk
// is the term's value; a position where no word ends gives NaN.
Chain readTerm(const char* s, int p) {
  if (p == 0) return Chain::of(0.0);
  std::vector<WordOp> inner;  // innermost first
  int j = p - 1;
  for (;;) {
    Match m = matchAt(s, j);
    if (m.kind == Match::None) return Chain::of(kNaN);
    if (m.kind == Match::Digit) return Chain::of(m.digit);
    inner.push_back(m.op);
    j -= m.length;
    if (j == -1) break;
  }
  Chain c;
  for (WordOp w : inner) c.then(w);
  return c;
}

struct Check {
  Chain arg;
  Rule rule;
};

// The nested check of one term: the pieces between the "(" are evaluated from the right,
// each with the value of the one before, and the word at the leftmost "(" (or at the term's
// end when it holds no other "(") is checked against that value.
// Returns false when the term fails at every point; adds a check unless it always passes.
bool nestedCheck(const std::string& term, std::vector<Check>& checks) {
  const char* s = term.c_str();
  int end = int(term.size()) - 1;
  Chain v;
  for (int i = end - 1; i >= 0; --i) {
    if (s[i] != '(') continue;
    std::string piece(s + i + 1, std::size_t(end - i));
    v.then(readTerm(piece.c_str(), int(piece.size())));
    end = i;
  }
  Rule r = ruleAt(s, end);
  if (r == Rule::None) return true;
  if (v.constant) return passes(r, v.c);
  checks.push_back({std::move(v), r});
  return true;
}

// ---- the program ----

constexpr std::uint8_t kSum = 0, kGroup = 1, kTerm = 2, kX = 3, kRegisters = 3;

struct Operand {
  bool constant;
  double c;
  std::uint8_t reg;
  bool maybeNaN() const { return !constant || std::isnan(c); }
};

struct Instr {
  enum Code : std::uint8_t { Unary, Binary } code;
  std::uint8_t dst;
  WordOp word;        // Unary
  char op;            // Binary: + - * /
  bool nanAware;      // Binary: both operands may be NaN and the op commutes
  Operand a, b;       // Unary reads a
};

using Blocks = double* const*;  // registers, then x

void runUnary(WordOp w, double* dst, const double* src, std::size_t n) {
#define EXPR_LOOP(EXPR)                                       \
  for (std::size_t i = 0; i < n; ++i) dst[i] = EXPR(src[i]); \
  return;
  switch (w.word) {
    case Word::Sin: EXPR_LOOP(exprops::sine)
    case Word::Cos: EXPR_LOOP(exprops::cosine)
    case Word::Tan: EXPR_LOOP(exprops::tangent)
    case Word::Csc: EXPR_LOOP(exprops::cosecant)
    case Word::Sec: EXPR_LOOP(exprops::secant)
    case Word::Cot: EXPR_LOOP(exprops::cotangent)
    case Word::Exp: EXPR_LOOP(exprops::exponential)
    case Word::Log: EXPR_LOOP(exprops::logarithm)
    case Word::Mod: EXPR_LOOP(exprops::modulus)
    case Word::Sqrt: EXPR_LOOP(exprops::squareRoot)
    case Word::Pow:
    case Word::NegPow: break;
  }
#undef EXPR_LOOP
  const bool neg = w.word == Word::NegPow;
  switch (w.d) {
#define EXPR_POW(D)                                                                     \
  case D:                                                                               \
    if (neg)                                                                            \
      for (std::size_t i = 0; i < n; ++i) dst[i] = exprops::negativePower(src[i], D); \
    else                                                                                \
      for (std::size_t i = 0; i < n; ++i) dst[i] = exprops::power(src[i], D);         \
    return;
    EXPR_POW(0) EXPR_POW(1) EXPR_POW(2) EXPR_POW(3) EXPR_POW(4)
    EXPR_POW(5) EXPR_POW(6) EXPR_POW(7) EXPR_POW(8) EXPR_POW(9)
#undef EXPR_POW
  }
}

template <class F>
void runBinaryWith(F f, double* dst, const Operand& a, const Operand& b, Blocks r,
                   std::size_t n) {
  if (a.constant) {
    const double ca = a.c;
    const double* pb = r[b.reg];
    for (std::size_t i = 0; i < n; ++i) dst[i] = f(ca, pb[i]);
  } else if (b.constant) {
    const double* pa = r[a.reg];
    const double cb = b.c;
    for (std::size_t i = 0; i < n; ++i) dst[i] = f(pa[i], cb);
  } else {
    const double* pa = r[a.reg];
    const double* pb = r[b.reg];
    for (std::size_t i = 0; i < n; ++i) dst[i] = f(pa[i], pb[i]);
  }
}

void runBinary(const Instr& in, Blocks r, std::size_t n) {
  double* dst = r[in.dst];
  switch (in.op) {
    case '+':
      if (in.nanAware)
        runBinaryWith(exprops::add, dst, in.a, in.b, r, n);
      else
        runBinaryWith(std::plus<double>(), dst, in.a, in.b, r, n);
      return;
    case '*':
      if (in.nanAware)
        runBinaryWith(exprops::mul, dst, in.a, in.b, r, n);
      else
        runBinaryWith(std::multiplies<double>(), dst, in.a, in.b, r, n);
      return;
    case '-': runBinaryWith(std::minus<double>(), dst, in.a, in.b, r, n); return;
    default: runBinaryWith(std::divides<double>(), dst, in.a, in.b, r, n); return;
  }
}

void runRule(Rule rule, const double* a, std::uint8_t* ok, std::size_t n) {
  switch (rule) {
    case Rule::None: return;
    case Rule::Odd:
      for (std::size_t i = 0; i < n; ++i) ok[i] &= !exprops::wholeOdd(a[i]);
      return;
    case Rule::Even:
      for (std::size_t i = 0; i < n; ++i) ok[i] &= !exprops::wholeEven(a[i]);
      return;
    case Rule::NonPositive:
      for (std::size_t i = 0; i < n; ++i) ok[i] &= !(a[i] <= 0);
      return;
    case Rule::Zero:
      for (std::size_t i = 0; i < n; ++i) ok[i] &= !(a[i] == 0);
      return;
    case Rule::Negative:
      for (std::size_t i = 0; i < n; ++i) ok[i] &= !(a[i] < 0);
      return;
  }
}

}  // namespace

struct CompiledFunction::Program {
  std::vector<Instr> code;
  Operand final{true, 0.0, 0};
  std::vector<Check> nested, direct;
  bool nestedNever = false;  // some term fails the nested check at every point

  void compile(const char* text);
  Operand load(const Chain& c, std::uint8_t reg);
  Operand combine(std::uint8_t dst, char op, const Operand& a, const Operand& b);
  void runValues(const double* xs, double* out, std::size_t n) const;
  void runChecks(const std::vector<Check>& checks, const double* xs, std::uint8_t* ok,
                 std::size_t n) const;
};

Operand CompiledFunction::Program::load(const Chain& c, std::uint8_t reg) {
  if (c.constant) return Operand{true, c.c, 0};
  if (c.ops.empty()) return Operand{false, 0, kX};
  std::uint8_t src = kX;
  for (WordOp w : c.ops) {
    code.push_back(Instr{Instr::Unary, reg, w, 0, false, Operand{false, 0, src}, {}});
    src = reg;
  }
  return Operand{false, 0, reg};
}

Operand CompiledFunction::Program::combine(std::uint8_t dst, char op, const Operand& a,
                                           const Operand& b) {
  if (a.constant && b.constant) return Operand{true, exprops::apply(op, a.c, b.c), 0};
  bool commutes = op == '+' || op == '*';
  code.push_back(Instr{Instr::Binary, dst, {}, op, commutes && a.maybeNaN() && b.maybeNaN(), a, b});
  return Operand{false, 0, dst};
}

void CompiledFunction::Program::compile(const char* text) {
  const std::size_t len = std::strlen(text);
  std::vector<Chain> terms;
  std::string sign;
  std::size_t start = 0;
  do {
    std::size_t e = start;
    while (e < len && !signchk(text, int(e))) ++e;
    std::string term(text + start, e - start);
    if (e < len && text[e] != '{') sign.push_back(text[e]);
    terms.push_back(readTerm(term.c_str(), int(term.size())));
    if (!nestedCheck(term, nested)) nestedNever = true;
    Rule r = ruleAt(term.c_str(), int(term.size()) - 1);
    if (r != Rule::None) {
      bool seen = false;
      for (const Check& c : direct) seen = seen || c.rule == r;
      if (!seen) direct.push_back({Chain{}, r});
    }
    start = e + 1;
  } while (start < len);
  if (nestedNever) nested.clear();

  // The precedence fold: runs of "*" and "/" into groups, then the sum of the groups.
  const std::size_t k = sign.size();
  auto entry = [&](std::size_t i) { return i < terms.size() ? terms[i] : Chain::of(0.0); };
  auto isProduct = [](char op) { return op == '*' || op == '/'; };
  bool first = true;
  Operand sum{};
  char pending = 0;  // operator joining the next group to the sum
  auto group = [&](std::size_t i, std::size_t products) {
    // Entry i, then the entries joined to it by operators i .. i+products-1 ("*" or "/").
    std::uint8_t reg = first ? kSum : kGroup;
    Operand g = load(entry(i), reg);
    for (std::size_t a = i; a < i + products; ++a)
      g = combine(reg, sign[a], g, load(entry(a + 1), kTerm));
    sum = first ? g : combine(kSum, pending, sum, g);
    first = false;
  };
  std::size_t i = 0;
  while (i < k) {
    if (isProduct(sign[i])) {
      std::size_t a = i;  // the run's last operator
      while (a + 1 < k && isProduct(sign[a + 1])) ++a;
      group(i, a - i + 1);
      if (a + 1 < k) pending = sign[a + 1];
      i = a + 2;
    } else {
      group(i, 0);
      pending = sign[i];
      ++i;
    }
  }
  if (k == 0 || !isProduct(sign[k - 1])) group(k, 0);
  final = sum;
}

void CompiledFunction::Program::runValues(const double* xs, double* out, std::size_t n) const {
  alignas(64) double sumBlock[kBlock], groupBlock[kBlock], termBlock[kBlock];
  for (std::size_t off = 0; off < n; off += kBlock) {
    const std::size_t m = std::min(kBlock, n - off);
    const double* x = xs + off;
    double* o = out + off;
    // The sum register writes straight into the output unless that overlaps the input.
    auto xb = reinterpret_cast<std::uintptr_t>(x), ob = reinterpret_cast<std::uintptr_t>(o);
    bool overlap = ob < xb + m * sizeof(double) && xb < ob + m * sizeof(double);
    double* sumReg = overlap ? sumBlock : o;
    double* regs[4] = {sumReg, groupBlock, termBlock, const_cast<double*>(x)};
    for (const Instr& in : code) {
      if (in.code == Instr::Unary)
        runUnary(in.word, regs[in.dst], regs[in.a.reg], m);
      else
        runBinary(in, regs, m);
    }
    if (final.constant)
      std::fill(o, o + m, final.c);
    else if (regs[final.reg] != o)
      std::memmove(o, regs[final.reg], m * sizeof(double));
  }
}

void CompiledFunction::Program::runChecks(const std::vector<Check>& checks, const double* xs,
                                          std::uint8_t* ok, std::size_t n) const {
  alignas(64) double arg[kBlock];
  std::fill(ok, ok + n, std::uint8_t(1));
  for (std::size_t off = 0; off < n; off += kBlock) {
    const std::size_t m = std::min(kBlock, n - off);
    const double* x = xs + off;
    for (const Check& c : checks) {
      const double* a = x;
      if (!c.arg.ops.empty()) {
        runUnary(c.arg.ops[0], arg, x, m);
        for (std::size_t w = 1; w < c.arg.ops.size(); ++w) runUnary(c.arg.ops[w], arg, arg, m);
        a = arg;
      }
      runRule(c.rule, a, ok + off, m);
    }
  }
}

CompiledFunction::CompiledFunction(const char* text) : program_(std::make_unique<Program>()) {
  program_->compile(text);
}
CompiledFunction::~CompiledFunction() = default;
CompiledFunction::CompiledFunction(CompiledFunction&&) noexcept = default;
CompiledFunction& CompiledFunction::operator=(CompiledFunction&&) noexcept = default;

double CompiledFunction::value(double x) const {
  double v;
  program_->runValues(&x, &v, 1);
  return v;
}

bool CompiledFunction::validNested(double x) const {
  std::uint8_t ok;
  validNestedMany(&x, &ok, 1);
  return ok != 0;
}

bool CompiledFunction::validDirect(double x) const {
  std::uint8_t ok;
  validDirectMany(&x, &ok, 1);
  return ok != 0;
}

void CompiledFunction::values(const double* xs, double* out, std::size_t n) const {
  program_->runValues(xs, out, n);
}

void CompiledFunction::validNestedMany(const double* xs, std::uint8_t* ok, std::size_t n) const {
  if (program_->nestedNever) {
    std::fill(ok, ok + n, std::uint8_t(0));
    return;
  }
  program_->runChecks(program_->nested, xs, ok, n);
}

void CompiledFunction::validDirectMany(const double* xs, std::uint8_t* ok, std::size_t n) const {
  program_->runChecks(program_->direct, xs, ok, n);
}
