#include "expression/standard.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "expression/compiled_ops.h"

namespace standard {

std::string Error::message() const {
  return "Cannot read the function at column " + std::to_string(column) + ": " + expected + ".";
}

long Formula::cost() const {
  long n = 3;
  for (const Node& d : nodes_) {
    if (d.kind == Node::Word) n += d.row <= words::kCotangent ? 3 : 1;
    if (d.kind == Node::Join) n += d.op == '^' ? 3 : 1;
  }
  return n;
}

namespace {

// A failure while reading; parse turns it into its Error.
struct Refusal {
  Error error;
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

constexpr const char* kOperand = "a number, x, pi, e, a function or \"(\" expected";

}  // namespace

// Recursive descent over the grammar
//   sum     = product { ("+" | "-") product }
//   product = signed { ("*" | "/") signed | power }     (the second: a product without "*",
//                                                          where a name or "(" follows)
//   signed  = ("-" | "+") signed | power
//   power   = operand [ "^" signed ]
//   operand = number | "x" | "pi" | "e" | name "(" sum ")" | "(" sum ")"
class Parser {
 public:
  explicit Parser(std::string_view text) : s_(text) {}

  Formula read() {
    sum();
    blanks();
    if (p_ < s_.size()) fail("an operator or the end of the function expected");
    return std::move(f_);
  }

 private:
  [[noreturn]] void fail(std::string expected, std::size_t at) {
    throw Refusal{Error{int(at) + 1, std::move(expected)}};
  }
  [[noreturn]] void fail(std::string expected) { fail(std::move(expected), p_); }

  void blanks() {
    while (p_ < s_.size() && isBlank(s_[p_])) ++p_;
  }
  char next() {
    blanks();
    return p_ < s_.size() ? s_[p_] : '\0';
  }

  std::vector<Node>& nodes() { return f_.nodes_; }
  int add(Node n) {
    nodes().push_back(n);
    return int(nodes().size()) - 1;
  }
  int constant(double c) {
    Node n{Node::Constant};
    n.c = c;
    return add(n);
  }
  int word(std::size_t row, int digit, int a) {
    Node n{Node::Word};
    n.row = row;
    n.digit = digit;
    n.a = a;
    n.varies = nodes()[std::size_t(a)].varies;
    return add(n);
  }
  int join(char op, int a, int b) {
    Node n{Node::Join};
    n.op = op;
    n.a = a;
    n.b = b;
    n.varies = nodes()[std::size_t(a)].varies || nodes()[std::size_t(b)].varies;
    return add(n);
  }

  int sum() {
    int v = product();
    for (char c = next(); c == '+' || c == '-'; c = next()) {
      ++p_;
      v = join(c, v, product());
    }
    return v;
  }

  int product() {
    int v = signedPower();
    for (;;) {
      const char c = next();
      if (c == '*' || c == '/') {
        ++p_;
        v = join(c, v, signedPower());
      } else if (isLetter(c) || c == '(') {
        v = join('*', v, power());
      } else {
        return v;
      }
    }
  }

  int signedPower() {
    const char c = next();
    if (c == '-') {
      ++p_;
      const int zero = constant(0.0);
      return join('-', zero, signedPower());
    }
    if (c == '+') {
      ++p_;
      return signedPower();
    }
    return power();
  }

  int power() {
    bool isE = false;
    const int base = operand(isE);
    if (next() != '^') return base;
    ++p_;
    const std::size_t first = nodes().size();
    const int exponent = signedPower();
    if (isE) return word(words::kExponential, 0, exponent);
    if (nodes()[std::size_t(exponent)].varies) return join('^', base, exponent);
    // A constant exponent: its value decides whether the power is whole.
    const double e = valueOf(exponent);
    if (!(std::trunc(e) == e && std::fabs(e) <= 2147483647.0)) return join('^', base, exponent);
    nodes().resize(first);  // the exponent's operations are not needed
    const int n = int(std::fabs(e));
    int v = n == 0 ? constant(1.0) : n == 1 ? base : word(words::kPower, n, base);
    if (e < 0) {
      const int one = constant(1.0);
      v = join('/', one, v);
    }
    return v;
  }

  // The value of an operation that does not depend on x.
  double valueOf(int k) {
    std::vector<double> v(std::size_t(k) + 1, 0.0);
    for (std::size_t i = 0; i <= std::size_t(k); ++i) {
      const Node& n = nodes()[i];
      if (n.kind == Node::Constant) v[i] = n.c;
      if (n.kind == Node::Word) v[i] = words::kWords[n.row].op(v[std::size_t(n.a)], n.digit);
      if (n.kind == Node::Join) v[i] = exprops::apply(n.op, v[std::size_t(n.a)], v[std::size_t(n.b)]);
    }
    return v[std::size_t(k)];
  }

  int operand(bool& isE) {
    const char c = next();
    if ((c >= '0' && c <= '9') || (c == '.' && p_ + 1 < s_.size() && s_[p_ + 1] >= '0' && s_[p_ + 1] <= '9'))
      return number();
    if (c == '(') {
      ++p_;
      const int v = sum();
      closing();
      return v;
    }
    if (!isLetter(c)) fail(kOperand);
    const std::size_t start = p_;
    while (p_ < s_.size() && isLetter(s_[p_])) ++p_;
    const std::string_view name = s_.substr(start, p_ - start);
    if (name == words::kVariableName) {
      Node n{Node::X};
      n.varies = true;
      return add(n);
    }
    if (name == words::kPiName) {
      const int k = constant(std::numbers::pi);
      nodes()[std::size_t(k)].named = 'p';
      return k;
    }
    if (name == words::kEName) {
      isE = true;
      const int k = constant(std::numbers::e);
      nodes()[std::size_t(k)].named = 'e';
      return k;
    }
    const int row = words::rowNamed(name);
    if (row < 0)
      fail("x, pi, e or the name of a function expected, not \"" + std::string(name) + "\"", start);
    if (next() != '(') fail("\"(\" expected after " + std::string(name));
    ++p_;
    const int a = sum();
    closing();
    return word(std::size_t(row), 0, a);
  }

  void closing() {
    if (next() != ')') fail("\")\" expected");
    ++p_;
  }

  // Digits with at most one ".", at least one digit, and an exponent: "e" or "E", a sign
  // perhaps, and digits (without digits the "e" is the constant e: 2e is 2 * e).
  int number() {
    const std::size_t start = p_;
    auto digits = [&] {
      while (p_ < s_.size() && s_[p_] >= '0' && s_[p_] <= '9') ++p_;
    };
    digits();
    if (p_ < s_.size() && s_[p_] == '.') {
      ++p_;
      digits();
    }
    if (p_ < s_.size() && (s_[p_] == 'e' || s_[p_] == 'E')) {
      std::size_t q = p_ + 1;
      if (q < s_.size() && (s_[q] == '+' || s_[q] == '-')) ++q;
      if (q < s_.size() && s_[q] >= '0' && s_[q] <= '9') {
        p_ = q;
        digits();
      }
    }
    const std::string text(s_.substr(start, p_ - start));
    errno = 0;
    const double v = std::strtod(text.c_str(), nullptr);
    if (errno == ERANGE && std::isinf(v)) fail("a number within the range of a double expected", start);
    return constant(v);
  }

  std::string_view s_;
  std::size_t p_ = 0;
  Formula f_;
};

std::variant<Formula, Error> parse(std::string_view text) {
  try {
    return Parser(text).read();
  } catch (const Refusal& r) {
    return r.error;
  }
}

}  // namespace standard
