// The compiled form of a function text. The text is read once, with the word table and the
// term split and fold the module reads it with (words.h, terms.h): each term becomes a
// constant or a chain of word operations applied to x, the fold joins them with operator
// nodes, and each domain form becomes a list of rules, applied to x (direct form) or to the
// value of the chain inside each term's outermost word (nested form). All of it goes into
// one graph that shares equal operations and folds constants, and from the graph come the
// block programs: the value, each domain form, and the value with the nested form.
// Points are evaluated in blocks: each operation runs over a whole block, so dispatch is paid
// once per block and the arithmetic loops vectorise. The arithmetic is the word table's and
// that of compiled_ops.h, in the same order as the module applies it, so the bits are the same.
#include "expression/compiled.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "expression/compiled_ops.h"
#include "expression/reading.h"
#include "expression/standard.h"
#include "expression/terms.h"
#include "expression/words.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::size_t kBlock = 256;

using words::Rule;

// A word applied to a value: its row in the word table, and its digit (for a power in the
// usual notation, any whole exponent).
struct WordOp {
  std::uint8_t word;
  std::uint32_t d;
};

double applyWord(WordOp w, double a) { return words::kWords[w.word].op(a, w.d); }

bool passes(Rule r, double a) { return !words::rejects(r, a); }

// ---- reading ----

Rule ruleAt(std::string_view s, int j) {
  const int k = words::find(s.data(), j);
  return k < 0 ? Rule::None : words::kWords[k].rule;
}

// A value as a function of x: a constant, or word operations applied to x, innermost first.
struct Chain {
  bool constant = false;
  double c = 0;
  std::vector<WordOp> ops;

  static Chain of(double v) { return Chain{true, v, {}}; }

  // Applies one more word to the outside.
  void then(WordOp w) {
    const bool power = w.word == words::kPower || w.word == words::kNegativePower;
    if (w.word == words::kPower && w.d == 1) return;  // x itself, bit for bit
    if (power && w.d == 0) {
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

// The value of one term, as the term reader reads it: a constant, or its chain of words.
Chain readTerm(std::string_view s) {
  const reading::Term t = reading::readTerm(s);
  if (t.chain.empty()) return Chain::of(t.constant);
  Chain c;
  for (const reading::Step& w : t.chain) c.then(WordOp{std::uint8_t(w.row), std::uint32_t(w.digit)});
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
bool nestedCheck(std::string_view term, std::vector<Check>& checks) {
  int end = int(term.size()) - 1;
  Chain v;
  for (int i = end - 1; i >= 0; --i) {
    if (term[std::size_t(i)] != '(') continue;
    v.then(readTerm(term.substr(std::size_t(i) + 1, std::size_t(end - i))));
    end = i;
  }
  Rule r = ruleAt(term, end);
  if (r == Rule::None) return true;
  if (v.constant) return passes(r, v.c);
  checks.push_back({std::move(v), r});
  return true;
}

// ---- the graph of operations ----

// One value per point: x, a constant, a word applied to a value, or an operator joining two.
struct Node {
  enum Kind : std::uint8_t { X, Const, Unary, Binary } kind;
  WordOp word{};
  char op = 0;
  bool nanAware = false;  // both operands may be NaN and the operator commutes
  int a = -1, b = -1;
  double c = 0;
};

// Builds the graph, folding constants and sharing equal operations.
class Graph {
 public:
  Graph() { nodes_.push_back(Node{Node::X}); }

  const std::vector<Node>& nodes() const { return nodes_; }
  bool isConst(int n) const { return nodes_[std::size_t(n)].kind == Node::Const; }
  double constValue(int n) const { return nodes_[std::size_t(n)].c; }

  int constant(double c) {
    Node n{Node::Const};
    n.c = c;
    return add(n);
  }
  int unary(WordOp w, int a) {
    if (isConst(a)) return constant(applyWord(w, constValue(a)));
    Node n{Node::Unary};
    n.word = w;
    n.a = a;
    return add(n);
  }
  int binary(char op, int a, int b) {
    if (isConst(a) && isConst(b)) return constant(exprops::apply(op, constValue(a), constValue(b)));
    Node n{Node::Binary};
    n.op = op;
    n.a = a;
    n.b = b;
    n.nanAware = (op == '+' || op == '*') && maybeNaN(a) && maybeNaN(b);
    return add(n);
  }
  int chain(const Chain& ch) {
    if (ch.constant) return constant(ch.c);
    int n = 0;
    for (WordOp w : ch.ops) n = unary(w, n);
    return n;
  }

 private:
  bool maybeNaN(int n) const { return !isConst(n) || std::isnan(constValue(n)); }

  int add(const Node& n) {
    // Equal nodes are shared; constants are compared by their bits.
    std::uint64_t cbits;
    std::memcpy(&cbits, &n.c, sizeof cbits);
    Key key{int(n.kind), int(n.word.word), int(n.word.d), int(n.op), n.a, n.b, cbits};
    auto [it, added] = index_.emplace(key, int(nodes_.size()));
    if (added) nodes_.push_back(n);
    return it->second;
  }

  using Key = std::tuple<int, int, int, int, int, int, std::uint64_t>;
  std::map<Key, int> index_;
  std::vector<Node> nodes_;
};

// ---- block programs ----

// Register 0 is the block of points, register 1 the block of results; the rest are scratch.
constexpr std::uint32_t kRegX = 0, kRegOut = 1, kFirstScratch = 2;

struct Operand {
  bool constant = false;
  double c = 0;
  std::uint32_t reg = 0;
};

struct Instr {
  enum Code : std::uint8_t { Unary, SinCos, Binary, Check, PowerCheck } code = Unary;
  WordOp word{};
  char op = 0;
  bool nanAware = false;
  Rule rule = Rule::None;           // Check: the rule on a; PowerCheck: exprops::powerRejects(a, b)
  std::uint32_t dst = 0, dst2 = 0;  // SinCos: dst the sine, dst2 the cosine
  Operand a, b;
};

struct Block {
  std::vector<Instr> code;
  std::uint32_t registers = kFirstScratch;
  bool hasValue = false;
  Operand value;           // where the value stands after the code has run
  bool hasChecks = false;  // the code holds checks (otherwise every point passes)
  bool never = false;      // some check fails at every point
};

// Lays out the nodes needed for `root` (the value; -1 for none) and the checks, in graph
// order, each check right after its argument, with registers reused once a value is dead.
// A sine and a cosine of the same argument are computed together. The steps, in order:
// takeChecks and takeValue choose what the block must compute, countUses counts the readers
// of each value, pairSinesWithCosines finds the pairs, and emit writes the code.
class Layout {
 public:
  Layout(const Graph& g, int root)
      : g_(g),
        nodes_(g.nodes()),
        root_(root),
        uses_(nodes_.size(), 0),
        needed_(nodes_.size(), false),
        checksAt_(nodes_.size()),
        partner_(nodes_.size(), -1),
        reg_(nodes_.size(), kRegX),
        done_(nodes_.size(), false),
        powerAt_(nodes_.size()) {
    done_[0] = true;  // x stands in its register from the start
  }

  // Each check once per node and rule; a check of a constant is decided here.
  void takeChecks(const std::vector<std::pair<int, Rule>>& checks) {
    for (const auto& [n, rule] : checks) {
      if (g_.isConst(n)) {
        if (!passes(rule, g_.constValue(n))) blk_.never = true;
        continue;
      }
      std::vector<Rule>& at = checksAt_[std::size_t(n)];
      if (std::find(at.begin(), at.end(), rule) != at.end()) continue;
      at.push_back(rule);
      ++uses_[std::size_t(n)];
      need(n);
      blk_.hasChecks = true;
    }
  }

  // The checks of powers that are not whole, on base and exponent; decided here when both
  // are constants.
  void takePowerChecks(const std::vector<std::pair<int, int>>& checks) {
    for (const auto& [a, b] : checks) {
      if (g_.isConst(a) && g_.isConst(b)) {
        if (exprops::powerRejects(g_.constValue(a), g_.constValue(b))) blk_.never = true;
        continue;
      }
      const std::size_t id = powerChecks_.size();
      powerChecks_.push_back({a, b});
      for (int n : {a, b}) {
        if (g_.isConst(n)) continue;
        powerAt_[std::size_t(n)].push_back(id);
        ++uses_[std::size_t(n)];
        need(n);
      }
      blk_.hasChecks = true;
    }
    powerEmitted_.assign(powerChecks_.size(), false);
  }

  void takeValue() {
    if (root_ < 0) return;
    blk_.hasValue = true;
    ++uses_[std::size_t(root_)];
    need(root_);
  }

  // Every needed node reads its operands once.
  void countUses() {
    for (std::size_t k = 0; k < nodes_.size(); ++k) {
      if (!needed_[k]) continue;
      if (nodes_[k].a >= 0) ++uses_[std::size_t(nodes_[k].a)];
      if (nodes_[k].b >= 0) ++uses_[std::size_t(nodes_[k].b)];
    }
  }

  // The partner cosine of each needed sine (and back).
  void pairSinesWithCosines() {
    std::map<int, int> sineOf;  // argument -> sine node
    for (std::size_t k = 0; k < nodes_.size(); ++k)
      if (isNeededWord(k, words::kSine)) sineOf[nodes_[k].a] = int(k);
    for (std::size_t k = 0; k < nodes_.size(); ++k) {
      if (!isNeededWord(k, words::kCosine)) continue;
      auto it = sineOf.find(nodes_[k].a);
      if (it == sineOf.end()) continue;
      partner_[k] = it->second;
      partner_[std::size_t(it->second)] = int(k);
    }
  }

  // The code in graph order: the checks on x, then each needed node with its checks.
  void emit() {
    emitChecks(0);
    for (std::size_t k = 1; k < nodes_.size(); ++k) {
      if (!needed_[k] || done_[k] || nodes_[k].kind == Node::Const) continue;
      if (partner_[k] >= 0)
        emitSinCos(k);
      else
        emitNode(k);
    }
    if (root_ >= 0) blk_.value = operand(root_);
  }

  Block block() && { return std::move(blk_); }

 private:
  // Marks n and everything it depends on.
  void need(int n) {
    std::vector<int> stack{n};
    while (!stack.empty()) {
      const int k = stack.back();
      stack.pop_back();
      if (needed_[std::size_t(k)]) continue;
      needed_[std::size_t(k)] = true;
      const Node& nd = nodes_[std::size_t(k)];
      if (nd.a >= 0) stack.push_back(nd.a);
      if (nd.b >= 0) stack.push_back(nd.b);
    }
  }

  bool isNeededWord(std::size_t k, std::size_t word) const {
    return needed_[k] && nodes_[k].kind == Node::Unary && nodes_[k].word.word == word;
  }

  Operand operand(int n) const {
    Operand o;
    if (g_.isConst(n)) {
      o.constant = true;
      o.c = g_.constValue(n);
    } else {
      o.reg = reg_[std::size_t(n)];
    }
    return o;
  }

  // One reader of n is done; its register is free after the last.
  void release(int n) {
    if (--uses_[std::size_t(n)] == 0 && reg_[std::size_t(n)] >= kFirstScratch)
      freeRegs_.push_back(reg_[std::size_t(n)]);
  }

  std::uint32_t allocate(int n) {
    if (n == root_) return kRegOut;
    if (!freeRegs_.empty()) {
      const std::uint32_t r = freeRegs_.back();
      freeRegs_.pop_back();
      return r;
    }
    return blk_.registers++;
  }

  void emitChecks(int n) {
    for (Rule r : checksAt_[std::size_t(n)]) {
      Instr in;
      in.code = Instr::Check;
      in.rule = r;
      in.a = operand(n);
      blk_.code.push_back(in);
      release(n);
    }
    // A power's check once both its operands stand.
    for (std::size_t id : powerAt_[std::size_t(n)]) {
      const auto [a, b] = powerChecks_[id];
      auto ready = [&](int k) { return g_.isConst(k) || done_[std::size_t(k)]; };
      if (powerEmitted_[id] || !ready(a) || !ready(b)) continue;
      powerEmitted_[id] = true;
      Instr in;
      in.code = Instr::PowerCheck;
      in.a = operand(a);
      in.b = operand(b);
      blk_.code.push_back(in);
      if (!g_.isConst(a)) release(a);
      if (!g_.isConst(b)) release(b);
    }
  }

  // Node k and its partner: the sine and the cosine of one argument at once.
  void emitSinCos(std::size_t k) {
    const Node& nd = nodes_[k];
    const std::size_t j = std::size_t(partner_[k]);
    const std::size_t sin = nd.word.word == words::kSine ? k : j, cos = sin == k ? j : k;
    Instr in;
    in.code = Instr::SinCos;
    in.a = operand(nd.a);
    release(nd.a);
    release(nd.a);
    reg_[sin] = allocate(int(sin));
    reg_[cos] = allocate(int(cos));
    in.dst = reg_[sin];
    in.dst2 = reg_[cos];
    blk_.code.push_back(in);
    done_[sin] = done_[cos] = true;
    emitChecks(int(sin));
    emitChecks(int(cos));
  }

  void emitNode(std::size_t k) {
    const Node& nd = nodes_[k];
    Instr in;
    in.code = nd.kind == Node::Unary ? Instr::Unary : Instr::Binary;
    in.word = nd.word;
    in.op = nd.op;
    in.nanAware = nd.nanAware;
    in.a = operand(nd.a);
    if (nd.b >= 0) in.b = operand(nd.b);
    release(nd.a);
    if (nd.b >= 0) release(nd.b);
    reg_[k] = allocate(int(k));
    in.dst = reg_[k];
    blk_.code.push_back(in);
    done_[k] = true;
    emitChecks(int(k));
  }

  const Graph& g_;
  const std::vector<Node>& nodes_;
  const int root_;
  Block blk_;
  std::vector<int> uses_;                    // readers of each value not yet emitted
  std::vector<bool> needed_;                 // the value or a check depends on the node
  std::vector<std::vector<Rule>> checksAt_;  // the checks on each node's value
  std::vector<int> partner_;                 // the cosine of a sine, and back; -1 for none
  std::vector<std::uint32_t> reg_;           // where each emitted value stands
  std::vector<bool> done_;                   // emitted
  std::vector<std::pair<int, int>> powerChecks_;   // base and exponent of each power check
  std::vector<std::vector<std::size_t>> powerAt_;  // the power checks on each node's value
  std::vector<bool> powerEmitted_;
  std::vector<std::uint32_t> freeRegs_;
};

Block layOut(const Graph& g, int root, const std::vector<std::pair<int, Rule>>& checks,
             const std::vector<std::pair<int, int>>& powerChecks = {}) {
  Layout l(g, root);
  l.takeChecks(checks);
  l.takePowerChecks(powerChecks);
  l.takeValue();
  l.countUses();
  l.pairSinesWithCosines();
  l.emit();
  return std::move(l).block();
}

// ---- kernels over one block, built twice ----

namespace baseline {
#include "expression/compiled_kernels.h"
}  // namespace baseline

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace avx2 {
#include "expression/compiled_kernels.h"
}  // namespace avx2
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

void run(const Block& blk, const double* xs, double* out, std::uint8_t* ok, std::size_t n) {
#ifdef EXPRESSION_BASELINE_KERNELS  // the test build of the baseline kernels
  const bool wide = false;
#else
  static const bool wide = __builtin_cpu_supports("avx2");
#endif
  if (wide)
    avx2::run(blk, xs, out, ok, n);
  else
    baseline::run(blk, xs, out, ok, n);
}

// The registers of a program run on one point: a few in place, more on the heap.
template <class T>
class Registers {
 public:
  explicit Registers(std::size_t n) {
    if (n > std::size(few_)) {
      many_.resize(n);
      r_ = many_.data();
    }
  }
  Registers(const Registers&) = delete;
  Registers& operator=(const Registers&) = delete;
  T& operator[](std::size_t i) { return r_[i]; }

 private:
  T few_[16];
  std::vector<T> many_;
  T* r_ = few_;
};

// One point: the same program with a number per register instead of a block. The block
// path with a block of one point costs up to twice as much per point (a kernel call and its
// loop per operation), and the plotter draws point by point.
double runOne(const Block& blk, double x, bool* ok) {
  Registers<double> r(blk.registers);
  r[kRegX] = x;
  bool pass = !blk.never;
  for (const Instr& in : blk.code) {
    switch (in.code) {
      case Instr::Unary:
        r[in.dst] = applyWord(in.word, r[in.a.reg]);
        break;
      case Instr::SinCos:
        ::sincos(r[in.a.reg], &r[in.dst], &r[in.dst2]);
        break;
      case Instr::Binary:
        r[in.dst] =
            exprops::apply(in.op, in.a.constant ? in.a.c : r[in.a.reg], in.b.constant ? in.b.c : r[in.b.reg]);
        break;
      case Instr::Check:
        pass = pass && passes(in.rule, r[in.a.reg]);
        break;
      case Instr::PowerCheck:
        pass = pass && !exprops::powerRejects(in.a.constant ? in.a.c : r[in.a.reg],
                                              in.b.constant ? in.b.c : r[in.b.reg]);
        break;
    }
  }
  if (ok) *ok = pass;
  if (!blk.hasValue) return 0;
  return blk.value.constant ? blk.value.c : r[blk.value.reg];
}

// The program `both` on intervals: each word by its row's generic operation, each operator
// and check in its interval form.
CompiledFunction::Bounds runBounds(const Block& blk, const interval::Interval& x) {
  using interval::Interval, interval::Verdict;
  Registers<Interval> r(blk.registers);
  auto operand = [&](const Operand& o) { return o.constant ? Interval(o.c) : r[o.reg]; };
  r[kRegX] = x;
  Verdict pass = blk.never ? Verdict::none : Verdict::all;
  for (const Instr& in : blk.code) {
    switch (in.code) {
      case Instr::Unary:
        r[in.dst] = words::apply(in.word.word, r[in.a.reg], in.word.d);
        break;
      case Instr::SinCos: {
        const Interval a = r[in.a.reg];
        r[in.dst] = words::apply(words::kSine, a, 0);
        r[in.dst2] = words::apply(words::kCosine, a, 0);
        break;
      }
      case Instr::Binary: {
        const Interval a = operand(in.a), b = operand(in.b);
        // A power that is not whole (the usual notation's pow) has no enclosure here: it
        // may be anything, so bounds never pass over its points.
        r[in.dst] = in.op == '+'   ? a + b
                    : in.op == '-' ? a - b
                    : in.op == '*' ? a * b
                    : in.op == '/' ? a / b
                                   : Interval(-interval::kInf, interval::kInf, true);
        break;
      }
      case Instr::Check:
        pass = interval::both(pass, interval::passes(in.rule, r[in.a.reg]));
        break;
      case Instr::PowerCheck:
        pass = interval::both(pass, Verdict::maybe);
        break;
    }
  }
  if (!blk.hasValue) return {Interval(0.0), pass};
  return {blk.value.constant ? Interval(blk.value.c) : r[blk.value.reg], pass};
}

}  // namespace

struct CompiledFunction::Program {
  Block value, nested, direct, both;
  void compile(const char* text);
  void compile(const standard::Formula& formula);
};

void CompiledFunction::Program::compile(const char* text) {
  Graph g;
  std::vector<Check> nestedChecks;
  std::vector<std::pair<int, Rule>> directChecks;
  bool nestedNever = false;
  // Each term's value becomes a node, and each domain form gets the term's check; the fold
  // joins the nodes as the module joins the values.
  const int sum = terms::fold(
      text,
      [&](std::string_view term) {
        if (!nestedCheck(term, nestedChecks)) nestedNever = true;
        Rule r = ruleAt(term, int(term.size()) - 1);
        if (r != Rule::None) directChecks.push_back({0, r});
        return g.chain(readTerm(term));
      },
      [&](char op, int a, int b) { return g.binary(op, a, b); }, g.constant(0.0));

  std::vector<std::pair<int, Rule>> nestedArgs;
  nestedArgs.reserve(nestedChecks.size());
  for (const Check& c : nestedChecks) nestedArgs.push_back({g.chain(c.arg), c.rule});
  if (nestedNever) nestedArgs = {{g.constant(0.0), Rule::Zero}};  // fails everywhere

  value = layOut(g, sum, {});
  nested = layOut(g, -1, nestedArgs);
  direct = layOut(g, -1, directChecks);
  both = layOut(g, sum, nestedArgs);
}

// The usual notation: its operations one for one, and one domain, which both forms ask.
void CompiledFunction::Program::compile(const standard::Formula& formula) {
  Graph g;
  std::vector<std::pair<int, Rule>> checks;
  std::vector<std::pair<int, int>> powers;
  std::vector<int> at;
  for (const standard::Node& n : formula.nodes()) {
    switch (n.kind) {
      case standard::Node::X:
        at.push_back(0);
        break;
      case standard::Node::Constant:
        at.push_back(g.constant(n.c));
        break;
      case standard::Node::Word: {
        const int a = at[std::size_t(n.a)];
        if (const Rule r = words::kWords[n.row].usualRule; r != Rule::None) checks.push_back({a, r});
        at.push_back(g.unary(WordOp{std::uint8_t(n.row), std::uint32_t(n.digit)}, a));
        break;
      }
      case standard::Node::Join: {
        const int a = at[std::size_t(n.a)], b = at[std::size_t(n.b)];
        if (n.op == '/') checks.push_back({b, Rule::Zero});
        if (n.op == '^') powers.push_back({a, b});
        at.push_back(g.binary(n.op, a, b));
        break;
      }
    }
  }
  const int root = at[std::size_t(formula.root())];
  value = layOut(g, root, {});
  nested = layOut(g, -1, checks, powers);
  direct = nested;
  both = layOut(g, root, checks, powers);
}

CompiledFunction::CompiledFunction(const char* text) : program_(std::make_unique<Program>()) {
  program_->compile(text);
}
CompiledFunction::CompiledFunction(const standard::Formula& formula) : program_(std::make_unique<Program>()) {
  program_->compile(formula);
}
CompiledFunction::~CompiledFunction() = default;
CompiledFunction::CompiledFunction(CompiledFunction&&) noexcept = default;
CompiledFunction& CompiledFunction::operator=(CompiledFunction&&) noexcept = default;

double CompiledFunction::value(double x) const { return runOne(program_->value, x, nullptr); }

bool CompiledFunction::validNested(double x) const {
  bool ok;
  runOne(program_->nested, x, &ok);
  return ok;
}

bool CompiledFunction::validDirect(double x) const {
  bool ok;
  runOne(program_->direct, x, &ok);
  return ok;
}

void CompiledFunction::values(const double* xs, double* out, std::size_t n) const {
  run(program_->value, xs, out, nullptr, n);
}

void CompiledFunction::validNestedMany(const double* xs, std::uint8_t* ok, std::size_t n) const {
  const Block& b = program_->nested;
  if (!b.hasChecks || b.never) {
    std::fill(ok, ok + n, std::uint8_t(b.never ? 0 : 1));
    return;
  }
  run(b, xs, nullptr, ok, n);
}

bool CompiledFunction::validDirectEverywhere() const {
  return !program_->direct.hasChecks && !program_->direct.never;
}

void CompiledFunction::validDirectMany(const double* xs, std::uint8_t* ok, std::size_t n) const {
  const Block& b = program_->direct;
  if (!b.hasChecks || b.never) {
    std::fill(ok, ok + n, std::uint8_t(b.never ? 0 : 1));
    return;
  }
  run(b, xs, nullptr, ok, n);
}

CompiledFunction::Bounds CompiledFunction::bounds(double lo, double hi) const {
  return runBounds(program_->both, interval::Interval(lo, hi));
}

void CompiledFunction::valuesAndValidNested(const double* xs, double* out, std::uint8_t* ok,
                                            std::size_t n) const {
  run(program_->both, xs, out, ok, n);
}
