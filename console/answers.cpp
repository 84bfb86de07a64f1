#include "console/answers.h"

#include <errno.h>  // program_invocation_short_name

#include <istream>
#include <ostream>
#include <string>

#include "console/dialogue.h"
#include "expression/language.h"

namespace {

Syntax syntaxInUse = Syntax::words;

}  // namespace

void setFunctionSyntax(Syntax syntax) { syntaxInUse = syntax; }
Syntax functionSyntax() { return syntaxInUse; }

std::optional<Function> readFunction(std::istream& in, std::ostream& out, std::ostream& notes) {
  if (dialogue::inputEnds(in)) return std::nullopt;
  std::string text;
  const bool words = syntaxInUse == Syntax::words;
  if (words ? !(in >> text) : !std::getline(in >> std::ws, text)) {
    out << "Bad input.No function was given.\n";
    return std::nullopt;
  }
  if (!words) text.erase(text.find_last_not_of(" \t\r\f\v") + 1);  // a line ending in "\r\n"
  if (text.size() >= kFunctionTextSize) {
    out << "Bad input.The function has more than " << kFunctionTextSize - 1 << " characters.\n";
    return std::nullopt;
  }
  std::string error;
  std::optional<Function> f = Function::read(text, syntaxInUse, error);
  if (!f) {
    out << "Bad input." << error << "\n";
    return f;
  }
  if (words) notes << language::note(f->text(), program_invocation_short_name);
  return f;
}

namespace {

template <typename T>
bool readValue(std::istream& in, std::ostream& out, T& value, const char* kind, const char* what) {
  if (dialogue::inputEnds(in)) return false;
  T v{};
  if (in >> v) {
    value = v;
    return true;
  }
  out << "Bad input.Expected " << kind << " for " << what << ".\n";
  return false;
}

}  // namespace

bool readNumber(std::istream& in, std::ostream& out, double& value, const char* what) {
  return readValue(in, out, value, "a number", what);
}

bool readInteger(std::istream& in, std::ostream& out, int& value, const char* what) {
  return readValue(in, out, value, "a whole number", what);
}
