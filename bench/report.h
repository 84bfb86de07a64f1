// One figure of a benchmark program as a line of the table that scripts/bench-report prints:
//   REPORT|workload|ours|floor|peer|ratio|target|met
// A figure that is NaN, 0 or 1e299 and beyond (not measured) is left empty, and so is met
// where there is no target.
#pragma once

#include <cstdio>
#include <string>

inline void report(const std::string& workload, double ours, double floor, double peer, double ratio,
                   const char* target, bool met) {
  auto num = [](double v) {
    if (!(v != 0 && v < 1e299)) return std::string();  // NaN is neither
    char s[32];
    std::snprintf(s, sizeof s, "%.3g", v);
    return std::string(s);
  };
  std::printf("REPORT|%s|%s|%s|%s|%s|%s|%s\n", workload.c_str(), num(ours).c_str(), num(floor).c_str(),
              num(peer).c_str(), num(ratio).c_str(), target, *target ? (met ? "yes" : "no") : "");
}
