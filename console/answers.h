// Reading a tool's answers from the console. Every failure is told in one line on the
// output stream, beginning "Bad input." and naming what was expected; the caller then
// computes nothing and returns.
#pragma once

#include <cstddef>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "expression/function.h"

// A function text has at most this many characters.
constexpr std::size_t kFunctionTextSize = 100;  // with the NUL: at most 99 characters

// The syntax in which the tools read a function: the function language, unless the program
// was started with --syntax standard. Set once, before any dialogue.
void setFunctionSyntax(Syntax syntax);
Syntax functionSyntax();

// Reads a function in the syntax in use. The function language takes one
// whitespace-delimited word; the usual notation the rest of the line (or, where that is
// blank, the next line that is not), blanks and all. Refuses (rather than cuts) a text of more
// than 99 characters, reports the end of input, and in the usual notation a text it cannot
// read, with the column of the line and what was expected there. A word of the function
// language that holds characters outside the language is taken all the same, and one note
// naming them goes to `notes` (standard error): nothing written to `out` changes.
std::optional<Function> readFunction(std::istream& in, std::ostream& out, std::ostream& notes = std::cerr);

// Reads a number; `what` names the answer in the message ("the point", "the lower limit",
// ...). In the function language, with the stream's extraction: text that is not a number, a
// number out of the range of a double, and the end of input are refused. In the usual
// notation, a constant of the notation, the rest of the line as readFunction takes it
// (numberOfText).
bool readNumber(std::istream& in, std::ostream& out, double& value, const char* what);

// The same for a whole number, with the stream's extraction in either syntax.
bool readInteger(std::istream& in, std::ostream& out, int& value, const char* what);

// Reads the two ends of a range, the start and the end. In the function language two numbers
// as readNumber reads them. In the usual notation two constants on the rest of the line,
// separated by blanks (blanks inside one only within brackets: "-pi pi", "0 2 pi" is
// refused), or the start alone there and the end on the next line.
bool readRange(std::istream& in, std::ostream& out, double& start, double& end);

// The number that `text`, one answer's line in the usual notation, stands for: a constant of
// the notation read to the end (pi, -pi/2, 1/2, 2sqrt(2), e^2, 1e-3), or nothing, with the
// line that refuses it in `refusal` ("Bad input.Cannot read the point at column 4: ...",
// counting the columns of text from `column`, and ending in a line break). Blanks at either
// end are allowed; a text that is only partly a number is refused, never cut short.
std::optional<double> numberOfText(std::string_view text, const char* what, std::string& refusal, int column = 1);
