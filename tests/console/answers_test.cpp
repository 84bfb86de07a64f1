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
  std::istringstream in("x");
  std::ostringstream out;
  int choice = 7;
  EXPECT_FALSE(readInteger(in, out, choice, "the choice"));
  EXPECT_EQ(out.str(), "Bad input.Expected a whole number for the choice.\n");
}

}  // namespace
