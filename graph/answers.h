// Every answer of the calculator's tools drawn, in the clear style: the differentiator's
// curve around the point with the tangent (or the two one-sided slopes), the integrator's
// area shaded between the curve and the axis, and the solvers' polynomial over a range that
// holds every real root and turning point, the roots marked. calcpad --picture FILE.
#pragma once

#include <optional>
#include <string>

#include "console/results.h"
#include "graph/plot.h"

namespace graph {

// The picture of a tool's answer; nothing for a dialogue that printed no answer.
std::optional<Plot> answerPlot(const ToolResult& result);

// Draws the plot off screen and writes it to path, in the format its ending names, as the
// canvas writes every picture (savePicture). On failure returns false and sets error to one
// line for a person.
bool writePlot(const Plot& plot, const std::string& path, std::string& error);

}  // namespace graph
