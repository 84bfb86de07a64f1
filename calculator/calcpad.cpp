/*
 * Starts the calculator in one of two ways: a tool named on the command line runs directly on the
 * console, otherwise control passes to the menu. One program description serves both the parsing
 * and the usage error. A status from the parser ends the program before either way is chosen.
 */
#include <iostream>
#include <string>

#include "calculator/menu.h"
#include "canvas/canvas.h"
#include "cli/options.h"
#include "cli/output.h"
#include "expression/language.h"
#include "sampling/progress.h"

namespace {

// These names are written by hand, while toolNames() reads calculatorTools(), so a change of the
// tools needs an edit here too.
constexpr cli::Option kOptions[] = {
    {"tool", "NAME",
     "run one tool on the console, without the window: differentiator,\n"
     "integrator, quadratic or cubic"},
};
constexpr cli::Program kCalcpad{
    "calcpad",
    "A calculator: menus in a window lead to a differentiator, an integrator and\n"
    "solvers of quadratic and cubic equations, which ask and answer on the console.",
    kOptions,
    "With no option, the window opens on the main menu; once a tool is chosen, the\n"
    "window closes and the tool's questions follow on the console. With --tool, the\n"
    "same questions and answers come at once, and no display is needed.\n",
    language::help,  // the function language, last
};

std::string toolNames() {
  std::string names;
  // The parentheses matter: without them the first name would be dropped and names would stay
  // empty.
  for (const Tool& t : calculatorTools()) names += (names.empty() ? "" : ", ") + std::string(t.name);
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  cli::checkOutputAtExit(kCalcpad.name);
  ProgressLine::setDelayVariable("CALCPAD_PROGRESS_DELAY");
  cli::Given given;
  if (auto status = cli::parse(kCalcpad, argc, argv, given, std::cout, std::cerr)) return *status;
  if (auto name = given.find("tool"); name != given.end()) {
    const Tool* tool = findTool(name->second);
    if (!tool)
      return cli::usageError(kCalcpad, "unknown tool '" + name->second + "': the tools are " + toolNames(),
                             std::cerr);
    tool->run();
    return 0;
  }
  // Reached only without --tool, as both paths of the branch above return.
  setWindowlessUse("calcpad --tool NAME");
  return calculatorMain();
}
