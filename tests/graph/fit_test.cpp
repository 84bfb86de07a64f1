// The fit of y to the bulk of the values, computed from the sorted values: the 1st and the
// 99th percentile (a hundredth of the values, rounded down, left out at each end), widened
// by a tenth of their span on each side but never beyond the least and greatest value.
#include "graph/fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// 1, 2, ..., n and the extra values, sorted.
std::vector<double> sortedWith(int n, std::vector<double> extra) {
  for (int i = 1; i <= n; ++i) extra.push_back(i);
  std::sort(extra.begin(), extra.end());
  return extra;
}

TEST(Fit, TheBulkOfTheSortedValues) {
  struct Case {
    std::vector<double> sorted;
    double low, high;
  };
  const Case cases[] = {
      // 1000 values: 9 left out at each end, the bulk [9, 990], a margin of 98.1.
      {sortedWith(998, {-1e6, 1e6}), 9 - 98.1, 990 + 98.1},
      // 101 values: one left out at each end, the bulk [1, 99], a margin of 9.8.
      {sortedWith(99, {-1e6, 1e6}), 1 - 9.8, 99 + 9.8},
      // 100 values: none left out, so the far values stay.
      {sortedWith(98, {-1e6, 1e6}), -1e6, 1e6},
      // The margin never goes past the values themselves.
      {sortedWith(998, {0, 999}), 0, 999},
      {sortedWith(998, {-1000, 1000}), 9 - 98.1, 1000},
      // A level set: its value +- 1.
      {{5, 5, 5}, 4, 6},
      {{-3}, -4, -2},
  };
  for (const Case& c : cases) {
    const graph::Span y = graph::fitToBulk(c.sorted);
    EXPECT_DOUBLE_EQ(y.low, c.low) << c.sorted.size() << " values";
    EXPECT_DOUBLE_EQ(y.high, c.high) << c.sorted.size() << " values";
  }
}

}  // namespace
