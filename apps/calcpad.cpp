/*
 * Turns the command line into one run of the calculator: a single tool on the console when --tool
 * names one, the menus in a window otherwise. Options are parsed and checked first, and one that
 * cannot be used ends the run before a question is asked. With --picture, a callback set ahead of
 * the dialogue draws a tool's result and leaves its outcome in a local variable, which bears on
 * the exit status once the dialogue is over. The option table points into help text built at
 * start-up, so the order of definition matters.
 */
#include <iostream>
#include <new>
#include <optional>
#include <string>

#include "calculator/menu.h"
#include "calculator/tool_table.h"
#include "canvas/canvas.h"
#include "canvas/picture_formats.h"
#include "cli/options.h"
#include "cli/output.h"
#include "cli/syntax.h"
#include "console/terminal.h"
#include "expression/language.h"
#include "graph/answers.h"
#include "sampling/progress.h"

namespace {

// The names of the tools: "a, b or c".
std::string toolNames(const char* lastJoin) {
  // The first name gets no separator, the last gets lastJoin and those between get a comma: names
  // a, b, c with " or " give "a, b or c". As k == 0 is tested first, a table of one tool gives its
  // bare name.
  std::string names;
  const auto tools = calculatorTools();
  for (std::size_t k = 0; k < tools.size(); ++k)
    names += (k == 0 ? "" : k + 1 == tools.size() ? lastJoin : ", ") + std::string(tools[k].name);
  return names;
}

// A named string because kOptions keeps only its c_str() pointer: a temporary would be gone before
// the help is printed. It must stay above kOptions, since these objects are initialised in the
// order they are defined.
const std::string kToolHelp =
    cli::wrapped("run one tool on the console, without the window: " + toolNames(" or "), cli::kHelpWidth);

const cli::Option kOptions[] = {
    {"tool", "NAME", kToolHelp.c_str()},
    {"check", nullptr,
     "after the tool's answer, add lines beginning \"check: \": an accurate\n"
     "reference (\"check: reference V\", or \"check: root V\" for each root,\n"
     "complex ones too), how far the answer is from it, and why"},
    {"no-check", nullptr,
     "do not check the tool's answer at all (by default a wrong answer is\n"
     "named in one line on standard error)"},
    {"picture", "FILE",
     "after the dialogue, draw the answer into FILE (PNG, SVG or\n"
     "PDF, by the name's ending): the tangent, the area or the\n"
     "roots on the curve"},
    {"repeat", nullptr,
     "ask again: with --tool, the tool's questions start again after each\n"
     "answer until the input ends; with the menus, the main menu comes back\n"
     "after each tool until EXIT or the window is closed"},
    cli::kSyntaxOption,
};
const cli::Program kCalcpad{
    "calcpad",
    "A calculator: menus in a window lead to a differentiator, an integrator and\n"
    "solvers of quadratic and cubic equations, which ask and answer on the console.",
    kOptions,
    "With no option, the window opens on the main menu; once a tool is chosen, the\n"
    "window closes and the tool's questions follow on the console. With --tool, the\n"
    "same questions and answers come at once, and no display is needed.\n"
    "\n"
    "In a terminal, an answer is typed on a line that can be edited (the arrow\n"
    "keys, Home, End, Ctrl-A, Ctrl-E, Ctrl-K, Ctrl-U), and Up and Down recall the\n"
    "answers given to the same question before, in this run or an earlier one\n"
    "(kept in $XDG_STATE_HOME/calcpad/history, ~/.local/state/calcpad/history\n"
    "when XDG_STATE_HOME is not set). The menus also answer the keyboard: Up,\n"
    "Down and Tab move the focus, Return or Space chooses, 1 to 5 choose the main\n"
    "menu's entries, Escape goes back from a sub-menu.\n"
    "\n"
    "Exit status: 0 when every answer was taken (EXIT and Graph Plotter\n"
    "included), 1 when an answer was refused (a \"Bad input.\" line, or a zero a\n"
    "for the quadratic) or the window could not open, 2 for a wrong command line.\n"
    "\n"
    "With --check, the tool's own output stays as it is; the check lines follow it:\n"
    "  differentiator  e^( at 5          check: reference 148.4131591025766\n"
    "                                    (the tool says not differentiable: its\n"
    "                                    test |rhd - lhd| < 0.001 is absolute)\n"
    "  integrator      sin( over 0..0.1  check: reference 0.0049958347219742345\n"
    "                                    (printed 0: the integer snap)\n"
    "  quadratic       1 -1e8 1          check: root 1.0000000000000001e-08\n"
    "                                    (printed 7.45058e-09:\n"
    "                                    cancellation in the formula)\n"
    "  cubic           1 0 -1e-10 0      check: root -1e-05 ...\n"
    "                                    (the iteration stops once |p(x)| <= 1e-08)\n"
    "A value that does not exist is written \"none\": tan( over 0..3 diverges;\n"
    "one the check cannot tell is written \"unknown\", and it says why.\n"
    "The check's work is limited; where the limit cuts it short, it says so.\n"
    "\n"
    "Without --check the tool's answer is checked all the same, and where the check\n"
    "proves it wrong, one line on standard error says what is true, e.g.\n"
    "  calcpad: the derivative at 5 is 148.413, not \"not differentiable\"\n"
    "  (calcpad --check explains)\n"
    "Standard output is the tool's own; --no-check turns this off.\n",
    language::help,  // the function language, last
};

}  // namespace

namespace {

int calcpad(int argc, char** argv) {
  cli::checkOutputAtExit(kCalcpad.name);
  ProgressLine::setDelayVariable("CALCPAD_PROGRESS_DELAY");
  cli::Given given;
  // An engaged status ends the run even when its value is 0, so the test is on the optional and
  // not on the number inside it.
  if (auto status = cli::parse(kCalcpad, argc, argv, given, std::cout, std::cerr)) return *status;
  if (auto status = cli::takeSyntax(kCalcpad, given, std::cerr)) return *status;
  const bool check = given.count("check") > 0;
  // Either option switches the spoken check off: --check because its own lines follow the answer
  // instead, --no-check because none is wanted. When both are given, check is still true and is
  // what the tool receives.
  setSpokenCheck(!check && given.count("no-check") == 0);
  const bool repeat = given.count("repeat") > 0;
  // --picture: the answer drawn once the dialogue is over; status 1 when it cannot be.
  std::optional<std::string> picture;
  // Unset while no result has come, empty after a picture was written, a message after a failure.
  std::optional<std::string> pictureError;  // set once a tool has run: "" when written
  if (auto p = given.find("picture"); p != given.end()) {
    picture = p->second;
    if (!pictureFormatKnown(*picture))
      return cli::usageError(kCalcpad,
                             "cannot tell the picture format of '" + *picture + "': the name must end in " +
                                 picture::list(&picture::Format::extension, " or "),
                             std::cerr);
    // Tested before the dialogue, so that a path that cannot be written is refused before the user
    // has answered anything.
    if (std::string why; !pictureWritable(*picture, why)) {
      std::cerr << kCalcpad.name << ": cannot write " << *picture << ": " << why << '\n';
      return 1;
    }
    // Captures picture and pictureError by reference, so it may run only while this function is
    // active. Each call overwrites pictureError: after several results, the outcome of the last
    // one decides.
    setAfterTool([&](const ToolResult& result) {
      std::cout.flush();
      const std::optional<graph::Plot> plot = graph::answerPlot(result);
      std::string why;
      if (!plot)
        pictureError = "nothing to draw, so " + *picture + " was not written";
      else if (!graph::writePlot(*plot, *picture, why))
        pictureError = "cannot write " + *picture + ": " + why;
      else
        pictureError = "";
    });
  }
  // The status once the tool, if any, has run.
  auto finished = [&](int status) {
    // Leaves the status alone without --picture or when the last drawing succeeded; otherwise the
    // reason is printed and 1 returned, whatever the tool's own status was.
    if (!picture) return status;
    if (!pictureError) pictureError = "no tool was run, so " + *picture + " was not written";
    if (pictureError->empty()) return status;
    std::cerr << kCalcpad.name << ": " << *pictureError << '\n';
    return 1;
  };
  if (auto name = given.find("tool"); name != given.end()) {
    const Tool* tool = findTool(name->second);
    if (!tool)
      return cli::usageError(
          kCalcpad, "unknown tool '" + name->second + "': the tools are " + toolNames(", "), std::cerr);
    terminal::start(kCalcpad.name);
    RunStatus status;
    runTool(*tool, check, repeat, status);
    return finished(status.status());
  }
  setWindowlessUse("calcpad --tool NAME");
  terminal::start(kCalcpad.name);
  return finished(calculatorMain(check, repeat));
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return calcpad(argc, argv);
  } catch (const std::bad_alloc&) {
    // Flushes the answers already given so that they come before the error line. The message is
    // streamed in pieces, not joined into a new string, which could itself ask for memory.
    std::cout.flush();
    std::cerr << kCalcpad.name << ": not enough memory to go on\n";
    return 1;
  }
}
