// A console dialogue fed from a byte string: the first byte picks the tool of the table
// (calculator/tool_table.h; '0' the first), the second whether its check runs ('1' for it),
// the rest is its standard input. Whatever the bytes, a tool must return without a crash, a
// sanitizer finding or a hang.
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>

#include "calculator/tool_table.h"
#include "tests/support/console.h"

namespace {

// The integrator's work grows with the width of its range (ten million points per unit):
// inputs that ask for more than a short walk are passed over so that the fuzzer keeps
// its pace. The dialogue reads the choice, the function and the two limits in this order.
bool shortIntegration(const std::string& input) {
  std::istringstream in(input);
  int choice = 0;
  std::string function;
  double ll = 0, ul = 0;
  if (!(in >> choice >> function >> ll >> ul)) return true;
  const double width = ul > ll ? ul - ll : ll - ul;
  return !(width > 1e-3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const auto tools = calculatorTools();
  const Tool& tool = tools[std::uint8_t(data[0] - '0') % tools.size()];
  const bool check = data[1] == '1';
  const std::string input(reinterpret_cast<const char*>(data) + 2, size - 2);
  if (tool.name == "integrator" && !shortIntegration(input)) return 0;

  ConsoleCapture console(input);
  std::ostringstream notes;
  std::streambuf* const oldNotes = std::cerr.rdbuf(notes.rdbuf());
  tool.run(check);
  std::cerr.rdbuf(oldNotes);
  return 0;
}
