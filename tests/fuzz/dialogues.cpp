// A console dialogue fed from a byte string: the input names its tool (calculator/tool_table.h)
// by its name and a blank, then one byte of flags, then the tool's standard input. The flags
// byte is a digit, the sum of 1 to run the tool's check, 2 to ask again (calcpad --repeat)
// and 4 to read in the usual notation (--syntax standard), where each answer is a line of
// its own: there a "|" stands for a line break, so that a seed, one line, holds several.
// A seed names its tool, so a new row of the table moves no seed onto another tool. Bytes
// that name no tool pick one by their first byte (modulo the table's size) and take the
// second as the flags: the fuzzer reaches every tool from any bytes. Whatever the bytes, a
// tool must return without a crash, a sanitizer finding or a hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "calculator/tool_table.h"
#include "console/answers.h"
#include "tests/support/console.h"

namespace {

// The integrator's work grows with the width of its range (ten million points per unit):
// inputs that may ask for more than a short walk are passed over so that the fuzzer keeps
// its pace. A dialogue reads a choice, a function and two limits in this order; with the
// dialogues asked again and refused answers skipped, one may begin at any word, so every
// four words in a row that read as a choice, a function and two limits must give a short
// range.
bool shortIntegrations(const std::string& input) {
  std::istringstream in(input);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  auto number = [](const std::string& w, double& v) {
    char* end = nullptr;
    v = std::strtod(w.c_str(), &end);
    return end != w.c_str();
  };
  for (std::size_t k = 0; k + 3 < words.size(); ++k) {
    double ll = 0, ul = 0;
    if (!number(words[k + 2], ll) || !number(words[k + 3], ul)) continue;
    const double width = ul > ll ? ul - ll : ll - ul;
    if (!(width <= 1e-3)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto tools = calculatorTools();
  const Tool* tool = nullptr;
  std::size_t flagsAt = 1;
  for (const Tool& t : tools)
    if (bytes.size() > t.name.size() + 1 && bytes.substr(0, t.name.size()) == t.name &&
        bytes[t.name.size()] == ' ') {
      tool = &t;
      flagsAt = t.name.size() + 1;
    }
  if (!tool) {
    if (size < 2) return 0;
    tool = &tools[std::uint8_t(data[0] - '0') % tools.size()];
  }
  const int digit = bytes[flagsAt] - '0';
  const int flags = digit >= 0 && digit <= 7 ? digit : 0;
  const bool check = (flags & 1) != 0;
  const bool repeat = (flags & 2) != 0;
  setFunctionSyntax((flags & 4) != 0 ? Syntax::standard : Syntax::words);
  std::string input(bytes.substr(flagsAt + 1));
  if (functionSyntax() == Syntax::standard)
    for (char& c : input)
      if (c == '|') c = '\n';
  if (tool->name == "integrator" && !shortIntegrations(input)) return 0;

  ConsoleCapture console(input);
  std::ostringstream notes;
  std::streambuf* const oldNotes = std::cerr.rdbuf(notes.rdbuf());
  RunStatus status;
  runTool(*tool, check, repeat, status);
  std::cerr.rdbuf(oldNotes);
  return 0;
}
