// A function's curve at the samples of a plot: its values where it is defined, the breaks
// where no stroke may join two neighbouring samples, and its derivative by automatic
// differentiation.
#pragma once

#include <cstdint>
#include <vector>

#include "expression/function.h"
#include "graph/plot.h"

namespace graph {

// Whether a plot counts t as defined: the nested domain check passes and the value, set in
// val, is a finite number.
bool definedAt(const CompiledFunction& f, double t, double& val);

// The function's values at the samples, where it is defined.
Curve curveOf(const CompiledFunction& f, const std::vector<Sample>& samples);

// Where no stroke may join two neighbouring defined samples of the curve of f: where the
// function's values between them are not enclosed in finite bounds, or its domain may have a
// hole there (a pole, or a point the domain leaves out). A function with no enclosures at all
// (a power that is not whole, in the usual notation) is broken where its values leap from
// beyond one edge of the y range [min, max] to beyond the other.
std::vector<std::uint8_t> breaksOf(const CompiledFunction& f, const std::vector<Sample>& samples, const Curve& curve,
                                   double min, double max);

// The derivative of f, whose curve is `curve`, by automatic differentiation at each sample:
// defined where the function is and the derivative is a finite number; broken where the
// function's curve is, and at a corner (where the argument of an absolute value changes sign
// between two samples).
Curve derivativeOf(const Function& f, const std::vector<Sample>& samples, const Curve& curve);

}  // namespace graph
