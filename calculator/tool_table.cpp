#include "calculator/tool_table.h"

#include <utility>

#include "calculator/tools.h"
#include "check/session.h"

namespace {

// The run of a row: the dialogue alone, or the dialogue and the check of its result. The
// check takes the result type that the dialogue returns, or the row does not compile.
std::function<void(const ToolResult&)>& afterTool() {
  static std::function<void(const ToolResult&)> after;
  return after;
}

template <class Result, Result (*dialogue)(), check::Lines (*checkOf)(const Result&)>
void run(bool withCheck) {
  if (!withCheck) {
    const Result result = dialogue();
    if (afterTool()) afterTool()(result);
    return;
  }
  check::Session session;
  const Result result = dialogue();
  session.write(checkOf(result));
  if (afterTool()) afterTool()(result);
}

template <class Result, Result (*dialogue)(), check::Lines (*checkOf)(const Result&)>
constexpr Tool row(std::string_view name, std::string_view does, MenuEntry entry) {
  return {name, does, entry, &run<Result, dialogue, checkOf>};
}

// One row a line, as a table.
// clang-format off
constexpr Tool kTools[] = {
    row<DifferentiatorResult, derivative, check::differentiatorCheck>("differentiator",
        "asks for a function and a point, tells whether the function is differentiable at that point and prints the derivative there",
        {SubMenu::differentiator, " Differentiator Function", 110, 150, 111, 319, 141, 159}),
    row<IntegratorResult, integrator, check::integratorCheck>("integrator",
        "asks whether to find the definite integral (0) or the area between the curve and the x axis (1), then for a function and two limits, and prints the result",
        {SubMenu::integrator, "Integrator Function", 140, 150, 141, 319, 141, 159}),
    row<QuadraticResult, quadratic, check::quadraticCheck>("quadratic",
        "asks for the coefficients of a x² + b x + c = 0 and prints its real or complex roots",
        {SubMenu::equationSolver, "Quadratic Equation Solver", 90, 150, 101, 359, 141, 159}),
    row<CubicResult, cubic, check::cubicCheck>("cubic",
        "asks for the coefficients of a x³ + b x² + c x + d = 0 and prints its real roots",
        {SubMenu::equationSolver, "Cubic Equation Solver", 120, 200, 121, 339, 191, 209}),
};
// clang-format on

}  // namespace

std::span<const Tool> calculatorTools() { return kTools; }

const Tool* findTool(std::string_view name) {
  for (const Tool& t : kTools)
    if (name == t.name) return &t;
  return nullptr;
}

void setAfterTool(std::function<void(const ToolResult&)> after) { afterTool() = std::move(after); }
