// The y range that fits the bulk of a curve's values, leaving out the few that a pole throws
// far out: what plotpad's f key and the clear style's first picture of a pole use.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace graph {

struct Span {
  double low, high;
};

// The 1st and the 99th percentile of the sorted values (at least one).
inline Span bulkOf(const std::vector<double>& sorted) {
  const std::size_t tail = (sorted.size() - 1) / 100;
  return {sorted[tail], sorted[sorted.size() - 1 - tail]};
}

// The bulk widened by a tenth of its span on each side, but never beyond the values' own least
// and greatest (a curve without poles keeps its full range); a level set of values gets its
// value +- 1, the level line across the middle.
inline Span fitToBulk(const std::vector<double>& sorted) {
  const Span bulk = bulkOf(sorted);
  const double margin = (bulk.high - bulk.low) / 10;
  Span y{std::max(bulk.low - margin, sorted.front()), std::min(bulk.high + margin, sorted.back())};
  if (y.low == y.high) y = {y.low - 1, y.high + 1};
  return y;
}

}  // namespace graph
