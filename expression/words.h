// The function words, one row each: the text as typed, a few words of meaning, the domain
// rule and the operation. This table is the only place a word is defined. The recognisers
// and evaluators of expression.h, the term walk, the domain checks, the compiled form with
// its kernels, the programs' help (language.h) and the word lists of the README and the
// manual pages all come from it.
// A new word is a new row here and its cases in tests/expression/words_test.cpp, which holds
// each word's values and domain written independently of this table: a row without cases
// there fails that test, and the build stops when the rows break the rules checked at the
// end of this file.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <utility>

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
  BeyondOne,    // |a| > 1
  FromOne,      // |a| >= 1
  BelowOne,     // a < 1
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
    case Rule::BeyondOne:
      return a > 1 || a < -1;
    case Rule::FromOne:
      return a >= 1 || a <= -1;
    case Rule::BelowOne:
      return a < 1;
  }
  return false;
}

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The characters that separate terms: the four operators, and "{", which ends a term
// without joining it to the next.
constexpr bool isOperator(char c) { return c == '+' || c == '-' || c == '*' || c == '/'; }
constexpr bool isSeparator(char c) { return isOperator(c) || c == '{'; }
constexpr bool isProduct(char op) { return op == '*' || op == '/'; }

struct Word {
  std::string_view text;          // as typed; '#' stands for one digit, 0 to 9; "" for a
                                  // function of the usual notation alone, which no walk finds
  std::string_view meaning;       // a few words for the help: what the word does to its argument
  Rule rule;                      // what the domain checks reject in the argument
  std::string_view names;         // its usual names, blank-separated ("" for none): how the
                                  // usual notation writes it, as names(a)
  Rule usualRule;                 // what the usual notation's domain rejects in the argument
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
  constexpr bool endsAt(const char* fn, int i) const {
    const int n = length();
    if (n == 0 || i < n - 1) return false;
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

// A row as written below: the operation `op` is one generic lambda, written once for any
// number type that has the standard functions (found by argument lookup, after the using
// declarations): the programs call it on doubles, through Word::op, and the checks on
// automatic-differentiation numbers, through apply.
template <class Op>
struct Row {
  std::string_view text;
  std::string_view meaning;
  Rule rule;
  std::string_view names;
  Rule usualRule;
  Op op;
  bool argument = true;
};
// Spelled out for compilers without deduction from an aggregate's members (clang 14).
template <class Op>
Row(std::string_view, std::string_view, Rule, std::string_view, Rule, Op, bool = true) -> Row<Op>;

// In the order the walk tries them. No word's text may end another's (checked below), so at
// most one word ends at any position. One row a line, as a table.
// The usual notation writes a word by its names, sin(x); the powers by "^" and numbers as
// numbers, so those rows have no name. Its domain rejects an argument where the word divides
// by 0: csc( and cot( divide by sin a and tan a, which are 0 at a double a only where a is 0;
// tan( and sec( divide by cos a, which is 0 at no double; a negative power, x^-3, at 0.
// The rows after the digit are functions of the usual notation alone: no text of the function
// language, so that every text it reads keeps its meaning; their rule, unused by the words,
// is their usual rule, which the checks also take for where the function ends or has a pole.
// clang-format off
inline constexpr auto kRows = std::tuple{
    Row{"sin(", "sine", Rule::None, "sin", Rule::None, [](auto a, int) { using std::sin; return sin(a); }},
    Row{"cos(", "cosine", Rule::None, "cos", Rule::None, [](auto a, int) { using std::cos; return cos(a); }},
    Row{"tan(", "tangent", Rule::Odd, "tan", Rule::None, [](auto a, int) { using std::tan; return tan(a); }},
    Row{"csc(", "cosecant, 1 / sine", Rule::Even, "csc", Rule::Zero, [](auto a, int) { using std::sin; return 1.0 / sin(a); }},
    Row{"sec(", "secant, 1 / cosine", Rule::Odd, "sec", Rule::None, [](auto a, int) { using std::cos; return 1.0 / cos(a); }},
    Row{"cot(", "cotangent, 1 / tangent", Rule::Even, "cot", Rule::Zero, [](auto a, int) { using std::tan; return 1.0 / tan(a); }},
    Row{"e^(", "e to the power", Rule::None, "exp", Rule::None, [](auto a, int) { using std::exp; return exp(a); }},
    Row{"^#(", "the power d: ^2( squares", Rule::None, "", Rule::None, [](auto a, int d) { return exprops::power(a, d); }},
    Row{"^_#(", "1 / the power d", Rule::Zero, "", Rule::Zero, [](auto a, int d) { return exprops::inversePower(a, d); }},
    Row{"log(", "natural logarithm", Rule::NonPositive, "log ln", Rule::NonPositive, [](auto a, int) { using std::log; return log(a); }},
    Row{"mod(", "absolute value", Rule::None, "abs", Rule::None, [](auto a, int) { using std::fabs; return fabs(a); }},
    Row{"sr(", "square root", Rule::Negative, "sqrt", Rule::Negative, [](auto a, int) { using std::sqrt; return sqrt(a); }},
    Row{"#", "the number d", Rule::None, "", Rule::None, [](auto a, int d) { return decltype(a)(double(d)); }, false},
    Row{"", "arc sine", Rule::BeyondOne, "asin arcsin", Rule::BeyondOne, [](auto a, int) { using std::asin; return asin(a); }},
    Row{"", "arc cosine", Rule::BeyondOne, "acos arccos", Rule::BeyondOne, [](auto a, int) { using std::acos; return acos(a); }},
    Row{"", "arc tangent", Rule::None, "atan arctan", Rule::None, [](auto a, int) { using std::atan; return atan(a); }},
    Row{"", "hyperbolic sine", Rule::None, "sinh", Rule::None, [](auto a, int) { using std::sinh; return sinh(a); }},
    Row{"", "hyperbolic cosine", Rule::None, "cosh", Rule::None, [](auto a, int) { using std::cosh; return cosh(a); }},
    Row{"", "hyperbolic tangent", Rule::None, "tanh", Rule::None, [](auto a, int) { return exprops::tanh(a); }},
    Row{"", "inverse hyperbolic sine", Rule::None, "asinh arsinh arcsinh", Rule::None, [](auto a, int) { return exprops::asinh(a); }},
    Row{"", "inverse hyperbolic cosine", Rule::BelowOne, "acosh arcosh arccosh", Rule::BelowOne, [](auto a, int) { return exprops::acosh(a); }},
    Row{"", "inverse hyperbolic tangent", Rule::FromOne, "atanh artanh arctanh", Rule::FromOne, [](auto a, int) { return exprops::atanh(a); }},
    Row{"", "logarithm to base 10", Rule::NonPositive, "log10", Rule::NonPositive, [](auto a, int) { return exprops::log10(a); }},
    Row{"", "logarithm to base 2", Rule::NonPositive, "log2", Rule::NonPositive, [](auto a, int) { return exprops::log2(a); }},
};
// clang-format on

// The rows with their operations on doubles, as the programs use them.
template <std::size_t... K>
consteval auto onDoubles(std::index_sequence<K...>) {
  return std::array<Word, sizeof...(K)>{
      Word{std::get<K>(kRows).text, std::get<K>(kRows).meaning, std::get<K>(kRows).rule,
           std::get<K>(kRows).names, std::get<K>(kRows).usualRule, static_cast<double (*)(double, int)>(std::get<K>(kRows).op), std::get<K>(kRows).argument}...};
}
inline constexpr auto kWords = onDoubles(std::make_index_sequence<std::tuple_size_v<decltype(kRows)>>());
inline constexpr std::size_t kCount = kWords.size();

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
// The functions of the usual notation alone come after the words.
inline constexpr std::size_t kFirstUsualOnly = kDigit + 1;

// The row of the word that ends at position i of fn, or -1 when none does.
inline int find(const char* fn, int i) {
  for (std::size_t k = 0; k < kCount; ++k)
    if (kWords[k].endsAt(fn, i)) return int(k);
  return -1;
}

// The usual notation's names besides the words': the variable and the constants.
inline constexpr std::string_view kVariableName = "x", kPiName = "pi", kEName = "e";

// Calls visit(name) for each of the blank-separated names in `names`.
template <class Visit>
constexpr void forEachName(std::string_view names, Visit visit) {
  while (!names.empty()) {
    const std::size_t blank = names.find(' ');
    visit(names.substr(0, blank));
    if (blank == std::string_view::npos) return;
    names.remove_prefix(blank + 1);
  }
}

// The row of the word with the usual name `name`, or -1 when no word has it.
constexpr int rowNamed(std::string_view name) {
  for (std::size_t k = 0; k < kCount; ++k) {
    bool found = false;
    forEachName(kWords[k].names, [&](std::string_view n) { found = found || n == name; });
    if (found) return int(k);
  }
  return -1;
}

// Word `row`'s operation on a of any number type that has the standard functions; d is the
// word's digit (0 where it has none). On doubles it is kWords[row].op.
template <class T, std::size_t... K>
T applyAny(std::size_t row, const T& a, int d, std::index_sequence<K...>) {
  T r{};
  static_cast<void>(((row == K && (r = T(std::get<K>(kRows).op(a, d)), true)) || ...));
  return r;
}
template <class T>
T apply(std::size_t row, const T& a, int d) {
  return applyAny(row, a, d, std::make_index_sequence<kCount>());
}

// ---- What the table must keep, checked as it compiles ----

// Could words a and b end at the same position of a text? They could when, read from their
// ends, every pair of characters over the shorter length could be the same character ('#'
// standing for any digit): then the shorter word ends the longer one, and at that position
// the walk would take whichever row comes first.
consteval bool couldEndTogether(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) return false;  // a function of the usual notation alone ends nowhere
  auto same = [](char p, char q) { return p == q || (p == '#' && isDigit(q)) || (q == '#' && isDigit(p)); };
  for (std::size_t k = 1; k <= a.size() && k <= b.size(); ++k)
    if (!same(a[a.size() - k], b[b.size() - k])) return false;
  return true;
}

consteval bool printable(std::string_view s) {
  for (char c : s)
    if (c <= ' ' || c > '~') return false;
  return true;
}

// Each rule says what goes wrong without it. A broken rule stops the build at the throw
// that names it.
consteval bool tableIsSound() {
  bool usualOnly = false;
  for (const Word& w : kWords) {
    if (w.meaning.empty()) throw "a word needs a meaning for the help";
    if (w.text.empty()) {
      // A function of the usual notation alone: no walk finds it (Word::endsAt), so every
      // text of the function language keeps the meaning it has without the row.
      usualOnly = true;
      if (w.names.empty()) throw "a row without a text needs a usual name";
      if (!w.argument) throw "a function of the usual notation takes an argument";
      if (w.rule != w.usualRule) throw "a row without a text has its usual rule as its rule";
    } else {
      if (usualOnly) throw "the functions of the usual notation alone come after every word";
      // A word is typed as part of one whitespace-free word, and listed in the help.
      if (!printable(w.text)) throw "a word's text must be printable characters, no blank";
      // The text is cut into terms at every separator before any word is read.
      for (char c : w.text)
        if (isSeparator(c)) throw "a word's text must not hold + - * / or {";
      if (w.text.find('#') != w.text.rfind('#')) throw "a word holds one digit at most";
      // The nested domain check finds a term's outermost word by the "(" that ends it, and
      // cuts the term into pieces at every "(".
      const std::size_t open = w.text.find('(');
      if (w.argument && open != w.text.size() - 1) throw "a word that takes an argument ends in its only \"(\"";
      if (!w.argument && open != std::string_view::npos) throw "a word without argument holds no \"(\"";
    }
    // The usual notation reads a name as a run of small letters, with the digits that follow
    // them where the two make a name (log10), and then its "(".
    if (!w.argument && !w.names.empty()) throw "a word without argument has no usual name";
    if (w.names.empty() && w.usualRule != Rule::None && w.digitPosition() < 0)
      throw "a word the usual notation never writes has no usual rule";
    forEachName(w.names, [](std::string_view n) {
      if (n.empty()) throw "usual names are separated by one blank";
      bool digits = false;
      for (char c : n) {
        if (isDigit(c)) digits = true;
        else if (c < 'a' || c > 'z' || digits) throw "a usual name is small letters, then digits perhaps";
      }
      if (isDigit(n[0])) throw "a usual name begins with a letter";
      if (n == kVariableName || n == kPiName || n == kEName) throw "a usual name must not be x, pi or e";
    });
  }
  // Each name belongs to one word.
  for (std::size_t k = 0; k < kCount; ++k)
    forEachName(kWords[k].names, [&](std::string_view n) {
      if (rowNamed(n) != int(k)) throw "two words have the same usual name";
    });
  return true;
}
static_assert(tableIsSound());

// No word's text ends another's. A failure names the two rows, A and B, counted from 0.
template <std::size_t A, std::size_t B>
consteval bool endsNeither() {
  static_assert(A >= B || !couldEndTogether(kWords[A].text, kWords[B].text),
                "the texts of rows A and B end alike: the walk could not tell the two words apart");
  return true;
}
template <std::size_t A, std::size_t... B>
consteval bool endsNoOther(std::index_sequence<B...>) {
  return (endsNeither<A, B>() && ...);
}
template <std::size_t... A>
consteval bool noWordEndsAnother(std::index_sequence<A...> rows) {
  return (endsNoOther<A>(rows) && ...);
}
static_assert(noWordEndsAnother(std::make_index_sequence<kCount>()));

}  // namespace words
