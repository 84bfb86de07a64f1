#include "console/answers.h"

#include <errno.h>  // program_invocation_short_name

#include <istream>
#include <ostream>
#include <string>

#include "expression/language.h"

bool readFunctionText(std::istream& in, std::ostream& out, char (&text)[kFunctionTextSize],
                      std::ostream& notes) {
  std::string word;
  if (!(in >> word)) {
    out << "Bad input.No function was given.\n";
    return false;
  }
  if (word.size() >= kFunctionTextSize) {
    out << "Bad input.The function has more than " << kFunctionTextSize - 1 << " characters.\n";
    return false;
  }
  word.copy(text, word.size());
  text[word.size()] = '\0';
  notes << language::note(text, program_invocation_short_name);
  return true;
}

namespace {

template <typename T>
bool readValue(std::istream& in, std::ostream& out, T& value, const char* kind, const char* what) {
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
