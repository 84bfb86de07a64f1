// The usual notation: what each text means (its operations written out as a tree), the texts
// it cannot read with the column and what was expected, and its domain.
#include "expression/standard.h"

#include <gtest/gtest.h>

#include <boost/multiprecision/cpp_bin_float.hpp>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "expression/compiled.h"
#include "expression/expression.h"
#include "expression/function.h"
#include "expression/words.h"
#include "tests/support/bits.h"

namespace {

// The operations of a formula, written out: a number in full, x, a word by its first usual
// name (a power as ^d), an operator as (op a b).
std::string shown(const standard::Formula& f, int k) {
  // The index k must be a valid position in f.nodes(). Children are held as indexes too, and n.a
  // and n.b go straight back into this function. The recursion goes as deep as the tree, so the
  // very long texts further down are checked by their value instead.
  const standard::Node& n = f.nodes()[std::size_t(k)];
  switch (n.kind) {
    case standard::Node::X:
      return "x";
    case standard::Node::Constant: {
      // Seventeen significant digits tell any two doubles apart, so a constant read one bit off
      // shows in the comparison. The longest such output, like -1.2345678901234567e-308, takes 24
      // characters and the closing zero, which 32 bytes hold.
      char s[32];
      std::snprintf(s, sizeof s, "%.17g", n.c);
      return s;
    }
    case standard::Node::Word: {
      std::string s;
      // The two power rows stand for a whole family of words, so the row alone does not say which
      // power is meant. The exponent comes from n.digit, which can be more than one digit: x^12 is
      // shown as ^12(x) and x^-12 as ^_12(x).
      if (n.row == words::kPower)
        s.append("^").append(std::to_string(n.digit));
      else if (n.row == words::kNegativePower)
        s.append("^_").append(std::to_string(n.digit));
      else
        s.append(words::kWords[n.row].names.substr(0, words::kWords[n.row].names.find(' ')));
      return s.append("(").append(shown(f, n.a)).append(")");
    }
    // An operator node has both children. A power stays such a node when its exponent is not a
    // whole constant that became a word, as in (^ x 0.5) and (^ x x).
    case standard::Node::Join:
      return std::string("(")
          .append(1, n.op)
          .append(" ")
          .append(shown(f, n.a))
          .append(" ")
          .append(shown(f, n.b))
          .append(")");
  }
  // Every case above returns, so this is reached only by a kind the switch does not list. No
  // expected text holds a "?", so such a node makes the comparison fail.
  return "?";
}

// Turns either outcome of the parser into one string, so that a table row can expect a tree or a
// refusal in the same way. The "error: " in front keeps a message from being taken for a tree.
std::string meaning(const char* text) {
  auto parsed = standard::parse(text);
  if (auto* e = std::get_if<standard::Error>(&parsed)) return "error: " + e->message();
  // This refers into parsed, which therefore has to stay alive until shown has finished.
  const standard::Formula& f = std::get<standard::Formula>(parsed);
  return shown(f, f.root());
}

// A text and the tree expected for it, with the operator first: (- (- 1 2) 3) for 1-2-3 shows that
// the left difference is taken before the right one.
struct Meaning {
  const char* text;
  const char* want;
};

// The trees fix the binding order. A sign binds looser than a power but tighter than a product:
// -x^2 is (- 0 ^2(x)), while -x*2 is (* (- 0 x) 2). A product without "*" ranks with the written
// ones and groups from the left, so 1/2x is (1/2)*x and not 1/(2x).
TEST(StandardNotation, ReadsEachTextAsMeant) {
  // Powers group from the right, and a whole constant exponent is worked out while reading: 2^3^2
  // is 2^(3^2), hence ^9(2). An exponent of 1 leaves the base alone and 0 leaves the number 1.
  // 1e10 is whole too but stays an operator node. A bare e before ^ becomes exp, whereas (e)^x
  // keeps the number.
  const Meaning cases[] = {
      // operands
      {"x", "x"},
      {"2", "2"},
      {"0.5", "0.5"},
      {".5", "0.5"},
      {"5.", "5"},
      {"1e-3", "0.001"},
      {"2.5E2", "250"},
      {"pi", "3.1415926535897931"},
      {"e", "2.7182818284590451"},
      {"(x)", "x"},
      {"((x))", "x"},
      // precedence and associativity
      {"1+2*3", "(+ 1 (* 2 3))"},
      {"(1+2)*3", "(* (+ 1 2) 3)"},
      {"1-2-3", "(- (- 1 2) 3)"},
      {"1-2+3", "(+ (- 1 2) 3)"},
      {"8/4/2", "(/ (/ 8 4) 2)"},
      {"8/4*2", "(* (/ 8 4) 2)"},
      {"x^2 - 4*x + 4", "(+ (- ^2(x) (* 4 x)) 4)"},
      {"2^3^2", "^9(2)"},
      {"x^2^x", "(^ x (^ 2 x))"},
      // a sign
      {"-x", "(- 0 x)"},
      {"-x^2", "(- 0 ^2(x))"},
      {"-2^2", "(- 0 ^2(2))"},
      {"--x", "(- 0 (- 0 x))"},
      {"+x", "x"},
      {"x*-2", "(* x (- 0 2))"},
      {"1 - -x", "(- 1 (- 0 x))"},
      {"-x*2", "(* (- 0 x) 2)"},
      // powers
      {"x^0", "1"},
      {"x^1", "x"},
      {"x^3", "^3(x)"},
      {"x^12", "^12(x)"},
      {"x^1000000", "^1000000(x)"},
      {"x^-3", "^_3(x)"},
      {"x^-12", "^_12(x)"},
      {"1/x^3", "(/ 1 ^3(x))"},
      {"x^-1", "^_1(x)"},
      {"x^(1+1)", "^2(x)"},
      {"x^(-2)", "^_2(x)"},
      {"2^-3^2", "^_9(2)"},
      {"x^-x^2", "(^ x (- 0 ^2(x)))"},
      {"x^+2", "^2(x)"},
      {"x^--2", "^2(x)"},
      {"e^e^x", "exp(exp(x))"},
      {"x^x^x", "(^ x (^ x x))"},
      {"x^(ln(x)^0)", "x"},
      {"x^0.5", "(^ x 0.5)"},
      {"x^(1/3)", "(^ x (/ 1 3))"},
      {"x^x", "(^ x x)"},
      {"2^x", "(^ 2 x)"},
      {"x^1e10", "(^ x 10000000000)"},
      {"sin(x)^2", "^2(sin(x))"},
      {"e^x", "exp(x)"},
      {"e^(2x)", "exp((* 2 x))"},
      {"e^-x", "exp((- 0 x))"},
      {"(e)^x", "(^ 2.7182818284590451 x)"},
      // products without "*"
      {"2x", "(* 2 x)"},
      {"3sin(x)", "(* 3 sin(x))"},
      {"2(x+1)", "(* 2 (+ x 1))"},
      {"x(x+1)", "(* x (+ x 1))"},
      {"(x-1)(x+1)", "(* (- x 1) (+ x 1))"},
      {"2x^2", "(* 2 ^2(x))"},
      {"1/2x", "(* (/ 1 2) x)"},
      {"2 pi x", "(* (* 2 3.1415926535897931) x)"},
      {"2e", "(* 2 2.7182818284590451)"},
      {"2e-x", "(- (* 2 2.7182818284590451) x)"},
      {"2e^x", "(* 2 exp(x))"},
      {"sin(x)cos(x)", "(* sin(x) cos(x))"},
      {"-2x", "(* (- 0 2) x)"},
      // the words by their usual names
      {"sin(cos(x))", "sin(cos(x))"},
      {"tan(x)+csc(x)+sec(x)+cot(x)", "(+ (+ (+ tan(x) csc(x)) sec(x)) cot(x))"},
      {"ln(x)", "log(x)"},
      {"log(x)", "log(x)"},
      {"exp(x)", "exp(x)"},
      {"sqrt(x)", "sqrt(x)"},
      {"abs(x)", "abs(x)"},
      {"asin(x) + arcsin(x)", "(+ asin(x) asin(x))"},
      {"acos(x)*arccos(x)", "(* acos(x) acos(x))"},
      {"atan(x) - arctan(x)", "(- atan(x) atan(x))"},
      {"sinh(cosh(tanh(x)))", "sinh(cosh(tanh(x)))"},
      {"asinh(x)+arsinh(x)+arcsinh(x)", "(+ (+ asinh(x) asinh(x)) asinh(x))"},
      {"acosh(x)+arcosh(x)+arccosh(x)", "(+ (+ acosh(x) acosh(x)) acosh(x))"},
      {"atanh(x)+artanh(x)+arctanh(x)", "(+ (+ atanh(x) atanh(x)) atanh(x))"},
      {"log10(x) + log2(x)", "(+ log10(x) log2(x))"},
      {"2log10(x)", "(* 2 log10(x))"},
      // the signs pasted from elsewhere: minus, times, middle dot
      {"2\u2212" "3x", "(- 2 (* 3 x))"},
      {"2\u00d7x", "(* 2 x)"},
      {"2\u00b7x \u2212 \u2212x", "(- (* 2 x) (- 0 x))"},
      // blanks
      {" 2 * x ^ 2 ", "(* 2 ^2(x))"},
      {"\tsin ( x )\t", "sin(x)"},
      {"2 x", "(* 2 x)"},
  };
  // The left side is a std::string, so the texts are compared and not the pointers. An "e" after a
  // digit begins an exponent only if a number can follow: 1e-3 is 0.001, but 2e-x is 2*e - x.
  for (const Meaning& c : cases) EXPECT_EQ(meaning(c.text), c.want) << c.text;
}

// Columns start at 1 and count characters, not bytes, with leading blanks included. In the row
// with U+2212, x, a blank and U+00F7, the division sign is at column 4, although it is the sixth
// byte because U+2212 takes three.
TEST(StandardNotation, RefusesWithTheColumnAndWhatWasExpected) {
  // Expected wherever an operand should begin: at the start, after an operator and after an
  // opening bracket.
  const std::string operand = "a number, x, pi, e, a function or \"(\" expected.";
  // Expected once an operand is complete and what follows can neither continue the expression nor
  // be multiplied with it, as in "2 3", where two numbers side by side make no product.
  const std::string more = "an operator or the end of the function expected.";
  // Left open at the end, because each row adds the offending name in quotes and, for some names,
  // a hint after it.
  const std::string name = "x, pi, e or the name of a function expected, not ";
  // Has no full stop of its own, since some rows end here and others go on with a colon and
  // advice.
  const std::string foreign = " is not part of the notation";
  // One bracket more than the limit of 200. The refusal names column 201, the first bracket too
  // many, and not the x or the end of the text.
  const std::string deep = std::string(201, '(') + "x" + std::string(201, ')');
  // Both members are std::string, not const char*, because many rows are put together at run time
  // from the phrases above.
  const struct {
    std::string text;
    std::string want;
  } cases[] = {
      {"sin(2x", "Cannot read the function at column 7: \")\" expected."},
      {"   sin(2x", "Cannot read the function at column 10: \")\" expected."},
      {"(x+1", "Cannot read the function at column 5: \")\" expected."},
      {"", "Cannot read the function at column 1: " + operand},
      {"x+", "Cannot read the function at column 3: " + operand},
      {"x^", "Cannot read the function at column 3: " + operand},
      {"()", "Cannot read the function at column 2: " + operand},
      {"2**x", "Cannot read the function at column 3: a power is written with ^: x^2, not x**2."},
      {".", "Cannot read the function at column 1: " + operand},
      {"x)", "Cannot read the function at column 2: " + more},
      {"2 3", "Cannot read the function at column 3: " + more},
      {"sin(x))", "Cannot read the function at column 7: " + more},
      {"sin x", "Cannot read the function at column 5: \"(\" expected after sin: write sin(x)."},
      {"sin", "Cannot read the function at column 4: \"(\" expected after sin."},
      {"y", "Cannot read the function at column 1: " + name + "\"y\"."},
      {"2 xsin(x)", "Cannot read the function at column 3: " + name + "\"xsin\"."},
      {"Sin(x)", "Cannot read the function at column 1: " + name + "\"Sin\": names are written in small letters: sin."},
      {"sr(x)", "Cannot read the function at column 1: " + name + "\"sr\"."},
      {"1e999x", "Cannot read the function at column 1: a number within the range of a double expected."},
      // numbers that are no numbers
      {"3e-.5", "Cannot read the function at column 4: the exponent of a number is a whole number: 3e-5, not 3e-.5."},
      {"3e.5", "Cannot read the function at column 3: the exponent of a number is a whole number: 3e-5, not 3e-.5."},
      {"3e5.5", "Cannot read the function at column 4: the exponent of a number is a whole number: 3e-5, not 3e-5.5."},
      {"1.2.3", "Cannot read the function at column 4: a number holds one decimal point at most."},
      {"0,5x", "Cannot read the function at column 2: \",\"" + foreign + ": a decimal fraction is written with a point, 0.5."},
      // characters outside the notation, shown, with their code points where not ASCII
      {"x$", "Cannot read the function at column 2: \"$\"" + foreign + "."},
      {"2\u20133x", "Cannot read the function at column 2: \"\u2013\" (U+2013)" + foreign + ": type - for a minus sign."},
      {"\u2212x \u00f7 2", "Cannot read the function at column 4: \"\u00f7\" (U+00F7)" + foreign + ": type / for a division."},
      {"2\u00a0x", "Cannot read the function at column 2: U+00A0, a no-break space (it shows nothing)," + foreign +
                        ": type a plain blank."},
      {"x\u00b2", "Cannot read the function at column 2: \"\u00b2\" (U+00B2)" + foreign + ": write the power as ^2, x^2."},
      {"2\u03c0x", "Cannot read the function at column 2: \"\u03c0\" (U+03C0)" + foreign + ": write pi."},
      {"x\x07", "Cannot read the function at column 2: the control character U+0007" + foreign + "."},
      {"x+\xff", "Cannot read the function at column 3: the byte 0xFF, which begins no UTF-8 character," + foreign + "."},
      {"[x]", "Cannot read the function at column 1: \"[\"" + foreign + ": brackets are ( and )."},
      {"y = x^2", "Cannot read the function at column 1: " + name + "\"y\": type the function alone: x^2, not y = x^2."},
      // the likely text, where one is plain
      {"sin^2(x)", "Cannot read the function at column 4: \"(\" expected after sin: for a power of sin(x) write sin(x)^2."},
      {"1 + cos^3 (2x)", "Cannot read the function at column 8: \"(\" expected after cos: for a power of cos(2x) write "
                         "cos(2x)^3."},
      {"tan^-1(x/2)", "Cannot read the function at column 4: \"(\" expected after tan: for the inverse function write "
                      "atan(x/2), for 1/tan(x/2) write tan(x/2)^-1."},
      {"log_10(x)", "Cannot read the function at column 4: \"_\"" + foreign +
                        ": for the logarithm to base 10 write log10(x), to base 2 log2(x)."},
      {"lg(x)", "Cannot read the function at column 1: " + name + "\"lg\": write log10."},
      {"lnx", "Cannot read the function at column 1: " + name + "\"lnx\": write ln(x)."},
      {"log10 x", "Cannot read the function at column 7: \"(\" expected after log10: write log10(x)."},
      {"3sin2x", "Cannot read the function at column 5: \"(\" expected after sin: write sin(2x)."},
      {"log 10(x)", "Cannot read the function at column 5: \"(\" expected after log: for the logarithm to base 10 "
                    "write log10(x)."},
      {"sin 2(x)", "Cannot read the function at column 5: \"(\" expected after sin."},
      // nesting
      {deep, "Cannot read the function at column 201: brackets nested more than 200 deep."},
  };
  for (const auto& c : cases) EXPECT_EQ(meaning(c.text.c_str()), "error: " + c.want) << c.text;
  // 200 deep is read.
  EXPECT_EQ(meaning((std::string(200, '(') + "x" + std::string(200, ')')).c_str()), "x");
}

// Constants, as the dialogues read the numbers they ask for: the same operations as in a
// function, refused where the text holds x or an operation outside the domain (at its
// column), or where the value is no finite double.
TEST(StandardNotation, ReadsConstantsAndRefusesWhatHasNoValue) {
  // The results are compared for equality with no tolerance, so the wanted values are written with
  // enough digits to name one double. The last row shows that a number too small for full
  // precision, 1e-320, is still accepted, whereas a number beyond the largest double is refused.
  const struct {
    const char* text;
    double want;
  } values[] = {
      {"pi", 3.141592653589793},  {"-pi/2", -1.5707963267948966}, {"1/2", 0.5},
      {"2pi", 6.283185307179586}, {"sqrt(2)", 1.4142135623730951}, {"e^2", 7.38905609893065},
      {"1e-3", 0.001},            {" 3 ", 3},                      {"2(1+1)^3", 16},
      {"asin(1)", 1.5707963267948966}, {"log10(1000)", 3},         {"\u22125", -5},
      {"1e-320", 1e-320},
  };
  for (const auto& c : values) {
    const auto v = standard::parseConstant(c.text);
    // The assertion has to come before std::get<double>, which throws if an error is held. The
    // message on the right is put together only when the assertion has failed, and then the
    // variant does hold an Error.
    ASSERT_TRUE(std::holds_alternative<double>(v)) << c.text << ": " << std::get<standard::Error>(v).message();
    EXPECT_EQ(std::get<double>(v), c.want) << c.text;
  }
  // The column points at the operation without a value, not at its operand: in (-8)^(1/3) that is
  // the ^ at column 5, in 2 + sqrt(-1) the s at column 5. A function is named as it was typed,
  // arcsin and not asin. e^1000 has no column, because no operation leaves its domain and only the
  // result is too large.
  const struct {
    const char* text;
    const char* want;
  } refused[] = {
      {"x", "Cannot read the point at column 1: a number expected, not the variable x."},
      {"2 + 3x", "Cannot read the point at column 6: a number expected, not the variable x."},
      {"1/2 3", "Cannot read the point at column 5: an operator or the end of the line expected."},
      {"0,5", "Cannot read the point at column 2: \",\" is not part of the notation: a decimal fraction is written with "
              "a point, 0.5."},
      {"1/0", "Cannot read the point at column 2: a division by 0."},
      {"1/(1-1)", "Cannot read the point at column 2: a division by 0."},
      {"ln(0)", "Cannot read the point at column 1: ln of 0 has no value."},
      {"2 + sqrt(-1)", "Cannot read the point at column 5: sqrt of -1 has no value."},
      {"arcsin(2)", "Cannot read the point at column 1: arcsin of 2 has no value."},
      {"0^-2", "Cannot read the point at column 2: 0 to a negative power has no value."},
      {"(-8)^(1/3)", "Cannot read the point at column 5: a negative number to a power that is not whole has no value."},
      // inside a whole power too, whose value takes no part
      {"2^(ln(0)^0)", "Cannot read the point at column 4: ln of 0 has no value."},
      {"e^1000", "Cannot read the point: its value, inf, is no finite number."},
      {"", "Cannot read the point at column 1: a number, pi, e, a function or \"(\" expected."},
  };
  for (const auto& c : refused) {
    const auto v = standard::parseConstant(c.text);
    ASSERT_TRUE(std::holds_alternative<standard::Error>(v)) << c.text;
    // The argument replaces "the function" in the message. The rest of the wording differs for
    // constants as well: x is not offered among the operands, and the text ends with "the end of
    // the line".
    EXPECT_EQ(std::get<standard::Error>(v).message("the point"), c.want) << c.text;
  }
}

// As a library the reader takes any text: nesting is refused with a message before the stack
// could run out, and the rest (signs, powers, terms) is read in loops.
TEST(StandardNotation, ReadsLongAndDeepTextsWithoutRunningOutOfStack) {
  // An even number, which the row of signs below relies on: each pair of signs cancels, while an
  // odd count would turn 3 into -3.
  const std::size_t n = 100000;
  std::string brackets = std::string(n, '(') + "x" + std::string(n, ')');
  EXPECT_EQ(meaning(brackets.c_str()), "error: Cannot read the function at column 201: brackets nested more than 200 deep.");
  std::string powers = "x";
  // Powers group from the right, so this makes a chain 100000 operators deep. At x = 1 each step
  // is 1^1, so the value is 1 whatever the depth.
  for (std::size_t k = 0; k < n; ++k) powers += "^x";
  // Each sign stands for a subtraction from 0, so this too nests 100000 operations, though the
  // text has no brackets that the limit would count.
  std::string signs = std::string(n, '-') + "x";
  std::string terms = "x^2";
  // Makes n + 1 terms in all. At x = 3 each is 9 and the sum is 900009. Whole numbers of this size
  // are exact in a double, so the comparison below needs no tolerance.
  for (std::size_t k = 0; k < n; ++k) terms += "+x^2";
  std::string error;
  // These texts go through Function::read and not through meaning, which would walk the deep tree
  // by recursion.
  const auto p = Function::read(powers, Syntax::standard, error);
  ASSERT_TRUE(p) << error;
  EXPECT_EQ(p->value(1), 1.0);
  const auto m = Function::read(signs, Syntax::standard, error);
  ASSERT_TRUE(m) << error;
  EXPECT_EQ(m->value(3), 3.0);  // an even number of signs
  const auto t = Function::read(terms, Syntax::standard, error);
  ASSERT_TRUE(t) << error;
  EXPECT_EQ(t->value(3), 9.0 * double(n + 1));
}

// The domain in the usual notation, asked by both forms, as the value and the blocks give it.
TEST(StandardNotation, DomainIsWhereNoWordNorDivisionFails) {
  // A NaN argument counts as inside the domain of log, so the row that uses it expects true.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A row has one verdict because both forms must agree in this notation, unlike the nested and
  // direct checks of the words. A part without a value counts even if it cannot change the result:
  // x^(ln(x)^0) reads as plain x, yet it is undefined at -1 because ln(-1) is.
  const struct {
    const char* text;
    double x;
    bool defined;
  } cases[] = {
      {"log(x)", 0.5, true},
      {"log(x)", 0, false},
      {"ln(x)", -2, false},
      {"sqrt(x)", 0, true},
      {"sqrt(x)", -0.01, false},
      {"1/x", 0, false},
      {"1/x", 1e-300, true},
      {"x^-2", 0, false},
      {"1/x^3", 1e-200, false},  // the divisor x^3 is 0 in doubles
      {"x^-3", 1e-200, true},    // no divisor: the words' ^_3(, whose argument is not 0
      {"x^-12", 0, false},
      {"x^-12", -1e-30, true},
      {"x^12", -2, true},
      // the domain of every operation, also inside a constant whole power
      {"x^(ln(x)^0)", -1, false},
      {"x^(ln(x)^0)", 2, true},
      {"x^1^0^-5", 1, false},
      {"x^((1/0)^0)", 3, false},
      {"x^(sqrt(x-4)*0)", 3, false},
      {"x^(sqrt(x-4)*0)", 5, true},
      {"x^2", 0, true},
      {"tan(x)", 1.57, true},
      {"tan(x)", 1.5707963267948966, true},
      {"sec(x)", 1.57, true},
      {"csc(x)", 0, false},
      {"csc(x)", 3.14, true},
      {"cot(x)", 0, false},
      {"cot(x)", 1.57, true},
      {"log(sin(x))", 4, false},
      {"sin(log(x))", -1, false},
      {"sqrt(x) + 1/(x-1)", 1, false},
      {"x^0.5", -1, false},
      {"x^0.5", 0, true},
      {"x^-0.5", 0, false},
      {"x^x", -2, true},
      {"x^x", -0.5, false},
      {"2^x", -0.5, true},
      {"(-2)^x", 3, true},
      {"(-2)^x", 0.5, false},
      {"(-8)^(1/3)", 0, false},
      {"log(x)", nan, true},
      {"2x+1", -5, true},
      {"1/(x-x)", 3, false},
      {"abs(x)/abs(x)", 0, false},
  };
  std::string error;
  for (const auto& c : cases) {
    const auto f = Function::read(c.text, Syntax::standard, error);
    ASSERT_TRUE(f) << c.text;
    EXPECT_EQ(f->validNested(c.x), c.defined) << c.text << " at " << c.x;
    EXPECT_EQ(f->validDirect(c.x), c.defined) << c.text << " at " << c.x;
    // Points beside the one in the table are compared with the single-point answers, which the two
    // checks above have tied to the table only at c.x itself.
    for (const double x : {c.x, c.x + 1, c.x - 0.25}) {  // the blocks give the answer at any place
      // The point sits in the middle of a block whose neighbours may have another verdict. For
      // log(x) at 0.5 the block is -0.5, 0.5, 1.5, so an answer written to the wrong place or
      // spread over the block would show.
      const double xs[3] = {x - 1, x, x + 1};
      std::uint8_t ok[3];
      double v[3];
      f->compiled().validNestedMany(xs, ok, 3);
      EXPECT_EQ(bool(ok[1]), f->validNested(x)) << c.text << " at " << x;
      f->compiled().validDirectMany(xs, ok, 3);
      EXPECT_EQ(bool(ok[1]), f->validDirect(x)) << c.text << " at " << x;
      // Fills the values and the verdicts in one pass, so both are compared again with what the
      // separate calls give.
      f->compiled().valuesAndValidNested(xs, v, ok, 3);
      EXPECT_EQ(bool(ok[1]), f->validNested(x)) << c.text << " at " << x;
      // Comparing bits also tells 0 from -0 and does not fail on equal NaNs, as a plain comparison
      // of doubles would.
      EXPECT_EQ(bits(v[1]), bits(f->value(x))) << c.text << " at " << x;
    }
  }
}

// The divisors of csc, cot, tan and sec are 0 at a double only where the domain rules of the
// word table say: sin a and tan a only at a = 0, cos a nowhere, even at the doubles nearest
// the multiples of pi/2, the points where they come nearest to 0.
TEST(StandardNotation, TrigonometricDivisorsVanishOnlyAtZero) {
  EXPECT_EQ(std::sin(0.0), 0.0);
  EXPECT_EQ(std::tan(0.0), 0.0);
  // The double nearest to pi/2, not pi/2 itself.
  const double halfPi = 1.5707963267948966;
  // Even k gives multiples of pi, where sin and tan come close to 0, and odd k gives the points
  // where cos does.
  for (int k = -100000; k <= 100000; ++k) {
    const double m = k * halfPi;
    // Visits three doubles: the one below m, m itself and the one above, since the rounded product
    // can lie beside the double nearest to the true multiple. The counter n is a double too,
    // because it shares the declaration with a.
    for (double a = std::nextafter(m, -INFINITY), n = 0; n < 3; a = std::nextafter(a, INFINITY), ++n) {
      // Happens at k = 0, where the middle one of the three is a zero, the one place where sin and
      // tan may vanish.
      if (a == 0) continue;
      EXPECT_NE(std::cos(a), 0.0) << a;
      EXPECT_NE(std::sin(a), 0.0) << a;
      EXPECT_NE(std::tan(a), 0.0) << a;
    }
  }
  // The double known to come nearest to a multiple of pi/2.
  const double hardest = std::ldexp(6381956970095103.0, 797);
  // The whole number is below 2^53 and ldexp only changes the exponent, so the argument is exact
  // and no rounding moves it away from the hard case.
  EXPECT_NE(std::cos(hardest), 0.0);
  EXPECT_NE(std::sin(hardest), 0.0);
}

}  // namespace

namespace {

// A function written both ways with the same operations in the same order: the same double
// at every point, from the compiled form (one point and blocks), from the formula read over
// double, and from the module reading the words.
TEST(StandardNotation, GivesTheSameBitsAsTheWordsForTheSameOperations) {
  // Each pair must do the same operations in the same order, since equal mathematics is not enough
  // for equal bits. 1/x^3 matches ^_3( because both take the cube first and then divide 1 by it,
  // and -x^2 matches -^2( because both subtract from 0.
  const struct {
    const char* standard;
    const char* words;
  } pairs[] = {
      {"sin(cos(x))", "sin(cos("},
      {"x^2 - 4*x + 4", "^2(-4*^1(+4"},
      {"1/x^3", "^_3("},
      {"x^-3", "^_3("},
      {"x", "^1("},
      {"x^0", "^0("},
      {"x^9", "^9("},
      {"2*x^3", "2*^3("},
      {"3*x + 2", "3*^1(+2"},
      {"6/x/2", "6/^1(/2"},
      {"log(sin(x))", "log(sin("},
      {"ln(x)", "log("},
      {"e^(x^2)", "e^(^2("},
      {"exp(x^2)", "e^(^2("},
      {"sqrt(abs(x))", "sr(mod("},
      {"tan(x) * sec(x) - csc(x) / cot(x)", "tan(*sec(-csc(/cot("},
      {"sin(x)^2 + cos(x)^2", "^2(sin(+^2(cos("},
      {"x^5 - 9*x^4 + 1/x^2", "^5(-9*^4(+^_2("},
      {"-x^2 + 1", "-^2(+1"},
      {"(sin(x))", "sin("},
      {"1 + 2*3", "1+2*3"},
      {"8/x", "8/^1("},
      {"x/x", "^1(/^1("},
  };
  // Both zeros, both infinities and NaN are here because the signs of zeros and the bits of NaN
  // are compared as well. The squares of 1e300 and 1e-300 leave the range of a double on either
  // side.
  std::vector<double> xs = {0.0,  -0.0,   1.0,   -1.0,   0.5,      3.0,       -3.0, 1.57,
                            1e-7, 1e-300, 1e300, -1e300, INFINITY, -INFINITY, NAN,  4.71};
  std::mt19937_64 rng(30);
  std::uniform_real_distribution<double> wide(-50, 50);
  // Brings the list to 2016 points. The seed is fixed, so a failure comes back on the next run
  // with the same library.
  for (int k = 0; k < 2000; ++k) xs.push_back(wide(rng));
  std::string error;
  for (const auto& p : pairs) {
    const auto s = Function::read(p.standard, Syntax::standard, error);
    const auto w = Function::read(p.words, Syntax::words, error);
    ASSERT_TRUE(s && w) << p.standard;
    // Has to have its full size beforehand, because values writes through the bare pointer.
    std::vector<double> many(xs.size());
    s->compiled().values(xs.data(), many.data(), xs.size());
    for (std::size_t k = 0; k < xs.size(); ++k) {
      // The module's own reading of the words is the reference that the other four results are
      // held to.
      const double x = xs[k], want = composite2(p.words, x);
      EXPECT_EQ(bits(s->value(x)), bits(want)) << p.standard << " at " << x;
      EXPECT_EQ(bits(many[k]), bits(want)) << p.standard << " at " << x;
      EXPECT_EQ(bits((*s)(x)), bits(want)) << p.standard << " at " << x;
      EXPECT_EQ(bits((*w)(x)), bits(want)) << p.words << " at " << x;
    }
  }
}

// What an observer sees of a formula: each word with its digit and argument, each divisor.
TEST(StandardNotation, ShowsWordsAndDivisorsToAnObserver) {
  // An observer offers word and divisor, which the evaluation calls as it meets them. This one
  // writes the calls down in order, so the test checks their sequence as well as their arguments.
  struct Seen {
    std::string log;
    // Writes the row's text, then the digit, then the argument cut to a whole number. A word that
    // has no digit reports 0, so sqrt at 5 gives "sr(0@5 ".
    void word(std::size_t row, int digit, double a) {
      log.append(words::kWords[row].text).append(std::to_string(digit)).append("@");
      log.append(std::to_string(int(a))).append(" ");
    }
    // Called for a written division: at x = 5 the divisor x-1 gives "/4 ". The power x^-2 is
    // reported as a word and not as a divisor.
    void divisor(double b) { log.append("/").append(std::to_string(int(b))).append(" "); }
  } seen;
  std::string error;
  const auto f = Function::read("sqrt(x) + 1/(x-1) + x^-2", Syntax::standard, error);
  ASSERT_TRUE(f);
  (*f)(5.0, seen);
  EXPECT_EQ(seen.log, "sr(0@5 /4 ^_#(2@5 ");
  EXPECT_GT(f->cost(), 3);
}

// Whole powers: from ^1 to ^9, either sign, the words' own bits; above, within an ulp of the
// true power (what std::pow gives), where products would lose more at each step (x^1000 at
// 1.001 was 165 ulps off). The true powers come from 100-digit arithmetic.
TEST(StandardNotation, WholePowersAreTheWordsToNineAndAsExactAsPowAbove) {
  std::string error;
  std::mt19937_64 rng(36);
  std::uniform_real_distribution<double> wide(-50, 50);
  std::vector<double> xs = {0.0, -0.0, 1.0, -1.0, 0.5, -3.0, 1e-7, 1e300, INFINITY, -INFINITY, NAN};
  for (int k = 0; k < 500; ++k) xs.push_back(wide(rng));
  for (int d = 1; d <= 9; ++d) {
    // Here up is the word for x^d and down the one for 1/x^d, for example ^3( and ^_3(.
    const std::string up = std::string("^") + std::to_string(d) + "(", down = std::string("^_") + std::to_string(d) + "(";
    const auto p = Function::read(std::string("x^") + std::to_string(d), Syntax::standard, error);
    const auto q = Function::read(std::string("x^-") + std::to_string(d), Syntax::standard, error);
    ASSERT_TRUE(p && q);
    for (double x : xs) {
      EXPECT_EQ(bits(p->value(x)), bits(composite2(up.c_str(), x))) << d << " at " << x;
      EXPECT_EQ(bits(q->value(x)), bits(composite2(down.c_str(), x))) << -d << " at " << x;
    }
  }
  using Exact = boost::multiprecision::cpp_bin_float_100;
  // Starts at 10 and -10, just past the last powers that are words, and goes up to a million,
  // where an error made at each multiplication would add up.
  for (const int n : {10, 11, 17, 100, 1000, 12345, 1000000, -10, -11, -999, -1000000}) {
    const auto f = Function::read(std::string("x^(") + std::to_string(n) + ")", Syntax::standard, error);
    ASSERT_TRUE(f) << error;
    std::vector<double> points = {1.001, -1.001, 2, 0.5};
    // The size of x is exp(u/|n|) with u between -50 and 50, so the power lies between about 2e-22
    // and 5e21 whatever n is. For n = 1000 this keeps |x| between about 0.951 and 1.051. The sign
    // changes from point to point.
    for (int k = 0; k < 200; ++k) points.push_back((k % 2 ? -1 : 1) * std::exp(wide(rng) / std::abs(n)));
    double worst = 0;
    for (double x : points) {
      const double got = f->value(x);
      const Exact want = boost::multiprecision::pow(Exact(x), n);
      const double nearest = static_cast<double>(want);
      // Such a result has no finite spacing to measure the error by, or has fallen to 0.
      if (!std::isfinite(nearest) || nearest == 0) continue;  // beyond the doubles (1.001^1000000)
      // The gap between the rounded true power and the next double of larger size.
      const double ulp = std::nextafter(std::fabs(nearest), INFINITY) - std::fabs(nearest);
      // The difference is taken in 100-digit arithmetic and turned into a double last. Subtracting
      // two doubles would already have lost the fraction of an ulp being measured.
      const double off = static_cast<double>(boost::multiprecision::abs(Exact(got) - want) / ulp);
      worst = std::max(worst, off);
    }
    EXPECT_LE(worst, 1.0) << "x^" << n << ": " << worst << " ulps off at worst";
  }
}

// A reader written apart from the module's: random texts of the notation, made from its
// grammar with the value and domain of each part computed as the text is made (the usual
// meaning, in the notation's own order of operations), against the formula read from the
// text, compiled, over doubles. Every text here reads, so this is about meaning; the
// refusals are the tables above.
struct Made {
  // Carries no outer brackets of its own accord, so whoever puts it into a larger text must add
  // them where the binding order asks for it.
  std::string text;
  std::vector<double> value;  // at each point
  std::vector<bool> defined;
};

// Makes random expressions from the top down: a sum of products, a product of factors, a factor
// from a sign, a power or an operand. Each step extends the text together with its value and
// verdict at every point, so the expected result does not come from reading the text. Only operand
// goes back to sum, with a smaller depth, and at depth 0 it picks plain numbers and x, which ends
// the nesting.
class Maker {
 public:
  explicit Maker(const std::vector<double>& xs) : xs_(xs) {}

  Made sum(int depth) {
    Made m = product(depth);
    // Adds up to two more products, from left to right as the notation groups them. Whether the
    // operator or the product is drawn first is up to the compiler, so the same seed may give
    // other texts elsewhere, while each text still fits its values.
    for (int k = int(rng_() % 3); k > 0; --k) m = join(m, rng_() % 2 ? '+' : '-', product(depth), " ");
    return m;
  }

 private:
  Made product(int depth) {
    Made m = factor(depth);
    // No blanks here, so the texts also hold an operator directly before a sign, such as 2*-x.
    for (int k = int(rng_() % 3); k > 0; --k) m = join(m, rng_() % 2 ? '*' : '/', factor(depth), "");
    return m;
  }
  // A sign, or a power, or an operand.
  Made factor(int depth) {
    // One factor in ten is a sign, three in ten are powers and the rest are bare operands.
    const unsigned pick = rng_() % 10;
    if (pick == 0) {
      Made a = factor(depth);
      Made z = constant(0, "");
      // A sign is computed as 0 - a, as the notation means it: at a = 0 this gives +0, where a
      // plain negation would give -0 and differ in its bits.
      Made r = join(z, '-', a, "");
      // Replaces the text that join made, "0-" and the operand, by the sign alone.
      r.text = std::string("-") + a.text;
      return r;
    }
    Made base = operand(depth);
    if (pick < 4) return power(base);
    return base;
  }
  Made power(Made base) {
    const unsigned pick = rng_() % 4;
    // Copies the base to get vectors of the right length. The loops below overwrite every entry.
    Made r = base;
    // The base is put in brackets even if it is just x, so a base that is itself written with
    // brackets or digits cannot run into the exponent.
    r.text = std::string("(") + base.text + ")^";
    if (pick == 0) {  // a whole exponent
      // Gives -12 to 12, so the powers on both sides of the change at 9 are met. The remainder
      // becomes an int before 12 is taken off, as an unsigned difference would wrap below 0.
      const int n = int(rng_() % 25) - 12;
      r.text += n < 0 ? std::string("(") + std::to_string(n) + ")" : std::to_string(n);
      for (std::size_t k = 0; k < xs_.size(); ++k) {
        const double a = base.value[k];
        double v;
        const int m = std::abs(n);
        // Follows the notation's own split: 0 gives 1 even for a NaN base, up to 9 the words'
        // multiplications are used, with 1 divided by the result for a negative exponent, and from
        // 10 on std::pow. Another method could differ in the last bit.
        if (m == 0) v = 1;
        else if (m <= 9) v = n > 0 ? exprops::power<double>(a, m) : 1.0 / exprops::power<double>(a, m);
        else v = std::pow(a, double(n));
        r.value[k] = v;
        // The test is on the base, not on its power, so a tiny base whose power falls to 0 stays
        // defined. An undefined base stays undefined even with the exponent 0.
        r.defined[k] = base.defined[k] && !(n < 0 && a == 0);
      }
      return r;
    }
    // All three are exact in binary and short in decimal, so the number read back from the text is
    // the very double used here.
    const double e = pick == 1 ? 0.5 : pick == 2 ? 1.5 : -0.25;
    char s[16];
    std::snprintf(s, sizeof s, "(%g)", e);
    r.text += s;
    for (std::size_t k = 0; k < xs_.size(); ++k) {
      const double a = base.value[k];
      r.value[k] = std::pow(a, e);
      // None of the exponents is whole, so a negative base has no value, and 0 has none under
      // -0.25. The comparisons are negated so that a NaN base passes.
      r.defined[k] = base.defined[k] && !(a < 0) && !(a == 0 && e < 0);
    }
    return r;
  }
  Made operand(int depth) {
    // At depth 0 the pick stays below 4, which leaves numbers and x. Above that, 4 is a bracketed
    // sum, and 5 and 6 are functions.
    const unsigned pick = rng_() % (depth > 0 ? 7 : 4);
    if (pick == 0) return constant(double(rng_() % 9 + 1), "");
    // Quarters from 0.25 to 2, which are exact in binary and are written in full by constant.
    if (pick == 1) return constant(0.25 * double(rng_() % 8 + 1), "");
    if (pick == 2 || pick == 3) {
      Made x{"x", xs_, std::vector<bool>(xs_.size(), true)};
      return x;
    }
    if (pick == 4) {
      Made inner = sum(depth - 1);
      // Without the brackets an inner 1+x would be torn apart by a product around it: 2*1+x is not
      // 2*(1+x).
      inner.text = std::string("(") + inner.text + ")";
      return inner;
    }
    // A function by one of its names.
    struct F {
      const char* name;
      double (*f)(double);
      // Tells whether the argument is inside the domain. The limits are written as negated
      // comparisons, so a NaN argument counts as inside, which is what the formula answers too.
      bool (*in)(double);
    };
    static const F kF[] = {
        {"sin", [](double a) { return std::sin(a); }, [](double) { return true; }},
        {"cos", [](double a) { return std::cos(a); }, [](double) { return true; }},
        {"exp", [](double a) { return std::exp(a); }, [](double) { return true; }},
        {"ln", [](double a) { return std::log(a); }, [](double a) { return !(a <= 0); }},
        {"sqrt", [](double a) { return std::sqrt(a); }, [](double a) { return !(a < 0); }},
        {"abs", [](double a) { return std::fabs(a); }, [](double) { return true; }},
        {"arcsin", [](double a) { return std::asin(a); }, [](double a) { return !(a < -1 || a > 1); }},
        {"acos", [](double a) { return std::acos(a); }, [](double a) { return !(a < -1 || a > 1); }},
        {"arctan", [](double a) { return std::atan(a); }, [](double) { return true; }},
        {"sinh", [](double a) { return std::sinh(a); }, [](double) { return true; }},
        {"cosh", [](double a) { return std::cosh(a); }, [](double) { return true; }},
        {"tanh", [](double a) { return std::tanh(a); }, [](double) { return true; }},
        {"arsinh", [](double a) { return std::asinh(a); }, [](double) { return true; }},
        {"acosh", [](double a) { return std::acosh(a); }, [](double a) { return !(a < 1); }},
        {"atanh", [](double a) { return std::atanh(a); }, [](double a) { return !(a <= -1 || a >= 1); }},
        {"log10", [](double a) { return std::log10(a); }, [](double a) { return !(a <= 0); }},
        {"log2", [](double a) { return std::log2(a); }, [](double a) { return !(a <= 0); }},
        {"csc", [](double a) { return 1.0 / std::sin(a); }, [](double a) { return a != 0; }},
    };
    const F& f = kF[rng_() % std::size(kF)];
    Made a = sum(depth - 1);
    Made r = a;
    r.text = std::string(f.name) + "(" + a.text + ")";
    for (std::size_t k = 0; k < xs_.size(); ++k) {
      r.value[k] = f.f(a.value[k]);
      // The outer rule looks at the computed inner value, and a fault further in is carried
      // outwards: sin(ln(x)) at -1 is undefined although sin takes everything.
      r.defined[k] = a.defined[k] && f.in(a.value[k]);
    }
    return r;
  }
  Made constant(double c, const char*) {
    char s[32];
    // %g keeps six significant digits, enough for the numbers made here: 0, 1 to 9 and the
    // quarters up to 2. A constant with more digits would be read back as another double than the
    // one stored.
    std::snprintf(s, sizeof s, "%g", c);
    return {s, std::vector<double>(xs_.size(), c), std::vector<bool>(xs_.size(), true)};
  }
  // Adds no brackets, so it may be called only where the text binds as the values are computed:
  // left to right, and with a right side that binds tighter than op.
  Made join(const Made& a, char op, const Made& b, const char* blank) {
    Made r{a.text + blank + op + blank + b.text, a.value, a.defined};
    for (std::size_t k = 0; k < xs_.size(); ++k) {
      const double u = a.value[k], v = b.value[k];
      r.value[k] = op == '+' ? exprops::add(u, v) : op == '-' ? u - v : op == '*' ? exprops::mul(u, v) : u / v;
      // Both zeros count as a division by 0, since -0 == 0, while a NaN divisor passes. The value
      // is computed in any case, because it is compared even where it is undefined.
      r.defined[k] = a.defined[k] && b.defined[k] && !(op == '/' && v == 0);
    }
    return r;
  }

  // A reference and not a copy: the caller's points must outlive the maker and keep their number,
  // as every Made has one entry for each of them.
  const std::vector<double>& xs_;
  std::mt19937_64 rng_{3636};
};

TEST(StandardNotation, AgreesWithAReaderWrittenApart) {
  const std::vector<double> xs = {0.0, -0.0, 1.0, -1.0, 0.5, -0.5, 2.0, 3.0, -7.5, 1e-3, 0.999, 40, -1e5, NAN};
  Maker maker(xs);
  std::string error;
  // With 3000 texts at 14 points there are 42000 verdicts, so each bound at the end asks for about
  // 7 percent of them.
  int defined = 0, undefined = 0;
  for (int t = 0; t < 3000; ++t) {
    const Made m = maker.sum(3);
    const auto f = Function::read(m.text, Syntax::standard, error);
    ASSERT_TRUE(f) << m.text << ": " << error;
    for (std::size_t k = 0; k < xs.size(); ++k) {
      // The values must agree in every bit even where the formula is undefined, so infinities, NaN
      // and the signs of zeros are covered too. The first difference ends the test, with the text
      // and the point in its message.
      ASSERT_EQ(bits(f->value(xs[k])), bits(m.value[k])) << m.text << " at " << xs[k];
      ASSERT_EQ(f->validNested(xs[k]), bool(m.defined[k])) << m.text << " at " << xs[k];
      (m.defined[k] ? defined : undefined) += 1;
    }
  }
  // The texts reach both verdicts often, or the comparison says little.
  EXPECT_GT(defined, 3000);
  EXPECT_GT(undefined, 3000);
}

}  // namespace
