// Reading a tool's answers from the console. Every failure is told in one line on the
// output stream, beginning "Bad input." and naming what was expected; the caller then
// computes nothing and returns.
#pragma once

#include <cstddef>
#include <iostream>

// Function texts are held in a buffer of this size: at most 99 characters and the NUL.
constexpr std::size_t kFunctionTextSize = 100;

// Reads one whitespace-delimited word as a function text. Refuses (rather than cuts) a
// word of more than 99 characters, and reports the end of input. A text it takes that holds
// characters outside the function language is taken all the same, and one note naming them
// goes to `notes` (standard error): nothing written to `out` changes.
bool readFunctionText(std::istream& in, std::ostream& out, char (&text)[kFunctionTextSize],
                      std::ostream& notes = std::cerr);

// Reads a double with the stream's extraction; `what` names the answer in the message
// ("the point", "the lower limit", ...). Text that is not a number, a number out of the
// range of a double, and the end of input are refused.
bool readNumber(std::istream& in, std::ostream& out, double& value, const char* what);

// The same for a whole number.
bool readInteger(std::istream& in, std::ostream& out, int& value, const char* what);
