/*
 * Reads the answers of a dialogue from a stream, in one of two notations chosen by a setting that
 * holds for the whole process. In words syntax an answer is a token ended by white space; in the
 * usual notation functions and real numbers are taken from whole lines, so they may contain
 * blanks. A failed read writes one "Bad input." message and returns false or an empty optional.
 * Positions are kept as bytes while a line is cut up and turned into character columns for the
 * messages.
 */
#include "console/answers.h"

#include <errno.h>  // program_invocation_short_name

#include <istream>
#include <ostream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "expression/language.h"
#include "expression/standard.h"

namespace {

Syntax syntaxInUse = Syntax::words;

}  // namespace

void setFunctionSyntax(Syntax syntax) { syntaxInUse = syntax; }
Syntax functionSyntax() { return syntaxInUse; }

namespace {

// Holds "\r" so that an empty line ending in "\r\n" counts as blank; "\n" is not needed, as
// getline removes it.
constexpr const char* kBlanks = " \t\r\f\v";

// In the usual notation an answer is the rest of its line: the rest of the current line, or,
// where that holds blanks alone, the next line that holds more. False at the end of input.
bool answerLine(std::istream& in, std::string& line) {
  while (std::getline(in, line))
    if (line.find_first_not_of(kBlanks) != std::string::npos) return true;
  return false;
}

// The characters (UTF-8 sequences) of text before byte `at`.
int charactersBefore(std::string_view text, std::size_t at) {
  int n = 0;
  // Counts each byte that is not a UTF-8 continuation byte (10xxxxxx), so the two bytes of "é" add
  // 1.
  for (std::size_t k = 0; k < at && k < text.size(); ++k)
    n += (static_cast<unsigned char>(text[k]) & 0xC0) != 0x80;
  return n;
}

}  // namespace

std::optional<Function> readFunction(std::istream& in, std::ostream& out, std::ostream& notes) {
  std::string line;
  const bool words = syntaxInUse == Syntax::words;
  if (words ? !(in >> line) : !answerLine(in, line)) {
    out << "Bad input.No function was given.\n";
    return std::nullopt;
  }
  std::string_view text = line;
  std::size_t lead = 0;
  if (!words) {
    // answerLine has made sure of a non-blank character, so neither search can fail. For "  x^2\r"
    // lead is 2 and the text becomes "x^2", whose first column is reported as 3.
    lead = text.find_first_not_of(kBlanks);
    text = text.substr(lead, text.find_last_not_of(kBlanks) + 1 - lead);  // a line ending in "\r\n" too
  }
  // The limit itself is already too long: the longest text accepted is one shorter.
  if (text.size() >= kFunctionTextSize) {
    out << "Bad input.The function has more than " << kFunctionTextSize - 1 << " characters.\n";
    return std::nullopt;
  }
  std::string error;
  std::optional<Function> f = Function::read(text, syntaxInUse, error, 1 + charactersBefore(line, lead));
  if (!f) {
    out << "Bad input." << error << "\n";
    return f;
  }
  if (words) notes << language::note(f->text(), program_invocation_short_name);
  return f;
}

std::optional<double> numberOfText(std::string_view text, const char* what, std::string& refusal, int column) {
  const auto read = standard::parseConstant(text);
  if (const auto* v = std::get_if<double>(&read)) return *v;
  standard::Error e = std::get<standard::Error>(read);
  // Moves a column within the part to one within the whole line: column 3 of a part that starts at
  // column 5 becomes 3 + 5 - 1 = 7. A column of 0 or less is left as it is.
  if (e.column > 0) e.column += column - 1;
  refusal = "Bad input." + e.message(what) + "\n";
  return std::nullopt;
}

namespace {

template <typename T>
bool readValue(std::istream& in, std::ostream& out, T& value, const char* kind, const char* what) {
  // Extraction goes into a local because a failed >> may store 0 or a limit of the type; the
  // caller's value changes only on success.
  T v{};
  if (in >> v) {
    value = v;
    return true;
  }
  out << "Bad input.Expected " << kind << " for " << what << ".\n";
  return false;
}

// One answer in the usual notation, of the whole line or of a part of it from byte `at`.
bool takeNumber(std::ostream& out, std::string_view line, std::size_t at, std::size_t size, double& value,
                const char* what) {
  std::string refusal;
  const std::optional<double> v = numberOfText(line.substr(at, size), what, refusal, 1 + charactersBefore(line, at));
  if (!v) {
    out << refusal;
    return false;
  }
  value = *v;
  return true;
}

bool readStandardNumber(std::istream& in, std::ostream& out, double& value, const char* what) {
  std::string line;
  if (!answerLine(in, line)) {
    out << "Bad input.Expected a number for " << what << ".\n";
    return false;
  }
  return takeNumber(out, line, 0, line.size(), value, what);
}

}  // namespace

bool readNumber(std::istream& in, std::ostream& out, double& value, const char* what) {
  if (syntaxInUse == Syntax::standard) return readStandardNumber(in, out, value, what);
  return readValue(in, out, value, "a number", what);
}

// Uses >> in both syntaxes and leaves the rest of the line unread. A following answerLine gets
// that rest first and skips it if it is blank.
bool readInteger(std::istream& in, std::ostream& out, int& value, const char* what) {
  return readValue(in, out, value, "a whole number", what);
}

bool readRange(std::istream& in, std::ostream& out, double& start, double& end) {
  const char* const kStart = "the start of the range";
  const char* const kEnd = "the end of the range";
  // The start is stored before the end is read, so it may have changed even when the result is
  // false.
  if (syntaxInUse == Syntax::words) return readNumber(in, out, start, kStart) && readNumber(in, out, end, kEnd);
  std::string line;
  if (!answerLine(in, line)) {
    out << "Bad input.Expected a number for " << kStart << ".\n";
    return false;
  }
  // The parts of the line between runs of blanks outside brackets.
  std::vector<std::pair<std::size_t, std::size_t>> parts;  // first byte, size
  // Bracket depth decides which blanks separate: "(1 + 2) 5" gives the parts (0, 7) and (8, 1),
  // given as first byte and size.
  int depth = 0;
  for (std::size_t k = 0; k < line.size(); ++k) {
    const char c = line[k];
    // With <= 0 a stray ")" that takes the depth below zero does not stop later blanks from
    // separating.
    if (std::string_view(kBlanks).find(c) != std::string_view::npos && depth <= 0) continue;
    // The first character that is not skipped starts a part, so parts.back() below is never called
    // on an empty vector.
    if (k == 0 || (std::string_view(kBlanks).find(line[k - 1]) != std::string_view::npos && depth <= 0))
      parts.push_back({k, 0});
    // Updated after the tests above, so that an opening bracket is itself judged by the depth
    // outside it.
    depth += c == '(' ? 1 : c == ')' ? -1 : 0;
    parts.back().second = k + 1 - parts.back().first;
  }
  // Blanks around an operator split a number too: "1 - 2 5" has four parts and is refused at
  // column 5, where the third begins.
  if (parts.size() > 2) {
    out << "Bad input.Cannot read the range at column " << 1 + charactersBefore(line, parts[2].first)
        << ": two numbers expected, its start and its end, with blanks inside one only within brackets.\n";
    return false;
  }
  if (!takeNumber(out, line, parts[0].first, parts[0].second, start, kStart)) return false;
  if (parts.size() == 2) return takeNumber(out, line, parts[1].first, parts[1].second, end, kEnd);
  // A line with one number gives the start alone; the end is then read from the next line that is
  // not blank.
  return readStandardNumber(in, out, end, kEnd);
}
