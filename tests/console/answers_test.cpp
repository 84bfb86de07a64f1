#include "console/answers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <sstream>
#include <string>

namespace {

struct TextCase {
  std::string input;
  bool ok;
  std::string text;     // the text read, when ok
  std::string output;   // what is written
  std::string outside;  // what the note names, if the text has characters outside the language
  std::string after;    // the next word left to read
  Syntax syntax = Syntax::words;
};

// The function language takes one word; the usual notation the rest of the line, blanks and
// all, and refuses what it cannot read with the column and what was expected. The answers
// after the function are read as before.
TEST(ConsoleReaders, FunctionText) {
  const Syntax usual = Syntax::standard;
  const std::string operand = "a number, x, pi, e, a function or \"(\" expected.\n";
  const TextCase cases[] = {
      {"sin(cos(\n", true, "sin(cos(", "", "", ""},
      {"  \n\t^2(-4*^1(+4 rest", true, "^2(-4*^1(+4", "", "", "rest"},
      {"x^2", true, "x^2", "", "\"x\" \"^\"", ""},
      {std::string(99, 'x'), true, std::string(99, 'x'), "", "\"x\"", ""},
      {std::string(100, 'x'), false, "", "Bad input.The function has more than 99 characters.\n", "", ""},
      {"", false, "", "Bad input.No function was given.\n", "", ""},
      {"   \n", false, "", "Bad input.No function was given.\n", "", ""},
      {"x^2 - 4x + 4\n3\n", true, "x^2 - 4x + 4", "", "", "3", usual},
      {"\n  sin(x) / x  \r\n0.5", true, "sin(x) / x", "", "", "0.5", usual},
      {"0 sin(x)\n1", true, "0 sin(x)", "", "", "1", usual},  // a number and a name: a product
      {"sin(2x\n0\n", false, "", "Bad input.Cannot read the function at column 7: \")\" expected.\n", "", "0", usual},
      // the columns of the line as typed: leading blanks and a character of several bytes count
      {"\n   sin(2x\n0\n", false, "", "Bad input.Cannot read the function at column 10: \")\" expected.\n", "", "0",
       usual},
      {"\u2212x + sin(2x\n", false, "", "Bad input.Cannot read the function at column 12: \")\" expected.\n", "", "",
       usual},
      {"2\u2212x\n", true, "2\u2212x", "", "", "", usual},
      {"x^\n", false, "", "Bad input.Cannot read the function at column 3: " + operand, "", "", usual},
      {"x" + std::string(98, ' ') + "+1\n", false, "", "Bad input.The function has more than 99 characters.\n", "", "",
       usual},
      {"  \n \n", false, "", "Bad input.No function was given.\n", "", "", usual},
  };
  for (const auto& c : cases) {
    setFunctionSyntax(c.syntax);
    std::istringstream in(c.input);
    std::ostringstream out, notes;
    const std::optional<Function> f = readFunction(in, out, notes);
    EXPECT_EQ(f.has_value(), c.ok) << c.input;
    EXPECT_EQ(out.str(), c.output) << c.input;
    if (c.ok && f) {
      EXPECT_EQ(std::string(f->text()), c.text);
    }
    // One note, one line, naming the characters; none for a text of the language, a text in
    // the usual notation or a refusal.
    if (c.outside.empty()) {
      EXPECT_EQ(notes.str(), "") << c.input;
    } else {
      const std::string n = notes.str();
      EXPECT_NE(n.find(" language: " + c.outside + ". It has no letter"), std::string::npos) << n;
      EXPECT_EQ(n.find('\n'), n.size() - 1) << n;
    }
    std::string next;
    in >> next;
    EXPECT_EQ(next, c.after) << c.input;
  }
  setFunctionSyntax(Syntax::words);
}

TEST(ConsoleReaders, NumbersKeepTheStreamRulesAndRefuseTheRest) {
  struct Case {
    std::string input;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {"2.5", true, 2.5}, {" \n -0", true, -0.0}, {"1e-320", true, 1e-320}, {"3abc", true, 3},
      {"abc", false, 0},  {"", false, 0},         {"1e400", false, 0},      {"-1e400", false, 0},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.input);
    std::ostringstream out;
    double v = 42;
    EXPECT_EQ(readNumber(in, out, v, "the point"), c.ok) << c.input;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.input;
      EXPECT_EQ(std::signbit(v), std::signbit(c.value)) << c.input;
      EXPECT_EQ(out.str(), "");
    } else {
      EXPECT_EQ(v, 42) << "a refused answer leaves the value alone";
      EXPECT_EQ(out.str(), "Bad input.Expected a number for the point.\n");
    }
  }
  // The words read a number as before: 1/2 is 1, and the rest of the word is left unread.
  std::istringstream half("1/2 next");
  std::ostringstream quiet;
  double v = 0;
  EXPECT_TRUE(readNumber(half, quiet, v, "the point"));
  EXPECT_EQ(v, 1);
  std::string rest;
  half >> rest;
  EXPECT_EQ(rest, "/2");
  std::istringstream in("x");
  std::ostringstream out;
  int choice = 7;
  EXPECT_FALSE(readInteger(in, out, choice, "the choice"));
  EXPECT_EQ(out.str(), "Bad input.Expected a whole number for the choice.\n");
}

// In the usual notation a number is a constant of the notation, the rest of its line (or the
// next line that is not blank), read to its end: what is only partly a number is refused
// with its column, never cut short, and the check then works from the value read.
TEST(ConsoleReaders, NumbersInTheUsualNotationAreConstantsReadToTheEndOfTheLine) {
  struct Case {
    std::string input;
    std::string output;  // "" when read
    double value;
    std::string after;  // the next word left to read
  };
  const std::string at = "Bad input.Cannot read the point at column ";
  const Case cases[] = {
      {"pi\n", "", 3.141592653589793, ""},
      {"  -pi/2  \r\nnext", "", -1.5707963267948966, "next"},
      {"1/2\n", "", 0.5, ""},
      {"\n \n2sqrt(2)\n3\n", "", 2.8284271247461903, "3"},
      {"e^2", "", 7.38905609893065, ""},
      {"1e-3", "", 0.001, ""},
      {"\u22123\n", "", -3, ""},
      {"1 2\nnext", at + "3: an operator or the end of the line expected.\n", 0, "next"},
      {"0,5\n", at + "2: \",\" is not part of the notation: a decimal fraction is written with a point, 0.5.\n", 0, ""},
      {"   1/0\n", at + "5: a division by 0.\n", 0, ""},
      {"2x\n", at + "2: a number expected, not the variable x.\n", 0, ""},
      {"ln(0)\n", at + "1: ln of 0 has no value.\n", 0, ""},
      {"e^1000\n", "Bad input.Cannot read the point: its value, inf, is no finite number.\n", 0, ""},
      {"  \n\t\n", "Bad input.Expected a number for the point.\n", 0, ""},
      {"", "Bad input.Expected a number for the point.\n", 0, ""},
  };
  setFunctionSyntax(Syntax::standard);
  for (const Case& c : cases) {
    std::istringstream in(c.input);
    std::ostringstream out;
    double v = 42;
    EXPECT_EQ(readNumber(in, out, v, "the point"), c.output.empty()) << c.input;
    EXPECT_EQ(out.str(), c.output) << c.input;
    EXPECT_EQ(v, c.output.empty() ? c.value : 42) << c.input;
    std::string next;
    in >> next;
    EXPECT_EQ(next, c.after) << c.input;
  }
  // The whole number of a choice is read as before.
  std::istringstream in("1 x^2\n");
  std::ostringstream out;
  int choice = 7;
  EXPECT_TRUE(readInteger(in, out, choice, "the choice"));
  EXPECT_EQ(choice, 1);
  const std::optional<Function> f = readFunction(in, out);
  ASSERT_TRUE(f);
  EXPECT_EQ(std::string(f->text()), "x^2");
  setFunctionSyntax(Syntax::words);
}

// A range: two numbers. In the usual notation two constants separated by blanks outside
// brackets, or the start alone on its line and the end on the next.
TEST(ConsoleReaders, RangeInEitherSyntax) {
  struct Case {
    Syntax syntax;
    std::string input;
    std::string output;  // "" when read
    double start, end;
  };
  const Syntax words = Syntax::words, usual = Syntax::standard;
  const double pi = 3.141592653589793;
  const Case cases[] = {
      {words, "0 6.28", "", 0, 6.28},
      {words, "-1\n\n1", "", -1, 1},
      {words, "0 pi", "Bad input.Expected a number for the end of the range.\n", 0, 0},
      {usual, "0 6.28\n", "", 0, 6.28},
      {usual, "-pi pi\n", "", -pi, pi},
      {usual, "0 -pi\n", "", 0, -pi},
      {usual, "  -pi/2\t pi/2 \r\n", "", -pi / 2, pi / 2},
      {usual, "0 sqrt( 2 )\n", "", 0, 1.4142135623730951},
      {usual, "0\n2pi\n", "", 0, 2 * pi},
      {usual, "\n1e-3 1\n", "", 0.001, 1},
      {usual, "0 2 pi\n", "Bad input.Cannot read the range at column 5: two numbers expected, its start and its end, "
                          "with blanks inside one only within brackets.\n", 0, 0},
      {usual, "0 1/0\n", "Bad input.Cannot read the end of the range at column 4: a division by 0.\n", 0, 0},
      {usual, "\u2212pi 0,5\n", "Bad input.Cannot read the end of the range at column 6: \",\" is not part of the "
                                "notation: a decimal fraction is written with a point, 0.5.\n", 0, 0},
      {usual, "1\n", "Bad input.Expected a number for the end of the range.\n", 0, 0},
      {usual, "", "Bad input.Expected a number for the start of the range.\n", 0, 0},
  };
  for (const Case& c : cases) {
    setFunctionSyntax(c.syntax);
    std::istringstream in(c.input);
    std::ostringstream out;
    double a = 0, b = 0;
    EXPECT_EQ(readRange(in, out, a, b), c.output.empty()) << c.input;
    EXPECT_EQ(out.str(), c.output) << c.input;
    if (c.output.empty()) {
      EXPECT_EQ(a, c.start) << c.input;
      EXPECT_EQ(b, c.end) << c.input;
    }
  }
  setFunctionSyntax(Syntax::words);
}

}  // namespace
