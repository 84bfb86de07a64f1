// What each console tool's dialogue read and what it printed, as data: the tool returns one
// of these, and calcpad --check works from it rather than from the console's text.
#pragma once

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "expression/function.h"

// How far a dialogue went. Until `answered`, the printed fields hold nothing.
enum class Ending {
  unread,    // an answer could not be read (its "Bad input." line was printed), or the
             // dialogue asked for nothing more (a choice that runs no computation, "n")
  refused,   // every answer was read, and the tool refused them in one "Bad input." line
  answered,  // the tool printed its answer
};

// The number as the console shows it (six significant digits), read back.
inline double shown(double v) {
  std::ostringstream text;
  text << v;
  return std::strtod(text.str().c_str(), nullptr);
}

// The function a dialogue read: its text, read again in the syntax it was read in.
inline Function readAgain(const std::string& text, Syntax syntax) {
  std::string error;
  return *Function::read(text, syntax, error);
}

struct DifferentiatorResult {
  Ending ending = Ending::unread;
  std::string function;         // the text read
  Syntax syntax = Syntax::words;  // and how it was read
  double point = 0;             // the point read
  bool differentiable = false;  // answered: the verdict printed
  double derivative = 0;        // answered and differentiable: the value printed
  double rhd = 0, lhd = 0;      // answered: the right-hand and left-hand difference quotients
};

struct IntegratorResult {
  enum Refusal { none, limits, domain };
  Ending ending = Ending::unread;
  std::optional<int> choice;  // as read: 0 for the definite integral, 1 for the area
  std::string function;
  Syntax syntax = Syntax::words;
  double lower = 0, upper = 0;
  Refusal refusal = none;  // refused: which rule
  double value = 0;        // answered: the value printed, after the snap
};

struct QuadraticResult {
  enum Kind { equal, different, complex };
  Ending ending = Ending::unread;
  int restarts = 0;             // zero values of a answered with "y"
  double a = 0, b = 0, c = 0;   // the last coefficients read
  Kind kind = equal;            // answered: the case printed
  double root1 = 0, root2 = 0;  // answered: the roots printed, or the real and imaginary
                                // parts of a complex pair
};

struct CubicResult {
  enum Kind { one, repeated, three, notFound };
  Ending ending = Ending::unread;
  double a = 0, b = 0, c = 0, d = 0;
  Kind kind = notFound;       // answered: the line printed
  std::vector<double> roots;  // answered: the roots printed, in their order (for
                              // `repeated`: the repeated root, then the other one)
};

// The result of any tool.
using ToolResult = std::variant<DifferentiatorResult, IntegratorResult, QuadraticResult, CubicResult>;
