// A function in the usual notation: x, numbers, pi and e, + - * / ^, brackets, products
// written without "*" (2x, 3sin(x), x(x+1)), and the words of the word table by their usual
// names (words.h). It is read once into a list of operations, each on values made before it,
// so that it can be evaluated over any number type T as reading::Reading is: the words and
// operators apply through reading::Arithmetic<T>, over double with the module's own
// arithmetic, so that a function written both ways with the same operations in the same
// order gives the same bits. The compiled form (compiled.h) takes it for evaluation at many
// points.
//
// The operations, as the text reads:
//   ^ binds tightest and to the right (2^3^2 is 2^9); its exponent may carry a sign, and a
//     sign before a power applies to the power (-x^2 is -(x^2));
//   a product written without "*" is a product like any other: 2x^2 is 2 * x^2, 1/2x is
//     (1/2) * x; it is read where a name or "(" follows a complete operand;
//   a minus sign alone is 0 - a, as a leading "-" is in the function language;
//   a whole power (the exponent a constant whole number) is the word language's
//     exponentiation: x^3 as ^3(, x^-3 as ^_3(, x^1 as x, x^0 as 1, and from 10 on the same
//     rows with std::pow's value (exprops::power); e^a is exp(a); any other power is
//     std::pow, written '^' among the operators;
//   the signs U+2212 (minus), U+00D7 (times) and U+00B7 (middle dot) are -, * and *.
// The domain: every word's argument passes the word's usual rule (words.h), no divisor is 0,
// and a power that is not whole passes exprops::powerRejects; every operation of the text
// counts, also those whose value takes no part in the function's (a whole power's exponent,
// x^(ln(x)^0)).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "expression/reading.h"
#include "expression/words.h"

namespace standard {

// One operation; its operands are earlier operations, by index.
struct Node {
  enum Kind : unsigned char { X, Constant, Word, Join } kind = X;
  double c = 0;         // Constant: the value
  std::size_t row = 0;  // Word: the row of the word table
  int digit = 0;        // Word: the word's digit (a power's exponent), 0 where it has none
  char op = 0;          // Join: + - * / or ^ (a power that is not whole)
  int a = -1, b = -1;   // operands: Word a; Join a and b
  bool varies = false;  // depends on x
  char named = 0;       // Constant: 'p' for pi, 'e' for e, whose exact value a number type
                        // may hold (reading::Arithmetic<T>::named); c is the double nearest it
};

// Why a text cannot be read: where (1 for the first character, counting characters as typed,
// a UTF-8 sequence as one; one past the last when the text ended too soon; 0 for the text as
// a whole) and what was expected there, or why what stands there cannot be read.
struct Error {
  int column = 0;
  std::string expected;  // "\")\" expected"
  // "Cannot read the function at column 7: \")\" expected."; `what` names the text.
  std::string message(std::string_view what = "the function") const;
};

class Formula {
 public:
  // The operations in the order they are evaluated. Each operation of the text is one, also
  // where its value takes no part in the function's (the exponent of a whole power), so that
  // its domain is the function's.
  const std::vector<Node>& nodes() const { return nodes_; }
  // The node whose value is the function's.
  int root() const { return root_; }

  // The value at x, over any number type, with every word applied shown to seen.word(row,
  // digit, argument) and every divisor of a "/" to seen.divisor(value), in a fixed order;
  // and to an observer that has seen.power(base, exponent), every power that is not whole.
  template <class T, class Observer = reading::NoObserver>
  T operator()(const T& x, Observer&& seen = Observer{}) const {
    std::vector<T> v;
    v.reserve(nodes_.size());
    for (const Node& n : nodes_) {
      switch (n.kind) {
        case Node::X:
          v.push_back(x);
          break;
        case Node::Constant:
          if constexpr (requires { reading::Arithmetic<T>::named(n.named); })
            v.push_back(n.named ? reading::Arithmetic<T>::named(n.named) : T(n.c));
          else
            v.push_back(T(n.c));
          break;
        case Node::Word: {
          const T& a = v[std::size_t(n.a)];
          seen.word(n.row, n.digit, a);
          v.push_back(reading::Arithmetic<T>::word(n.row, a, n.digit));
          break;
        }
        case Node::Join: {
          const T& a = v[std::size_t(n.a)];
          const T& b = v[std::size_t(n.b)];
          if (n.op == '/') seen.divisor(b);
          // A power that is not whole breaks where its base meets 0: shown to an observer
          // that looks for it.
          if constexpr (requires { seen.power(a, b); })
            if (n.op == '^') seen.power(a, b);
          v.push_back(reading::Arithmetic<T>::join(n.op, a, b));
          break;
        }
      }
    }
    for (int k : unused_)
      if (reading::Undefined<T>::test(v[std::size_t(k)])) return v[std::size_t(k)];
    return v[std::size_t(root_)];
  }

  // What one evaluation costs, in the units of reading::Reading::cost: three, and a unit for
  // each word and operator, three for a trigonometric word or a power that is not whole.
  long cost() const;

 private:
  friend class Parser;
  std::vector<Node> nodes_;
  int root_ = 0;
  std::vector<int> unused_;  // the nodes the function's value does not depend on
};

// Reads a text in the usual notation. Blanks are allowed anywhere. Brackets may nest 200 deep
// (a function of the programs' 99 characters, 49 at most); the reading takes time linear in
// the length of the text.
std::variant<Formula, Error> parse(std::string_view text);

// Reads a constant of the usual notation, an answer such as pi/2, 2sqrt(2) or 1e-3: its
// value, or why it has none. A text that holds x, or an operation outside the domain (a
// division by 0, ln(0)), is refused at the column of what fails; a value that is not a finite
// double (e^1000) is refused as a whole (column 0).
std::variant<double, Error> parseConstant(std::string_view text);

}  // namespace standard
