// The running sum of a walk's weighted values, taken in order exactly as the plain loop
//
//     for (k = 0; k < n; ++k) sum = term(v[k]) * h + sum;    // term(v) = v, or |v|
//
// takes it, bit for bit, without waiting on every addition as that loop does (each
// addition needs the one before it, so the loop runs at the speed of one addition's
// latency per value). See ordered_sum.cpp for how.
#pragma once

#include <cstddef>

// Returns the sum after adding term(v[k]) * h for k = 0..n-1 to `sum`, in that order;
// term(v) = |v| when `absolute`, else v.
double orderedSum(double sum, const double* v, std::size_t n, double h, bool absolute);
