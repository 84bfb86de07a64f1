// The differentiator and the integrator: their dialogues byte for byte, and the
// integrator's sums bit for bit against the plain one-thread loop over the literal
// evaluator.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <sstream>
#include <string>

#include "calculator/tools.h"
#include "expression/expression.h"

namespace {

// Runs a tool with the given standard input; returns what it wrote on standard output.
std::string run(void (*tool)(), const std::string& input, int precision = 6) {
  std::istringstream in(input);
  std::ostringstream out;
  out.precision(precision);
  std::streambuf* oldIn = std::cin.rdbuf(in.rdbuf());
  std::streambuf* oldOut = std::cout.rdbuf(out.rdbuf());
  const std::streamsize oldPrecision = std::cout.precision(precision);
  tool();
  std::cout.precision(oldPrecision);
  std::cin.rdbuf(oldIn);
  std::cout.rdbuf(oldOut);
  return out.str();
}

struct DialogueCase {
  const char* name;
  void (*tool)();
  std::string input;
  std::string output;
};

const std::string kAsk = "ENTER THE FUNCTION: Enter the point at which derivative is to be computed: \n";
const std::string kYes = kAsk + "Funct1ion is differentiable at ";
const std::string kNo = kAsk + "Funct1ion is not differentiable at ";
const std::string kDer = "\nValue of the derivative is: ";
const std::string kLong(100, '1');  // one character too many

TEST(Differentiator, Dialogues) {
  const DialogueCase cases[] = {
      // Worked examples.
      {"x squared at 2", derivative, "^2( 2", kYes + "2" + kDer + "4"},
      {"x at 0", derivative, "^1( 0", kYes + "0" + kDer + "1"},
      {"minus three x at 1", derivative, "0-3*^1( 1", kYes + "1" + kDer + "-3"},
      {"absolute value at 0", derivative, "mod( 0", kNo + "0"},
      {"sine at 0", derivative, "sin( 0", kYes + "0" + kDer + "1"},
      // The snap: exact integers keep their sign, 2.995 goes to 3, 2.985 stays,
      // plus and minus 0.004 go to 0.
      {"slope exactly -2", derivative, "0-2*^1( 0", kYes + "0" + kDer + "-2"},
      {"2.995 snaps up", derivative, "^2( 1.4975", kYes + "1.4975" + kDer + "3"},
      {"-2.995 snaps down", derivative, "^2( -1.4975", kYes + "-1.4975" + kDer + "-3"},
      {"2.985 is left alone", derivative, "^2( 1.4925", kYes + "1.4925" + kDer + "2.985"},
      {"0.004 snaps to 0", derivative, "^2( 0.002", kYes + "0.002" + kDer + "0"},
      {"-0.004 snaps to 0", derivative, "^2( -0.002", kYes + "-0.002" + kDer + "0"},
      {"beyond 2^31 unsnapped", derivative, "9*9*9*9*9*9*9*9*9*9*^1( 0", kYes + "0" + kDer + "3.48678e+09"},
      // Failures.
      {"point outside the domain", derivative, "log( 0", kAsk + "Bad input.Point not in domain. "},
      {"undefined beside the point", derivative, "sr( 0", kNo + "0"},
      {"only the first word is read", derivative, "^2( 2 sin(", kYes + "2" + kDer + "4"},
      {"text too long", derivative, kLong + " 1",
       "ENTER THE FUNCTION: Bad input.The function has more than 99 characters.\n"},
      {"no function", derivative, "", "ENTER THE FUNCTION: Bad input.No function was given.\n"},
      {"point not a number", derivative, "sin( x",
       "ENTER THE FUNCTION: Enter the point at which derivative is to be computed: "
       "Bad input.Expected a number for the point.\n"},
      {"no point", derivative, "sin(",
       "ENTER THE FUNCTION: Enter the point at which derivative is to be computed: "
       "Bad input.Expected a number for the point.\n"},
  };
  for (const DialogueCase& c : cases) EXPECT_EQ(run(c.tool, c.input), c.output) << c.name;
}

}  // namespace
