// Reading a tool's answers from the console. Every failure is told in one line on the
// output stream, beginning "Bad input." and naming what was expected; the caller then
// computes nothing and returns. At the first question of a dialogue begun for asking again
// (console/dialogue.h), the end of input is no refusal: nothing is written.
#pragma once

#include <cstddef>
#include <iostream>
#include <optional>

#include "expression/function.h"

// A function text has at most this many characters.
constexpr std::size_t kFunctionTextSize = 100;  // with the NUL: at most 99 characters

// The syntax in which the tools read a function: the function language, unless the program
// was started with --syntax standard. Set once, before any dialogue.
void setFunctionSyntax(Syntax syntax);
Syntax functionSyntax();

// Reads a function in the syntax in use. The function language takes one
// whitespace-delimited word; the usual notation the rest of the line, after any white
// space (blanks are part of it). Refuses (rather than cuts) a text of more than 99
// characters, reports the end of input, and in the usual notation a text it cannot read,
// with the column and what was expected there. A word of the function language that holds
// characters outside the language is taken all the same, and one note naming them goes to
// `notes` (standard error): nothing written to `out` changes.
std::optional<Function> readFunction(std::istream& in, std::ostream& out, std::ostream& notes = std::cerr);

// Reads a double with the stream's extraction; `what` names the answer in the message
// ("the point", "the lower limit", ...). Text that is not a number, a number out of the
// range of a double, and the end of input are refused.
bool readNumber(std::istream& in, std::ostream& out, double& value, const char* what);

// The same for a whole number.
bool readInteger(std::istream& in, std::ostream& out, int& value, const char* what);
