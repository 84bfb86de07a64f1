#include "expression/standard.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "expression/compiled_ops.h"

namespace standard {

std::string Error::message(std::string_view what) const {
  std::string m = "Cannot read ";
  m += what;
  if (column > 0) m += " at column " + std::to_string(column);
  return m + ": " + expected + ".";
}

long Formula::cost() const {
  long n = 3;
  for (const Node& d : nodes_) {
    if (d.kind == Node::Word) n += d.row <= words::kCotangent || d.row >= words::kFirstUsualOnly ? 3 : 1;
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
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The characters of the notation; every other one stands as kForeign in the text read.
bool inNotation(char c) {
  return isBlank(c) || isLetter(c) || isDigit(c) || c == '.' || c == '+' || c == '-' || c == '*' || c == '/' ||
         c == '^' || c == '(' || c == ')';
}
constexpr char kForeign = '\x01';

// The text as the parser reads it: one character per character typed (a UTF-8 sequence is one
// character, as is a byte that begins none), the pasted signs as their own (U+2212 MINUS SIGN
// as "-", U+00D7 MULTIPLICATION SIGN and U+00B7 MIDDLE DOT as "*"), and every other character
// outside the notation as kForeign, its code point kept (a byte that is no UTF-8 as its
// negative).
struct Decoded {
  std::string text;
  std::vector<long> foreign;  // by position: the code point of a kForeign
};

Decoded decode(std::string_view s) {
  Decoded d;
  d.text.reserve(s.size());
  d.foreign.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    long cp = b;
    std::size_t len = 1;
    if (b >= 0x80) {
      const std::size_t want = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b <= 0xDF ? 2 : 0;
      cp = -long(b);
      if (want > 0 && i + want <= s.size()) {
        long v = b & (want == 2 ? 0x1F : want == 3 ? 0x0F : 0x07);
        bool ok = true;
        for (std::size_t k = 1; k < want; ++k) {
          const auto c = static_cast<unsigned char>(s[i + k]);
          ok = ok && (c & 0xC0) == 0x80;
          v = (v << 6) | (c & 0x3F);
        }
        // Overlong forms, surrogates and values beyond U+10FFFF are no characters.
        const long least = want == 2 ? 0x80 : want == 3 ? 0x800 : 0x10000;
        if (ok && v >= least && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
          cp = v;
          len = want;
        }
      }
    }
    char c = kForeign;
    if (cp >= 0 && cp < 0x80 && inNotation(char(cp))) c = char(cp);
    if (cp == 0x2212) c = '-';
    if (cp == 0xD7 || cp == 0xB7) c = '*';
    d.text += c;
    d.foreign.push_back(c == kForeign ? cp : 0);
    i += len;
  }
  return d;
}

std::string hex(long cp) {
  char s[32];
  std::snprintf(s, sizeof s, "U+%04lX", cp);
  return s;
}

std::string utf8(long cp) {
  std::string s;
  if (cp < 0x80) {
    s += char(cp);
  } else if (cp < 0x800) {
    s += char(0xC0 | (cp >> 6));
    s += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += char(0xE0 | (cp >> 12));
    s += char(0x80 | ((cp >> 6) & 0x3F));
    s += char(0x80 | (cp & 0x3F));
  } else {
    s += char(0xF0 | (cp >> 18));
    s += char(0x80 | ((cp >> 12) & 0x3F));
    s += char(0x80 | ((cp >> 6) & 0x3F));
    s += char(0x80 | (cp & 0x3F));
  }
  return s;
}

// Why a character outside the notation cannot be read: the character shown (its code point
// too where it is not plain ASCII, and alone where it shows nothing), and the likely text
// where one is plain.
std::string foreignReason(long cp) {
  struct Known {
    long cp;
    const char* name;  // for one that shows nothing
    const char* hint;
  };
  static const Known kKnown[] = {
      {0x00A0, "a no-break space", "type a plain blank"},
      {0x2007, "a figure space", "type a plain blank"},
      {0x2009, "a thin space", "type a plain blank"},
      {0x202F, "a narrow no-break space", "type a plain blank"},
      {0x200B, "a zero-width space", "delete it"},
      {0x2060, "a word joiner", "delete it"},
      {0xFEFF, "a zero-width no-break space", "delete it"},
      {0x00AD, "a soft hyphen", "delete it"},
      {0x2010, nullptr, "type - for a minus sign"},
      {0x2011, nullptr, "type - for a minus sign"},
      {0x2012, nullptr, "type - for a minus sign"},
      {0x2013, nullptr, "type - for a minus sign"},
      {0x2014, nullptr, "type - for a minus sign"},
      {0xFE63, nullptr, "type - for a minus sign"},
      {0xFF0D, nullptr, "type - for a minus sign"},
      {0x00F7, nullptr, "type / for a division"},
      {0x2215, nullptr, "type / for a division"},
      {0x2044, nullptr, "type / for a division"},
      {0x22C5, nullptr, "type * for a product"},
      {0x2219, nullptr, "type * for a product"},
      {0x2022, nullptr, "type * for a product"},
      {0x2217, nullptr, "type * for a product"},
      {0x00B2, nullptr, "write the power as ^2, x^2"},
      {0x00B3, nullptr, "write the power as ^3, x^3"},
      {0x00B9, nullptr, "write the power as ^1, x^1"},
      {0x03C0, nullptr, "write pi"},
      {0x221A, nullptr, "write sqrt(x)"},
      {0x2032, nullptr, "a derivative is the differentiator's to find: type the function itself"},
      {'\'', nullptr, "a derivative is the differentiator's to find: type the function itself"},
      {',', nullptr, nullptr},
      {';', nullptr, nullptr},
      {'[', nullptr, "brackets are ( and )"},
      {']', nullptr, "brackets are ( and )"},
      {'{', nullptr, "brackets are ( and )"},
      {'}', nullptr, "brackets are ( and )"},
      {'=', nullptr, "type the function alone: x^2, not y = x^2"},
      {'_', nullptr, nullptr},
  };
  const Known* known = nullptr;
  for (const Known& k : kKnown)
    if (k.cp == cp) known = &k;
  if (cp >= 0x2070 && cp <= 0x2079) {  // superscript digits
    static const Known kSuperscript{0, nullptr, "write a power with ^, x^2"};
    known = &kSuperscript;
  }
  std::string shown;
  if (cp < 0) {
    char b[32];
    std::snprintf(b, sizeof b, "0x%02lX", -cp);
    shown = std::string("the byte ") + b + ", which begins no UTF-8 character,";
  } else if (known && known->name) {
    shown = hex(cp) + ", " + known->name + " (it shows nothing),";
  } else if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) {
    shown = "the control character " + hex(cp);
  } else {
    shown = '"';
    shown += utf8(cp);
    shown += '"';
    if (cp >= 0x80) shown.append(" (").append(hex(cp)).append(")");
  }
  std::string r = shown + " is not part of the notation";
  if (known && known->hint) r += std::string(": ") + known->hint;
  return r;
}

constexpr const char* kOperand = "a number, x, pi, e, a function or \"(\" expected";
constexpr const char* kConstantOperand = "a number, pi, e, a function or \"(\" expected";

// Other names for the functions, which the notation does not read, and the name it reads.
struct Alias {
  std::string_view name, usual;
};
constexpr Alias kAliases[] = {
    {"lg", "log10"}, {"lb", "log2"}, {"ld", "log2"}, {"cosec", "csc"}, {"tg", "tan"}, {"ctg", "cot"}, {"cotan", "cot"},
};

bool known(std::string_view name) {
  return words::rowNamed(name) >= 0 || name == words::kVariableName || name == words::kPiName ||
         name == words::kEName;
}

std::string lower(std::string_view s) {
  std::string l(s);
  for (char& c : l)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return l;
}

// The likely text for a name the notation does not know, or "".
std::string nameHint(std::string_view name) {
  const std::string l = lower(name);
  if (l != name && known(l)) return "names are written in small letters: " + l;
  for (const Alias& a : kAliases)
    if (a.name == l) return "write " + std::string(a.usual);
  // A function's name run into its argument: sinx for sin(x).
  for (std::string_view rest : {words::kVariableName, words::kPiName, words::kEName}) {
    if (l.size() <= rest.size() || l.compare(l.size() - rest.size(), rest.size(), rest) != 0) continue;
    const std::string head = l.substr(0, l.size() - rest.size());
    if (words::rowNamed(head) >= 0) return "write " + head + "(" + std::string(rest) + ")";
  }
  return "";
}

// An inverse function's name: asin for sin, the name with "a" before it, when there is one.
std::string inverseOf(std::string_view name) {
  std::string a(1, 'a');
  a += name;
  return words::rowNamed(a) >= 0 ? a : "";
}

}  // namespace

// Recursive descent over the grammar
//   sum     = product { ("+" | "-") product }
//   product = signed { ("*" | "/") signed | power }     (the second: a product without "*",
//                                                          where a name or "(" follows)
//   signed  = { "-" | "+" } power
//   power   = operand { "^" { "-" | "+" } operand }      (right to left: 2^-3^2 is 2^-(3^2))
//   operand = number | "x" | "pi" | "e" | name "(" sum ")" | "(" sum ")"
// Signs and powers are read in loops; only brackets nest the descent, at most kDepth deep, so
// that no text can exhaust the stack. Every operation is a node kept in the formula, those of
// a constant exponent included (a whole power needs only its value, but its domain checks
// stay); the value of each constant node is kept beside it, so that a power's exponent is
// known at once and the reading stays linear in the length of the text.
class Parser {
 public:
  static constexpr int kDepth = 200;

  Parser(std::string_view text, bool constant) : raw_(text), constant_(constant) {
    Decoded d = decode(text);
    s_ = std::move(d.text);
    foreign_ = std::move(d.foreign);
  }

  Formula read() {
    f_.root_ = sum();
    blanks();
    if (p_ < s_.size()) fail(constant_ ? "an operator or the end of the line expected"
                                       : "an operator or the end of the function expected");
    value_ = values_[std::size_t(f_.root_)];
    // The nodes the value does not depend on.
    std::vector<bool> used(nodes().size(), false);
    std::vector<int> stack{f_.root_};
    while (!stack.empty()) {
      const int k = stack.back();
      stack.pop_back();
      if (used[std::size_t(k)]) continue;
      used[std::size_t(k)] = true;
      for (int o : {nodes()[std::size_t(k)].a, nodes()[std::size_t(k)].b})
        if (o >= 0) stack.push_back(o);
    }
    for (std::size_t k = 0; k < used.size(); ++k)
      if (!used[k]) f_.unused_.push_back(int(k));
    return std::move(f_);
  }

  double value() const { return value_; }

 private:
  // At a character outside the notation, the reason is that character, unless `asGiven`.
  [[noreturn]] void fail(std::string expected, std::size_t at, bool asGiven = false) {
    if (!asGiven && at < s_.size() && s_[at] == kForeign) expected = foreignReason(foreign_[at]);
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
  bool varies(int k) const { return f_.nodes_[std::size_t(k)].varies; }
  double valueOf(int k) const { return values_[std::size_t(k)]; }

  // Adds a node, with its value where it does not depend on x (NaN where it does). Reading a
  // number, word and join refuse an operation that fails the domain at `at`, its column.
  int add(Node n, double v) {
    nodes().push_back(n);
    values_.push_back(n.varies ? std::nan("") : v);
    return int(nodes().size()) - 1;
  }
  int constant(double c) {
    Node n{Node::Constant};
    n.c = c;
    return add(n, c);
  }
  int word(std::size_t row, int digit, int a, std::size_t at, std::string_view name = "") {
    Node n{Node::Word};
    n.row = row;
    n.digit = digit;
    n.a = a;
    n.varies = varies(a);
    const double v = valueOf(a);
    if (constant_ && words::rejects(words::kWords[row].usualRule, v)) {
      if (row == words::kNegativePower) fail("0 to a negative power has no value", at);
      char arg[32];
      std::snprintf(arg, sizeof arg, "%g", v);
      fail(std::string(name) + " of " + arg + " has no value", at);
    }
    return add(n, words::kWords[row].op(v, digit));
  }
  int join(char op, int a, int b, std::size_t at) {
    Node n{Node::Join};
    n.op = op;
    n.a = a;
    n.b = b;
    n.varies = varies(a) || varies(b);
    const double va = valueOf(a), vb = valueOf(b);
    if (constant_ && op == '/' && vb == 0) fail("a division by 0", at);
    if (constant_ && op == '^' && exprops::powerRejects(va, vb))
      fail(va == 0 ? "0 to a negative power has no value" : "a negative number to a power that is not whole has no value",
           at);
    return add(n, exprops::apply(op, va, vb));
  }

  int sum() {
    int v = product();
    for (char c = next(); c == '+' || c == '-'; c = next()) {
      const std::size_t at = p_++;
      v = join(c, v, product(), at);
    }
    return v;
  }

  int product() {
    int v = signedPower();
    for (;;) {
      const char c = next();
      if (c == '*' || c == '/') {
        const std::size_t at = p_++;
        v = join(c, v, signedPower(), at);
      } else if (isLetter(c) || c == '(') {
        const std::size_t at = p_;
        v = join('*', v, power(), at);
      } else {
        return v;
      }
    }
  }

  // The minus signs before a power, leftmost first, each 0 - a of what follows it: their
  // positions go on minus_, and the count is returned. One stack for every level, so that
  // reading allocates nothing per operation once it has grown.
  std::size_t signs() {
    std::size_t count = 0;
    for (char c = next(); c == '-' || c == '+'; c = next()) {
      if (c == '-') {
        minus_.push_back(p_);
        ++count;
      }
      ++p_;
    }
    return count;
  }
  // Applies the last `count` signs on minus_ to v, the innermost first, and takes them off.
  int signedBy(std::size_t count, int v) {
    for (; count > 0; --count) {
      v = join('-', constant(0.0), v, minus_.back());
      minus_.pop_back();
    }
    return v;
  }

  int signedPower() {
    const std::size_t count = signs();
    const int v = power();
    return signedBy(count, v);
  }

  struct Link {
    int operand;
    bool isE;           // the constant e alone: e^a is exp(a)
    std::size_t caret;  // the "^" after it
    std::size_t signs;  // the signs of the operand after it, an exponent, on minus_
  };

  int power() {
    bool isE = false;
    const int base = operand(isE);
    if (next() != '^') return base;
    // The chain o0 ^ s1 o1 ^ s2 o2 ...: its links go on chain_ above those of the levels
    // outside it, and come off as they are joined from the right.
    const std::size_t first = chain_.size();
    chain_.push_back({base, isE, 0, 0});
    while (next() == '^') {
      chain_.back().caret = p_++;
      chain_.back().signs = signs();
      isE = false;
      const int o = operand(isE);
      chain_.push_back({o, isE, 0, 0});
    }
    // From the right: each exponent, with its signs, raises the operand before it.
    int v = chain_.back().operand;
    chain_.pop_back();
    while (chain_.size() > first) {
      const Link base = chain_.back();
      chain_.pop_back();
      v = raise(base, signedBy(base.signs, v));
    }
    return v;
  }

  // base ^ exponent: e^a is exp(a); a whole constant exponent is the words' power, x^3 as
  // ^3( and x^-3 as ^_3( (std::pow's above 9), x^1 is x and x^0 is 1; any other power is
  // std::pow, written '^' among the operators.
  int raise(const Link& base, int exponent) {
    if (base.isE) return word(words::kExponential, 0, exponent, base.caret, "exp");
    if (varies(exponent)) return join('^', base.operand, exponent, base.caret);
    const double e = valueOf(exponent);
    if (!(std::trunc(e) == e && std::fabs(e) <= 2147483647.0)) return join('^', base.operand, exponent, base.caret);
    const int n = int(std::fabs(e));
    if (n == 0) return constant(1.0);
    if (e > 0 && n == 1) return base.operand;
    return word(e > 0 ? words::kPower : words::kNegativePower, n, base.operand, base.caret);
  }

  int operand(bool& isE) {
    const char c = next();
    if (isDigit(c) || (c == '.' && p_ + 1 < s_.size() && isDigit(s_[p_ + 1]))) return number();
    if (c == '(') {
      const std::size_t open = p_++;
      const int v = bracketed(open);
      return v;
    }
    if (!isLetter(c)) {
      if (c == '*' && p_ > 0 && s_[p_ - 1] == '*') fail("a power is written with ^: x^2, not x**2");
      fail(constant_ ? kConstantOperand : kOperand);
    }
    const std::size_t start = p_;
    while (p_ < s_.size() && isLetter(s_[p_])) ++p_;
    // Digits that follow the letters belong to the name where the two make one (log10).
    std::size_t end = p_;
    while (end < s_.size() && isDigit(s_[end])) ++end;
    if (end > p_ && words::rowNamed(std::string_view(s_).substr(start, end - start)) >= 0) p_ = end;
    const std::string name = s_.substr(start, p_ - start);
    if (name == words::kVariableName) {
      if (constant_) fail("a number expected, not the variable x", start);
      Node n{Node::X};
      n.varies = true;
      return add(n, 0);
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
    if (row < 0) {
      std::string why = (constant_ ? "pi, e or the name of a function expected, not \""
                                   : "x, pi, e or the name of a function expected, not \"") +
                        name + "\"";
      std::string hint = nameHint(name);
      if (hint.empty() && s_.find(kForeign) != std::string::npos)
        for (std::size_t k = 0; k < s_.size(); ++k)
          if (foreign_[k] == '=') hint = "type the function alone: x^2, not y = x^2";
      if (!hint.empty()) why += ": " + hint;
      fail(why, start);
    }
    if (name == "log" && p_ < s_.size() && s_[p_] == kForeign && foreign_[p_] == '_')
      fail(foreignReason('_') + ": for the logarithm to base 10 write log10(x), to base 2 log2(x)", p_, true);
    const std::size_t nameEnd = p_;
    if (next() != '(') fail(afterName(name, nameEnd), p_);
    const std::size_t open = p_++;
    const int a = bracketed(open);
    return word(std::size_t(row), 0, a, start, name);
  }

  // The sum in brackets, its "(" read at `open`.
  int bracketed(std::size_t open) {
    if (++depth_ > kDepth) fail("brackets nested more than " + std::to_string(kDepth) + " deep", open);
    const int v = sum();
    if (next() != ')') fail("\")\" expected");
    ++p_;
    --depth_;
    return v;
  }

  // What a name needs after it, and the likely text where the text shows it: sin^2(x) for
  // sin(x)^2, sin^-1(x) for asin(x), sin x for sin(x).
  std::string afterName(const std::string& name, std::size_t q) {
    std::string why = "\"(\" expected after " + name;
    if (q < s_.size() && s_[q] == '^') {
      // The exponent: a sign perhaps and digits, or a bracket; then the argument in brackets.
      std::size_t e = q + 1;
      if (e < s_.size() && (s_[e] == '-' || s_[e] == '+')) ++e;
      const std::size_t digits = e;
      while (e < s_.size() && isDigit(s_[e])) ++e;
      if (e == digits) return why;
      const std::string exponent = s_.substr(q + 1, e - q - 1);
      while (e < s_.size() && isBlank(s_[e])) ++e;
      if (e >= s_.size() || s_[e] != '(') return why;
      int level = 0;
      std::size_t close = e;
      for (; close < s_.size(); ++close) {
        if (s_[close] == '(') ++level;
        if (s_[close] == ')' && --level == 0) break;
      }
      if (close >= s_.size()) return why;
      const std::string argument = raw(e, close + 1);
      if (exponent == "-1" && !inverseOf(name).empty())
        return why + ": for the inverse function write " + inverseOf(name) + argument + ", for 1/" + name + argument +
               " write " + name + argument + "^-1";
      return why + ": for a power of " + name + argument + " write " + name + argument + "^" + exponent;
    }
    // An argument without brackets, after blanks or none: sin x, sin 2x, sin2x.
    while (q < s_.size() && isBlank(s_[q])) ++q;
    std::size_t e = q;
    while (e < s_.size() && (isLetter(s_[e]) || isDigit(s_[e]) || s_[e] == '.')) ++e;
    if (e == q) return why;
    const std::string argument = raw(q, e);
    if (e < s_.size() && s_[e] == '(') {  // log 10(x): the base run into the name
      if (name == "log" && (argument == "10" || argument == "2"))
        return why + ": for the logarithm to base " + argument + " write log" + argument + "(x)";
      return why;
    }
    return why + ": write " + name + "(" + argument + ")";
  }

  // The text typed for positions [from, to) of the text read.
  std::string raw(std::size_t from, std::size_t to) const {
    // Positions count characters; the text typed may hold several bytes for one.
    std::size_t b = 0, k = 0;
    auto advance = [&] {
      const auto c = static_cast<unsigned char>(raw_[b]);
      std::size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 1;
      if (foreign_[k] < 0) len = 1;
      b = std::min(raw_.size(), b + len);
      ++k;
    };
    while (k < from) advance();
    const std::size_t begin = b;
    while (k < to) advance();
    return std::string(raw_.substr(begin, b - begin));
  }

  // Digits with at most one ".", at least one digit, and an exponent: "e" or "E", a sign
  // perhaps, and digits (without digits the "e" is the constant e: 2e is 2 * e, 2e-x is
  // 2e - x). A number run into a "." or into an exponent that is not whole (3e-.5) is
  // refused, as no number.
  int number() {
    const std::size_t start = p_;
    auto digits = [&] {
      while (p_ < s_.size() && isDigit(s_[p_])) ++p_;
    };
    digits();
    bool exponent = false;
    if (p_ < s_.size() && s_[p_] == '.') {
      ++p_;
      digits();
    }
    if (p_ < s_.size() && (s_[p_] == 'e' || s_[p_] == 'E')) {
      std::size_t q = p_ + 1;
      if (q < s_.size() && (s_[q] == '+' || s_[q] == '-')) ++q;
      if (q < s_.size() && isDigit(s_[q])) {
        p_ = q;
        digits();
        exponent = true;
      } else if (q < s_.size() && s_[q] == '.') {
        fail("the exponent of a number is a whole number: 3e-5, not 3e-.5", q);
      }
    }
    if (p_ < s_.size() && s_[p_] == '.')
      fail(exponent ? "the exponent of a number is a whole number: 3e-5, not 3e-5.5"
                    : "a number holds one decimal point at most",
           p_);
    if (p_ < s_.size() && s_[p_] == kForeign && foreign_[p_] == ',' && p_ + 1 < s_.size() && isDigit(s_[p_ + 1])) {
      std::size_t e = p_ + 1;
      while (e < s_.size() && isDigit(s_[e])) ++e;
      fail("\",\" is not part of the notation: a decimal fraction is written with a point, " + s_.substr(start, p_ - start) +
               "." + s_.substr(p_ + 1, e - p_ - 1),
           p_, true);
    }
    const std::string text(s_.substr(start, p_ - start));
    errno = 0;
    const double v = std::strtod(text.c_str(), nullptr);
    if (errno == ERANGE && std::isinf(v)) fail("a number within the range of a double expected", start);
    return constant(v);
  }

  std::string_view raw_;
  std::string s_;
  std::vector<long> foreign_;
  std::size_t p_ = 0;
  int depth_ = 0;
  bool constant_;
  Formula f_;
  std::vector<double> values_;  // by node: its value where it does not depend on x
  std::vector<std::size_t> minus_;  // the signs not yet applied, of every level
  std::vector<Link> chain_;         // the powers not yet joined, of every level
  double value_ = 0;            // the formula's, once read
};

std::variant<Formula, Error> parse(std::string_view text) {
  try {
    return Parser(text, false).read();
  } catch (const Refusal& r) {
    return r.error;
  }
}

std::variant<double, Error> parseConstant(std::string_view text) {
  try {
    Parser p(text, true);
    p.read();
    const double v = p.value();
    if (!std::isfinite(v)) {
      char s[32];
      std::snprintf(s, sizeof s, "%g", v);
      return Error{0, std::string("its value, ") + s + ", is no finite number"};
    }
    return v;
  } catch (const Refusal& r) {
    return r.error;
  }
}

}  // namespace standard
