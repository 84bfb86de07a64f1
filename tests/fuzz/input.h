// A fuzz input as a function text and the points to try it at: the text stops at the first
// NUL, as a NUL-terminated text does; eight bytes after the NUL, if there are that many,
// make one more point (and its negative), after a fixed set of awkward ones (the whole
// multiples of 1.57 that the function language's domain rules test among them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

struct FuzzInput {
  std::string text;
  std::vector<double> xs;
};

inline FuzzInput splitInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in;
  in.xs = {0.0,
           -0.0,
           1.0,
           -1.0,
           0.5,
           -2.5,
           1.57,
           -3.14,
           3.14,
           4.71,
           1e-310,
           1e308,
           -1e308,
           std::numeric_limits<double>::infinity(),
           std::numeric_limits<double>::quiet_NaN()};
  const char* bytes = reinterpret_cast<const char*>(data);
  in.text.assign(bytes, strnlen(bytes, size));
  if (size >= in.text.size() + 9) {
    double x;
    std::memcpy(&x, data + in.text.size() + 1, sizeof x);
    in.xs.push_back(x);
    in.xs.push_back(-x);
  }
  return in;
}
