// The table of tools (calculator/tool_table.h) against cases written here apart from it:
// each tool's good answers, one per prompt, with the dialogue they give, and the answers a
// careless or hostile user might give at each prompt instead. Every row must have cases
// here: a new tool is its dialogue, its row and its cases below.
#include <gtest/gtest.h>

#include <cstddef>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "calculator/menu.h"
#include "calculator/tool_table.h"
#include "canvas/offscreen.h"
#include "console/answers.h"
#include "tests/support/check_lines.h"
#include "tests/support/clicks.h"
#include "tests/support/console.h"
#include "tests/support/menu_points.h"
#include "tests/support/offscreen_test.h"

namespace {

struct ToolCase {
  const char* tool;
  std::vector<std::string> answers;  // good answers, one per prompt
  std::set<std::size_t> functionAt;  // the prompts that read a function text
  std::string output;                // what the dialogue prints for them
};

const std::string kIntegratorAsks =
    "Press 0 to find the integral of a function in a given range:\n"
    "Press 1 to find the area of a function in a given range:\n"
    "ENTER THE FUNCTION:Specify the lower limit\nSpecify the upper limit\n";
const std::string kQuadraticAsks =
    "For the quadratic equation ax^2 + bx^1 + c = 0 :\nEnter the value of a:\n";

// Small ranges keep the integrator's walks short.
const ToolCase kCases[] = {
    {"differentiator",
     {"sin(", "0"},
     {0},
     "ENTER THE FUNCTION: Enter the point at which derivative is to be computed: \n"
     "Funct1ion is differentiable at 0\nValue of the derivative is: 1"},
    {"integrator",
     {"0", "sin(", "0", "0.01"},
     {1},
     kIntegratorAsks + "Definite integral between the limits 0 and 0.01 is 0\n"},
    {"integrator",
     {"1", "^1(", "-0.01", "0.01"},
     {1},
     kIntegratorAsks + "Area between the limits -0.01 and 0.01 is 0\n"},
    {"quadratic",
     {"1", "-3", "2"},
     {},
     kQuadraticAsks + "Enter the value of b:\nEnter the value of c:\n\nROOTS ARE REAL AND DIFFERENT.\nRoot 1 "
                      "= 2\nRoot 2 = 1\n"},
    {"quadratic",
     {"0", "y", "1", "2", "1"},
     {},
     kQuadraticAsks + "PLEASE enter a non - zero value of a!!!\nDo you want to try again ?(y/n)\n" +
         kQuadraticAsks +
         "Enter the value of b:\nEnter the value of c:\n\nROOTS ARE REAL AND EQUAL.\nROOT_1 = ROOT_2 =-1\n"},
    {"cubic",
     {"1", "0", "-7", "6"},
     {},
     "ENTER a (NON-ZERO!!): \nENTER b: \nENTER c: \nENTER d: \nTHREE REAL ROOTS: -3,1,2"},
};

// The main menu's entry that leads to each sub-menu.
const std::map<SubMenu, Click> kSubMenuPoint = {
    {SubMenu::differentiator, menupoints::kDifferentiation},
    {SubMenu::integrator, menupoints::kIntegrator},
    {SubMenu::equationSolver, menupoints::kEquationSolver},
};

std::string joined(const std::vector<std::string>& answers) {
  std::string s;
  for (const std::string& a : answers) s += a + "\n";
  return s;
}

// What the tool writes for this input, with or without its check; its notes (standard
// error) are left out.
std::string run(const Tool& tool, const std::string& input, bool check) {
  std::ostringstream notes;
  std::streambuf* const oldNotes = std::cerr.rdbuf(notes.rdbuf());
  std::string out = withConsole(input, [&] { tool.run(check); });
  std::cerr.rdbuf(oldNotes);
  return out;
}

TEST(ToolTable, EveryRowHasCases) {
  std::map<std::string, int> cases;
  for (const ToolCase& c : kCases) {
    ASSERT_NE(findTool(c.tool), nullptr) << "\"" << c.tool << "\" is no tool of the table";
    ++cases[c.tool];
  }
  for (const Tool& t : calculatorTools())
    EXPECT_GT(cases[std::string(t.name)], 0) << "the tool \"" << t.name << "\" has no cases here";
}

TEST(ToolTable, NamesAndEntriesAreDistinct) {
  std::set<std::string> names, labels;
  for (const Tool& t : calculatorTools()) {
    EXPECT_TRUE(names.insert(std::string(t.name)).second) << t.name;
    EXPECT_TRUE(labels.insert(t.entry.label).second) << t.entry.label;
    EXPECT_FALSE(t.does.empty()) << t.name << ": nothing for the help to say";
  }
}

TEST(ToolTable, DialoguesWithAndWithoutTheCheck) {
  for (const ToolCase& c : kCases) {
    const Tool& tool = *findTool(c.tool);
    const std::string input = joined(c.answers);
    const std::string plain = run(tool, input, false);
    EXPECT_EQ(plain, c.output) << c.tool << " on " << input;
    checkLinesAfter(plain, run(tool, input, true), std::string(c.tool) + " checked on " + input);
  }
}

// Each row's menu entry, clicked from the main menu, closes the window and runs its tool,
// with its check under calcpad --check.
class ToolEntries : public OffscreenTest {};

TEST_F(ToolEntries, EveryEntryRunsItsTool) {
  for (const Tool& t : calculatorTools()) {
    for (bool check : {false, true}) {
      SCOPED_TRACE(std::string(t.name) + (check ? " checked" : ""));
      const std::string alone = run(t, "", check);
      ClickQueue clicks({kSubMenuPoint.at(t.entry.menu), {(t.entry.x0 + t.entry.x1) / 2, int(t.entry.y)}});
      ConsoleCapture console;
      EXPECT_EQ(calculatorMain(check), 1) << "the end of input refused at the first question";
      EXPECT_EQ(clicks.waits, 2);
      EXPECT_FALSE(offscreen::windowOpen());
      EXPECT_EQ(console.output(), alone);
    }
  }
}

// Answers a careless or hostile user might give, in place of a good one.
std::string badAnswer(const std::string& kind, const std::string& good) {
  if (kind == "letters") return "abc";
  if (kind == "emptyline") return "\n" + good;
  if (kind == "junk") return good + "zz#";
  if (kind == "longtext") {
    std::string s;
    for (int k = 0; k < 50; ++k) s += "sin(";
    return s;
  }
  if (kind == "huge") return "1e308";
  if (kind == "neghuge") return "-1e308";
  if (kind == "tiny") return "1e-320";
  return "-0";  // negzero
}

// At each prompt of each dialogue in turn, a bad answer (or the end of input): the tool ends
// by itself, and its output is either the plain dialogue or ends in one "Bad input." line.
// With the check, the tool's output is the same, and the check's lines follow.
TEST(ToolTable, BadAnswersAtEveryPrompt) {
  const char* const kinds[] = {"eof",  "letters", "emptyline", "junk",   "longtext",
                               "huge", "neghuge", "tiny",      "negzero"};
  for (const ToolCase& c : kCases) {
    const Tool& tool = *findTool(c.tool);
    for (std::size_t k = 0; k < c.answers.size(); ++k) {
      for (const std::string kind : kinds) {
        // A long function text only means something at a function prompt; elsewhere it is letters.
        if (kind == "longtext" && !c.functionAt.count(k)) continue;
        std::vector<std::string> answers(c.answers.begin(), c.answers.begin() + std::ptrdiff_t(k));
        if (kind != "eof") {
          answers.push_back(badAnswer(kind, c.answers[k]));
          answers.insert(answers.end(), c.answers.begin() + std::ptrdiff_t(k) + 1, c.answers.end());
        }
        const std::string input = joined(answers);
        const std::string what = std::string(c.tool) + " prompt " + std::to_string(k) + " " + kind;
        const std::string plain = run(tool, input, false);
        const std::size_t refusal = plain.rfind("Bad input.");
        if (refusal != std::string::npos) {
          const std::size_t end = plain.find('\n', refusal);
          EXPECT_TRUE(end == std::string::npos || end == plain.size() - 1) << what << ": refusal not last\n"
                                                                           << plain;
        }
        checkLinesAfter(plain, run(tool, input, true), what);
      }
    }
  }
}

// With --syntax standard every number a dialogue asks for is a constant of the usual
// notation: each tool answered so prints, with and without its check, exactly what it prints
// for the same values typed as plain numbers in the function language; so the check works
// from the value read (the integral of x^2 from 0 to 1/2, not to 1).
TEST(ToolTable, NumbersAsExpressionsInTheUsualNotation) {
  const struct {
    const char* tool;
    std::string usual, words;
  } cases[] = {
      {"differentiator", "sin(x)\npi/2\n", "sin( 1.5707963267948966"},
      {"differentiator", "ln(x)\n  e^2\n", "log( 7.3890560989306504"},
      {"integrator", "0\nx^2\n0\n1/2\n", "0 ^2( 0 0.5"},
      {"integrator", "1\n3x \u2212 1\n\u2212sqrt(4)\n1e-1\n", "1 3*^1(-1 -2 0.1"},
      {"quadratic", "1\n-(1+2)\n2\n", "1 -3 2"},
      {"quadratic", "2/2\n0\n-pi^2\n", "1 0 -9.869604401089358"},
      {"cubic", "1\n0\n-7\n2*3\n", "1 0 -7 6"},
  };
  for (const auto& c : cases) {
    const Tool& tool = *findTool(c.tool);
    for (bool check : {false, true}) {
      const std::string words = run(tool, c.words, check);
      setFunctionSyntax(Syntax::standard);
      const std::string usual = run(tool, c.usual, check);
      setFunctionSyntax(Syntax::words);
      EXPECT_EQ(usual, words) << c.tool << " on " << c.usual << (check ? " checked" : "");
    }
  }
}

}  // namespace

// ---- Asking again (--repeat) ----------------------------------------------------------

// What runTool writes for this input, and the status of the run.
std::pair<std::string, int> runAgain(const Tool& tool, const std::string& input, bool repeat,
                                     bool check = false) {
  std::ostringstream notes;
  std::streambuf* const oldNotes = std::cerr.rdbuf(notes.rdbuf());
  RunStatus status;
  std::string out = withConsole(input, [&] { runTool(tool, check, repeat, status); });
  std::cerr.rdbuf(oldNotes);
  return {out, status.status()};
}

// The output of a dialogue that meets the end of input at its first question, up to where
// it would refuse it: the prompts before that question.
std::string promptsBeforeTheEnd(const Tool& tool) {
  const std::string refused = run(tool, "", false);
  return refused.substr(0, refused.find("Bad input."));
}

// Every row's good answers twice: two whole dialogues, a line break between them where
// the first did not end its line, and the start of a third that meets the end of input at
// its first question and ends the run with status 0. With the check, each dialogue's check
// follows it.
TEST(AskingAgain, EveryToolTwice) {
  for (const ToolCase& c : kCases) {
    const Tool& tool = *findTool(c.tool);
    SCOPED_TRACE(std::string(c.tool) + " on " + joined(c.answers));
    const std::string once = c.output + (c.output.back() == '\n' ? "" : "\n");
    const auto [out, status] = runAgain(tool, joined(c.answers) + joined(c.answers), true);
    EXPECT_EQ(out, once + once + promptsBeforeTheEnd(tool));
    EXPECT_EQ(status, 0);
    const auto [checked, checkedStatus] = runAgain(tool, joined(c.answers) + joined(c.answers), true, true);
    EXPECT_EQ(checkedStatus, 0);
    const std::size_t second = checked.find(once.substr(0, 20), c.output.size());
    ASSERT_NE(second, std::string::npos) << checked;
    checkLinesAfter(c.output, checked.substr(0, second), "the first dialogue checked");
  }
}

// Refused answers: the dialogue starts again on the next line, and the run ends with
// status 1. An answer that cannot be read takes the rest of its line with it.
TEST(AskingAgain, RefusalsAndTheEndOfInput) {
  const std::string ask = "ENTER THE FUNCTION: Enter the point at which derivative is to be computed: ";
  const std::string press =
      "Press 0 to find the integral of a function in a given range:\n"
      "Press 1 to find the area of a function in a given range:\n";
  struct Case {
    const char* name;
    const char* tool;
    std::string input;
    std::string output;
    int status;
  };
  const Case cases[] = {
      {"a point outside the domain between two good dialogues", "differentiator", "sin( 0\nlog( -1\nmod( 0\n",
       ask + "\nFunct1ion is differentiable at 0\nValue of the derivative is: 1\n" + ask +
           "\nBad input.Point not in domain. \n" + ask + "\nFunct1ion is not differentiable at 0\n" +
           "ENTER THE FUNCTION: ",
       1},
      {"a point that is no number: the rest of its line goes", "differentiator", "sin( zero 5\nsin( 0\n",
       ask + "Bad input.Expected a number for the point.\n" + ask +
           "\nFunct1ion is differentiable at 0\nValue of the derivative is: 1\nENTER THE FUNCTION: ",
       1},
      {"the end of input inside a dialogue is refused", "differentiator", "sin(\n",
       ask + "Bad input.Expected a number for the point.\nENTER THE FUNCTION: ", 1},
      {"only white space left", "differentiator", "sin( 0\n \n\n\t\n",
       ask + "\nFunct1ion is differentiable at 0\nValue of the derivative is: 1\nENTER THE FUNCTION: ", 0},
      {"nothing at all", "differentiator", "", "ENTER THE FUNCTION: ", 0},
      {"a choice neither 0 nor 1, then a good one", "integrator", "2\n0 ^1( 0 0.01\n",
       press + "Bad input.Expected 0 or 1 for the choice.\n" + press +
           "ENTER THE FUNCTION:Specify the lower limit\nSpecify the upper limit\n"
           "Definite integral between the limits 0 and 0.01 is 0\n" +
           press,
       1},
      {"a zero a declined", "quadratic", "0 n\n",
       "For the quadratic equation ax^2 + bx^1 + c = 0 :\nEnter the value of a:\n"
       "PLEASE enter a non - zero value of a!!!\nDo you want to try again ?(y/n)\nEXIT\n"
       "For the quadratic equation ax^2 + bx^1 + c = 0 :\nEnter the value of a:\n",
       1},
      {"a zero a for the cubic", "cubic", "0\n1 0 0 -8\n",
       "ENTER a (NON-ZERO!!): \nBad input.Expected a non-zero number for a.\n"
       "ENTER a (NON-ZERO!!): \nENTER b: \nENTER c: \nENTER d: \nONLY ONE REAL ROOT: 2\nENTER a "
       "(NON-ZERO!!): \n",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [out, status] = runAgain(*findTool(c.tool), c.input, true);
    EXPECT_EQ(out, c.output);
    EXPECT_EQ(status, c.status);
  }
}

// Without asking again, one dialogue: its output as ever, status 1 for a refused answer
// (the end of input included), 0 for an answer.
TEST(AskingAgain, OnceWithoutIt) {
  for (const ToolCase& c : kCases) {
    const Tool& tool = *findTool(c.tool);
    SCOPED_TRACE(c.tool);
    EXPECT_EQ(runAgain(tool, joined(c.answers) + joined(c.answers), false), std::pair(c.output, 0));
    EXPECT_EQ(runAgain(tool, "", false), std::pair(run(tool, "", false), 1));
  }
}
