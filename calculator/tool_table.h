// The calculator's tools, one row each: the name the command line knows it by, what it does
// (for --help, the manual page and the README), its entry on a sub-menu, its dialogue with
// the result it returns as data, and its check (calcpad --check). The menus, --tool, the
// help, the lists of tools in the README and the manual page, the fuzz target of the
// dialogues and the tests of bad answers all come from this table.
// A new tool is its dialogue (returning its result), its row in tool_table.cpp and its cases
// in tests/calculator/tools_test.cpp: a row without cases there fails that test.
#pragma once

#include <functional>
#include <span>
#include <string_view>

#include "console/results.h"

// The sub-menus that lead to tools.
enum class SubMenu { differentiator, integrator, equationSolver };

// A tool's entry on its sub-menu: a yellow marker square and a label on one line, and the
// rectangle a click selects it in (inclusive pixel bounds). The entries of a sub-menu are
// drawn and tested in the order of the table.
struct MenuEntry {
  SubMenu menu;
  const char* label;  // drawn at x = 240
  double marker;      // the x of the marker's centre
  double y;           // the line's y: the marker's centre and the label's reference point
  int x0, x1, y0, y1;
};

// How one dialogue ended.
enum class Outcome {
  answered,    // the tool printed its answer
  refused,     // an answer was refused (a "Bad input." line, or the quadratic's zero a)
  inputEnded,  // asking again, the input ended at the dialogue's first question
};

struct Tool {
  std::string_view name;  // calcpad --tool NAME
  std::string_view does;  // what it asks and prints, one sentence without its subject
  MenuEntry entry;
  // Runs the dialogue once on standard input and output; with check, the check's lines
  // follow. Without it, the check runs all the same where it is spoken (setSpokenCheck).
  Outcome (*run)(bool check);
};

// Whether a tool's run without --check checks its answer all the same and, where the check
// proves the printed answer wrong, says so in one line on standard error (calcpad's default;
// --no-check turns it off). Off until set, so that a tool run alone writes only its dialogue.
void setSpokenCheck(bool on);

// In the order of the menus: differentiator, integrator, quadratic, cubic.
std::span<const Tool> calculatorTools();
// The tool of that name, or nullptr.
const Tool* findTool(std::string_view name);

// The exit status of a run: 1 when an answer was refused, else 0.
class RunStatus {
 public:
  void add(Outcome o) { refused_ = refused_ || o == Outcome::refused; }
  int status() const { return refused_ ? 1 : 0; }

 private:
  bool refused_ = false;
};

// Runs the tool's dialogue once, or with repeat again after each answer until the input
// ends where a new dialogue would begin (each dialogue after its own check, with check).
// A dialogue that ended without a line break is followed by one before the next begins.
// Adds each dialogue's outcome to status.
void runTool(const Tool& tool, bool check, bool repeat, RunStatus& status);

// Called after every tool's dialogue (and its check) with what the dialogue read and printed,
// when set: calcpad --picture draws the answer. nullptr for nothing.
void setAfterTool(std::function<void(const ToolResult&)> after);
