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
      EXPECT_EQ(calculatorMain(check), 0);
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
