#include "calculator/tool_table.h"

#include <iostream>
#include <optional>
#include <utility>

#include "calculator/tools.h"
#include "check/session.h"
#include "console/dialogue.h"
#include "console/output_watch.h"

namespace {

bool spoken = false;

// Every dialogue that does not print its answer has refused one: a "Bad input." line, or
// the quadratic's zero a.
template <class Result>
Outcome outcomeOf(const Result& result) {
  if (dialogue::ended()) return Outcome::inputEnded;
  return result.ending == Ending::answered ? Outcome::answered : Outcome::refused;
}

// What setAfterTool set.
std::function<void(const ToolResult&)>& afterTool() {
  static std::function<void(const ToolResult&)> after;
  return after;
}

// The run of a row: the dialogue alone, or the dialogue and the check of its result: its
// lines (calcpad --check), or where it is spoken, its one line where it proves the answer
// wrong; then what is set to follow every tool. The check takes the result type that the
// dialogue returns, or the row does not compile.
template <class Result, Result (*dialogue)(), check::Lines (*checkOf)(const Result&),
          check::Alarm (*alarmOf)(const Result&)>
Outcome run(bool withCheck) {
  std::optional<check::Session> session;
  if (withCheck || spoken) session.emplace();
  const Result result = dialogue();
  const Outcome outcome = outcomeOf(result);
  if (outcome == Outcome::inputEnded) return outcome;  // nothing was asked: nothing to check or draw
  if (session && withCheck)
    session->write(checkOf(result));
  else if (session)
    session->alarm(alarmOf(result), "calcpad");
  if (afterTool()) afterTool()(result);
  return outcome;
}

template <class Result, Result (*dialogue)(), check::Lines (*checkOf)(const Result&),
          check::Alarm (*alarmOf)(const Result&)>
constexpr Tool row(std::string_view name, std::string_view does, MenuEntry entry) {
  return {name, does, entry, &run<Result, dialogue, checkOf, alarmOf>};
}

// One row a line, as a table.
// clang-format off
constexpr Tool kTools[] = {
    row<DifferentiatorResult, derivative, check::differentiatorCheck, check::differentiatorAlarm>("differentiator",
        "asks for a function and a point, tells whether the function is differentiable at that point and prints the derivative there",
        {SubMenu::differentiator, " Differentiator Function", 110, 150, 111, 319, 141, 159}),
    row<IntegratorResult, integrator, check::integratorCheck, check::integratorAlarm>("integrator",
        "asks whether to find the definite integral (0) or the area between the curve and the x axis (1), then for a function and two limits, and prints the result",
        {SubMenu::integrator, "Integrator Function", 140, 150, 141, 319, 141, 159}),
    row<QuadraticResult, quadratic, check::quadraticCheck, check::quadraticAlarm>("quadratic",
        "asks for the coefficients of a x² + b x + c = 0 and prints its real or complex roots",
        {SubMenu::equationSolver, "Quadratic Equation Solver", 90, 150, 101, 359, 141, 159}),
    row<CubicResult, cubic, check::cubicCheck, check::cubicAlarm>("cubic",
        "asks for the coefficients of a x³ + b x² + c x + d = 0 and prints its real roots",
        {SubMenu::equationSolver, "Cubic Equation Solver", 120, 200, 121, 339, 191, 209}),
};
// clang-format on

}  // namespace

std::span<const Tool> calculatorTools() { return kTools; }

void setSpokenCheck(bool on) { spoken = on; }

void runTool(const Tool& tool, bool check, bool repeat, RunStatus& status) {
  if (!repeat) {
    status.add(tool.run(check));
    return;
  }
  WatchedOutput out(std::cout);
  for (;;) {
    dialogue::begin(std::cin);
    const Outcome outcome = tool.run(check);
    status.add(outcome);
    if (outcome == Outcome::inputEnded) break;
    dialogue::recover(std::cin);
    out.endLine();
  }
  dialogue::reset();
}

const Tool* findTool(std::string_view name) {
  for (const Tool& t : kTools)
    if (name == t.name) return &t;
  return nullptr;
}

void setAfterTool(std::function<void(const ToolResult&)> after) { afterTool() = std::move(after); }
